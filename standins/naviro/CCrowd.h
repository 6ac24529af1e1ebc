#pragma once
// Fills lobbies with made-up players, the same ones for the same seed.
#include "CWorld.h"

class CCrowd {
public:
    static void Fill(CWorld& world, SLobby& lobby, int iCount);
};
