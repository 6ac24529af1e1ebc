// Sequences of what the service sends and what the user does, into the real windows:
// a lobby window (its players, game list and room) on a scripted lobby connection and
// the friends window on a scripted messenger connection (tests/support). The input is
// a run of steps, each an opcode byte and its operands; a step that opens a dialog,
// box or menu of its own event loop runs the steps after it inside that loop until a
// step ends it. After every step the windows must agree with what they hold: the
// player list shows exactly the window's players, the game list exactly its rooms, no
// view shows network text as markup, the room window lives only while its lobby does
// and, after a refresh, only while the user is in its game; and every connection made
// is released exactly once by the end.
#include "../tests/guisupport/CGUITestAccess.h"
#include "CFakeNetwork.h"
#include "CFuzzFactory.h"
#include "CGUI.h"
#include "CGameFactory.h"
#include "CGameInfo.h"
#include "CGameRoom.h"
#include "CListViewItem.h"
#include "CLobby.h"
#include "CNetText.h"
#include "CClock.h"
#include "Collapsed.h"
#include "CPayload.h"
#include "CPlayerInfo.h"
#include "CPlayerList.h"
#include "FuzzChecks.h"
#include "CLaunchDlg.h"
#include "FieldText.h"
#include "IsolatedText.h"
#include "IGameFactory.h"
#include "MyInstantMessenger.h"
#include "MyTreeView.h"
#include "PrivateChatDlg.h"
#include "Settings.h"
#include "TestBoxes.h"
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QWindow>
#include <QPointer>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

// The lobby's private state that the checks compare the views with, and the game
// module a plug-in lobby would have loaded from its folder.
class CLobbyTestAccess {
public:
    static const QMap<int, CPlayerInfo*>& Players(const CLobby* pLobby) { return pLobby->m_players; }
    // The window has begun to end: its closing box is up, the user was sent away or
    // asked to close it.
    static bool Closing(const CLobby* pLobby)
    {
        return pLobby->m_bClosingBoxShown || pLobby->m_bLeaveReported || pLobby->m_bCloseRequested;
    }
    static void LoadGame(CLobby* pLobby, IGameFactory* pFactory)
    {
        pLobby->m_pGameFactory = pFactory;
        pLobby->m_bGameModuleLoaded = pFactory != nullptr;
    }
};

namespace {

// The network text that must never become formatting: a strike-through, which the
// program's own markup never uses.
const char MARKUP[] = "<s>kv</s>";

qint64 s_iNow = 1700000000000;
qint64 FuzzClock()
{
    return s_iNow;
}

void NoSound(const QString&) {}

// Qt's warnings about the windows (layouts, the platform plug-in) would only slow the run.
void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

class CReader {
public:
    CReader(const uint8_t* p, size_t n) : m_p(p), m_n(n) {}
    bool More() const { return m_i < m_n; }
    uint8_t U8() { return m_i < m_n ? m_p[m_i++] : 0; }
    template <size_t N> int Pick(const int (&aValues)[N]) { return aValues[U8() % N]; }

private:
    const uint8_t* m_p;
    size_t m_n;
    size_t m_i = 0;
};

const int IDS[] = {0, 1, 2, 3, 4, 5, 6, -1, 7, INT_MAX, INT_MIN, 100};
// Game numbers: in range, past the room count and the extremes.
const int GAMES[] = {0, 1, 2, 3, 4, 7, 8, -1, INT_MAX, INT_MIN};
const int NUMBERS[] = {0, 1, 2, 3, 8, -1, 100, 1000, 65535, INT_MAX, INT_MIN, 1 << 20};
const int NAMES_COUNT = 8;
const char* const NAMES[NAMES_COUNT] = {"Ann", "Bob", "Me", "<s>kv</s>", "Zo\xc3\xab", "a&b%1\"'", "", "Cid"};
const char USER[] = "Me";

// A text from the input: pieces of markup, entities, placeholders, non-ASCII, links,
// raw bytes and long runs.
QString Text(CReader& r)
{
    QString s;
    const int nPieces = r.U8() % 6;
    for (int i = 0; i < nPieces; ++i) {
        const uint8_t b = r.U8();
        switch (b % 8) {
        case 0: s += QLatin1String(MARKUP); break;
        case 1: s += QStringLiteral("&amp;&lt;\"'%1%s&\u2029<Admin> a\u2028b\u0085c\r\nd\v\f"); break;
        case 2: s += QStringLiteral("Zo\u00eb \u65e5\u672c \U0001F600"); break;
        case 3: s += QStringLiteral("www.kavo.test kavo://h:99/?game=2 :)"); break;
        case 4: s += QString(int(b / 8) * 16 + 1, u'w'); break;
        case 5: s += QLatin1String(NAMES[r.U8() % NAMES_COUNT]); break;
        case 6: s += QStringLiteral("/kick "); break;
        default: {
            QByteArray a;
            for (int k = b / 8 % 8; k >= 0; --k)
                a += char(r.U8());
            s += QString::fromUtf8(a);
            break;
        }
        }
    }
    return s;
}

QString Name(CReader& r)
{
    const uint8_t b = r.U8();
    return b < 0xF0 ? QString::fromUtf8(NAMES[b % NAMES_COUNT]) : Text(r);
}

// A field filled as the service might: cut, or with no terminating zero at all.
void Fill(char* pField, size_t nSize, const QString& sText, bool bUnterminated)
{
    FieldText::Write(pField, nSize, sText);
    if (!bUnterminated)
        return;
    const size_t n = std::strlen(pField);
    for (size_t i = n; i < nSize; ++i)
        pField[i] = i == n ? 'z' : char('a' + i % 26);
}

void Fill(char16_t* pField, size_t nSize, const QString& sText, bool bUnterminated)
{
    FieldText::Write(pField, nSize, sText);
    if (!bUnterminated)
        return;
    for (size_t i = 0; i < nSize; ++i) {
        if (pField[i] == 0)
            pField[i] = char16_t(i % 3 ? u'<' : u'\u00e9');
    }
}

template <size_t N> void Fill(char (&a)[N], const QString& s, bool b) { Fill(a, N, s, b); }
template <size_t N> void Fill(char16_t (&a)[N], const QString& s, bool b) { Fill(a, N, s, b); }

PlayerRecord MakePlayer(CReader& r)
{
    PlayerRecord rec;
    std::memset(&rec, 0, sizeof rec);
    const uint8_t uFlags = r.U8();
    const bool bCut = uFlags & 0x20;
    Fill(rec.name, Name(r), bCut && (uFlags & 0x40));
    rec.isLocal = uFlags & 1;
    rec.access = r.Pick({0, 0, 1, 2, 3, 4, -1, INT_MAX});
    if (uFlags & 2)
        Fill(rec.clanTag, Text(r), bCut);
    if (uFlags & 4)
        Fill(rec.note, Text(r), bCut);
    if (uFlags & 8) {
        Fill(rec.nation, Text(r), bCut);
        Fill(rec.clanName, Text(r), bCut);
        Fill(rec.flagCode, Text(r), bCut);
        Fill(rec.ctrlText, Text(r), bCut);
        Fill(rec.ip, Text(r), bCut);
    }
    if (uFlags & 0x10) {
        // Every figure at a limit.
        const int iEdge = uFlags & 0x80 ? INT_MIN : INT_MAX;
        rec.ping = rec.rating = rec.wins = rec.losses = rec.incs = rec.streak = iEdge;
        rec.state = rec.stateSince = rec.clock = rec.userId = iEdge;
        rec.showClanTag = rec.muted = rec.gameInstalled = rec.goldMember = rec.hidden = rec.noRankPrefix = 0xFF;
    } else {
        rec.ping = r.Pick(NUMBERS);
        rec.rating = r.Pick(NUMBERS);
        rec.state = r.Pick({0, 1, 2, 3, -1});
        const uint8_t uMore = r.U8();
        rec.showClanTag = uMore & 1;
        rec.muted = uMore & 2;
        rec.goldMember = uMore & 4;
        rec.hidden = uMore & 8;
        rec.noRankPrefix = uMore & 16;
        rec.gameInstalled = uMore & 32;
        rec.userId = r.Pick(NUMBERS);
    }
    return rec;
}

GameDesc MakeGame(CReader& r)
{
    GameDesc desc;
    std::memset(&desc, 0, sizeof desc);
    const uint8_t uFlags = r.U8();
    const bool bCut = uFlags & 0x80;
    Fill(desc.title, Text(r), bCut);
    if (uFlags & 1)
        Fill(desc.description, Text(r), bCut);
    if (uFlags & 2)
        Fill(desc.userBuffer, Text(r), bCut);
    desc.hasPassword = uFlags & 4 ? 1 : 0;
    if (uFlags & 8)
        Fill(desc.password, Text(r), bCut);
    desc.maxPlayers = r.Pick({0, 1, 2, 4, 8, -1, INT_MAX, INT_MIN});
    desc.clanOnly = uFlags & 16 ? 0xFF : 0;
    desc.state = r.Pick({0, 1, 2, -1});
    desc.antiCheat = uFlags & 32 ? 1 : 0;
    desc.rated = uFlags & 64 ? 1 : 0;
    return desc;
}

// A player list block: the count and that many ids after it.
std::vector<int32_t> MakeIds(CReader& r)
{
    const int iCount = r.Pick({0, 1, 2, 3, 4, 5, 8, -1, 1025, 0, 2, 1});
    std::vector<int32_t> a(size_t(1 + std::max(iCount, 1)), 0);
    a[0] = iCount;
    for (int i = 0; i < iCount; ++i)
        a[size_t(1 + i)] = i < 8 ? r.Pick(IDS) : i;
    return a;
}

const PlayerIdList* AsList(const std::vector<int32_t>& a)
{
    return reinterpret_cast<const PlayerIdList*>(a.data());
}

ChatRecord MakeChat(CReader& r)
{
    ChatRecord chat;
    std::memset(&chat, 0, sizeof chat);
    chat.channel = r.Pick({0, 1, 2, 3, -1, 0});
    const uint8_t b = r.U8();
    Fill(chat.text, Text(r), b & 1);
    return chat;
}

CIMPlayerInfo MakeFriend(CReader& r, const QString& sName)
{
    CIMPlayerInfo info;
    std::memset(&info, 0, sizeof info);
    const uint8_t uFlags = r.U8();
    const bool bCut = uFlags & 0x40;
    Fill(info.name, sName, false);
    info.isLocal = sName == QLatin1String(USER) && (uFlags & 1);
    info.access = r.Pick({0, 1, 2, 3, -1, INT_MAX});
    info.presence = r.Pick({0, 1, 2, 3, 4, -1, INT_MAX});
    Fill(info.group, uFlags & 2 ? Text(r) : QString::fromUtf8(NAMES[r.U8() % 3]), bCut);
    if (uFlags & 4) {
        Fill(info.clanTag, Text(r), bCut);
        Fill(info.clanName, Text(r), bCut);
        Fill(info.extraLine, Text(r), bCut);
        Fill(info.nation, Text(r), bCut);
        Fill(info.flagCode, Text(r), bCut);
    }
    info.showClanTag = uFlags & 8;
    info.goldMember = uFlags & 16;
    info.userId = r.Pick(NUMBERS);
    return info;
}

// One input's world: the windows it opened and what the checks remember.
struct SRun {
    explicit SRun(CReader& reader) : r(reader) {}
    CReader& r;
    std::string sFail;
    QPointer<CLobby> pLobby;
    CFakeLobbyConnection* pConnection = nullptr;
    int iMode = 0;
    int iDepth = 0;
    bool bMayEnd = false;                  // the lobby window is old enough to be ended (END_AGE)
    bool bFriendsMayEnd = false;           // and the friends window
    bool bRefreshEnded = false;
    QList<QPointer<CGameRoom>> aRooms;     // every room window the lobby has had
};

SRun* s_pRun = nullptr;
QTimer* s_pModalTimer = nullptr;
CFakeLaunch* s_pLaunch = nullptr;
// The friends window lives on from input to input as the lobby windows do: building it
// cost more than a whole sequence. Each input finds it with no friends (the service
// removes every name an input added, ResetFriends) and no private chat open.
QSet<QByteArray> s_friendNames;
QPointer<MyInstantMessenger> s_pFriendsWindow;
int s_nFriendsAge = 0;

void Fail(const std::string& s)
{
    if (s_pRun && s_pRun->sFail.empty())
        s_pRun->sFail = s;
}

// Event loops a step opened, and ran more steps in (procModal).
int s_nNestedRuns = 0;

// Every line shown in a chat pane begins with its sender ("<" and the name as
// shown, after the time stamp when there is one) and stays one line: a line or paragraph
// separator in a name or a text never starts a line of its own that reads as another's.
void CheckChatLine(const QTextDocument* pDoc, const QString& sSenderPart, const char* pPane)
{
    const QTextBlock last = pDoc->lastBlock();
    if (last.userState() == 1)
        return Fail(std::string("a chat line went on as a line of its own in ") + pPane);
    const QString sLine = last.text();
    if (std::any_of(sLine.begin(), sLine.end(), [](QChar c) { return IsLineBreak(c); }))
        return Fail(std::string("a chat line breaks in ") + pPane);
    const bool bStamped = sLine.startsWith(u'[') && sLine.indexOf(u']') == 6;
    if (!QStringView(sLine).mid(bStamped ? 7 : 0).startsWith(Collapsed(sSenderPart)))
        return Fail(std::string("a chat line that does not begin with its sender in ") + pPane);
}

// A chat event delivered; each pane it added a line to is checked (CheckChatLine). Lines
// that steps run inside an event loop of its own added are not told apart from it.
void DeliverChat(const QList<QPair<QPointer<QTextEdit>, const char*>>& aPanes, const std::function<void()>& deliver,
                 const std::function<QString()>& senderPart)
{
    QList<bool> aAdded(aPanes.size(), false);
    QList<QMetaObject::Connection> aWatches;
    for (qsizetype i = 0; i < aPanes.size(); ++i) {
        if (aPanes[i].first)
            aWatches << QObject::connect(aPanes[i].first->document(), &QTextDocument::contentsChange,
                                         [&aAdded, i](int, int, int iAdded) { aAdded[i] = aAdded[i] || iAdded > 0; });
    }
    const int nNested = s_nNestedRuns;
    deliver();
    for (const QMetaObject::Connection& watch : std::as_const(aWatches))
        QObject::disconnect(watch);
    if (nNested != s_nNestedRuns)
        return;
    for (qsizetype i = 0; i < aPanes.size(); ++i) {
        if (aAdded[i] && aPanes[i].first)
            CheckChatLine(aPanes[i].first->document(), senderPart(), aPanes[i].second);
    }
}

// The top-level widgets that were shown (bShownOnly: that are shown now), found through
// their windows: a walk over every widget of the kept lobby windows would cost more than
// the steps.
QList<QWidget*> WindowWidgets(bool bShownOnly)
{
    QList<QWidget*> aWidgets;
    for (QWindow* pWindow : QGuiApplication::topLevelWindows()) {
        if (bShownOnly && !pWindow->isVisible())
            continue;
        if (QWidget* pWidget = QWidget::find(pWindow->winId()))
            aWidgets << pWidget;
    }
    return aWidgets;
}

QList<QWidget*> ShownWindows()
{
    return WindowWidgets(true);
}

// The program's message boxes and plain dialogs (Go To Game) closed, as the user would.
void CloseShownBoxes()
{
    for (QWidget* pWidget : ShownWindows()) {
        if (QMessageBox* pBox = qobject_cast<QMessageBox*>(pWidget))
            pBox->close();
        else if (pWidget->metaObject() == &QDialog::staticMetaObject)
            static_cast<QDialog*>(pWidget)->reject();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

CFakeLobbyConnection* LobbyConnection()
{
    SRun& run = *s_pRun;
    if (!run.pLobby)
        return nullptr;
    // The fake lives until the window releases it; the window still holds it.
    for (CFakeLobbyConnection* p : std::as_const(FakeNetwork().m_aLobbies)) {
        if (p == run.pConnection)
            return p;
    }
    return nullptr;
}

CFakeRoomConnection* RoomConnection()
{
    CFakeLobbyConnection* pLobby = LobbyConnection();
    return pLobby ? pLobby->LastRoom() : nullptr;
}

MyTreeView* Tree()
{
    MyInstantMessenger* pWindow = CGUI::Instance()->GetMessenger();
    return pWindow ? pWindow->GetTreeView() : nullptr;
}

CFakeIMConnection* IMConnection()
{
    return FakeNetwork().LastIM();
}

// The lobby's poll, as its timer gives it: queued lobby, room and launcher events arrive.
void PollLobby()
{
    if (s_pRun->pLobby)
        s_pRun->pLobby->procLobbyTimer();
}

void QueueLobby(const std::function<void(ILobbyGUI*)>& step)
{
    if (CFakeLobbyConnection* p = LobbyConnection()) {
        p->Queue(step);
        PollLobby();
    }
}

void QueueRoom(const std::function<void(IGameRoomGUI*)>& step)
{
    if (CFakeRoomConnection* p = RoomConnection()) {
        p->Queue(step);
        PollLobby();
    }
}

// The friends window, open and connected, as the login leaves it.
MyTreeView* OpenFriends()
{
    if (!Tree()) {
        CGUI::Instance()->ShowFriends();
        if (MyTreeView* pTree = Tree())
            pTree->Timer();
    }
    return Tree();
}

void QueueIM(const std::function<void(IIMGUI*)>& step)
{
    MyTreeView* pTree = OpenFriends();
    CFakeIMConnection* p = IMConnection();
    if (!pTree || !p)
        return;
    p->Queue(step);
    pTree->Timer();
}

void RunSteps(bool bNested);

// A step opened an event loop of its own (dialog, box, menu): the steps after it run
// inside, then whatever is modal or popped up is closed, as the user would.
void procModal()
{
    if (!s_pRun || QThread::currentThread()->loopLevel() == 0)
        return;
    ++s_pRun->iDepth;
    ++s_nNestedRuns;
    if (s_pRun->iDepth < 4)
        RunSteps(true);
    --s_pRun->iDepth;
    for (int i = 0; i < 32; ++i) {
        if (QWidget* pPopup = QApplication::activePopupWidget()) {
            pPopup->close();
        } else if (QWidget* pModal = QApplication::activeModalWidget()) {
            if (QDialog* pDialog = qobject_cast<QDialog*>(pModal))
                pDialog->reject();
            else
                pModal->close();
        } else {
            break;
        }
    }
}

// Whatever event loop f opens runs the next steps (procModal); an outer step's arming
// stays as it was.
template <class F> void User(F f)
{
    const bool bArmed = s_pModalTimer->isActive();
    s_pModalTimer->start(0);
    f();
    if (bArmed)
        s_pModalTimer->start(0);
    else
        s_pModalTimer->stop();
}

// One second of the host's countdown, while it runs.
void TickCountdown(CGameRoom* pRoom)
{
    for (QTimer* pTimer : pRoom->findChildren<QTimer*>(Qt::FindDirectChildrenOnly)) {
        if (pTimer->isActive() && pTimer->interval() == 1000) {
            pRoom->procLaunchTimer();
            return;
        }
    }
}

void TriggerOne(QMenu* pMenu, CReader& r)
{
    if (!pMenu)
        return;
    QPointer<QMenu> pGuard = pMenu;
    QList<QAction*> aActions;
    std::function<void(QMenu*)> collect = [&](QMenu* p) {
        for (QAction* pAction : p->actions()) {
            if (pAction->menu())
                collect(pAction->menu());
            else if (!pAction->isSeparator() && pAction->isEnabled())
                aActions << pAction;
        }
    };
    collect(pMenu);
    const uint8_t b = r.U8();
    if (!aActions.isEmpty())
        User([&] { aActions.at(b % aActions.size())->trigger(); });
    delete pGuard.data();
}

void Step(uint8_t uOp)
{
    SRun& run = *s_pRun;
    CReader& r = run.r;
    switch (uOp % 40) {
    // The lobby connection.
    case 0: QueueLobby([](ILobbyGUI* p) { p->NetworkEvent(LNE_RefreshLobbyStateStart, 0); }); break;
    case 1:
        QueueLobby([](ILobbyGUI* p) { p->NetworkEvent(LNE_RefreshLobbyStateEnd, 0); });
        run.bRefreshEnded = true;
        break;
    case 2: QueueLobby([](ILobbyGUI* p) { p->NetworkEvent(LNE_Connected, 0); }); break;
    case 3: {
        // Errors and a lost connection end the window, and a new one costs many sequences:
        // only the opcode 3 itself sends them, to a window old enough to end (END_AGE); its
        // other values and younger windows get the codes the window ignores.
        const int iCode = r.Pick({LNE_ConnectionLost, 4, -1, 0});
        const unsigned uError = unsigned(r.Pick({ERR_ConnectionLost, ERR_BadVersion, ERR_LobbyFull, ERR_Service,
                                                 ERR_BadPassword, 0, -1, ERR_ConnectionRefused}));
        const bool bEvent = r.U8() & 1;
        if (uOp != 3 || !run.bMayEnd)
            QueueLobby([iCode](ILobbyGUI* p) { p->NetworkEvent(iCode == LNE_ConnectionLost ? 4 : iCode, 0); });
        else if (bEvent)
            QueueLobby([iCode](ILobbyGUI* p) { p->NetworkEvent(iCode, 0); });
        else
            QueueLobby([uError](ILobbyGUI* p) { p->NetworkError(uError); });
        break;
    }
    case 4:
    case 5:
    case 6: {
        const int iId = r.Pick(IDS);
        const PlayerRecord rec = MakePlayer(r);
        QueueLobby([iId, rec](ILobbyGUI* p) { p->PlayerConnect(iId, &rec); });
        break;
    }
    case 7: {
        const int iId = r.Pick(IDS);
        LeaveRecord leave;
        std::memset(&leave, 0, sizeof leave);
        leave.kind = r.Pick({0, 1, 2, 3, 4, -1});
        const uint8_t b = r.U8();
        Fill(leave.reason, Text(r), b & 1);
        leave.by = r.Pick(IDS);
        leave.minutes = r.Pick(NUMBERS);
        const bool bNone = b & 2;
        QueueLobby([iId, leave, bNone](ILobbyGUI* p) { p->PlayerDisconnect(iId, bNone ? nullptr : &leave); });
        break;
    }
    case 8: {
        const int iId = r.Pick(IDS);
        const unsigned uField = unsigned(r.Pick({PF_Ping, PF_State, PF_Rating, PF_Wins, PF_Losses, PF_Incs, PF_Streak,
                                                 PF_Muted, 8, -1}));
        const int iValue = r.Pick(NUMBERS);
        QueueLobby([iId, uField, iValue](ILobbyGUI* p) { p->PlayerField(iId, uField, iValue); });
        break;
    }
    case 9:
    case 10: {
        const int iGame = r.Pick({0, 1, 2, 3, 4, 7, 8, 12, -1, INT_MAX, INT_MIN, 256});
        const std::vector<int32_t> aIds = MakeIds(r);
        const GameDesc desc = MakeGame(r);
        QueueLobby([iGame, aIds, desc](ILobbyGUI* p) { p->GameState(iGame, AsList(aIds), &desc); });
        break;
    }
    case 11: {
        const int iGame = r.Pick(GAMES);
        const GameDesc desc = MakeGame(r);
        QueueLobby([iGame, desc](ILobbyGUI* p) { p->GameDescription(iGame, &desc); });
        break;
    }
    case 12: {
        const int iGame = r.Pick(GAMES);
        const std::vector<int32_t> aIds = MakeIds(r);
        QueueLobby([iGame, aIds](ILobbyGUI* p) { p->GamePlayers(iGame, AsList(aIds)); });
        break;
    }
    case 13: {
        const int iGame = r.Pick(GAMES);
        const int iField = r.Pick({GF_State, GF_State, 1, -1});
        const int iValue = r.Pick({0, 1, 2, -1, INT_MAX});
        QueueLobby([iGame, iField, iValue](ILobbyGUI* p) { p->GameField(iGame, iField, iValue); });
        break;
    }
    case 14:
    case 15: {
        const int iId = r.Pick(IDS);
        const ChatRecord chat = MakeChat(r);
        QueueLobby([iId, chat](ILobbyGUI* p) {
            CLobby* pLobby = dynamic_cast<CLobby*>(p);
            if (!pLobby)
                return p->ChatMessage(iId, &chat);
            const QPointer<CLobby> pGuard(pLobby);
            DeliverChat({{pLobby->Chat_All, "Chat_All"}, {pLobby->Chat_Lobby, "Chat_Lobby"}, {pLobby->Chat_Clan, "Chat_Clan"}},
                        [p, iId, &chat] { p->ChatMessage(iId, &chat); },
                        [pGuard, iId] { return pGuard ? QLatin1Char('<') + pGuard->FindPlayerInfo(iId)->GetShownName() : QString(); });
        });
        break;
    }
    case 16: {
        const uint8_t b = r.U8();
        const QByteArray aReason = Text(r).toLocal8Bit();
        const int iSeconds = r.Pick(NUMBERS);
        const int iBy = r.Pick(IDS);
        if (b & 2)
            QueueLobby([b](ILobbyGUI* p) { p->LobbyField(b & 4 ? LF_Silenced : 1, b & 1); });
        else if (b & 8)
            QueueLobby([b](ILobbyGUI* p) { p->LobbyState(b & 1); });
        else
            QueueLobby([b, aReason, iSeconds, iBy](ILobbyGUI* p) {
                p->Muted(b & 1, b & 4 ? nullptr : aReason.constData(), iSeconds, iBy);
            });
        break;
    }
    // The room connection.
    case 17:
    case 18: QueueRoom([](IGameRoomGUI* p) { p->NetworkEvent(GRNE_Joined); }); break;
    case 19: {
        const unsigned uCode = unsigned(r.Pick({GRE_BadPassword, GRE_GameFull, GRE_ClanOnly, GRE_Kicked, 4,
                                                 GRE_GameStarted, -1, ERR_ConnectionLost}));
        if (r.U8() & 1)
            QueueRoom([uCode](IGameRoomGUI* p) { p->NetworkEvent(uCode); });
        else
            QueueRoom([uCode](IGameRoomGUI* p) { p->NetworkError(uCode); });
        break;
    }
    case 20: {
        const int iId = r.Pick(IDS);
        const ChatRecord chat = MakeChat(r);
        QueueRoom([iId, chat](IGameRoomGUI* p) {
            CGameRoom* pRoom = dynamic_cast<CGameRoom*>(p);
            const QPointer<CLobby> pLobby(pRoom ? pRoom->GetLobby() : nullptr);
            if (!pRoom || !pLobby)
                return p->ChatMessage(iId, &chat);
            DeliverChat({{pRoom->Chat, "the room's Chat"}}, [p, iId, &chat] { p->ChatMessage(iId, &chat); },
                        [pLobby, iId] { return pLobby ? QLatin1Char('<') + pLobby->FindPlayerInfo(iId)->GetShownName() : QString(); });
        });
        break;
    }
    case 21: {
        // The launch record: a state and the host's address running on past it.
        const int iState = r.Pick({0, 1, 2, -1, 0, 1});
        QByteArray aAddress = r.U8() & 1 ? QByteArray("10.0.0.7:2300") : Text(r).toLocal8Bit();
        QByteArray aRecord(sizeof(int32_t), '\0');
        std::memcpy(aRecord.data(), &iState, sizeof iState);
        aRecord += aAddress;
        aRecord += '\0';
        QueueRoom([aRecord](IGameRoomGUI* p) { p->Launch(reinterpret_cast<const LaunchInfo*>(aRecord.constData())); });
        break;
    }
    case 22: {
        const int iType = r.Pick({0x20001, 0x20002, 0x20003, 0x20004, 0x20005, 0x20008, 0x20009, 1, -1, 0x2000B});
        QByteArray aBody;
        for (int n = r.U8() % 24; n > 0; --n)
            aBody += char(r.U8());
        QueueRoom([iType, aBody](IGameRoomGUI* p) {
            CPayload payload;
            payload.WriteBytes(aBody.constData(), int32_t(aBody.size()));
            p->GameDataIn(iType, &payload);
        });
        break;
    }
    case 23: {
        // The launcher's events arrive inside the lobby's poll.
        const int iCode = r.Pick({LE_GameRunning, LE_GameTerminated, 2});
        if (CFakeLauncher* pLauncher = s_pLaunch->Last()) {
            pLauncher->QueueEvent(iCode);
            PollLobby();
        }
        break;
    }
    // The messenger connection.
    case 24: {
        // A lost connection ends the friends window, as errors do (case 25): only one old
        // enough to end gets them, a younger one a code it ignores.
        unsigned uCode = unsigned(r.Pick({IMNE_ConnectionSuccess, IMNE_SyncCompleted, IMNE_AddFriendBadName,
                                           IMNE_UnableToDeliverMessage, IMNE_ConnectionLost, IMNE_FriendListFull, 6,
                                           IMNE_SyncCompleted}));
        if (uCode == IMNE_ConnectionLost && !run.bFriendsMayEnd)
            uCode = 6;
        const QByteArray aName = Name(r).toLocal8Bit();
        QueueIM([uCode, aName](IIMGUI* p) { p->NetworkEvent(uCode, aName.constData()); });
        break;
    }
    case 25: {
        const int iCode = r.Pick({ERR_ConnectionLost, ERR_Service, 0, -1});
        if (run.bFriendsMayEnd)
            QueueIM([iCode](IIMGUI* p) { p->NetworkError(iCode); });
        else
            QueueIM([](IIMGUI* p) { p->NetworkEvent(6, ""); });
        break;
    }
    case 26:
    case 27: {
        const QString sName = Name(r);
        const QByteArray aName = sName.toLocal8Bit();
        const CIMPlayerInfo info = MakeFriend(r, sName);
        s_friendNames.insert(aName);
        QueueIM([aName, info](IIMGUI* p) { p->AddFriend(aName.constData(), info); });
        break;
    }
    case 28: {
        const QByteArray aName = Name(r).toLocal8Bit();
        if (r.U8() & 1) {
            QueueIM([aName](IIMGUI* p) { p->RemoveFriend(aName.constData()); });
        } else {
            const int iField = r.Pick({IMF_Presence, IMF_Presence, 1, -1});
            const int iValue = r.Pick({0, 1, 2, 3, 4, -1, INT_MAX});
            QueueIM([aName, iField, iValue](IIMGUI* p) { p->FriendField(aName.constData(), iField, iValue); });
        }
        break;
    }
    case 29: {
        const QString sName = Name(r);
        const QByteArray aName = sName.toLocal8Bit();
        const CIMPlayerInfo info = MakeFriend(r, sName);
        // The message buffer as the service fills it, to its end when the text is long.
        std::vector<char16_t> aText(IM_MessageUnits, 0);
        Fill(aText.data(), aText.size(), Text(r), r.U8() & 1);
        QueueIM([aName, aText, info](IIMGUI* p) { p->ReceiveMessage(aName.constData(), aText.data(), info); });
        break;
    }
    // The user.
    case 30: {
        const int iGame = r.Pick({0, 1, 2, 3, 0, 1, 8, -1});
        const uint8_t b = r.U8();
        if (CLobby* pLobby = run.pLobby)
            User([&] {
                if (b & 1)
                    pLobby->mQuickHost();
                else if (b & 2)
                    pLobby->mQuickJoin();
                else
                    pLobby->glLaunchGame(iGame);
            });
        break;
    }
    case 31: {
        const uint8_t b = r.U8();
        CGameRoom* pRoom = run.pLobby ? run.pLobby->GetGameRoom() : nullptr;
        if (!pRoom)
            break;
        User([&] {
            switch (b % 4) {
            case 0: pRoom->procExit(); break;
            case 1: pRoom->close(); break;
            case 2: pRoom->grLaunch(); break;
            default: TickCountdown(pRoom); break;
            }
        });
        break;
    }
    case 32: {
        const uint8_t b = r.U8();
        // Closing the lobby window only on the opcode 32 itself, as for errors (case 3).
        if (CLobby* pLobby = run.pLobby)
            User([&] {
                if (uOp == 32 && (b & 1) && run.bMayEnd)
                    pLobby->close();
                else
                    CloseShownBoxes();
            });
        else
            CloseShownBoxes();
        break;
    }
    case 33: {
        const int iGame = r.Pick({0, 1, 2, 3, 0, 8, -1});
        const uint8_t b = r.U8();
        if (CLobby* pLobby = run.pLobby)
            User([&] {
                if (b & 1) {
                    pLobby->glInfoGame(iGame);
                } else if (CGameInfo* pInfo = pLobby->GetGameInfo()) {
                    pInfo->close();
                }
            });
        break;
    }
    case 34: {
        // A player's menu in the lobby or room list, and one of its entries.
        const int iId = r.Pick(IDS);
        const uint8_t b = r.U8();
        CLobby* pLobby = run.pLobby;
        if (!pLobby)
            break;
        CGameRoom* pRoom = pLobby->GetGameRoom();
        CPlayerList* pList = b & 1 && pRoom ? pRoom->PlayerList : pLobby->UserList;
        TriggerOne(pList->BuildContextMenu(iId), r);
        break;
    }
    case 35: {
        const uint8_t b = r.U8();
        QString sText = Text(r);
        if (b & 4)
            sText.prepend(QLatin1Char(b & 8 ? '/' : '@'));
        User([&] {
            CLobby* pLobby = run.pLobby;
            switch (b % 4) {
            case 0:
                if (pLobby)
                    pLobby->SendChat(r.Pick({0, 1, 2}), sText);
                break;
            case 1:
                if (CGameRoom* pRoom = pLobby ? pLobby->GetGameRoom() : nullptr)
                    pRoom->SendChatMessage(0, sText);
                break;
            default:
                if (MyTreeView* pTree = OpenFriends()) {
                    const QString sName = Name(r);
                    if (sName.isEmpty())
                        break;
                    pTree->OpenPrivateChat(sName, QString(), true);
                    if (PrivateChatDlg* pWindow = pTree->GetChatWindow(sName)) {
                        if (b & 16)
                            pWindow->close();
                        else
                            pWindow->SendText(sText);
                    }
                }
                break;
            }
        });
        break;
    }
    case 36: {
        // The friends window: opened, its menus, exited.
        const uint8_t b = r.U8();
        MyTreeView* pTree = OpenFriends();
        if (!pTree)
            break;
        if (b & 1) {
            // Exit ends the window; closing it hides it to the tray.
            User([&] {
                if (run.bFriendsMayEnd)
                    CGUI::Instance()->GetMessenger()->Exit();
                else
                    CGUI::Instance()->GetMessenger()->close();
            });
        } else if (b & 2) {
            const QString sName = Name(r);
            if (pTree->IsFriend(sName)) {
                const CIMPlayerInfo info = pTree->FindFriend(sName);
                TriggerOne(pTree->BuildFriendMenu(info, pTree), r);
            }
        } else {
            TriggerOne(pTree->BuildContextMenu(QPoint(r.U8() % 64, r.U8() % 128)), r);
        }
        break;
    }
    case 37: {
        // Time passes; the timers tick.
        s_iNow += qint64(r.Pick({50, 1300, 5000, 46000, 100, 3000})) ;
        if (CLobby* pLobby = run.pLobby) {
            PollLobby();
            if (CGameRoom* pRoom = pLobby->GetGameRoom())
                User([&] { TickCountdown(pRoom); });
        }
        if (MyTreeView* pTree = Tree())
            pTree->Timer();
        break;
    }
    case 38: {
        // The event loop turns: posted calls and deferred deletions run.
        if (QThread::currentThread()->loopLevel() == 0) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        break;
    }
    default: {
        // The lobby window's own menu entries and the launch dialog's resume.
        const uint8_t b = r.U8();
        CLobby* pLobby = run.pLobby;
        if (!pLobby)
            break;
        User([&] {
            switch (b % 6) {
            case 0: pLobby->mListView(); break;
            case 1: pLobby->mTableView(); break;
            case 2: pLobby->mGoToGame(); break;
            case 3: pLobby->MuteLobby(); break;
            case 4: pLobby->mFriends(); break;
            default:
                // The launch status dialog's resume button.
                if (CGameRoom* pRoom = pLobby->GetGameRoom()) {
                    if (CLaunchDlg* pDialog = pRoom->findChild<CLaunchDlg*>())
                        pDialog->procResume();
                }
                break;
            }
        });
        break;
    }
    }
}

// The checks after a step.

// Where each text view changed first since it was last checked: a kept window's chat grows
// through many sequences, and walking all of it after every step cost more than the step.
QHash<const QTextDocument*, int> s_dirtyFrom;

bool ShowsMarkup(const QTextDocument* pDoc)
{
    auto itDirty = s_dirtyFrom.find(pDoc);
    if (itDirty == s_dirtyFrom.end()) {
        itDirty = s_dirtyFrom.insert(pDoc, 0);
        QObject::connect(pDoc, &QTextDocument::contentsChange, [pDoc](int iPosition, int, int) {
            int& iFrom = s_dirtyFrom[pDoc];
            iFrom = std::min(iFrom, iPosition);
        });
        QObject::connect(pDoc, &QObject::destroyed, [pDoc] { s_dirtyFrom.remove(pDoc); });
    }
    const int iFrom = std::exchange(itDirty.value(), INT_MAX);
    if (iFrom == INT_MAX)
        return false;
    for (QTextBlock block = pDoc->findBlock(iFrom); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().fontStrikeOut())
                return true;
        }
    }
    return false;
}

bool RichTip(const QString& sTip)
{
    return sTip.contains(QLatin1String("<s>")) && Qt::mightBeRichText(sTip);
}

// The widgets of a window the markup check reads, found again only when a widget was
// added to that window since (CWidgetsAdded): a walk over a kept lobby window's widgets
// after every step cost more than the step, and so did one after every room or box
// opened beside it. A tree is read again only when its rows changed.
struct SViews {
    bool bStale = true;
    QList<QPointer<QTextEdit>> aEdits;
    QList<QPointer<QLabel>> aLabels;
    QList<QPointer<QTreeWidget>> aTrees;
};
QHash<const QWidget*, SViews> s_views;
QSet<const QTreeWidget*> s_dirtyTrees;

class CWidgetsAdded : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* pReceiver, QEvent* pEvent) override
    {
        if (pEvent->type() != QEvent::ChildAdded || !static_cast<QChildEvent*>(pEvent)->child()->isWidgetType())
            return false;
        if (!pReceiver->isWidgetType()) {
            // A widget under a plain object: its window is not known here.
            for (SViews& views : s_views)
                views.bStale = true;
        } else {
            auto it = s_views.find(static_cast<QWidget*>(pReceiver)->window());
            if (it != s_views.end())
                it->bStale = true;
        }
        return false;
    }
};

void WatchTree(QTreeWidget* pTree)
{
    s_dirtyTrees.insert(pTree);
    QAbstractItemModel* pModel = pTree->model();
    const auto dirty = [pTree] { s_dirtyTrees.insert(pTree); };
    QObject::connect(pModel, &QAbstractItemModel::dataChanged, pTree, dirty);
    QObject::connect(pModel, &QAbstractItemModel::rowsInserted, pTree, dirty);
    QObject::connect(pModel, &QAbstractItemModel::modelReset, pTree, dirty);
    QObject::connect(pModel, &QAbstractItemModel::layoutChanged, pTree, dirty);
    QObject::connect(pTree, &QObject::destroyed, [pTree] { s_dirtyTrees.remove(pTree); });
}

const SViews& Views(QWidget* pWindow)
{
    auto it = s_views.find(pWindow);
    if (it == s_views.end()) {
        it = s_views.insert(pWindow, SViews());
        QObject::connect(pWindow, &QObject::destroyed, [pWindow] { s_views.remove(pWindow); });
    }
    SViews& views = it.value();
    if (!views.bStale)
        return views;
    const QList<QPointer<QTreeWidget>> aOldTrees = views.aTrees;
    views = SViews{false, {}, {}, {}};
    for (QWidget* pWidget : pWindow->findChildren<QWidget*>()) {
        if (QTextEdit* pEdit = qobject_cast<QTextEdit*>(pWidget))
            views.aEdits << pEdit;
        else if (QLabel* pLabel = qobject_cast<QLabel*>(pWidget))
            views.aLabels << pLabel;
        else if (QTreeWidget* pTree = qobject_cast<QTreeWidget*>(pWidget)) {
            views.aTrees << pTree;
            if (!aOldTrees.contains(pTree))
                WatchTree(pTree);
        }
    }
    return views;
}

void CheckMarkup(QWidget* pWindow)
{
    const SViews& views = Views(pWindow);
    for (QTextEdit* pEdit : views.aEdits) {
        if (pEdit && ShowsMarkup(pEdit->document()))
            return Fail("network text shown as markup in " + pEdit->objectName().toStdString());
    }
    for (QLabel* pLabel : views.aLabels) {
        if (!pLabel)
            continue;
        const QString& sText = pLabel->text();
        if (!sText.contains(QLatin1String("<s>")))
            continue;
        const bool bRich = pLabel->textFormat() == Qt::RichText
            || (pLabel->textFormat() == Qt::AutoText && Qt::mightBeRichText(sText));
        if (bRich)
            return Fail("network text shown as markup in label " + pLabel->objectName().toStdString());
    }
    for (QTreeWidget* pTree : views.aTrees) {
        if (!pTree || !s_dirtyTrees.remove(pTree))
            continue;
        for (QTreeWidgetItemIterator it(pTree); *it; ++it) {
            for (int i = 0; i < pTree->columnCount(); ++i) {
                if (RichTip((*it)->toolTip(i)))
                    return Fail("network text as markup in a tool tip of " + pTree->objectName().toStdString());
            }
        }
    }
}

void CheckPlayers(CLobby* pLobby)
{
    CPlayerList* pList = pLobby->UserList;
    if (pList->GetBufferSize() != 0)
        return;
    const QMap<int, CPlayerInfo*>& players = CLobbyTestAccess::Players(pLobby);
    int nVisible = 0;
    for (auto it = players.cbegin(); it != players.cend(); ++it) {
        if (!it.value()->IsVisible())
            continue;
        ++nVisible;
        QTreeWidgetItem* pRow = pList->GetRow(it.key());
        if (!pRow)
            return Fail("a player of the window has no row in the player list");
        if (!pRow->parent() || pRow->parent()->indexOfChild(pRow) < 0)
            return Fail("a player's row is not in the list");
        if (pList->PlayerIdOfItem(pRow) != it.key())
            return Fail("a row shows another player");
    }
    int nRows = 0;
    for (int i = 0; i < pList->topLevelItemCount(); ++i)
        nRows += pList->topLevelItem(i)->childCount();
    if (nRows != nVisible)
        return Fail("the player list shows " + std::to_string(nRows) + " players, the window holds "
                    + std::to_string(nVisible));
}

void CheckGames(CLobby* pLobby)
{
    const int nRooms = pLobby->GetGameRooms();
    if (pLobby->GameList->rowCount() != nRooms)
        return Fail("the game list has another number of rows than the lobby has rooms");
    for (int iGame = 0; iGame < nRooms; ++iGame) {
        const CListViewItem* pRow = pLobby->GetGameRow(iGame);
        if (!pRow)
            return Fail("a room without its row");
        const int iRow = pRow->GetRow();
        const QTableWidgetItem* pTitle = pLobby->GameList->item(iRow, 1);
        const QTableWidgetItem* pPlayers = pLobby->GameList->item(iRow, 2);
        if (!pTitle || !pPlayers)
            return Fail("a room's row lost its items");
        const bool bHas = pLobby->HasGame(iGame);
        if (pTitle->text() != (bHas ? CNetText::GameTitle(pLobby->GetGame(iGame)).Line() : QString()))
            return Fail("a room's row shows another title than its game");
        const QString sCount = QString::number(bHas ? pLobby->GetGamePlayers(iGame).size() : 0) + QLatin1Char('/');
        if (!pPlayers->text().startsWith(sCount))
            return Fail("a room's row shows another number of players than its game");
    }
    // Games beyond the rooms are kept but shown nowhere.
    for (int iGame : {-1, nRooms, INT_MAX, INT_MIN}) {
        if (pLobby->GetGameRow(iGame))
            return Fail("a row for a game outside the rooms");
    }
}

void CheckRooms(bool bTop)
{
    SRun& run = *s_pRun;
    CLobby* pLobby = run.pLobby;
    CGameRoom* pOwn = pLobby ? pLobby->GetGameRoom() : nullptr;
    if (pOwn && pOwn->GetLobby() != pLobby)
        return Fail("the lobby's room belongs to another lobby");
    if (run.bRefreshEnded && pLobby && !pLobby->IsRefreshing() && pOwn && pOwn->IsJoined()
        && !pLobby->IsPlayerInGame(pOwn->GetGameId(), pLobby->GetLocalPlayerId()))
        return Fail("a joined room stays after a refresh that no longer lists the user in its game");
    run.bRefreshEnded = false;
    if (pOwn && !run.aRooms.contains(pOwn))
        run.aRooms << pOwn;
    if (!bTop)
        return;
    // With the deferred deletions done, a room window left is its lobby's own room.
    for (const QPointer<CGameRoom>& pRoom : std::as_const(run.aRooms)) {
        if (pRoom && pRoom != pOwn)
            return Fail(std::string("a room window outlives its place in the lobby")
                        + (pRoom->isVisible() ? " (shown)" : " (hidden)") + (pLobby ? "" : " (lobby gone)"));
    }
}

void CheckAll()
{
    SRun& run = *s_pRun;
    if (!run.sFail.empty())
        return;
    const bool bTop = QThread::currentThread()->loopLevel() == 0;
    // Twice: a window deleted in the first pass (a lobby) may close others (its room).
    if (bTop) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (CLobby* pLobby = run.pLobby) {
        CheckPlayers(pLobby);
        CheckGames(pLobby);
        CheckMarkup(pLobby);
        if (CGameRoom* pRoom = pLobby->GetGameRoom())
            CheckMarkup(pRoom);
        if (CGameInfo* pInfo = pLobby->GetGameInfo())
            CheckMarkup(pInfo);
    }
    if (MyInstantMessenger* pWindow = CGUI::Instance()->GetMessenger()) {
        CheckMarkup(pWindow);
        MyTreeView* pTree = pWindow->GetTreeView();
        for (const char* pName : NAMES) {
            const QString sName = QString::fromUtf8(pName);
            if (pTree->IsFriend(sName) != (pTree->GetFriendRow(sName) != nullptr))
                return Fail("the friends tree shows another set of friends than it holds: \"" + sName.toStdString()
                            + (pTree->IsFriend(sName) ? "\" held, no row" : "\" has a row, not held"));
            if (PrivateChatDlg* pChat = pTree->GetChatWindow(sName))
                CheckMarkup(pChat);
        }
    }
    CheckRooms(bTop);
}

void RunSteps(bool bNested)
{
    SRun& run = *s_pRun;
    while (run.r.More() && run.sFail.empty()) {
        const uint8_t uOp = run.r.U8();
        // 0xFF ends the event loop a step opened.
        if (uOp == 0xFF && bNested)
            return;
        // Any step may open a loop of its own: a box the window puts up for what came in.
        User([uOp] { Step(uOp); });
        CheckAll();
    }
}

// Opening a lobby window costs several times a whole sequence under the sanitizers, so
// the input's first byte picks one of four lobby windows, one a lobby mode, and a window
// still sound at the end of an input waits for the next input that picks it, as one
// connection lives through many sequences; the service refreshes it first. Four, not one
// a kind of lobby: a window that came round once in sixteen inputs had left the
// processor's caches each time, and every sequence on it cost a third more. The inputs a
// window has seen are appended to a file <KAVORIA_EVENTS_HISTORY>.<pid>.<window> when
// that is set, so a finding that needs the window's past replays from that file:
// HISTORY_MAGIC, then each input as a 32-bit length and its bytes. The friends window
// lives through the inputs of every lobby window: <KAVORIA_EVENTS_HISTORY>.<pid>.all holds
// every input of the process, for a finding that needs its past.
// A window is ended by an error or the user's close only once it has lived through
// END_AGE inputs: inputs that end windows are a large share of a grown corpus, and a run
// that opened a window for each would spend most of its time opening them.
constexpr int MAX_USES = 512;
constexpr int END_AGE = 384;
constexpr int WINDOWS = 4;
const char HISTORY_MAGIC[] = "KVEVHIST";
const size_t MAGIC_SIZE = sizeof HISTORY_MAGIC - 1;

struct SKept {
    QPointer<CLobby> pLobby;
    CFakeLobbyConnection* pConnection = nullptr;
    int nUses = 0;
    FILE* pHistory = nullptr;
};
SKept s_aKept[WINDOWS];
FILE* s_pAllHistory = nullptr;
// Whether an input may be a history: only when replaying files. The fuzzer learns the
// magic from the comparison, and its copies of a history would end every kept window.
bool s_bHistories = false;

FILE* OpenHistory(const QByteArray& aSuffix)
{
    const QByteArray aName = qgetenv("KAVORIA_EVENTS_HISTORY") + '.'
        + QByteArray::number(QCoreApplication::applicationPid()) + '.' + aSuffix;
    FILE* pFile = std::fopen(aName.constData(), "wb");
    if (pFile)
        std::fwrite(HISTORY_MAGIC, 1, MAGIC_SIZE, pFile);
    return pFile;
}

void AppendHistory(FILE* pFile, const uint8_t* pData, size_t nSize)
{
    if (!pFile)
        return;
    const uint32_t uSize = uint32_t(nSize);
    std::fwrite(&uSize, sizeof uSize, 1, pFile);
    std::fwrite(pData, 1, nSize, pFile);
    std::fflush(pFile);
}

void RecordHistory(SKept& kept, int iWindow, const uint8_t* pData, size_t nSize, bool bFresh)
{
    if (!qEnvironmentVariableIsSet("KAVORIA_EVENTS_HISTORY"))
        return;
    if (bFresh || !kept.pHistory) {
        if (kept.pHistory)
            std::fclose(kept.pHistory);
        kept.pHistory = OpenHistory(QByteArray::number(iWindow));
    }
    AppendHistory(kept.pHistory, pData, nSize);
    if (!s_pAllHistory)
        s_pAllHistory = OpenHistory("all");
    AppendHistory(s_pAllHistory, pData, nSize);
}

bool Kept(const QWidget* pWidget)
{
    if (pWidget && pWidget == CGUI::Instance()->GetMessenger())
        return true;
    for (const SKept& kept : s_aKept) {
        if (kept.pLobby == pWidget)
            return true;
    }
    return false;
}

bool OtherWindowsOpen(const CLobby* pLobby)
{
    for (QWidget* pWidget : ShownWindows()) {
        if (pWidget != pLobby && !Kept(pWidget))
            return true;
    }
    return false;
}

// The private chats closed by their user, hidden ones too.
bool CloseChats()
{
    bool bAny = false;
    for (QWidget* pWidget : WindowWidgets(false)) {
        if (PrivateChatDlg* pChat = qobject_cast<PrivateChatDlg*>(pWidget)) {
            pChat->close();
            bAny = true;
        }
    }
    return bAny;
}

// The room, game information, private chats and boxes closed the way the program closes
// them, and gone; bExit: every window, as the program's own exit.
void CloseWindows(const QPointer<CLobby>& pLobby, bool bExit)
{
    for (int i = 0; i < 4; ++i) {
        // Nothing to close: the common end of a sequence on a kept window. Private chats
        // are closed by the test itself, and one that was open takes another round.
        if (!bExit && (!pLobby || (!pLobby->GetGameRoom() && !pLobby->GetGameInfo())) && !OtherWindowsOpen(pLobby)
            && !CloseChats()) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return;
        }
        CloseShownBoxes();
        if (bExit) {
            CGUI::Instance()->Exit();
        } else {
            CGameRoom* pRoom = pLobby ? pLobby->GetGameRoom() : nullptr;
            CGameInfo* pInfo = pLobby ? pLobby->GetGameInfo() : nullptr;
            if (pRoom)
                pRoom->close();
            if (pInfo)
                pInfo->close();
            CloseChats();
        }
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

bool Keepable(CLobby* pLobby, int nUses)
{
    if (!pLobby || nUses >= MAX_USES || !pLobby->isVisible() || CLobbyTestAccess::Closing(pLobby)
        || !LobbyConnection() || pLobby->GetGameRoom() || pLobby->GetGameInfo() || OtherWindowsOpen(pLobby))
        return false;
    for (CLobby* pOther : CGUI::Instance()->GetLobbies()) {
        if (pOther != pLobby && !Kept(pOther))
            return false;
    }
    return true;
}

void Forget(SKept& kept)
{
    if (kept.pHistory)
        std::fclose(kept.pHistory);
    kept = SKept();
}

// The friends window as a new input finds it: every name an input added removed by the
// service. A window that is going (its error box ended it) is left to go.
void ResetFriends()
{
    SRun& run = *s_pRun;
    MyInstantMessenger* pWindow = CGUI::Instance()->GetMessenger();
    if (pWindow != s_pFriendsWindow) {
        s_pFriendsWindow = pWindow;
        s_nFriendsAge = 0;
    }
    run.bFriendsMayEnd = pWindow && ++s_nFriendsAge > END_AGE;
    MyTreeView* pTree = Tree();
    CFakeIMConnection* p = IMConnection();
    if (pTree && p && !pTree->IsExiting()) {
        for (const QByteArray& aName : std::as_const(s_friendNames))
            p->Queue([aName](IIMGUI* pGUI) { pGUI->RemoveFriend(aName.constData()); });
        pTree->Timer();
    }
    s_friendNames.clear();
}

// After an input: what was closed is gone and released once; the lobby window waits for
// the next input that picks it when it is sound. bAll ends every window.
void TearDown(SKept& kept, bool bAll)
{
    SRun& run = *s_pRun;
    QPointer<CLobby> pKeep = run.sFail.empty() && !bAll ? run.pLobby.data() : nullptr;
    CloseWindows(run.pLobby, false);
    if (pKeep && !Keepable(pKeep, kept.nUses))
        pKeep = nullptr;
    if (pKeep) {
        kept.pLobby = pKeep;
        kept.pConnection = run.pConnection;
    } else {
        Forget(kept);
        if (bAll || !run.sFail.empty()) {
            for (SKept& other : s_aKept)
                Forget(other);
            CloseWindows(nullptr, true);
            if (CGUI::Instance()->GetMessenger())
                Fail("the friends window did not close");
        } else if (run.pLobby) {
            run.pLobby->close();
            CloseWindows(run.pLobby, false);
        }
        for (CLobby* pLobby : CGUI::Instance()->GetLobbies()) {
            if (!Kept(pLobby))
                Fail("a lobby window did not close");
        }
        for (QWidget* pWidget : QApplication::topLevelWidgets()) {
            if (qobject_cast<CGameRoom*>(pWidget) || qobject_cast<PrivateChatDlg*>(pWidget)
                || qobject_cast<CGameInfo*>(pWidget))
                Fail(std::string("a window outlives its owner: ") + pWidget->metaObject()->className());
        }
        // Whatever did not go is freed here, so the next input starts from what is kept.
        for (CLobby* pLobby : CGUI::Instance()->GetLobbies()) {
            if (!Kept(pLobby))
                delete pLobby;
        }
    }
    // Every connection still open belongs to a kept window, as does every launcher.
    const QList<CFakeLobbyConnection*> aOpen = FakeNetwork().m_aLobbies;
    for (CFakeLobbyConnection* pConnection : aOpen) {
        bool bHeld = false;
        for (const SKept& other : s_aKept)
            bHeld = bHeld || (other.pLobby && other.pConnection == pConnection);
        if (!bHeld)
            Fail("a lobby connection was not released exactly once");
        if (!pConnection->m_aRooms.isEmpty())
            Fail("a room connection was not released exactly once");
    }
    MyTreeView* pTree = Tree();
    for (CFakeIMConnection* pConnection : std::as_const(FakeNetwork().m_aMessengers)) {
        if (!pTree || pTree->GetNetwork() != pConnection)
            Fail("a messenger connection was not released exactly once");
    }
    for (CFakeLauncher* pLauncher : std::as_const(s_pLaunch->m_aOpen)) {
        bool bHeld = false;
        for (const SKept& other : s_aKept)
            bHeld = bHeld || (other.pLobby && pLauncher->m_pListener == static_cast<ILauncherListener*>(other.pLobby.data()));
        if (!bHeld)
            Fail("a launcher was not released");
    }
    if (!run.sFail.empty()) {
        // The fuzzer stops here; nothing of this input may reach the next.
        for (SKept& other : s_aKept)
            Forget(other);
        for (CLobby* pLobby : CGUI::Instance()->GetLobbies())
            delete pLobby;
        qDeleteAll(FakeNetwork().m_aLobbies);
        FakeNetwork().m_aLobbies.clear();
    }
}

std::string RunOne(const uint8_t* pData, size_t nSize)
{
    if (nSize < 2)
        return {};
    // The skin and resources are the program's own, read from its data folder.
    const QString sOldDir = QDir::currentPath();
    QDir::setCurrent(QStringLiteral(KAVORIA_DATA_DIR));
    // The program's own skin, loaded again when another check left none.
    if (CGUITestAccess::MainStyleMap().isEmpty())
        CGUITestAccess::SetThemeFolder(QString());
    CReader reader(pData, nSize);
    SRun run(reader);
    s_pRun = &run;
    FakeNetwork().ClearRecords();
    s_pLaunch->m_aJournal.clear();
    CGUI::Instance()->ClearJoinRequests();
    CFuzzFactory* pFactory = CFuzzFactory::Instance();

    // The lobby byte: the mode in the low two bits, which picks the window; then, for a
    // window this input opens, a lobby with twelve rooms, rated, joining while playing and
    // a hostile name (or three plain rooms); then the table view shown (or disabled; with
    // the twelve rooms bit the game is then not installed, and a window this input opens
    // also asks for anti-cheat). The settings byte: the settings read as used.
    const uint8_t uLobby = reader.U8();
    const uint8_t uSettings = reader.U8();
    const int iWindow = uLobby % WINDOWS;
    SKept& kept = s_aKept[iWindow];
    const bool bReuse = kept.pLobby != nullptr;
    RecordHistory(kept, iWindow, pData, nSize, !bReuse);
    const bool bRich = uLobby & 4;
    const bool bTableView = uLobby & 8;
    Settings::DisableTV.SetBool(pFactory, !bTableView);
    Settings::View.SetInt(pFactory, bTableView ? 1 : 0);
    Settings::EnterExit.SetBool(pFactory, uSettings & 4);
    Settings::Emoticons.SetBool(pFactory, uSettings & 8);
    Settings::GameRoomSounds.SetBool(pFactory, uSettings & 16);
    Settings::IMOffline.SetBool(pFactory, uSettings & 32);
    s_pLaunch->m_iCreateError = bRich && !bTableView ? LAUNCH_ERR_NOT_INSTALLED : -1;
    run.iMode = uLobby & 3;

    if (bReuse) {
        run.pLobby = kept.pLobby;
        run.pConnection = kept.pConnection;
        run.bMayEnd = ++kept.nUses >= END_AGE;
        if (bTableView)
            run.pLobby->mTableView();
    } else {
        static const char* const GAME_IDS[] = {"demogame", "euchre", "lobbygame", ""};
        LobbyDescriptor record;
        std::memset(&record, 0, sizeof record);
        FieldText::Write(record.host, QStringLiteral("h"));
        record.port = 99;
        FieldText::Write(record.name, (bRich ? QStringLiteral("Trial <s>kv</s> & %1 ") : QStringLiteral("Room "))
                                          + QString::number(iWindow));
        FieldText::Write(record.group, QStringLiteral("Cards"));
        FieldText::Write(record.GID, QString::fromLatin1(GAME_IDS[run.iMode]));
        record.mode = run.iMode;
        record.gameRooms = bRich ? 12 : 3;
        record.playersPerRoom = 4;
        record.antiCheat = bRich && !bTableView ? 1 : 0;
        record.rated = bRich ? 1 : 0;
        record.joinWhilePlaying = bRich ? 1 : 0;
        FieldText::Write(record.gameUrl, QStringLiteral("http://www.kavo.test/play?nick=%nick%"));

        // A box the window puts up while it opens (a skin short of a style) is answered.
        User([&] { CGUI::Instance()->JoinLobby(&record, -1); });
        if (!CGUI::Instance()->GetLobbies().isEmpty()) {
            run.pLobby = CGUI::Instance()->GetLobbies().last();
            run.pConnection = FakeNetwork().LastLobby();
            // A plug-in lobby's game module, as loading it from the lobby's folder gives it.
            if (run.iMode == 1)
                CLobbyTestAccess::LoadGame(run.pLobby, CreateIGameFactory());
        }
        QueueLobby([](ILobbyGUI* p) { p->NetworkEvent(LNE_Connected, 0); });
    }
    // The service's refresh: every input starts from a connected window with no players
    // and no games, whether the window is new or kept.
    QueueLobby([](ILobbyGUI* p) { p->NetworkEvent(LNE_RefreshLobbyStateStart, 0); });
    QueueLobby([](ILobbyGUI* p) { p->NetworkEvent(LNE_RefreshLobbyStateEnd, 0); });
    ResetFriends();
    CheckAll();
    RunSteps(false);
    TearDown(kept, false);
    s_pRun = nullptr;
    QDir::setCurrent(sOldDir);
    return run.sFail;
}

} // namespace

void FuzzChecks::EventsSetup()
{
    Setup();
    CFuzzFactory* pFactory = CFuzzFactory::Instance();
    if (!s_pLaunch) {
        s_pLaunch = new CFakeLaunch;
        s_pModalTimer = new QTimer;
        s_pModalTimer->setSingleShot(true);
        QObject::connect(s_pModalTimer, &QTimer::timeout, &procModal);
        if (!qEnvironmentVariableIsSet("KAVORIA_FUZZ_VERBOSE"))
            qInstallMessageHandler(&Quiet);
        // The kept windows never all close, and asking whether they did walked every widget
        // of them at each window closed.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        qApp->installEventFilter(new CWidgetsAdded(qApp));
    }
    pFactory->m_pNetwork = &FakeNetwork();
    pFactory->m_pLaunch = s_pLaunch;
    CGUI* pGUI = CGUI::Instance();
    pGUI->SetUsername(QString::fromLatin1(USER), false);
    pGUI->SetPassword(QStringLiteral("pw"), false);
    pGUI->SetSoundHook(&NoSound);
    CClock::SetSource(&FuzzClock);
}

namespace {

// What every run of this harness needs, ahead of the command line's own flags: no leak
// check after each input (the windows live on from input to input); the plain power
// schedule, as the entropic one's bookkeeping of the thousands of features a sequence
// touches cost more than a short sequence; and, fuzzing, short inputs, a dozen steps or
// so: the windows live on, so a sequence's depth comes from their past, and each step
// into a real window costs, where a long input bought little coverage for its time. A
// replay runs each file whole: the fuzzer cuts a file it replays to -max_len, and a
// history is longer.
char s_aNoLeaks[] = "-detect_leaks=0";
char s_aPlain[] = "-entropic=0";
char s_aShort[] = "-max_len=32";

} // namespace

FuzzChecks::SEventsCommand FuzzChecks::EventsCommand(int iArgc, char** ppArgv)
{
    SEventsCommand command;
    bool bOther = false;
    for (int i = 1; i < iArgc; ++i) {
        if (ppArgv[i][0] == '-')
            continue;
        if (QFileInfo(QString::fromLocal8Bit(ppArgv[i])).isFile())
            command.bHistories = true;
        else
            bOther = true;
    }
    command.bHistories = command.bHistories && !bOther;
    command.aArgs.assign(ppArgv, ppArgv + iArgc);
    std::vector<char*> aOwn = {s_aNoLeaks, s_aPlain};
    if (!command.bHistories)
        aOwn.push_back(s_aShort);
    command.aArgs.insert(command.aArgs.begin() + std::min(iArgc, 1), aOwn.begin(), aOwn.end());
    command.aArgs.push_back(nullptr);
    return command;
}

void FuzzChecks::EventsTakeHistories(bool bTake)
{
    s_bHistories = bTake;
}

// Layout: the lobby byte, the settings byte (see RunOne), then the steps. A history (see
// HISTORY_MAGIC), when taken, runs its inputs in order from no window at all.
std::string FuzzChecks::Events(const uint8_t* pData, size_t nSize)
{
    if (!s_pLaunch)
        EventsSetup();
    if (!s_bHistories || nSize < MAGIC_SIZE || std::memcmp(pData, HISTORY_MAGIC, MAGIC_SIZE) != 0)
        return RunOne(pData, nSize);
    std::string sFail = EventsEnd();
    size_t i = MAGIC_SIZE;
    while (sFail.empty() && i + sizeof(uint32_t) <= nSize) {
        uint32_t uSize = 0;
        std::memcpy(&uSize, pData + i, sizeof uSize);
        i += sizeof uSize;
        const size_t n = std::min(size_t(uSize), nSize - i);
        sFail = RunOne(pData + i, n);
        i += n;
    }
    return sFail;
}

std::string FuzzChecks::EventsEnd()
{
    CReader reader(nullptr, 0);
    SRun run(reader);
    s_pRun = &run;
    SKept none;
    TearDown(none, true);
    s_pRun = nullptr;
    s_iNow = 1700000000000;
    return run.sFail;
}
