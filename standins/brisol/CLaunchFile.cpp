/*
 * Reads a game's launch description line by line into a CLaunchFile. It fails on the first
 * malformed line, unknown key or missing program, with a fault naming the file and the line.
 * ValidId decides which ids may name a folder.
 */
#include "CLaunchFile.h"
#include <QFile>
#include <QRegularExpression>

bool CLaunchFile::ValidId(const QString& sId)
{
    // One to nine letters, digits, underscores or hyphens, so no dots or slashes.
    static const QRegularExpression s_id(QStringLiteral("^[A-Za-z0-9_-]{1,9}$"));
    return s_id.match(sId).hasMatch();
}

bool CLaunchFile::Read(const QString& sPath, CLaunchFile& file, QString& sFault)
{
    QFile in(sPath);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
        sFault = QStringLiteral("%1: %2").arg(sPath, in.errorString());
        return false;
    }
    file = CLaunchFile();
    int iLine = 0;
    while (!in.atEnd()) {
        ++iLine;
        // A line longer than the cap is split, and its rest is read as a further line.
        const QString sLine = QString::fromUtf8(in.readLine(4096)).trimmed();
        if (sLine.isEmpty() || sLine.startsWith(u'#'))
            continue;
        const qsizetype iEq = sLine.indexOf(u'=');
        const QString sKey = sLine.left(iEq).trimmed(), sValue = sLine.mid(iEq + 1).trimmed();
        // iEq is -1 when there is no '=' and 0 when the key is empty; both are rejected.
        if (iEq <= 0) {
            sFault = QStringLiteral("%1:%2: not a key=value line").arg(sPath, QString::number(iLine));
            return false;
        }
        // A repeated program replaces the earlier one, while each arg adds one more argument.
        if (sKey == QLatin1String("program"))
            file.sProgram = sValue;
        else if (sKey == QLatin1String("arg"))
            file.args << sValue;
        else if (sKey == QLatin1String("network"))
            file.bNetwork = sValue != QLatin1String("0");
        else if (sKey == QLatin1String("ready"))
            file.bReady = sValue != QLatin1String("0");
        else {
            sFault = QStringLiteral("%1:%2: unknown key \"%3\"").arg(sPath, QString::number(iLine), sKey);
            return false;
        }
    }
    if (file.sProgram.isEmpty()) {
        sFault = QStringLiteral("%1: no program").arg(sPath);
        return false;
    }
    return true;
}
