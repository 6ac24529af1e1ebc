#pragma once
// The fake network's lobby connection: records every call as "Lobby.<operation> ..." and
// delivers queued lobby events, and the events queued on its rooms, inside its Poll.
#include "CFakeScript.h"
#include "IGRNetwork.h"
#include "ILobbyNetwork.h"
#include "LobbyDescriptor.h"
#include <QByteArray>
#include <QList>
#include <QPair>

class CFakeNetwork;
class CFakeRoomConnection;

class CFakeLobbyConnection final : public ILobbyNetwork, public CFakeRecorder {
public:
    CFakeLobbyConnection(CFakeNetwork* pOwner, ILobbyGUI* pGUI, const LobbyDescriptor& lobby);
    ~CFakeLobbyConnection();

    void Queue(const CFakeScript<ILobbyGUI>::Step& step);
    void QueueEvent(int iCode, int iValue = 0);
    void QueueError(unsigned uCode);

    void Release() override;
    void Poll() override;
    void SendChat(const ChatRecord* pRecord) override;
    void Kick(int iPlayer, const char* pReason) override;
    void Ban(int iPlayer, const char* pReason, int iMinutes) override;
    void Mute(int iPlayer, int iOn, const char* pReason, int iSeconds) override;
    void MuteLobby(int iOn) override;
    void ChangeLobby(const char* pLobbyName) override;
    void UpdateGame(int iGame, const GameDesc* pDesc) override;
    IGRNetwork* CreateIGRNetwork(int iGame, const char* pPassword, IGameRoomGUI* pGUI) override;
    void Test(int iValue) override;

    CFakeRoomConnection* LastRoom() const { return m_aRooms.isEmpty() ? nullptr : m_aRooms.last(); }

    ILobbyGUI* m_pGUI;
    LobbyDescriptor m_lobby;
    QString m_sUser, m_sPassword, m_sClient;
    int m_iVersion = 0, m_iGameInstalled = 0, m_iPolls = 0;
    QList<QPair<int, GameDesc>> m_aUpdates;     // UpdateGame, in order
    QList<CFakeRoomConnection*> m_aRooms;       // made and not yet released

private:
    friend class CFakeRoomConnection;
    CFakeNetwork* m_pOwner;
    // One script for the lobby and its rooms, so that their events keep their order.
    CFakeScript<ILobbyGUI> m_script;
};

// A room connection made by CFakeLobbyConnection::CreateIGRNetwork; records "Room.<operation> ...".
class CFakeRoomConnection final : public IGRNetwork, public CFakeRecorder {
public:
    CFakeRoomConnection(CFakeLobbyConnection* pLobby, int iGame, const QString& sPassword, IGameRoomGUI* pGUI);

    // Delivered inside the lobby connection's next Poll, in order with its own events;
    // dropped when the room is released first.
    void Queue(const std::function<void(IGameRoomGUI*)>& step);
    void QueueEvent(unsigned uCode);
    void QueueError(unsigned uCode);

    void Release() override;
    void SendChat(const ChatRecord* pRecord) override;
    void LaunchStarted() override;
    void SendResult(const LaunchResult* pResult) override;
    void SetStatus(const int* pStatus) override;
    void Kick(int iPlayer) override;
    void Reserved6() override;
    void SendData(int iType, CPayload* pPayload) override;

    IGameRoomGUI* m_pGUI;
    int m_iGame;
    QString m_sPassword;
    QList<QPair<int, QByteArray>> m_aData;      // SendData: type and the payload's bytes

private:
    CFakeLobbyConnection* m_pLobby;
    std::weak_ptr<int> m_lobbyAlive;
};
