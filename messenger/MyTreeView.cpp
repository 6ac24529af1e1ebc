/*
 * Runs the friends tree's side of the messenger: it sets up the view, drives the connection from a
 * timer, and keeps the records and rows in step with what the connection reports. init prepares
 * the tree and starts the timer. The first tick creates the connection with the tree as its
 * callback, and later ticks poll it, so NetworkEvent, AddFriend, RemoveFriend and FriendField run
 * inside that poll. m_records maps every reported name to its info, including the user's own. Rows
 * and groups are kept by name elsewhere, and rows put on the delete queue are freed by the timer
 * once they are old enough.
 */
#include "MyTreeView.h"
#include "Assert.h"
#include "CClock.h"
#include "CGUI.h"
#include "CListKeys.h"
#include "CLobby.h"
#include "CTrayIcon.h"
#include "Delegate.h"
#include "FieldText.h"
#include "IFactory.h"
#include "KeepColumnsAcross.h"
#include "INetwork.h"
#include "IPlatform.h"
#include "MyInstantMessenger.h"
#include "Platform.h"
#include "Settings.h"
#include "Trace.h"
#include "qtooltip2.h"
#include <QMouseEvent>
#include <QTimer>

namespace {

const char* const SOURCE = "messenger/MyTreeView";
// A queued row must be more than QUEUE_SECONDS old to be freed: one queued at 100 s stays through
// a tick at 145 s (145 - 100 = 45) and goes at the first tick from 146 s on.
enum { POLL_MS = 50, QUEUE_SECONDS = 45 };

// Names and texts from the service or a plug-in reach the log as data, never as a format.
QByteArray Local(const QString& sText)
{
    return sText.toLocal8Bit();
}

} // namespace

MyTreeView::MyTreeView(QWidget* pParent) : QTreeWidget(pParent)
{
    setAcceptDrops(true);
    m_bStatusSaved = false;
}

MyTreeView::~MyTreeView()
{
    IPlatform* pPlatform = Platform();
    pPlatform->Log("~MyTreeView IN");
    for (IIMPlugin* pPlugin : std::as_const(m_aPlugins))
        pPlugin->Release();
    m_aPlugins.clear();
    // No timer runs after this, so queued rows are freed now whatever their age.
    while (!m_deleteQueue.isEmpty()) {
        pPlatform->Log("emptying delete queue");
        delete m_deleteQueue.takeFirst().pRow;
    }
    CloseChatWindows();
    // The connection goes with the tree: nothing would poll it any more.
    if (m_pNetwork) {
        // m_pNetwork is cleared before Release, so any code reached during the release finds no
        // connection rather than one being torn down.
        IIMNetwork* pNetwork = m_pNetwork;
        m_pNetwork = nullptr;
        pNetwork->Release();
    }
    pPlatform->Log("~MyTreeView OUT");
}

void MyTreeView::init()
{
    TRACE_FUNC("MyTreeView::init");
    CGUI* pGUI = CGUI::Instance();
    setSortingEnabled(true);
    sortByColumn(0, Qt::AscendingOrder);
    setColumnCount(1);
    setHeaderLabels({tr("Friends")});
    // However narrow the window is made, the list shows its title whole and its rows
    // without a scroll bar across, a name longer than the column elided.
    KeepColumnsAcross(this);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    CListKeys::Give(this);
    viewport()->setMouseTracking(true);
    setIndentation(13);
    setRootIsDecorated(false);
    // The delegate is installed only at performance level 0, and it also filters the viewport's
    // events.
    if (pGUI->GetPerfLevel() == 0) {
        Delegate* pDelegate = new Delegate(this, true);
        setItemDelegate(pDelegate);
        viewport()->installEventFilter(pDelegate);
    }
    // Tick 0 tells Timer that the connection has still to be made.
    m_iTick = 0;
    m_bOnline = false;
    m_pTimer = new QTimer(this);
    connect(m_pTimer, &QTimer::timeout, this, &MyTreeView::Timer);
    m_bShowOffline = Settings::IMOffline.Bool(Platform());
    m_bAlwaysOnTop = Settings::IMOnTop.Bool(Platform());
    expandAll();
    CreateActions();
    m_pActExpandAll->setEnabled(false);
    m_bExiting = false;
    // A factory that returns null adds nothing; each plug-in kept here is released by the
    // destructor.
    for (CreateIMPluginFn pfnCreate : pGUI->GetImPluginFactories()) {
        if (IIMPlugin* pPlugin = pfnCreate(this))
            m_aPlugins.append(pPlugin);
    }
    // Polls only once the window is whole: a box shown while it is built (a skin short
    // of a style) runs an event loop, and the first tick reads the menu's actions.
    m_pTimer->start(POLL_MS);
}

void MyTreeView::Timer()
{
    // The first tick applies always-on-top and creates the connection once; from then on m_iTick
    // is 1 and each tick only polls.
    if (m_iTick == 0) {
        slot_AlwaysOnTop();
        IPlatform* pPlatform = Platform();
        pPlatform->Log("IM::Starting connection");
        CGUI* pGUI = CGUI::Instance();
        INetwork* pNetwork = pGUI->GetFactory()->GetNetwork();
        KAVO_ASSERT(pNetwork != nullptr, SOURCE);
        m_pNetwork = pNetwork->CreateIIMNetwork(Local(m_sUsername).constData(), Local(m_sPassword).constData(),
                                                KAVORIA_CLIENT_ID, KAVORIA_VERSION,
                                                Local(pGUI->GetImHost()).constData(), pGUI->GetImPort(), this);
        KAVO_ASSERT(m_pNetwork != nullptr, SOURCE);
        pPlatform->Log("IM::Finished Connection");
        m_iTick = 1;
    } else if (m_pNetwork) {
        m_pNetwork->Poll();
    }
    // A panel may bring its tray after the login, or take it away.
    if (m_pTrayIcon)
        m_pTrayIcon->Poll();
    // The loop stops at the first entry that is not old enough, so it relies on entries being
    // appended in time order.
    while (!m_deleteQueue.isEmpty()) {
        if (CClock::Seconds() - m_deleteQueue.first().iTime <= QUEUE_SECONDS)
            break;
        delete m_deleteQueue.takeFirst().pRow;
    }
}

void MyTreeView::MarkInLobbies(const QString& sName, bool bFriend)
{
    for (CLobby* pLobby : CGUI::Instance()->GetLobbies())
        pLobby->MarkAsFriend(sName, bFriend);
}

void MyTreeView::ShowBox(const QString& sText)
{
    CGUI::Instance()->DisplayError(CGUI::Instance()->GetMessenger(), false, sText, QStringLiteral("Kavo Friends Error"));
}

void MyTreeView::NetworkEvent(unsigned int uCode, const char* pPlayer)
{
    IPlatform* pPlatform = Platform();
    const QString sPlayer = FieldText::FromLocal(pPlayer);
    switch (uCode) {
    case IMNE_ConnectionSuccess:
        pPlatform->Log("NetworkEvent(IMNE_ConnectionSuccess)");
        break;
    case IMNE_SyncCompleted: {
        if (MyInstantMessenger* pWindow = CGUI::Instance()->GetMessenger())
            pWindow->setWindowTitle(tr("Kavo Friends - Online"));
        pPlatform->Log("NetworkEvent(IMNE_SyncCompleted)");
        // This makes the tray that the balloon below is shown on.
        InitSysTray();
        // From here on, EnterGameStatus and RestoreStatus may change the presence.
        m_bOnline = true;
        for (CLobby* pLobby : CGUI::Instance()->GetLobbies())
            pLobby->SetIMStatus(true);
        m_pTrayIcon->ShowMessage(tr("Kavo Friends"),
                                 tr("Use this System tray to set your status and adjust your instant messenger settings!"),
                                 QSystemTrayIcon::Information, 2000);
        break;
    }
    case IMNE_AddFriendBadName:
        pPlatform->Log("NetworkEvent(IMNE_AddFriendBadName, player=%s)", Local(sPlayer).constData());
        ShowBox(tr("Unable to add friend '%1'\n\nUser does not exist.").arg(sPlayer));
        break;
    case IMNE_UnableToDeliverMessage:
        pPlatform->Log("NetworkEvent(IMNE_UnableToDeliverMessage, player=%s)", Local(sPlayer).constData());
        ShowBox(tr("Unable to deliver message to '%1'.").arg(sPlayer));
        break;
    case IMNE_ConnectionLost:
        NetworkError(ERR_ConnectionLost);
        break;
    case IMNE_FriendListFull:
        pPlatform->Log("NetworkEvent(IMNE_FriendListFull, player=%s)", Local(sPlayer).constData());
        ShowBox(tr("Your friends list is full."));
        break;
    // Any other code is only logged.
    default:
        pPlatform->Log("WARNING missed MyTreeView message");
        break;
    }
}

void MyTreeView::NetworkError(int iCode)
{
    Platform()->Log("NetworkError(%x)", unsigned(iCode));
    // Going offline makes the game-status calls do nothing until a new sync.
    m_bOnline = false;
    MyInstantMessenger* pWindow = CGUI::Instance()->GetMessenger();
    if (pWindow) {
        pWindow->show();
        pWindow->ClearLobbyIMStatus();
    }
    // One box: closing it ends the window, so a second report has nothing to add.
    if (!m_bErrorShown) {
        m_bErrorShown = true;
        CGUI::Instance()->DisplayError(pWindow, true,
                                       tr("Network Connection Error.\n\nError Code: %1").arg(FormatServiceCode(iCode)),
                                       tr("Kavo Friends Error"));
    }
    if (m_pTrayIcon)
        m_pTrayIcon->Hide();
}

void MyTreeView::AddFriend(const char* pPlayer, CIMPlayerInfo info)
{
    const QString sPlayer = FieldText::FromLocal(pPlayer);
    const QString sGroup = FieldText::Read(info.group);
    Platform()->Log("AddFriend(player=%s) %s %s clan=%s state=%d group=%s\n", Local(sPlayer).constData(),
                    info.isLocal ? "(local player)" : "", info.access == 1 ? "(admin)" : "(normal access)",
                    Local(FieldText::Read(info.clanTag)).constData(), int(info.presence), Local(sGroup).constData());
    // A record under the user's own name is his own, whatever its flag: he never lists
    // himself as a friend.
    if (sPlayer == m_sUsername)
        info.isLocal = 1;
    // The record is stored before the local check, so GetMyInfo can find the user's own presence;
    // only other players get a row and a lobby mark.
    m_records.insert(sPlayer, info);
    if (info.isLocal)
        return;
    if (m_friendRows.contains(sPlayer)) {
        // A listed friend's new record: his row shows it, under the group it names.
        ReFile(sPlayer, sGroup);
    } else {
        addFriend(sPlayer, sGroup);
    }
    // The friend's group row, if there is one, is opened and its icon refreshed to take in the
    // member.
    if (QTreeWidgetItem* pGroup = m_groupRows.value(sGroup)) {
        pGroup->setExpanded(true);
        UpdateGroupIcon(pGroup);
    }
    MarkInLobbies(sPlayer, true);
}

void MyTreeView::RemoveFriend(const char* pPlayer)
{
    const QString sPlayer = FieldText::FromLocal(pPlayer);
    Platform()->Log("RemoveFriend(player=%s)", Local(sPlayer).constData());
    // Only a known, non-local record was marked in the lobbies, so only such a record is unmarked.
    // An unknown name changes nothing here.
    const auto it = m_records.constFind(sPlayer);
    if (it != m_records.constEnd() && !it->isLocal)
        MarkInLobbies(sPlayer, false);
    if (QTreeWidgetItem* pRow = m_friendRows.value(sPlayer))
        deleteFriend(pRow);
    // The record goes last, after the row that shows it.
    m_records.remove(sPlayer);
}

void MyTreeView::FriendField(const char* pPlayer, int iField, int iValue)
{
    const QString sPlayer = FieldText::FromLocal(pPlayer);
    // Only presence changes for known names are kept; other fields and unknown names are ignored.
    if (iField != IMF_Presence || !m_records.contains(sPlayer))
        return;
    // The record is updated before setStatus is called, and setStatus is passed only the name.
    m_records[sPlayer].presence = iValue;
    setStatus(sPlayer);
    Platform()->Log("*** %s state=%d ***\n", Local(sPlayer).constData(), iValue);
}

bool MyTreeView::HasFriend(const QString& sName) const
{
    return m_records.contains(sName);
}

bool MyTreeView::IsFriend(const QString& sName) const
{
    const auto it = m_records.constFind(sName);
    return it != m_records.constEnd() && !it->isLocal;
}

CIMPlayerInfo MyTreeView::FindFriend(const QString& sName) const
{
    const auto it = m_records.constFind(sName);
    // An unknown name is fatal, so IsReachable, GetMyInfo and ShowFriendToolTip need a name
    // already in m_records.
    if (it == m_records.constEnd()) {
        Platform()->Log("player=%s", Local(sName).constData());
        FatalAssert(__LINE__, SOURCE);
    }
    return *it;
}

CIMPlayerInfo MyTreeView::GetMyInfo() const
{
    return FindFriend(m_sUsername);
}

bool MyTreeView::IsReachable(const QString& sName) const
{
    const int iPresence = FindFriend(sName).presence;
    // Online and Away count as reachable; any other presence, Do Not Disturb included, does not.
    return iPresence == IMP_Online || iPresence == IMP_Away;
}

void MyTreeView::EnterGameStatus()
{
    if (!m_bOnline || !m_pNetwork)
        return;
    // A second game started while the first runs finds the first game's own presence:
    // the user's goes on being the one to come back.
    if (!m_bStatusSaved) {
        m_bStatusSaved = true;
        // For example, a user who is Away has Away saved, and a later Return from RestoreStatus
        // sets Away again. Without his own record, Online is saved.
        m_iSavedPresence = HasFriend(m_sUsername) ? GetMyInfo().presence : int(IMP_Online);
    }
    m_pNetwork->SetStatus(IMP_DoNotDisturb);
}

void MyTreeView::RestoreStatus()
{
    if (!m_bOnline || !m_bStatusSaved || !m_pNetwork)
        return;
    // The saved presence is sent once: clearing the flag makes a second call do nothing until
    // EnterGameStatus saves again.
    m_pNetwork->SetStatus(m_iSavedPresence);
    m_bStatusSaved = false;
}

void MyTreeView::ShowFriendToolTip(const QString& sName, const QPoint& globalPos)
{
    QToolTip2::showText(globalPos, FindFriend(sName).GetToolTip(), this, QRect());
}
