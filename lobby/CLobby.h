#pragma once
#include <functional>
#include "CPlayerInfo.h"
#include "GameDesc.h"
#include "ILaunch.h"
#include "ILobbyNetwork.h"
#include "IPlLobby.h"
#include "LobbyDescriptor.h"
#include "ui_GoToGame.h"
#include "ui_MainWindow.h"
#include "ui_Password.h"
#include <QDialog>
#include <QMainWindow>
#include <QMap>
#include <QVector>
#include <deque>

class CGameInfo;
class CGameRoom;
class CListViewItem;
class CSortHold;
class CTableViewItem;
class FlowLayout;
class QButtonGroup;
class QScrollArea;
class IAntiCheat;
class IGameFactory;
class QAbstractButton;
class QAction;
class QLineEdit;
class CSound;
class QTimer;
class QTreeWidgetItem;

typedef QMap<QString, QMap<QString, QString>> StyleMap;

// Moves a dialog to the centre of its parent's window (frame geometry); a dialog
// without a parent stays where it is.
void CenterOnParent(QWidget* pDialog);
// Flashes a window that is not the active one, to draw the eye to a new chat line.
void FlashWindow(QWidget* pWindow);

// The main window of one joined lobby: the binding to the lobby connection and the
// objects it needs (launcher or game plug-in, anti-cheat object, lobby plug-ins), the
// lobby's players and games, and its one open game room.
//
// Its work is spread over CLobby*.cpp by theme: life cycle (CLobby.cpp), connection
// events (CLobbyEvents.cpp), timer and window services (CLobbyTimer.cpp), look-ups for
// rooms and plug-ins (CLobbyServices.cpp), players (CLobbyPlayers.cpp), games and
// joining (CLobbyGames.cpp), chat (CLobbyChat.cpp), muting (CLobbyMute.cpp), menus
// and tool bar (CLobbyMenus.cpp), the keyboard (CLobbyKeys.cpp).
class CLobby : public QMainWindow, public Ui::MainWindow, public ILauncherListener, public ILobbyGUI,
               public IPlLobby {
    Q_OBJECT
public:
    // The content widget of the table view: it fits itself to the width of the scroll
    // area it shows in, so the boxes wrap into rows (CLobbyWidget.cpp).
    class Widget : public QWidget {
    public:
        explicit Widget(QWidget* pParent = nullptr);
        bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    };

    // The window copies the record; iOpenGame is a game to join once it knows its rooms, or -1.
    CLobby(const LobbyDescriptor* pRecord, int iOpenGame, QWidget* pParent = nullptr);
    ~CLobby() override;

    // The most rooms a lobby may have here; a larger count from the service is cut to it.
    static constexpr int MAX_GAME_ROOMS = 256;
    // Seconds a player row waits in the delete queue before it is freed: more than this.
    static constexpr int DELETE_DELAY_SECONDS = 45;

    // ILobbyGUI and ILauncherListener, in the window's own order
    void NetworkEvent(int iCode, int iValue) override;
    void NetworkError(unsigned int uCode) override;
    void PlayerConnect(int iPlayer, const PlayerRecord* pRecord) override;
    void PlayerDisconnect(int iPlayer, const LeaveRecord* pRecord) override;
    void PlayerField(int iPlayer, unsigned int uField, int iValue) override;
    void GameState(int iGame, const PlayerIdList* pPlayers, const GameDesc* pDesc) override;
    void GameDescription(int iGame, const GameDesc* pDesc) override;
    void GamePlayers(int iGame, const PlayerIdList* pPlayers) override;
    void GameField(int iGame, int iField, int iValue) override;
    void LauncherEvent(int iCode) override;
    void Muted(bool bState, const char* pReason, int iSeconds, int iBy) override;
    void LobbyState(bool bState) override;
    void LobbyField(int iField, int iValue) override;
    void ChatMessage(int iPlayer, const ChatRecord* pRecord) override;
    // IPlLobby
    void SendChat(const char16_t* pText) override;
    void Log(const char* pText) override;

    // Life cycle (CLobby.cpp)
    void DeleteItem(QTreeWidgetItem* pItem);
    int GetDeleteQueueSize() const { return int(m_deleteQueue.size()); }
    void UpdateTitle();
    void Reset();
    void StartLobbyTimer(bool bSlow);
    int GetLobbyTimerInterval() const;
    // The smiley picker beside the pane's smiley button, for the pane's line.
    void InsertSmiley(QLineEdit* pEdit, QAbstractButton* pSend, const QWidget* pSmiley);
    // Runs a dialog modally over the window. A close asked for meanwhile (by the user,
    // a closing box or the GUI manager) waits until the dialog is done, so the window
    // is never deleted underneath a call that is still running on it.
    int ExecModal(QDialog* pDialog);

    // Look-ups for rooms, plug-ins and the other windows (CLobbyServices.cpp)
    CPlayerInfo* FindPlayerInfo(int iPlayer);
    void ClearPlayerCache();
    bool HasPlayer(int iPlayer) const { return m_players.contains(iPlayer); }
    int GetPlayerCount() const { return int(m_players.size()); }
    int GetLocalPlayerId() const { return m_iLocalPlayerId; }
    CPlayerInfo* GetLocalPlayer() { return FindPlayerInfo(m_iLocalPlayerId); }
    bool IsLocalAdmin() { return GetLocalPlayer()->IsAdmin(); }
    bool IsLocalModerator() { return GetLocalPlayer()->IsModerator(); }
    bool IsLocalGoldMember() { return GetLocalPlayer()->goldMember != 0; }
    bool IsLocalPlayerMuted();
    bool HasGame(int iGame) const { return m_games.contains(iGame); }
    const GameDesc& GetGame(int iGame) const;
    const QVector<int>& GetGamePlayers(int iGame) const;
    bool IsPlayerInGame(int iGame, int iPlayer) const;
    const LobbyDescriptor& GetLobbyRecord() const { return m_lobbyRecord; }
    int GetLobbyMode() const { return m_iLobbyMode; }
    int GetGameRooms() const { return m_lobbyRecord.gameRooms; }
    // The lobby's game id, with "trial" for a trial lobby; empty when the descriptor's
    // id is not a plain name of 1 to 9 letters, digits, "_" or "-".
    QString GetGameId() const { return m_sGameId; }
    ILobbyNetwork* GetLobbyNetwork() const { return m_pLobbyNetwork; }
    ILauncher* GetLauncher() const { return m_pLauncher; }
    IAntiCheat* GetAntiCheat() const { return m_pAntiCheat; }
    IGameFactory* GetGameFactory() const { return m_pGameFactory; }
    CGameRoom* GetGameRoom() const { return m_pGameRoom; }
    void ClearGameRoom() { m_pGameRoom = nullptr; }
    void ClearGameInfo() { m_pGameInfo = nullptr; }
    // The game-information popup (CLobbyGameInfo.cpp): opened by a room's Info button,
    // told when its game or one of its players changes; none while no popup is open.
    CGameInfo* GetGameInfo() const { return m_pGameInfo; }
    // At the pointer, as its button opens it; the Menu key opens it under the room's row.
    void OpenGameInfo(int iGame, const QPoint& at);
    void OpenGameInfo(int iGame);
    void UpdateGameInfo(int iGame);
    void UpdateGameInfoPlayer(int iPlayer);
    bool GetIMStatus() const { return m_bIMReady; }
    bool IsIMConnected() const { return m_bIMReady; }
    bool IsConnected() const { return m_bConnected; }
    bool IsRefreshing() const { return m_bRefreshing; }
    bool IsResetting() const { return m_bResetting; }
    void OpenGame(int iGame);
    QString RoomSettingKey(const QString& sField);

    // Timer and window services (CLobbyTimer.cpp)
    void SetIMStatus(bool bReady);
    void MarkAsFriend(const QString& sName, bool bFriend);
    int FindPlayerId(const QString& sName) const;
    // The one player that matches, or -1 for none and for several (pSeveral tells which).
    int OnlyPlayer(const std::function<bool(const CPlayerInfo&)>& matches, bool* pSeveral = nullptr) const;

    // Players (CLobbyPlayers.cpp)
    void UpdatePlayerList(int iPlayer);

    // Games (CLobbyGames.cpp)
    void GameState(int iGame, const QVector<int>& aPlayers, bool bPlayersChanged, const GameDesc& desc,
                   bool bDescriptionChanged);
    void UpdateGameList(int iGame);
    bool IsValidGame(int iGame) const { return iGame >= 0 && iGame < m_lobbyRecord.gameRooms; }
    // The list view's row and the table view's box of a room (none outside the rooms,
    // and no boxes while the table view is disabled or before it is first shown).
    CListViewItem* GetGameRow(int iGame) const { return m_aGameRows.value(iGame); }
    CTableViewItem* GetTableBox(int iGame) const { return m_aTableBoxes.value(iGame); }
    bool IsTableViewEnabled() const { return m_bTableViewEnabled; }
    // The table view's three button sheets, loaded and parsed again on request.
    void LoadTableViewStyles();
    const QString& GetHostStyleSheet() const { return m_sHostStyleSheet; }
    const QString& GetJoinStyleSheet() const { return m_sJoinStyleSheet; }
    const QString& GetPlayingStyleSheet() const { return m_sPlayingStyleSheet; }
    const StyleMap& GetHostStyle() const { return m_hostStyle; }
    const StyleMap& GetJoinStyle() const { return m_joinStyle; }
    const StyleMap& GetPlayingStyle() const { return m_playingStyle; }
    // Whether a table view button's look follows its box's state (its rules differ
    // between the three sheets); one that doesn't is never polished again.
    bool IsLookByState(const QPushButton* pButton) const
    {
        return m_aStatefulButtons.contains(QLatin1String(pButton->metaObject()->className()));
    }

    // The table view, above the list in the splitter; none while disabled.
    QScrollArea* TableView = nullptr;
    Widget* TestTableView = nullptr;
    FlowLayout* TestTableView2 = nullptr;

    // Chat (CLobbyChat.cpp)
    void SendChat(int iChannel, const QString& sText);
    bool ChatCommand(const QString& sCommand);
    QString ChatMessageText(int iPlayer, const ChatRecord* pRecord);
    // A player link clicked in a chat pane: the player's menu, with Control a private
    // chat, with Control and Shift the player's game. A name nobody has does nothing.
    void ChatNameClicked(const QString& sName, bool bControl, bool bShift);
    // Chat commands (CLobbyChatCommands.cpp)
    void KickPlayer(int iPlayer, const QString& sReason);
    void BanPlayer(int iPlayer, const QString& sReason, int iMinutes);
    void MutePlayer(int iPlayer);
    void ToggleIgnore(int iPlayer);
    // The "ignore" and "unignore" commands: the player's lines dropped or shown again, and
    // the user told which (or that nobody has the name).
    void SetIgnored(int iPlayer, bool bIgnored);
    // Muting (CLobbyMute.cpp): the staff's Admin menu, at the local player's arrival.
    void SetupAdminMenu();
    // Taunts (CLobbyTaunt.cpp): the game room's lines that name a sound of the game.
    void PlayTaunt(const QString& sText);
    void AppendChatAll(const QString& sHtml);
    void AppendChatLobby(const QString& sHtml);
    void AppendChatClan(const QString& sHtml);
    void AppendChatSys(const QString& sHtml);

public slots:
    void procLobbyTimer();
    void procFinished(int iResult);
    void procPassword();
    void procGoToGame();
    void mLobbyLauncher();
    void mFriends();
    void mQuickJoin();
    void mQuickHost();
    void mGoToGame();
    void mLogOut();
    void mExit();
    void mSettings();
    void mTableView();
    void mListView();
    void mAbout();
    void mTechSupport();
    void mHelp();
    void SendChatAll();
    void SendChatLobby();
    void SendChatClan();
    void SendChatSys();
    void glLaunchGame(int iGame);
    void glInfoGame(int iGame);
    void messageClosed(int iResult);
    void MuteLobby();
    void SmileyAll();
    void SmileyLobby();
    void SmileyClan();
    void SmileySys();

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;     // CLobbyKeys.cpp
    QMenu* createPopupMenu() override;             // CLobbyMenus.cpp
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    bool event(QEvent* pEvent) override;           // CLobbyChat.cpp

private:
    friend class CLobbyTestAccess;

    void SetupWindow();             // CLobbyMenus.cpp
    void LetChatGiveWay();          // CLobbyChat.cpp
    // The chat pane's least height: the form's, less where the screen is too small; once the
    // user places the splitter, the least of its lines, tabs and the line to type in.
    void FitChatToScreen();
    // The splitter between the game view and the chat where the user left it (CLobbySplit.cpp).
    void RestoreSplit();
    void StoreSplit();
    QWidget* GameViewPane() const;
    void ShowToolBarOverflow();
    void SetupKeys();               // CLobbyKeys.cpp
    void FocusChatLine();
    void SetupGameList();           // CLobbyGames.cpp
    void HideGameList();
    void SetupTableView();
    void BuildTableBoxes();
    void HideTableView();
    void ApplyGameView();
    void BindGame();                // CLobby.cpp
    void ShowLobbyError(const QString& sText);  // CLobbyEvents.cpp
    void OpenWebGame();             // CLobbyTimer.cpp
    void EmptyDeleteQueue(bool bAll);
    CPlayerInfo* FindPlayer(int iPlayer);
    void RemovePlayer(int iPlayer);

    struct SQueuedItem {
        qint64 iQueuedAt;
        QTreeWidgetItem* pItem;
    };

    QDialog* m_pGoToGameDialog = nullptr;
    QDialog* m_pPasswordDialog = nullptr;
    Ui::GoToGame m_goToGameForm;
    Ui::Password m_passwordForm;
    int m_iLocalPlayerId = -1;
    // The user's own arrival is announced once: a refresh brings his record back, not him.
    bool m_bLocalArrivalShown = false;
    // A lobby above the players the window is built for is logged once.
    bool m_bCrowdLogged = false;
    QMap<int, CPlayerInfo*> m_players;
    CPlayerInfo m_serverPlayer;
    bool m_bConnected = false;
    bool m_bLeaveReported = false;
    bool m_bTableViewEnabled = true;
    std::deque<SQueuedItem> m_deleteQueue;
    int m_aCacheIds[2] = {-1, -1};
    CPlayerInfo* m_apCacheInfos[2] = {nullptr, nullptr};
    CGameRoom* m_pGameRoom = nullptr;
    QTimer* m_pLobbyTimer = nullptr;
    int m_iOpenGame = -1;
    // A link's game waits for the room list that follows each connected event (only
    // then is a locked room known to ask for its password) and opens from the event
    // loop; "due" while that call is on its way.
    bool m_bOpenGameAwaited = false;
    bool m_bOpenGameDue = false;
    ILauncher* m_pLauncher = nullptr;
    IAntiCheat* m_pAntiCheat = nullptr;
    IGameFactory* m_pGameFactory = nullptr;
    bool m_bGameModuleLoaded = false;
    CGameInfo* m_pGameInfo = nullptr;
    ILobbyNetwork* m_pLobbyNetwork = nullptr;
    LobbyDescriptor m_lobbyRecord;
    QString m_sGameId;
    int m_iView = 0;
    QMap<int, GameDesc> m_games;
    QMap<int, QVector<int>> m_gamePlayers;
    bool m_bRefreshing = true;
    bool m_bResetting = false;
    bool m_bAdminMenuDone = false;
    bool m_bSilenced = false;
    QAction* m_pMuteLobbyAction = nullptr;
    CSound* m_pTauntSound = nullptr;
    bool m_bIMReady = false;
    int m_iResetCounter = 0;
    QList<ILobbyPlugin*> m_aPlugins;
    int m_iLobbyMode = 0;
    bool m_bGameUrlOpened = false;
    bool m_bPlayerRefreshTest = false;
    bool m_bConnectionTest = false;
    QString m_sGamePassword;
    QVector<CListViewItem*> m_aGameRows;
    CSortHold* m_pSortHold = nullptr;
    QButtonGroup* m_pHostGroup = nullptr;
    QButtonGroup* m_pInfoGroup = nullptr;
    QVector<CTableViewItem*> m_aTableBoxes;
    QButtonGroup* m_pTableHostGroup = nullptr;
    QButtonGroup* m_pTableInfoGroup = nullptr;
    QString m_sHostStyleSheet;
    QString m_sJoinStyleSheet;
    QString m_sPlayingStyleSheet;
    StyleMap m_hostStyle;
    StyleMap m_joinStyle;
    StyleMap m_playingStyle;
    QStringList m_aStatefulButtons;
    // Set while the connection is being polled: a box or dialog opened from one of its
    // events runs its own event loop, and the timer must not poll again underneath it.
    bool m_bPolling = false;
    // A box that ends the window is up: later errors add no second box.
    bool m_bClosingBoxShown = false;
    int m_iModalDepth = 0;
    // The chat pane's least height as the form gives it, the one it has where the screen has room.
    int m_iChatFormHeight = 0;
    bool m_bCloseRequested = false;
    // The user placed the splitter, now or at an earlier start: its place is kept.
    bool m_bSplitKept = false;

    friend class CModalScope;
};
