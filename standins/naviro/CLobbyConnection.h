#pragma once
// The lobby connection: one user in one lobby of the world, and the rooms the
// user opens there. Room events travel in this connection's queue, so they
// arrive inside its Poll and in the order they were made.
#include "CConnection.h"
#include "ILobbyNetwork.h"
#include "LobbyDescriptor.h"
#include <QMap>

class CRoomConnection;
struct SLobby;
struct SPlayer;
struct SRoom;

class CLobbyConnection final : public ILobbyNetwork, public CConnection {
public:
    CLobbyConnection(const QString& sUser, int iVersion, bool bInstalled, const LobbyDescriptor& lobby,
                     ILobbyGUI* pGUI);
    ~CLobbyConnection() override;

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
    bool Inject(const CScenario::SLine& line, QString& sFault) override;

    // What the world tells the connection; each is delivered at the given service time.
    const QString& LobbyName() const { return m_sLobby; }
    int LocalId() const { return m_iLocalId; }
    bool Joined() const { return m_iLocalId >= 0; }
    void SendPlayerConnect(qint64 iAt, const SPlayer& player);
    void SendPlayerDisconnect(qint64 iAt, int iPlayer, int iKind, const QString& sReason, int iBy, int iMinutes);
    void SendPlayerField(qint64 iAt, int iPlayer, unsigned uField, int iValue);
    void SendChatLine(qint64 iAt, int iPlayer, int iChannel, const QString& sText);
    void SendGameState(qint64 iAt, const SRoom& room, const SLobby& lobby);
    void SendGamePlayers(qint64 iAt, int iGame, const QList<int>& players);
    void SendGameDescription(qint64 iAt, const SRoom& room, const SLobby& lobby);
    void SendGameField(qint64 iAt, int iGame, int iField, int iValue);
    void SendLobbyState(qint64 iAt, bool bSilenced);
    void SendMuted(qint64 iAt, bool bState, const QString& sReason, int iSeconds, int iBy);
    void SendServerLine(const QString& sText);
    // The service removed the user: the connection ends right after.
    void Dropped(qint64 iAt);

    // The room connections of this lobby connection.
    CRoomConnection* Room(int iGame) const;
    void DetachRoom(CRoomConnection* pRoom);
    bool Polling() const { return InPoll(); }
    void Bury(CRoomConnection* pRoom) { m_graveyard << pRoom; }
    void PostRoom(qint64 iAt, CRoomConnection* pRoom, std::function<void(CRoomConnection*)> fire, bool bAnyLobby = false);

    static GameDesc Describe(const SRoom& room, const SLobby& lobby);

protected:
    void AfterDeliver() override;

private:
    void Join(bool bFirst);
    void Leave(int iKind);
    SLobby* World() const;
    SPlayer* Local() const;
    SPlayer* Target(int iPlayer, const char* pWhat);
    void Remove(SPlayer* pTarget, int iKind, const QString& sReason, int iMinutes);

    QString m_sUser;
    QString m_sLobby;
    int m_iVersion;
    bool m_bInstalled;
    ILobbyGUI* m_pGUI;
    int m_iLocalId = -1;
    QMap<int, CRoomConnection*> m_rooms;
    QList<CRoomConnection*> m_graveyard;
};
