/*
 * Declares both sides of a game room connection. IGameRoomGUI receives the room's errors, events,
 * chat, launch details, anti-cheat queries and game data, and IGRNetwork sends chat, launch
 * progress, results, status, kicks and game data. Neither is deleted through these interfaces; the
 * connection is given up with Release.
 */
#pragma once
#include "LaunchRecords.h"
#include "LobbyRecords.h"
#include "ServiceCodes.h"

class CPayload;

// Callbacks of a room connection; they arrive inside the lobby connection's Poll.
class IGameRoomGUI {
public:
    virtual void NetworkError(unsigned int uCode) = 0;
    virtual void NetworkEvent(unsigned int uCode) = 0;
    virtual void ChatMessage(int iPlayer, const ChatRecord* pRecord) = 0;
    virtual void Launch(const LaunchInfo* pInfo) = 0;
    // The query arrives untyped, and the returned pointer is the answer handed back.
    virtual void* AntiCheatQuery(void* pQuery) = 0;
    virtual void GameDataIn(int iType, CPayload* pPayload) = 0;
protected:
    ~IGameRoomGUI() = default;
};

class IGRNetwork {
public:
    virtual void Release() = 0;
    virtual void SendChat(const ChatRecord* pRecord) = 0;
    virtual void LaunchStarted() = 0;
    virtual void SendResult(const LaunchResult* pResult) = 0;
    virtual void SetStatus(const int* pStatus) = 0;
    virtual void Kick(int iPlayer) = 0;
    virtual void Reserved6() = 0;       // never called by the program
    // Carries a game message type and its CPayload body, in the byte format CPayload defines.
    virtual void SendData(int iType, CPayload* pPayload) = 0;
protected:
    ~IGRNetwork() = default;
};
