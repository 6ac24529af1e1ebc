/*
 * Declares both sides of the lobby connection. ILobbyGUI receives player arrivals, departures and
 * field changes, chat, mute notices, the state of game rooms and of the lobby. ILobbyNetwork sends
 * chat and moderation commands, changes lobby, updates a room's GameDesc and opens a room
 * connection. Players and games are named by integer index throughout.
 */
#pragma once
#include "GameDesc.h"
#include "LobbyRecords.h"
#include "PlayerRecord.h"
#include "ServiceCodes.h"

class IGRNetwork;
class IGameRoomGUI;

class ILobbyGUI {
public:
    virtual void NetworkEvent(int iCode, int iValue) = 0;
    virtual void NetworkError(unsigned int uCode) = 0;
    virtual void PlayerConnect(int iPlayer, const PlayerRecord* pRecord) = 0;
    virtual void PlayerDisconnect(int iPlayer, const LeaveRecord* pRecord) = 0;
    virtual void PlayerField(int iPlayer, unsigned int uField, int iValue) = 0;
    virtual void ChatMessage(int iPlayer, const ChatRecord* pRecord) = 0;
    virtual void Muted(bool bState, const char* pReason, int iSeconds, int iBy) = 0;
    /* Carries a room's player list and description together; GameDescription and GamePlayers each
       carry one of the two. */
    virtual void GameState(int iGame, const PlayerIdList* pPlayers, const GameDesc* pDesc) = 0;
    virtual void GameDescription(int iGame, const GameDesc* pDesc) = 0;
    virtual void GamePlayers(int iGame, const PlayerIdList* pPlayers) = 0;
    virtual void GameField(int iGame, int iField, int iValue) = 0;
    virtual void LobbyState(bool bState) = 0;
    virtual void LobbyField(int iField, int iValue) = 0;
protected:
    ~ILobbyGUI() = default;
};

class ILobbyNetwork {
public:
    virtual void Release() = 0;
    virtual void Poll() = 0;
    virtual void SendChat(const ChatRecord* pRecord) = 0;
    virtual void Kick(int iPlayer, const char* pReason) = 0;
    virtual void Ban(int iPlayer, const char* pReason, int iMinutes) = 0;
    virtual void Mute(int iPlayer, int iOn, const char* pReason, int iSeconds) = 0;
    virtual void MuteLobby(int iOn) = 0;
    virtual void ChangeLobby(const char* pLobbyName) = 0;
    virtual void UpdateGame(int iGame, const GameDesc* pDesc) = 0;
    /* The room is chosen by its game index and joined with the password; its callbacks go to pGUI,
       and the connection is given up with IGRNetwork::Release. */
    virtual IGRNetwork* CreateIGRNetwork(int iGame, const char* pPassword, IGameRoomGUI* pGUI) = 0;
    virtual void Test(int iValue) = 0;
protected:
    ~ILobbyNetwork() = default;
};
