#pragma once
// The room connection of one game of a lobby. Its callbacks are delivered by
// the lobby connection's Poll.
#include "CConnection.h"
#include "IGRNetwork.h"
#include <QByteArray>

class CLobbyConnection;

class CRoomConnection final : public IGRNetwork, public CConnection {
public:
    CRoomConnection(CLobbyConnection* pLobby, int iGame, IGameRoomGUI* pGUI);
    ~CRoomConnection() override;

    void Release() override;
    void SendChat(const ChatRecord* pRecord) override;
    void LaunchStarted() override;
    void SendResult(const LaunchResult* pResult) override;
    void SetStatus(const int* pStatus) override;
    void Kick(int iPlayer) override;
    void Reserved6() override;
    void SendData(int iType, CPayload* pPayload) override;
    bool Inject(const CScenario::SLine& line, QString& sFault) override;

    int Game() const { return m_iGame; }
    const QString& LobbyName() const { return m_sLobby; }
    // Still the user's room in the lobby it was opened in (a lobby change leaves it behind,
    // and so does leaving and coming back: the user has a new id then).
    bool Current() const;
    IGameRoomGUI* GUI() const { return m_pGUI; }
    void Detach() { m_pLobby = nullptr; }
    // Launch info for the room: 0 host launching, 1 launch now with the address, else failed.
    void SendLaunch(qint64 iAt, int iState, const QString& sAddress);
    void SendChatLine(qint64 iAt, int iPlayer, int iChannel, const QString& sText);
    void SendError(qint64 iAt, unsigned uCode, bool bAfterLobbyChange = false);
    void SendEvent(qint64 iAt, unsigned uCode);
    // A game message from the room's game server (the euchre dealer).
    void SendGameData(qint64 iAt, int iType, const QByteArray& aBody);
    // The user's id in the lobby when the room was opened.
    int Me() const { return m_iMe; }
    // Anti-cheat rooms ask the member's anti-cheat component once it is in.
    void SendAntiCheatQuery(qint64 iAt);
    // The user was sent to the game and has not come back to the room (status 2) yet.
    bool InGame() const { return m_bInGame; }
    bool m_bJoined = false;

private:
    CLobbyConnection* m_pLobby;
    QString m_sLobby;
    int m_iMe;                  // the user's id in that lobby when the room was opened
    int m_iGame;
    IGameRoomGUI* m_pGUI;
    bool m_bInGame = false;
};
