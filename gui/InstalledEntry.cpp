#include "InstalledEntry.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QStringList>

namespace {

QStringList SystemDataFolders()
{
    QString sList = qEnvironmentVariable("XDG_DATA_DIRS");
    if (sList.isEmpty())
        sList = QStringLiteral("/usr/local/share:/usr/share");
    QStringList aFolders;
    // Folders that are not absolute are invalid in the list and ignored, as desktops do.
    for (const QString& sFolder : sList.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(sFolder))
            aFolders << sFolder;
    return aFolders;
}

// A value of a desktop entry with its escapes undone.
QString Unescaped(const QString& sValue)
{
    QString sText;
    for (qsizetype i = 0; i < sValue.size(); ++i) {
        const QChar c = sValue.at(i);
        if (c != QLatin1Char('\\') || i + 1 == sValue.size()) {
            sText += c;
            continue;
        }
        const QChar next = sValue.at(++i);
        if (next == QLatin1Char('s'))
            sText += QLatin1Char(' ');
        else if (next == QLatin1Char('n'))
            sText += QLatin1Char('\n');
        else if (next == QLatin1Char('t'))
            sText += QLatin1Char('\t');
        else if (next == QLatin1Char('r'))
            sText += QLatin1Char('\r');
        else if (next == QLatin1Char('\\'))
            sText += next;
        else
            sText += QString(c) + next; // the Exec value's own quoting reads it
    }
    return sText;
}

// The program an Exec value starts: its first word, which may be quoted; "%%" is a "%".
QString ExecProgram(const QString& sExec)
{
    const QString sText = sExec.trimmed();
    if (!sText.startsWith(QLatin1Char('"')))
        return sText.section(QLatin1Char(' '), 0, 0).replace(QStringLiteral("%%"), QStringLiteral("%"));
    QString sWord;
    for (qsizetype i = 1; i < sText.size(); ++i) {
        QChar c = sText.at(i);
        if (c == QLatin1Char('"'))
            return sWord.replace(QStringLiteral("%%"), QStringLiteral("%"));
        if (c == QLatin1Char('\\') && i + 1 < sText.size())
            c = sText.at(++i);
        sWord += c;
    }
    return QString(); // no closing quote: not a valid entry
}

// The file that runs for a program named in an Exec value: a path as it stands, a bare
// name looked up on the PATH as the desktop does when it starts the entry.
QString ResolvedProgram(const QString& sProgram)
{
    if (sProgram.isEmpty())
        return QString();
    if (sProgram.contains(QLatin1Char('/')))
        return QDir::isAbsolutePath(sProgram) ? sProgram : QString();
    return QStandardPaths::findExecutable(sProgram);
}

// The keys of an entry's main group.
QHash<QString, QString> MainGroup(const QString& sPath)
{
    QHash<QString, QString> keys;
    QFile file(sPath);
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    bool bMain = false;
    for (const QByteArray& aLine : file.readAll().split('\n')) {
        const QString sLine = QString::fromUtf8(aLine).trimmed();
        if (sLine.startsWith(QLatin1Char('['))) {
            bMain = sLine == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype iEquals = sLine.indexOf(QLatin1Char('='));
        if (bMain && iEquals > 0 && !sLine.startsWith(QLatin1Char('#')))
            keys.insert(sLine.left(iEquals).trimmed(), sLine.mid(iEquals + 1).trimmed());
    }
    return keys;
}

bool Handles(const QString& sEntry, const QString& sMimeType, const QString& sProgram)
{
    const QHash<QString, QString> keys = MainGroup(sEntry);
    if (keys.value(QStringLiteral("Hidden")) == QLatin1String("true")
        || keys.value(QStringLiteral("Type")) != QLatin1String("Application")
        || !keys.value(QStringLiteral("MimeType")).split(QLatin1Char(';')).contains(sMimeType))
        return false;
    const QString sRuns = ResolvedProgram(ExecProgram(Unescaped(keys.value(QStringLiteral("Exec")))));
    // A command on the PATH is mostly a link to the program in its own folder.
    return !sRuns.isEmpty() && QFileInfo(sRuns).canonicalFilePath() == sProgram;
}

} // namespace

QString InstalledEntry::HandlerFor(const QString& sMimeType, const QString& sExecutable)
{
    const QString sProgram = QFileInfo(sExecutable).canonicalFilePath();
    if (sProgram.isEmpty())
        return QString();
    for (const QString& sFolder : SystemDataFolders()) {
        const QDir applications(QDir(sFolder).filePath(QStringLiteral("applications")));
        for (const QString& sName : applications.entryList({QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable, QDir::Name)) {
            const QString sEntry = applications.filePath(sName);
            if (Handles(sEntry, sMimeType, sProgram))
                return sEntry;
        }
    }
    return QString();
}
