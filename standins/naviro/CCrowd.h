#pragma once
// Fills lobbies with made-up players, the same ones for the same seed.
#include "CWorld.h"

class CCrowd {
public:
    static void Fill(CWorld& world, SLobby& lobby, int iCount);
    // Rooms hosted by the lobby's players who are in none yet.
    static void Rooms(CWorld& world, SLobby& lobby, int iCount);
    static QString RoomTitle(quint32 uPick);
    static QString RoomDescription(quint32 uPick);
    // The name, or the name with a number, that nobody in the lobby has in any case.
    static QString UniqueName(const SLobby& lobby, const QString& sWanted);
    // Names on a service are unique: what a name is compared by, lower case, as written
    // and bare of a clan tag in front ("[KV]RavelFox" and "RavelFox" show alike).
    static QStringList NameKeys(const QString& sName);
    // A crowd player who has the name a scenario gives somebody later (a friend, a
    // player, a user) takes another.
    static void MakeWay(CWorld& world, const QString& sName);
};
