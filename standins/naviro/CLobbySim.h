#pragma once
// The simulated players of one lobby: a seeded schedule of chat, arrivals,
// departures, state changes and rooms, the same for the same seed and clock.
#include "CWorld.h"
#include <random>

class CLobbySim {
public:
    CLobbySim(SLobby& lobby, CWorld& world, qint64 iStart);
    SLobby& Lobby() { return m_lobby; }
    void RunUntil(qint64 iNow);

    // True when the text is an injectable command (see SCENARIO.md).
    static bool CheckCommand(const QString& sCommand, QString& sFault);

private:
    void Step(qint64 iAt);

    SLobby& m_lobby;
    CWorld& m_world;
    std::mt19937 m_random;
    qint64 m_iNext;
};
