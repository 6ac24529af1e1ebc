#pragma once
#include "GameDesc.h"
#include "IGRNetwork.h"
#include "IGameHost.h"
#include "ui_GameRoom.h"
#include <QDialog>
#include <QPointer>
#include <QVector>

class CLaunchDlg;
class CLobby;
class IGame;
class QAction;
class QScrollArea;
class QTimer;
struct HostLaunchRequest;
struct PlayerTable;

// The window of one game room of a lobby: its connection to the room service, the
// game's record, members and chat, the launch of the game and, for lobbies with a
// game plug-in, the game's board.
//
// Its work is spread by theme: life cycle and form (CGameRoom.cpp), the game record
// and its texts (CGameRoomDesc.cpp), events and errors (CGameRoomEvents.cpp), chat and
// members (CGameRoomChat.cpp), launch and result (CGameRoomLaunch.cpp), the game host
// interface, invitations and the settings dialog (CGameRoomHost.cpp).
class CGameRoom : public QDialog, public IGameRoomGUI, public Ui::GameRoom, public IGameHost {
    Q_OBJECT
public:
    CGameRoom(CLobby* pLobby, int iGame, const QString& sPassword, QWidget* pParent = nullptr,
              Qt::WindowFlags flags = Qt::WindowFlags());
    ~CGameRoom() override;

    // IGameRoomGUI (CGameRoomEvents.cpp, CGameRoomChat.cpp, CGameRoomLaunch.cpp, CGameRoomHost.cpp)
    void NetworkError(unsigned int uCode) override;
    void NetworkEvent(unsigned int uCode) override;
    void ChatMessage(int iPlayer, const ChatRecord* pRecord) override;
    void Launch(const LaunchInfo* pInfo) override;
    // Called by the lobby with its launcher's events (CGameRoomLaunch.cpp).
    virtual void LauncherEvent(int iCode);
    void* AntiCheatQuery(void* pQuery) override;
    void GameDataIn(int iType, CPayload* pPayload) override;
    // IGameHost (CGameRoomHost.cpp)
    void Log(const char* pszText) override;
    void ShowMessage(const char* pszText) override;
    void SendData(int32_t iType, CPayload* pPayload) override;

    // What the lobby window tells its open room.
    void LobbyClose();
    void Reset();
    void LobbyNetworkEvent(int iCode, int iValue);
    void GameDescription(const GameDesc* pDesc);
    void GameDescription(const GameDesc& desc) { GameDescription(&desc); }
    void PlayerConnect(int iPlayer);
    void PlayerDisconnect(int iPlayer, bool bWasHost);
    void PlayerField(int iPlayer);

    // Accessors for the lobby, the player lists and the messenger.
    int GetGameId() const { return m_nGame; }
    bool IsJoined() const { return m_bJoined; }
    void SetPassword(const QString& sPassword) { m_Password = sPassword; }
    QAction* GetInviteAction() const { return m_pInviteAction; }
    CLobby* GetLobby() const { return m_pLobby; }
    IGame* GetGame() const { return m_pGame; }
    // The game's first player; -1 while the lobby holds no player for the game.
    int GetHostId() const;
    bool IsHostPlayer(int iPlayer) const;
    bool IsHost() const;
    // The room's copy of its game record.
    const GameDesc& GetGameDesc() const { return m_GameDesc; }

    // Chat and members (CGameRoomChat.cpp)
    void KickPlayer(int iPlayer);
    void SendChatMessage(int iChannel, const QString& sText);
    void AddChatLine(const QString& sHtml);
    void UpdatePlayerList(int iPlayer);

    // The game record's texts (CGameRoomDesc.cpp)
    void UpdateTitle();
    void UpdateSettingsText();
    static QString GameStateText(const GameDesc& desc);

    // Launch (CGameRoomLaunch.cpp)
    void UpdateHostButtons();
    // Invitations (CGameRoomHost.cpp)
    QString GetInviteText() const;
    // The invitation entry's text: the lobby's names, shown as typed in a menu.
    QString InviteActionText() const;

public slots:
    void SendChat();
    void grLaunch();
    void grSettings();
    void grProfile();
    void grIgnore();
    void procExit();
    void procFinish(int iResult);
    void procLaunchTimer();
    void Smiley();
    // The launch status dialog is going: the player is back in the room (CGameRoomLaunch.cpp).
    void procResume();

protected:
    bool event(QEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    void InitForm();
    void MakeBoardBox();
    void LayoutBoard(QWidget* pBoard);
    void KeepChatLines();
    // The board area's least size: the whole board (a board that scales: at its least),
    // less where the screen is too small.
    void FitBoardToScreen();
    // A board that scales opens at its hint where the screen has room, whatever size a room
    // without a board stored.
    void OpenBoardWhole();
    // The buttons under the chat are as wide as the form makes them at the least, and as
    // their texts in their fonts (a minimum set in the form would stand in for the text's).
    void FitButtons();
    // The header's lines; the width of the left column they are made for.
    void ShowTitle();
    int LeftColumnWidth() const;
    // Lets go of the lobby and the room connection, once, whichever way the room goes.
    void Leave();
    void SendStoredDefaults();
    void FillPlayerTable(PlayerTable* pTable);
    // The lobby is going while a launch is under way: the launch status dialog goes
    // without handing a result back (CGameRoomLaunch.cpp).
    void AbandonLaunch();
    QString LaunchName(int iPlayer);
    void LaunchNames(QStringList& aNames, int& iLocal);
    // Starts the host's game (no launch info) or a member's; false when it did not start.
    bool StartGame(const LaunchInfo* pInfo);
    bool AntiCheatAllowsLaunch();
    void ShowLaunchFailed();
    void SendStatus(int iStatus);
    // The game's players as the lobby lists them, the host first; none while the
    // lobby holds no such game.
    QVector<int> GamePlayers() const;
    QString SystemColor() const;

    // The room may outlive its lobby window by a deferred deletion.
    QPointer<CLobby> m_pLobby;
    QAction* m_pInviteAction = nullptr;
    IGame* m_pGame = nullptr;
    int m_nGame = 0;
    IGRNetwork* m_pGRNetwork = nullptr;
    GameDesc m_GameDesc{};
    bool m_bJoined = false;
    bool m_bLobbyClosed = false;
    bool m_bLeft = false;
    QString m_Password;
    QTimer* m_pLaunchTimer = nullptr;
    int m_nCountdown = 0;
    bool m_bCountdown = false;
    CLaunchDlg* m_pLaunchDlg = nullptr;
    // The area that shows the game's board, and its least size when the screen has room.
    QScrollArea* m_pBoardArea = nullptr;
    QSize m_boardLeast;
    // The board lays itself out to the area and grows with the room.
    bool m_bBoardScales = false;
    // Each button under the chat with the least width the form gives it.
    QList<QPair<QPushButton*, int>> m_aFormWidths;
};
