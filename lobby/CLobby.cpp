/*
 * The main window of one lobby. The constructor clamps the lobby record, derives the local game
 * id, builds the views, binds the game (a loaded module or a launcher), then opens the lobby
 * connection, anti-cheat, the lobby timer and the plugins, in that order. Tree items that are
 * removed are detached at once and deleted later from a timed queue. Nested event loops are
 * counted, so a close requested during one waits until the outermost loop has returned. The
 * destructor unhooks message boxes first, then releases plugins, room, launcher, network, queue,
 * anti-cheat and factory.
 */
#include "CLobby.h"
#include "CLinkKeys.h"
#include "ApplySkinLabelColors.h"
#include "Assert.h"
#include "CClock.h"
#include "CChatLineDrops.h"
#include "CFieldValidator.h"
#include "CGUI.h"
#include "CGameRoom.h"
#include "CPlayerList.h"
#include "FieldText.h"
#include "IAntiCheat.h"
#include "IFactory.h"
#include "IGameFactory.h"
#include "INetwork.h"
#include "CNetText.h"
#include "IPlatform.h"
#include "KeepOnScreen.h"
#include "LoadGameFactory.h"
#include "LoadWholeLibrary.h"
#include "PickSmiley.h"
#include "Platform.h"
#include "ServiceCodes.h"
#include "Settings.h"
#include <QAbstractButton>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>
#include <QLibrary>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QShortcut>
#include <QTimer>

namespace {

// A stale list is disabled, and dimmed: its rows carry the skin's own colours, which a
// disabled list keeps.
void ShowListLive(QWidget* pList, bool bLive)
{
    // Disabling alone would not dim the rows, so an opacity effect is added, and only once: a
    // second stale call keeps the effect already there. Going live replaces the effect with none,
    // and Qt deletes the effect it replaces.
    pList->setEnabled(bLive);
    if (bLive) {
        pList->setGraphicsEffect(nullptr);
    } else if (!pList->graphicsEffect()) {
        QGraphicsOpacityEffect* pDim = new QGraphicsOpacityEffect;
        pDim->setOpacity(0.4);
        pList->setGraphicsEffect(pDim);
    }
}

// The descriptor's game id names folders and files of ours: only a plain short word.
QString PlainGameId(const LobbyDescriptor& record)
{
    // \A and \z anchor the whole string: one to nine letters, digits, underscores or hyphens. For
    // example, "abc_1" passes, while "../x" or a ten-letter id yields an empty id.
    static const QRegularExpression rePlain(QStringLiteral("\\A[A-Za-z0-9_-]{1,9}\\z"));
    const QString sId = FieldText::Read(record.GID);
    return rePlain.match(sId).hasMatch() ? sId : QString();
}

const char* LaunchErrorText(int iError)
{
    // Any code other than the two known ones falls to the generic message. The constructor's
    // caller translates the text it returns.
    switch (iError) {
    case LAUNCH_ERR_NETWORK: return "Game Launch Error - DirectPlay Initiation failed!";
    case LAUNCH_ERR_NOT_INSTALLED: return "Game Launch Error - Game not found!";
    default: return "Game Launch Error - Unknown Error, please report this incident to the Tessaly team!";
    }
}

} // namespace

// Marks a nested event loop run on behalf of the window (see CLobby::ExecModal).
class CModalScope {
public:
    // The depth counts nested loops (ExecModal, InsertSmiley) that are running for this window.
    explicit CModalScope(CLobby* pLobby) : m_pLobby(pLobby) { ++m_pLobby->m_iModalDepth; }
    ~CModalScope()
    {
        // Only the outermost scope acts. The flag is cleared first, and the close is queued, so it
        // runs after the nested loop has fully returned and passes closeEvent with a depth of 0.
        if (--m_pLobby->m_iModalDepth == 0 && m_pLobby->m_bCloseRequested) {
            m_pLobby->m_bCloseRequested = false;
            QMetaObject::invokeMethod(m_pLobby, &QWidget::close, Qt::QueuedConnection);
        }
    }
    CModalScope(const CModalScope&) = delete;
    CModalScope& operator=(const CModalScope&) = delete;
private:
    CLobby* m_pLobby;
};

CLobby::CLobby(const LobbyDescriptor* pRecord, int iOpenGame, QWidget* pParent)
    : QMainWindow(pParent), m_pGoToGameDialog(new QDialog(this)), m_pPasswordDialog(new QDialog(this))
{
    QElapsedTimer loadTime;
    loadTime.start();
    // Only the PlayerRecord part of the server player is reset here; its fields are filled further
    // down.
    static_cast<PlayerRecord&>(m_serverPlayer) = PlayerRecord{};
    m_lobbyRecord = pRecord ? *pRecord : LobbyDescriptor{};
    // An out-of-range room count is logged with both values and then clamped: -3 becomes 0, and
    // anything above MAX_GAME_ROOMS becomes MAX_GAME_ROOMS.
    if (m_lobbyRecord.gameRooms < 0 || m_lobbyRecord.gameRooms > MAX_GAME_ROOMS) {
        Log(QStringLiteral("Lobby reports %1 game rooms; using %2")
                .arg(m_lobbyRecord.gameRooms).arg(qBound(0, int(m_lobbyRecord.gameRooms), MAX_GAME_ROOMS))
                .toLocal8Bit().constData());
        m_lobbyRecord.gameRooms = qBound(0, int(m_lobbyRecord.gameRooms), MAX_GAME_ROOMS);
    }
    m_iOpenGame = iOpenGame;

    // The extended id stays here: the record's field has no room for it.
    m_sGameId = PlainGameId(m_lobbyRecord);
    // An empty id means there is no local game. A lobby name containing "Trial" appends "trial"
    // after the check, so "abc" becomes "abctrial", which may exceed nine letters.
    if (m_sGameId.isEmpty())
        Platform()->Log("Lobby game id is not a plain name; no local game");
    else if (FieldText::Read(m_lobbyRecord.name).contains(QLatin1String("Trial")))
        m_sGameId += QLatin1String("trial");

    m_iLobbyMode = m_lobbyRecord.mode;
    ClearPlayerCache();

    setAttribute(Qt::WA_DeleteOnClose);
    m_bAdminMenuDone = false;
    // The skin's sheet goes on before anything of the window is made: every widget is
    // then styled once, when it is first polished, and never again for the window.
    if (CGUI::Instance()->GetPerfLevel() != 5)
        setStyleSheet(CGUI::Instance()->GetStyleText());
    SetupWindow();
    LetChatGiveWay();
    // The form's status bar is removed, deferred to the event loop.
    statusbar->deleteLater();

    // The setting disables, so it is inverted: table view is on unless DisableTV is set.
    m_bTableViewEnabled = !Settings::DisableTV.Bool(Platform());
    m_pLobbyTimer = new QTimer(this);
    m_iView = Settings::View.Int(Platform());

    LOGO->setPixmap(QPixmap(CGUI::Instance()->GetThemeFolder() + QStringLiteral("LOGO.png")));
    LOGO->setFrameStyle(QFrame::StyledPanel);

    // Only the three sending fields get Return and Enter. ChatSend_Sys is limited and takes drops,
    // like the others, but has no key that sends.
    const QPair<QLineEdit*, QPushButton*> aSendKeys[] = {
        {ChatSend_All, Send_All}, {ChatSend_Lobby, Send_Lobby}, {ChatSend_Clan, Send_Clan}};
    for (QLineEdit* pSend : {ChatSend_All, ChatSend_Lobby, ChatSend_Clan, ChatSend_Sys}) {
        // Input is capped at what the text field of a ChatRecord can hold.
        CFieldValidator::LimitTo<decltype(ChatRecord::text)>(pSend);
        CChatLineDrops::Give(pSend);
    }
    for (const auto& pair : aSendKeys) {
        for (int iKey : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
            QShortcut* pShortcut = new QShortcut(QKeySequence(iKey), pair.first);
            // WidgetShortcut: the key clicks a field's own send button only while that field has
            // the focus.
            pShortcut->setContext(Qt::WidgetShortcut);
            connect(pShortcut, &QShortcut::activated, pair.second, &QAbstractButton::click);
        }
    }

    const QIcon smiley(CGUI::Instance()->GetThemeFolder() + QStringLiteral("Icons/SmileyTest.png"));
    for (QPushButton* pButton : {tbSmileyAll, tbSmileyLobby, tbSmileyClan, tbSmileySys})
        pButton->setIcon(smiley);
    connect(tbSmileyAll, &QAbstractButton::clicked, this, &CLobby::SmileyAll);
    connect(tbSmileyLobby, &QAbstractButton::clicked, this, &CLobby::SmileyLobby);
    connect(tbSmileyClan, &QAbstractButton::clicked, this, &CLobby::SmileyClan);
    connect(tbSmileySys, &QAbstractButton::clicked, this, &CLobby::SmileySys);
    connect(Send_All, &QAbstractButton::clicked, this, &CLobby::SendChatAll);
    connect(Send_Lobby, &QAbstractButton::clicked, this, &CLobby::SendChatLobby);
    connect(Send_Clan, &QAbstractButton::clicked, this, &CLobby::SendChatClan);
    connect(m_pLobbyTimer, &QTimer::timeout, this, &CLobby::procLobbyTimer);
    connect(actionLobby_Launcher, &QAction::triggered, this, &CLobby::mLobbyLauncher);
    connect(actionFriends, &QAction::triggered, this, &CLobby::mFriends);
    connect(actionQuick_Host, &QAction::triggered, this, &CLobby::mQuickHost);
    connect(actionQuick_Join, &QAction::triggered, this, &CLobby::mQuickJoin);
    connect(actionGo_To_Game, &QAction::triggered, this, &CLobby::mGoToGame);
    connect(actionSettings, &QAction::triggered, this, &CLobby::mSettings);
    connect(actionList_View, &QAction::triggered, this, &CLobby::mListView);
    connect(actionTable_View, &QAction::triggered, this, &CLobby::mTableView);

    // Beside a lobby window that is up already: at the stored place, or where the system puts
    // a new window, it would stand exactly over it and the user would see one.
    const CLobby* pShownLobby = nullptr;
    // If several lobby windows are shown, the last one found in the list is the one this window
    // keeps clear of.
    for (const CLobby* pOther : CGUI::Instance()->GetLobbies())
        if (pOther != this && pOther->isVisible() && !pOther->isMinimized())
            pShownLobby = pOther;
    // The stored position is used only when no other lobby window is shown and a position was
    // stored; otherwise the system places the window, or PlaceClearOf moves it aside.
    RestoreGeometry(this, Platform(), "WM", QSize(807, 629), !pShownLobby && Platform()->Contains("WM", "pos.x"));
    if (pShownLobby)
        PlaceClearOf(this, pShownLobby, ShownWindows(this));

    UpdateTitle();

    // Before the game views: the boxes of the table view take their label colour from
    // its own sheet.
    ApplySkinLabelColors(this);

    // Both views are built and hidden first; ApplyGameView then shows the one chosen by m_iView.
    SetupGameList();
    HideGameList();
    SetupTableView();
    HideTableView();
    ApplyGameView();
    RestoreSplit();
    SetupKeys();

    m_bPlayerRefreshTest = false;
    m_bConnectionTest = false;
    // Nulled before BindGame, which may set one of these two.
    m_pLauncher = nullptr;
    m_pGameFactory = nullptr;
    BindGame();

    INetwork* pNetwork = CGUI::Instance()->GetFactory()->GetNetwork();
    KAVO_ASSERT_AT(pNetwork, 244, "lobby/CLobby");
    // The game counts as installed with either a launcher or a wholly loaded module, and is passed
    // to the server as 1 or 0.
    const bool bGameInstalled = m_pLauncher || m_bGameModuleLoaded;
    m_pLobbyNetwork = pNetwork->CreateILobbyNetwork(
        CGUI::Instance()->GetUsername().toLocal8Bit().constData(),
        CGUI::Instance()->GetPassword().toLocal8Bit().constData(), KAVORIA_CLIENT_ID, KAVORIA_VERSION,
        bGameInstalled ? 1 : 0, &m_lobbyRecord, this);
    KAVO_ASSERT_AT(m_pLobbyNetwork, 244, "lobby/CLobby");

    // Anti-cheat is created only when the record asks for it and a launcher exists, so a lobby
    // bound to a module never gets one. Failing to create it only reports an error.
    if (m_lobbyRecord.antiCheat && m_pLauncher) {
        IAntiCheatFactory* pAntiCheat = CGUI::Instance()->GetFactory()->GetAntiCheat();
        m_pAntiCheat = pAntiCheat
            ? pAntiCheat->CreateAntiCheat(m_sGameId.toLocal8Bit().constData(), m_pLobbyNetwork) : nullptr;
        if (!m_pAntiCheat)
            CGUI::Instance()->DisplayErrorOnceShown(this, tr("Anti-Cheat could not be initialized for this lobby."),
                                                    tr("Lobby Message"));
    }

    // Starts at the fast 50 ms rate.
    StartLobbyTimer(false);
    KAVO_ASSERT_AT(m_pLobbyTimer->isActive(), 277, "lobby/CLobby");

    // The pseudo player under whose name server messages are shown: no access level and no clan
    // tag.
    FieldText::Write(m_serverPlayer.name, QStringLiteral("Server Message"));
    m_serverPlayer.access = 0;
    m_serverPlayer.clanTag[0] = '\0';
    m_serverPlayer.showClanTag = 0;

    for (CreateLobbyPluginFn pfnCreate : CGUI::Instance()->GetLobbyPluginFactories()) {
        // A factory that returns null adds no plugin.
        if (ILobbyPlugin* pPlugin = pfnCreate(this))
            m_aPlugins.append(pPlugin);
    }

    // The advertisement opens no link by itself: the view neither follows nor hands on its links,
    // and it stays hidden.
    advertisement->insertHtml(QStringLiteral("<a href=\"http://www.kavoria.net/\">www.kavoria.net</a>"));
    advertisement->setOpenExternalLinks(false);
    advertisement->setAcceptRichText(false);
    advertisement->setOpenLinks(false);
    CLinkKeys::Give(advertisement);
    advertisement->setStyleSheet(QStringLiteral("* { border: 0px solid gray;}"));
    advertisement->hide();

    Platform()->Log("CLobby load time %dms", int(loadTime.elapsed()));
}

CLobby::~CLobby()
{
    // Boxes that close this window with them go first: they must not call back into
    // a window that is half gone.
    for (QMessageBox* pBox : findChildren<QMessageBox*>())
        pBox->disconnect(this);

    // Order matters: plugins go before the window is unregistered, and the room is told LobbyClose
    // (which drops its lobby pointer) before the network it hangs on is released.
    for (ILobbyPlugin* pPlugin : std::as_const(m_aPlugins))
        pPlugin->Release();
    m_aPlugins.clear();
    CGUI::Instance()->UnregisterLobby(this);
    if (m_pGameRoom)
        m_pGameRoom->LobbyClose();
    if (m_pLauncher)
        m_pLauncher->Release();
    m_pLauncher = nullptr;
    if (m_pLobbyNetwork)
        m_pLobbyNetwork->Release();
    m_pLobbyNetwork = nullptr;
    m_pLobbyTimer->stop();

    StoreGeometry(this, Platform(), "WM", true);
    StoreSplit();

    // With bAll set, every queued item is deleted, however young.
    EmptyDeleteQueue(true);

    if (m_pAntiCheat)
        m_pAntiCheat->Release();
    m_pAntiCheat = nullptr;
    if (m_pGameFactory)
        m_pGameFactory->Release();
    m_pGameFactory = nullptr;

    ClearPlayerCache();
    // The player records are owned here and deleted with the window.
    qDeleteAll(m_players);
    m_players.clear();
}

void CLobby::BindGame()
{
    // Modes 2 and 3 bind no game, mode 1 loads a game module, and any other mode asks for a
    // launcher.
    switch (m_iLobbyMode) {
    case 2:
    case 3:
        return;
    case 1: {
        const QString sPath = GameModulePath(QDir::currentPath(), m_sGameId);
        Platform()->Log("Loading %s...", sPath.toLocal8Bit().constData());
        // An empty path is logged (as an empty name) and leaves the lobby without a game.
        if (sPath.isEmpty())
            return;
        // Loaded once for the run; the shared loader then finds the factory in it. A
        // module that cannot be loaded whole leaves the lobby without its game.
        QLibrary library(sPath);
        QString sError;
        // The factory is looked for only after the whole module has loaded; either failure is
        // logged with the loader's error text.
        m_bGameModuleLoaded = LoadWholeLibrary(library, &sError);
        if (m_bGameModuleLoaded)
            m_pGameFactory = LoadGameFactory(QDir::currentPath(), m_sGameId, &sError);
        if (!m_bGameModuleLoaded)
            Platform()->Log("%s [Failed to load] %s", sPath.toLocal8Bit().constData(), sError.toLocal8Bit().constData());
        else if (!m_pGameFactory)
            Platform()->Log("%s", sError.toLocal8Bit().constData());
        return;
    }
    default:
        break;
    }

    // Starts as "not installed", so a missing launch service or an empty game id reports the game
    // as not found.
    int iError = LAUNCH_ERR_NOT_INSTALLED;
    ILaunch* pLaunch = CGUI::Instance()->GetFactory()->GetLaunch();
    if (pLaunch && !m_sGameId.isEmpty())
        m_pLauncher = pLaunch->CreateLauncher(m_sGameId.toLocal8Bit().constData(), &iError, this);
    if (!m_pLauncher)
        CGUI::Instance()->DisplayErrorOnceShown(this, tr(LaunchErrorText(iError)), tr("Lobby Message"));
}

void CLobby::DeleteItem(QTreeWidgetItem* pItem)
{
    if (!pItem)
        return;
    // Detached from its parent item or tree at once, so it disappears from view now; an item in
    // neither place is only queued.
    if (QTreeWidgetItem* pParent = pItem->parent())
        pParent->takeChild(pParent->indexOfChild(pItem));
    else if (QTreeWidget* pTree = pItem->treeWidget())
        pTree->takeTopLevelItem(pTree->indexOfTopLevelItem(pItem));
    m_deleteQueue.push_back({CClock::Seconds(), pItem});
}

void CLobby::EmptyDeleteQueue(bool bAll)
{
    const qint64 iNow = CClock::Seconds();
    while (!m_deleteQueue.empty()) {
        const SQueuedItem& entry = m_deleteQueue.front();
        // The queue is in insertion order, so the first entry still too young stops the loop. An
        // item queued at t goes at the first call after t plus DELETE_DELAY_SECONDS. If the clock
        // has gone back, the unsigned difference is huge and the item goes at once.
        if (!bAll && quint64(iNow - entry.iQueuedAt) <= quint64(DELETE_DELAY_SECONDS))
            break;
        if (bAll)
            Platform()->Log("emptying delete queue");
        delete entry.pItem;
        m_deleteQueue.pop_front();
    }
}

void CLobby::UpdateTitle()
{
    // Reads "group - name", with "  (Connecting...)" appended while there is no connection.
    setWindowTitle(QStringLiteral("%1 - %2%3").arg(CNetText(FieldText::Read(m_lobbyRecord.group)).Title(),
        CNetText(FieldText::Read(m_lobbyRecord.name)).Title(), m_bConnected ? QString() : QStringLiteral("  (Connecting...)")));
    // Without a connection nothing can be sent, and the players listed are those of the
    // last refresh: the window and its room show it until a reconnect brings a new list.
    ShowListLive(UserList, m_bConnected);
    if (m_pGameRoom) {
        // The open room's send button and player list follow the connection too.
        m_pGameRoom->qpbSend->setEnabled(m_bConnected);
        ShowListLive(m_pGameRoom->PlayerList, m_bConnected);
    }
    if (!m_bConnected) {
        for (QPushButton* pSend : {Send_All, Send_Lobby, Send_Clan, Send_Sys})
            pSend->setEnabled(false);
        return;
    }
    // While a refresh runs, the send buttons are left as they are.
    if (m_bRefreshing)
        return;
    // A muted local player finds all three buttons disabled and reading "Muted". Send_Sys stays
    // disabled even when connected.
    const bool bMuted = IsLocalPlayerMuted();
    for (QPushButton* pSend : {Send_All, Send_Lobby, Send_Clan}) {
        pSend->setEnabled(!bMuted);
        pSend->setText(bMuted ? tr("Muted") : tr("Send"));
    }
    Send_Sys->setEnabled(false);
}

void CLobby::Reset()
{
    Platform()->Log("CLobby::Reset IN. counter=%d", m_iResetCounter);
    ++m_iResetCounter;
    // m_bResetting is true for the whole teardown, so the handlers called below can tell a reset
    // from real departures.
    m_bResetting = true;
    if (m_pGameRoom)
        m_pGameRoom->Reset();
    const PlayerIdList noPlayers = {0, {0}};
    while (!m_gamePlayers.isEmpty()) {
        const int iGame = m_gamePlayers.firstKey();
        // Each game is first given an empty player list, so its views drop its players, and it is
        // then removed whatever the handler did.
        GamePlayers(iGame, &noPlayers);
        // A game the worker could not drop must not hold the loop.
        m_gamePlayers.remove(iGame);
        m_games.remove(iGame);
    }
    const LeaveRecord noReason = {};
    // The loop ends only because PlayerDisconnect removes the id it is given from m_players.
    while (!m_players.isEmpty())
        PlayerDisconnect(m_players.firstKey(), &noReason);
    ClearPlayerCache();
    // Most views are empty at a refresh, and clearing one still lays out a new document.
    for (CChatWindow* pView : {Chat_All, Chat_Lobby, Chat_Clan, Chat_Sys}) {
        if (!pView->document()->isEmpty())
            pView->clear();
    }
    m_bResetting = false;
}

void CLobby::StartLobbyTimer(bool bSlow)
{
    // The timer runs at 3000 ms when slow and 50 ms otherwise.
    m_pLobbyTimer->start(bSlow ? 3000 : 50);
}

int CLobby::GetLobbyTimerInterval() const
{
    // Returns -1 while the timer is stopped.
    return m_pLobbyTimer->isActive() ? m_pLobbyTimer->interval() : -1;
}

void CLobby::InsertSmiley(QLineEdit* pEdit, QAbstractButton* pSend, const QWidget* pSmiley)
{
    // A close requested while the smiley picker runs waits until the picker returns.
    CModalScope scope(this);
    PickSmiley(pEdit, pSend, pSmiley);
}

int CLobby::ExecModal(QDialog* pDialog)
{
    CModalScope scope(this);
    return pDialog->exec();
}

void CLobby::messageClosed(int iResult)
{
    Q_UNUSED(iResult);
    // The last lobby gone by its error leaves the user the launcher to pick another, which
    // Auto Hide took away; not while an Exit closes the windows (this one is hidden then).
    CGUI* pGUI = CGUI::Instance();
    // Worked out before close(). If close() was deferred by an open modal loop, the window stays
    // visible and the launcher is not shown.
    const bool bLast = isVisible() && pGUI->GetLobbies().size() == 1;
    close();
    if (bLast && !isVisible())
        pGUI->ShowLauncher(false);
}

void CLobby::closeEvent(QCloseEvent* pEvent)
{
    // A close during a nested loop would delete the window under that loop (WA_DeleteOnClose), so
    // it is refused and remembered; CModalScope issues it again later.
    if (m_iModalDepth > 0) {
        m_bCloseRequested = true;
        pEvent->ignore();
        return;
    }
    QMainWindow::closeEvent(pEvent);
}
