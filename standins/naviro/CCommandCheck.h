#pragma once
// Reads an injectable command (see SCENARIO.md) whole, before anything of it runs:
// the connection, the command, the count and kind of its words and its keys.
#include <QString>
#include <QStringList>

struct CWorld;

class CCommandCheck {
public:
    // What a command refers to in the world; checked against the world at load.
    struct SRefs {
        QStringList players;        // names or ids of lobby players
        QString sJoins;             // a player the command brings in
        QString sLobby;             // a lobby the command names
    };
    static bool Check(const QString& sCommand, QString& sFault, SRefs* pRefs = nullptr);
};
