// The friends tree's actions and menus: the context menus of groups, friends and empty
// space, the friend menu with its invitation and macro submenus, the status group, the
// tray icon and the File menu.
#include "Assert.h"
#include "CGUI.h"
#include "CGameRoom.h"
#include "CLobby.h"
#include "CTrayIcon.h"
#include "FieldText.h"
#include "IPlatform.h"
#include "CNetText.h"
#include "MyInstantMessenger.h"
#include "MyTreeView.h"
#include "Platform.h"
#include "ServiceCodes.h"
#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QPointer>

namespace {

// Tag passed to KAVO_ASSERT to identify this file.
const char* const SOURCE = "messenger/MyTreeViewMenus";

} // namespace

// Must run before InitSysTray, BuildContextMenu and BuildFriendMenu, which all use the actions and
// menus created here. It also creates the "Main" group first, the group that slot_addFriend files
// new friends under.
void MyTreeView::CreateActions()
{
    addGroup(QStringLiteral("Main"));
    connect(this, &QTreeWidget::doubleClicked, this,
            qOverload<const QModelIndex&>(&MyTreeView::slot_startPrivateChat));
    connect(this, &QTreeWidget::clicked, this, &MyTreeView::slot_clicked);

    // Every action is parented to the tree, so it outlives any menu that shows it and is freed
    // together with the tree.
    auto make = [this](const QString& sText) { return new QAction(sText, this); };
    m_pActAddNewFriend = make(tr("&Add new friend"));
    m_pActAddToGroup = make(tr("&Add a new friend to this group"));
    m_pActDeleteGroup = make(tr("&Delete group"));
    m_pActRenameGroup = make(tr("&Rename group"));
    m_pActNewGroup = make(tr("&New group"));
    m_pActSendMessage = make(tr("&Send an instant message"));
    m_pActMoveFriend = make(tr("&Move friend"));
    m_pActDeleteFriend = make(tr("&Delete friend"));
    m_pActAddFriend = make(tr("&Add friend"));
    m_pActShowOffline = make(tr("&Show offline users"));
    m_pActAlwaysOnTop = make(tr("&Always on top"));
    m_pActExpandAll = make(tr("Expand all"));
    m_pActCollapseAll = make(tr("Collapse all"));
    m_pActExpandGroup = make(tr("Expand"));
    m_pActProfile = make(tr("Profile"));
    m_pActSettings = make(tr("Settings"));
    m_pActLauncher = make(tr("Lobby Launcher"));
    m_pActLogOff = make(tr("Log Off Kavo"));
    m_pActExit = make(tr("&Exit Messenger"));
    m_pActExitAll = make(tr("Exit Kavo"));
    m_pActOnline = make(tr("&Online"));
    m_pActAway = make(tr("&Away"));
    m_pActDoNotDisturb = make(tr("&Do Not Disturb"));

    m_pActShowOffline->setCheckable(true);
    // Initial check states come from m_bShowOffline and m_bAlwaysOnTop, so those flags must
    // already be loaded.
    m_pActShowOffline->setChecked(m_bShowOffline);
    m_pActAlwaysOnTop->setCheckable(true);
    m_pActAlwaysOnTop->setChecked(m_bAlwaysOnTop);
    // Exclusive group: checking one status unchecks the other two, and its triggered signal passes
    // the chosen action to slot_Status.
    m_pStatusGroup = new QActionGroup(this);
    m_pStatusGroup->setExclusive(true);
    for (QAction* pAction : {m_pActOnline, m_pActAway, m_pActDoNotDisturb}) {
        pAction->setCheckable(true);
        m_pStatusGroup->addAction(pAction);
    }
    // Online is only the starting mark; setStatus later checks whichever action matches the user's
    // own presence.
    m_pActOnline->setChecked(true);

    connect(m_pActAddNewFriend, &QAction::triggered, this, &MyTreeView::slot_addNewFriend);
    connect(m_pActAddToGroup, &QAction::triggered, this, &MyTreeView::slot_addNewFriendToSelectedGroup);
    connect(m_pActDeleteGroup, &QAction::triggered, this, &MyTreeView::slot_deleteGroup);
    connect(m_pActRenameGroup, &QAction::triggered, this, &MyTreeView::slot_renameGroup);
    connect(m_pActNewGroup, &QAction::triggered, this, &MyTreeView::slot_newGroup);
    connect(m_pActSendMessage, &QAction::triggered, this, qOverload<>(&MyTreeView::slot_startPrivateChat));
    connect(m_pActMoveFriend, &QAction::triggered, this, &MyTreeView::slot_moveFriend);
    connect(m_pActDeleteFriend, &QAction::triggered, this, &MyTreeView::slot_deleteSelectedFriend);
    connect(m_pActAddFriend, &QAction::triggered, this, &MyTreeView::slot_addFriend);
    connect(m_pActShowOffline, &QAction::triggered, this, &MyTreeView::slot_showOfflineUsers);
    connect(m_pActAlwaysOnTop, &QAction::triggered, this, &MyTreeView::slot_AlwaysOnTop);
    connect(m_pActExpandAll, &QAction::triggered, this, &MyTreeView::slot_expandAll);
    connect(m_pActCollapseAll, &QAction::triggered, this, &MyTreeView::slot_collapseAll);
    connect(m_pActExpandGroup, &QAction::triggered, this, &MyTreeView::slot_expandGroup);
    connect(m_pActProfile, &QAction::triggered, this, &MyTreeView::slot_Profile);
    connect(m_pActSettings, &QAction::triggered, this, &MyTreeView::slot_Settings);
    connect(m_pActLauncher, &QAction::triggered, this, &MyTreeView::slot_Launcher);
    connect(m_pActLogOff, &QAction::triggered, this, &MyTreeView::slot_LogOff);
    connect(m_pActExit, &QAction::triggered, this, &MyTreeView::slot_exit);
    connect(m_pActExitAll, &QAction::triggered, this, &MyTreeView::slot_exitall);
    // A single connection covers all three status actions through the group.
    connect(m_pStatusGroup, &QActionGroup::triggered, this, &MyTreeView::slot_Status);

    // The status menu is shared: fill in InitSysTray adds the same menu to both the tray menu and
    // the File menu.
    m_pStatusMenu = new QMenu(tr("My Status"), this);
    m_pStatusMenu->addAction(m_pActOnline);
    m_pStatusMenu->addAction(m_pActAway);
    m_pStatusMenu->addAction(m_pActDoNotDisturb);

    m_pTrayIcon = new CTrayIcon(this);
    m_pTrayIcon->SetIcon(CGUI::Instance()->GetThemeFolder() + QStringLiteral("Icons/online.png"),
                         ThemeIcon("Icons/online.png"));
    m_pTrayMenu = new QMenu(this);
    m_pTrayIcon->SetContextMenu(m_pTrayMenu);
    // The tray menu is empty here; InitSysTray replaces it with the filled one.
    m_pTrayIcon->Show();
    connect(m_pTrayIcon, &CTrayIcon::activated, this, &MyTreeView::iconActivated);
    Platform()->Log("IM_TV::_4");
}

// Needs m_pTrayIcon and the actions from CreateActions. Deleting the old tray menu leaves the
// actions alone, since the tree owns them.
void MyTreeView::InitSysTray()
{
    // A second synchronisation builds the menus afresh instead of adding to them.
    delete m_pTrayMenu;
    m_pTrayMenu = new QMenu(this);
    // The header shows the user's own shown name when his record is on the list, and the plain
    // username otherwise.
    CGUI::Instance()->AddPlayerMenuHeader(m_pTrayMenu, HasFriend(m_sUsername) ? GetMyInfo().GetShownName() : CNetText(m_sUsername).Line());
    m_pTrayMenu->setTitle(tr("&File"));
    // One filling for both menus, so the tray and File menus list the same QAction objects and
    // their check and enabled states always agree.
    auto fill = [this](QMenu* pMenu) {
        pMenu->addMenu(m_pStatusMenu);
        pMenu->addAction(m_pActShowOffline);
        pMenu->addAction(m_pActAlwaysOnTop);
        pMenu->addSeparator();
        pMenu->addAction(m_pActNewGroup);
        pMenu->addAction(m_pActAddNewFriend);
        pMenu->addAction(m_pActSettings);
        pMenu->addAction(m_pActLauncher);
        pMenu->addSeparator();
        pMenu->addAction(m_pActExit);
        pMenu->addSeparator();
        pMenu->addAction(m_pActLogOff);
        pMenu->addAction(m_pActExitAll);
    };
    fill(m_pTrayMenu);
    // The tray icon is pointed at the new menu because the one it held was just deleted.
    m_pTrayIcon->SetContextMenu(m_pTrayMenu);
    if (MyInstantMessenger* pWindow = CGUI::Instance()->GetMessenger()) {
        QMenu* pFile = pWindow->GetFileMenu();
        // Cleared first so repeated calls do not append duplicates; actions owned by the tree
        // survive clear, which removes only the ones the menu owns.
        pFile->clear();
        pFile->setTitle(tr("&File"));
        fill(pFile);
    }
}

void MyTreeView::slot_Status(QAction* pAction)
{
    Platform()->Log("IM_TV::s_Status");
    // -1 stays when the action is none of the three; then nothing is sent to the service, but
    // m_bStatusSaved is still reset.
    int iPresence = -1;
    if (pAction == m_pActOnline)
        iPresence = IMP_Online;
    else if (pAction == m_pActAway)
        iPresence = IMP_Away;
    else if (pAction == m_pActDoNotDisturb)
        iPresence = IMP_DoNotDisturb;
    if (iPresence >= 0 && m_pNetwork)
        m_pNetwork->SetStatus(iPresence);
    m_bStatusSaved = false;
}

// The menu is chosen by currentItem, not by the row under pos; pos only decides whether any row is
// there. m_menuRow is a persistent index, so GetMenuGroupName can still find the group after the
// tree changes, and it turns invalid if that row goes.
QMenu* MyTreeView::BuildContextMenu(const QPoint& pos)
{
    const QModelIndex index = indexAt(pos);
    QTreeWidgetItem* pRow = currentItem();
    m_menuRow = index.isValid() && pRow ? QPersistentModelIndex(indexFromItem(pRow)) : QPersistentModelIndex();
    QMenu* pMenu = new QMenu(this);
    if (index.isValid() && pRow) {
        // On a group row, Expand/Collapse and Rename appear only when the group has children; New,
        // Delete and Add are always offered.
        if (pRow->type() == FriendsGroupRowType) {
            m_pActExpandGroup->setText(pRow->isExpanded() ? tr("Collapse") : tr("Expand"));
            if (pRow->childCount() > 0) {
                pMenu->addAction(m_pActExpandGroup);
                pMenu->addSeparator();
                // The default action is shown in bold and is the one a double click in the menu
                // would suggest; it exists only when the group has rows to open.
                pMenu->setDefaultAction(m_pActExpandGroup);
                pMenu->addAction(m_pActRenameGroup);
            }
            pMenu->addAction(m_pActNewGroup);
            pMenu->addAction(m_pActDeleteGroup);
            pMenu->addSeparator();
            pMenu->addAction(m_pActAddToGroup);
            return pMenu;
        }
        // A friend row: his own menu stands in for this one.
        delete pMenu;
        QString sName;
        // The current row is a friend here, since it is valid and not a group; the assert catches
        // a row that is in neither map.
        const bool bNamed = GetSelectedFriendName(sName);
        KAVO_ASSERT(bNamed, SOURCE);
        return BuildFriendMenu(FindFriend(sName), this);
    }
    // Menu for empty space, where no row lies under the point.
    pMenu->addAction(m_pActExpandAll);
    pMenu->addAction(m_pActCollapseAll);
    pMenu->addSeparator();
    pMenu->addAction(m_pActShowOffline);
    pMenu->addAction(m_pActAddNewFriend);
    pMenu->addAction(m_pActNewGroup);
    return pMenu;
}

void MyTreeView::contextMenuEvent(QContextMenuEvent* pEvent)
{
    // The Menu key opens the current row's menu under that row, wherever the mouse is.
    const QRect current = currentItem() ? visualItemRect(currentItem()) : QRect();
    // Only a keyboard request with a visible current row takes this path; a mouse request, or a
    // keyboard one with no current row, falls through.
    if (pEvent->reason() == QContextMenuEvent::Keyboard && current.isValid()) {
        // QPointer because the menu may be destroyed while exec runs; deleting through data() is
        // then a no-op on null.
        QPointer<QMenu> pMenu = BuildContextMenu(current.center());
        // Placed at the row's bottom edge, moved right by one row height from its left side.
        pMenu->exec(viewport()->mapToGlobal(QPoint(current.left() + current.height(), current.bottom())));
        delete pMenu.data();
        return;
    }
    // Repeats BuildContextMenu's friend-branch test so the position below matches the menu that
    // was built.
    const bool bFriend = indexAt(pEvent->pos()).isValid() && currentItem()
        && currentItem()->type() == FriendsFriendRowType;
    QPointer<QMenu> pMenu = BuildContextMenu(pEvent->pos());
    // The friend menu opens where the mouse is, the others where the event says.
    pMenu->exec(bFriend ? QCursor::pos() : pEvent->globalPos());
    delete pMenu.data();
}

// Copies info into m_selectedFriend, which the later slots (send, invite, profile, move, delete,
// add, macros) read as their target. Enabled states of the shared actions are set anew on each
// build and persist until the next one.
QMenu* MyTreeView::BuildFriendMenu(const CIMPlayerInfo& info, QWidget* pParent)
{
    m_selectedFriend = info;
    const QString sName = FieldText::Read(info.name);
    const bool bListed = HasFriend(sName);
    const bool bOwnRecord = HasFriend(m_sUsername);
    // Without the user's own record, me is a default record and bSelf stays false.
    const CIMPlayerInfo me = bOwnRecord ? GetMyInfo() : CIMPlayerInfo{};
    const bool bSelf = bOwnRecord && sName == FieldText::Read(me.name);

    QMenu* pMenu = new QMenu(pParent);
    CGUI::Instance()->AddPlayerMenuHeader(pMenu, info.GetShownName());
    // A name not on the list can always be written to; a listed friend only when IsReachable says
    // so. slot_Invite repeats this test.
    const bool bWritable = !bListed || IsReachable(sName);
    pMenu->addAction(m_pActSendMessage);
    m_pActSendMessage->setEnabled(bWritable);
    QMenu* pInvite = pMenu->addMenu(tr("Send an invitation"));
    pInvite->menuAction()->setEnabled(bWritable);
    pMenu->addSeparator();
    pMenu->addAction(m_pActProfile);
    pMenu->addSeparator();
    if (bListed) {
        pMenu->addAction(m_pActMoveFriend);
        pMenu->addAction(m_pActDeleteFriend);
        // The user's own record is shown with Move and Delete disabled.
        m_pActMoveFriend->setEnabled(!bSelf);
        m_pActDeleteFriend->setEnabled(!bSelf);
    } else {
        pMenu->addAction(m_pActAddFriend);
    }
    // The macro submenu appears only when the user's own record has access or goldMember set.
    if (me.access != 0 || me.goldMember != 0) {
        pMenu->addSeparator();
        QMenu* pMacros = pMenu->addMenu(tr("Macros"));
        // Cleared before refilling, so actions from an earlier menu no longer map to paths.
        m_macros.clear();
        CGUI::Instance()->BuildMacroMenu(pMacros, QString(), &m_macros);
        // The connection belongs to this submenu and goes with it when the menu is deleted after
        // exec.
        connect(pMacros, &QMenu::triggered, this, &MyTreeView::slot_Macro);
    }
    pMenu->setDefaultAction(m_pActSendMessage);
    connect(pInvite, &QMenu::triggered, this, &MyTreeView::slot_Invite);
    // Each lobby's game room supplies its own invite action; slot_Invite later finds the room by
    // comparing those action pointers.
    for (CLobby* pLobby : CGUI::Instance()->GetLobbies()) {
        if (CGameRoom* pRoom = pLobby->GetGameRoom())
            pInvite->addAction(pRoom->GetInviteAction());
    }
    return pMenu;
}

// Opens at the mouse and deletes the menu afterwards; the QPointer covers a menu destroyed during
// exec.
void MyTreeView::ShowFriendMenu(const CIMPlayerInfo& info, QWidget* pParent)
{
    QPointer<QMenu> pMenu = BuildFriendMenu(info, pParent);
    pMenu->exec(QCursor::pos());
    delete pMenu.data();
}
