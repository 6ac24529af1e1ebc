#pragma once
// The small file in a game's folder that says how the game is started:
//   Games/<id>/<id>.launch, one key=value a line, "#" starts a comment:
//     program=<file>      the game's program, relative to its folder or absolute
//     arg=<text>          one argument, repeatable, passed as it is
//     network=0           the game's network layer cannot start (for tests)
//     ready=1             the game says "ready" on its standard output once it runs; one that ends
//                         before, or stays silent too long, failed to start (no display, a crash)
#include <QString>
#include <QStringList>

struct CLaunchFile {
    QString sProgram;
    QStringList args;
    bool bNetwork = true;
    bool bReady = false;

    // False with a fault when the file is missing or unreadable.
    static bool Read(const QString& sPath, CLaunchFile& file, QString& sFault);
    // A game id names a folder only when it is a plain short word.
    static bool ValidId(const QString& sId);
};
