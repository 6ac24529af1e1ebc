#pragma once
// The service seen from outside: logs in through INetwork, walks the lobby list,
// a lobby, a hosted room with its launch, and the messenger, and prints every
// callback, one a line.
#include "ILaunch.h"
#include "INetwork.h"
#include <QMap>
#include <QStringList>
#include <QTextStream>
#include <functional>

struct SCliOptions {
    QString sUser = QStringLiteral("Player1");
    QString sPassword = QStringLiteral("secret");
    QString sLobby;             // empty: the first lobby whose game is launched
    int iStep = 100;            // ms of service time each tick
    int iLobbyMs = 8000;        // time spent watching the lobby
    int iRoomMs = 4000;         // time in the room before launching
    int iMessengerMs = 6000;
    bool bRefusals = false;     // try each documented refusal first
    bool bLaunch = true;
    bool bRealClock = false;
};

class CCliSession;

// The room's and the messenger's callbacks share names with the lobby's: each has a sink of its own.
class CRoomSink final : public IGameRoomGUI {
public:
    explicit CRoomSink(CCliSession& session) : m_session(session) {}
    void NetworkError(unsigned int uCode) override;
    void NetworkEvent(unsigned int uCode) override;
    void ChatMessage(int iPlayer, const ChatRecord* pRecord) override;
    void Launch(const LaunchInfo* pInfo) override;
    void* AntiCheatQuery(void* pQuery) override;
    void GameDataIn(int iType, CPayload* pPayload) override;

private:
    CCliSession& m_session;
};

class CIMSink final : public IIMGUI {
public:
    explicit CIMSink(CCliSession& session) : m_session(session) {}
    void NetworkEvent(unsigned int uCode, const char* pPlayer) override;
    void NetworkError(int iCode) override;
    void ReceiveMessage(const char* pSender, const char16_t* pText, CIMPlayerInfo info) override;
    void AddFriend(const char* pPlayer, CIMPlayerInfo info) override;
    void RemoveFriend(const char* pPlayer) override;
    void FriendField(const char* pPlayer, int iField, int iValue) override;

private:
    CCliSession& m_session;
};

class CCliSession : public ILobbyListGUI, public ILobbyGUI, public ILauncherListener {
    friend class CRoomSink;
    friend class CIMSink;
public:
    CCliSession(const SCliOptions& options, QTextStream& out);
    int Run();

    // ILobbyListGUI
    void LobbyListEvent(int iCode) override;
    void LobbyListError(int iCode) override;
    void FoundLobby(const LobbyDescriptor* pLobby) override;
    void News(const char* pFirst, const char* pSecond, int iValue, const char* pBody) override;
    // ILobbyGUI
    void NetworkEvent(int iCode, int iValue) override;
    void NetworkError(unsigned int uCode) override;
    void PlayerConnect(int iPlayer, const PlayerRecord* pRecord) override;
    void PlayerDisconnect(int iPlayer, const LeaveRecord* pRecord) override;
    void PlayerField(int iPlayer, unsigned int uField, int iValue) override;
    void ChatMessage(int iPlayer, const ChatRecord* pRecord) override;
    void Muted(bool bState, const char* pReason, int iSeconds, int iBy) override;
    void GameState(int iGame, const PlayerIdList* pPlayers, const GameDesc* pDesc) override;
    void GameDescription(int iGame, const GameDesc* pDesc) override;
    void GamePlayers(int iGame, const PlayerIdList* pPlayers) override;
    void GameField(int iGame, int iField, int iValue) override;
    void LobbyState(bool bState) override;
    void LobbyField(int iField, int iValue) override;
    // ILauncherListener
    void LauncherEvent(int iCode) override;

private:
    void Print(const QString& sWhat);
    // Polls whatever is open and lets service time pass until done() or the time is up.
    bool Wait(int iMilliseconds, const std::function<bool()>& done);
    void Tick();
    bool Login(const QString& sUser, const QString& sPassword);
    bool ListLobbies();
    bool JoinLobby();
    bool HostRoom();
    void LaunchFailed(const QString& sWhy);
    bool StartInLobby();
    bool RunMessenger();
    QString Name(int iPlayer) const;

    SCliOptions m_options;
    CRoomSink m_room{*this};
    CIMSink m_im{*this};
    QTextStream& m_out;
    ILobbyListNetwork* m_pList = nullptr;
    ILobbyNetwork* m_pLobby = nullptr;
    IGRNetwork* m_pRoom = nullptr;
    IIMNetwork* m_pIM = nullptr;
    ILauncher* m_pLauncher = nullptr;
    bool m_bListDone = false;
    int m_iListError = 0;
    QList<LobbyDescriptor> m_lobbies;
    LobbyDescriptor m_messenger{};
    LobbyDescriptor m_joined{};
    bool m_bInLobby = false;
    bool m_bLobbyFailed = false;
    QMap<int, QString> m_names;
    QMap<int, int> m_roomsSeen;     // game -> players
    int m_iLocalId = -1;
    int m_iGame = -1;
    bool m_bRoomJoined = false;
    bool m_bRoomFailed = false;
    int m_iLaunchState = -1;
    bool m_bGameRunning = false;
    bool m_bGameEnded = false;
    bool m_bLaunchFailed = false;   // the game could not start, or there was none to start
    bool m_bStartedHere = false;    // the lobby's own game started in the room (no launcher)
    bool m_bSynced = false;
    bool m_bAnswered = false;
    QString m_sFriend;
};
