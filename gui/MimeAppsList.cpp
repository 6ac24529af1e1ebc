/*
 * Adds a default line for one type to a list file, only when no default group already names an
 * entry for that type. The file is split into lines that keep their own endings, scanned once to
 * find a blank value to fill or the end of the first defaults group, edited in memory and written
 * back whole.
 */
#include "MimeAppsList.h"
#include "StoredFile.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

namespace {

const QByteArray DEFAULTS_GROUP = "Default Applications";

bool IsGroupLine(const QByteArray& aLine, QByteArray* pName)
{
    const QByteArray aTrimmed = aLine.trimmed();
    if (!aTrimmed.startsWith('[') || !aTrimmed.endsWith(']'))
        return false;
    *pName = aTrimmed.mid(1, aTrimmed.size() - 2);
    return true;
}

} // namespace

bool MimeAppsList::SetDefaultIfUnset(const QString& sFile, const QString& sMimeType, const QString& sDesktopEntry)
{
    QByteArray aText;
    QFile file(sFile);
    // A missing file reads as empty; an existing one that cannot be opened fails before anything
    // is written.
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            return false;
        aText = file.readAll();
        file.close();
    }
    // Lines keep their own endings, so what is not ours is written back byte for byte.
    QList<QByteArray> aLines;
    for (qsizetype iFrom = 0; iFrom < aText.size();) {
        qsizetype iEnd = aText.indexOf('\n', iFrom);
        iEnd = iEnd < 0 ? aText.size() : iEnd + 1;
        aLines << aText.mid(iFrom, iEnd - iFrom);
        iFrom = iEnd;
    }
    // A single CRLF anywhere makes every line this method adds end in CRLF.
    const QByteArray aEol = aText.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    const QByteArray aKey = sMimeType.toUtf8();
    // For example "text/plain=viewer.desktop;" followed by the chosen line ending.
    const QByteArray aEntry = aKey + '=' + sDesktopEntry.toUtf8() + ';' + aEol;

    qsizetype iEmptyValue = -1;   // a key with no entry names no default
    qsizetype iLastInGroup = -1;  // last line with content of the first defaults group
    bool bInDefaults = false;
    bool bInFirst = false;
    for (qsizetype i = 0; i < aLines.size(); ++i) {
        const QByteArray aTrimmed = aLines.at(i).trimmed();
        QByteArray aGroup;
        if (IsGroupLine(aTrimmed, &aGroup)) {
            bInDefaults = aGroup == DEFAULTS_GROUP;
            // Only the first defaults group is a place to insert; later groups of that name are
            // still searched for the key.
            bInFirst = bInDefaults && iLastInGroup < 0;
            if (bInFirst)
                iLastInGroup = i;
            continue;
        }
        // Blank lines do not move the mark, so an inserted entry lands before the blank lines that
        // separate groups.
        if (bInFirst && !aTrimmed.isEmpty())
            iLastInGroup = i;
        const qsizetype iEquals = aTrimmed.indexOf('=');
        if (!bInDefaults || aTrimmed.startsWith('#') || iEquals < 0 || aTrimmed.left(iEquals).trimmed() != aKey)
            continue;
        // A value made only of semicolons and spaces names nothing and counts as empty.
        for (const QByteArray& aName : aTrimmed.mid(iEquals + 1).split(';'))
            if (!aName.trimmed().isEmpty())
                return true; // the user's (or another program's) choice stands
        if (iEmptyValue < 0)
            iEmptyValue = i;
    }

    if (iEmptyValue >= 0) {
        aLines[iEmptyValue] = aEntry;
    } else if (iLastInGroup >= 0) {
        if (!aLines.at(iLastInGroup).endsWith('\n'))
            aLines[iLastInGroup] += aEol;
        aLines.insert(iLastInGroup + 1, aEntry);
    } else {
        if (!aLines.isEmpty() && !aLines.last().endsWith('\n'))
            aLines.last() += aEol;
        // A blank line separates the new group from content above it; an empty or missing file
        // gets the group at the very top.
        if (!aLines.isEmpty() && !aLines.last().trimmed().isEmpty())
            aLines << aEol;
        aLines << '[' + DEFAULTS_GROUP + ']' + aEol << aEntry;
    }

    if (!QDir().mkpath(QFileInfo(sFile).absolutePath()))
        return false;
    // Whole or not at all: the user's other choices are in it.
    const QFile::Permissions permissions = file.exists() ? file.permissions()
                                                         : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    // An existing file keeps its permissions; a new one gets owner read-write and read for group
    // and others.
    return StoredFile::WriteWhole(sFile, aLines.join(), permissions);
}
