#pragma once
// The program's log as a suite reads it: its lines, and a line without its time.
#include <QFile>
#include <QString>
#include <QStringList>

namespace LogFileLines {

// The lines of the log at sPath, without the empty piece after the last line feed.
inline QStringList Read(const QString& sPath)
{
    QFile file(sPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList aLines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!aLines.isEmpty() && aLines.last().isEmpty())
        aLines.removeLast();
    return aLines;
}

// A line after its "hh:mm:ss " prefix.
inline QString Body(const QString& sLine)
{
    return sLine.mid(9);
}

} // namespace LogFileLines
