#pragma once
// The lobby side of a connection whose lobby events a test does not look at: a recorder
// overrides only the ones it keeps.
#include "ILobbyNetwork.h"

class CQuietLobbyGUI : public ILobbyGUI {
public:
    void NetworkEvent(int, int) override {}
    void NetworkError(unsigned) override {}
    void PlayerConnect(int, const PlayerRecord*) override {}
    void PlayerDisconnect(int, const LeaveRecord*) override {}
    void PlayerField(int, unsigned, int) override {}
    void ChatMessage(int, const ChatRecord*) override {}
    void Muted(bool, const char*, int, int) override {}
    void GameState(int, const PlayerIdList*, const GameDesc*) override {}
    void GameDescription(int, const GameDesc*) override {}
    void GamePlayers(int, const PlayerIdList*) override {}
    void GameField(int, int, int) override {}
    void LobbyState(bool) override {}
    void LobbyField(int, int) override {}
};
