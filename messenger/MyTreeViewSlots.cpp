// The friends tree's slots behind the window's own entries: exits, groups opening and
// closing, the two switches and the tray icon; deleting friends and groups after asking,
// invitations, profiles and the friend menu's add entry.
#include "CGUI.h"
#include "CGameRoom.h"
#include "CLobby.h"
#include "CTrayIcon.h"
#include "FieldText.h"
#include "IPlatform.h"
#include "MyInstantMessenger.h"
#include "MyTreeView.h"
#include "Platform.h"
#include "Settings.h"
#include <QAction>
#include <QMessageBox>
#include <functional>

namespace {

// Asks before a deletion without waiting for the answer: the connection is polled
// meanwhile, so the answer is acted on only by the caller's own check at that time.
void AskDeletion(MyTreeView* pTree, const QString& sText, std::function<void()> onYes)
{
    QMessageBox* pBox = new QMessageBox(QMessageBox::Question, MyTreeView::tr("Confirm deletion"), sText,
                                        QMessageBox::Yes | QMessageBox::No, pTree);
    pBox->setDefaultButton(QMessageBox::No);
    pBox->setTextFormat(Qt::PlainText);
    pBox->setAttribute(Qt::WA_DeleteOnClose);
    pBox->setModal(true);
    QObject::connect(pBox, &QMessageBox::finished, pTree, [pBox, onYes](int) {
        if (pBox->standardButton(pBox->clickedButton()) == QMessageBox::Yes)
            onYes();
    });
    pBox->show();
}

} // namespace

void MyTreeView::slot_exit()
{
    if (MyInstantMessenger* pWindow = CGUI::Instance()->GetMessenger())
        pWindow->Exit();
}

void MyTreeView::slot_exitall()
{
    CGUI::Instance()->Exit();
}

void MyTreeView::slot_expandAll()
{
    Platform()->Log("IMTV::expand;");
    expandAll();
    for (QTreeWidgetItem* pRow : std::as_const(m_groupRows))
        UpdateGroupIcon(pRow);
    m_pActExpandAll->setEnabled(false);
    m_pActCollapseAll->setEnabled(true);
}

void MyTreeView::slot_collapseAll()
{
    Platform()->Log("IMTV::collapse;");
    collapseAll();
    for (QTreeWidgetItem* pRow : std::as_const(m_groupRows))
        UpdateGroupIcon(pRow);
    m_pActExpandAll->setEnabled(true);
    m_pActCollapseAll->setEnabled(false);
}

void MyTreeView::slot_expandGroup()
{
    Platform()->Log("IMTV::expandGroup;");
    QString sGroup;
    if (!GetMenuGroupName(sGroup))
        return;
    QTreeWidgetItem* pRow = m_groupRows.value(sGroup);
    if (pRow->isExpanded()) {
        m_pActExpandGroup->setText(tr("Expand"));
        pRow->setExpanded(false);
    } else {
        m_pActExpandGroup->setText(tr("Collapse"));
        pRow->setExpanded(true);
    }
    UpdateGroupIcon(pRow);
}

void MyTreeView::slot_clicked(const QModelIndex& index)
{
    Q_UNUSED(index);
    QTreeWidgetItem* pRow = currentItem();
    if (!pRow || !m_rowGroups.contains(pRow))
        return;
    pRow->setExpanded(!pRow->isExpanded());
    UpdateGroupIcon(pRow);
}

void MyTreeView::slot_showOfflineUsers()
{
    SetShowOffline(m_pActShowOffline->isChecked());
}

void MyTreeView::slot_AlwaysOnTop()
{
    m_bAlwaysOnTop = m_pActAlwaysOnTop->isChecked();
    Settings::IMOnTop.SetBool(Platform(), m_bAlwaysOnTop);
    Platform()->Log("slot_AlwaysOnTop=%d", m_bAlwaysOnTop ? 1 : 0);
    MyInstantMessenger* pWindow = CGUI::Instance()->GetMessenger();
    if (!pWindow)
        return;
    const bool bVisible = pWindow->isVisible();
    pWindow->setWindowFlag(Qt::WindowStaysOnTopHint, m_bAlwaysOnTop);
    // Changing the flags hides the window; a window hidden in the tray stays there.
    if (bVisible)
        pWindow->show();
}

void MyTreeView::slot_Settings()
{
    CGUI::Instance()->ShowSettings();
}

void MyTreeView::slot_LogOff()
{
    CGUI::Instance()->Logout(false);
}

void MyTreeView::slot_Launcher()
{
    CGUI::Instance()->ShowLauncher(false);
}

void MyTreeView::iconActivated(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::DoubleClick:
    case QSystemTrayIcon::Trigger:
        if (MyInstantMessenger* pWindow = CGUI::Instance()->GetMessenger())
            pWindow->BringBack();
        break;
    case QSystemTrayIcon::MiddleClick:
        m_pTrayIcon->ShowMessage(tr("Kavo Friends"),
                                 tr("Use this System tray to set your status and adjust your instant messenger settings!"),
                                 QSystemTrayIcon::Information, 10000);
        break;
    default:
        break;
    }
}

void MyTreeView::slot_deleteGroup()
{
    Platform()->Log("IMTV::s_deleteGroup;");
    QString sGroup;
    if (!GetMenuGroupName(sGroup))
        return;
    QTreeWidgetItem* pAsked = m_groupRows.value(sGroup);
    AskDeletion(this,
                tr("Are you sure you want to delete this group?\nAll your friends from this group will be permanently deleted."),
                [this, sGroup, pAsked] {
        // A group that went (with its last friend) while the box was open is not touched.
        QTreeWidgetItem* pRow = m_groupRows.value(sGroup);
        if (!pRow || pRow != pAsked) {
            Platform()->Log("IMTV::s_deleteGroup; the group is gone");
            return;
        }
        const QStringList aMembers = m_friendGroup.keys(sGroup);
        // A group never given a friend has nobody to ask the service about: it goes here.
        if (aMembers.isEmpty()) {
            if (pRow->childCount() == 0)
                deleteGroup(pRow);
            return;
        }
        if (!m_pNetwork)
            return;
        for (const QString& sName : aMembers)
            m_pNetwork->RemoveFriend(sName.toLocal8Bit().constData());
    });
}

void MyTreeView::slot_deleteSelectedFriend()
{
    Platform()->Log("IMTV::s_deleteSelectedFriend;");
    const QString sName = FieldText::Read(m_selectedFriend.name);
    if (!IsFriend(sName))
        return;
    AskDeletion(this, tr("This will permanently delete the user from your friend list.\nAre you sure?"), [this, sName] {
        // A friend who left the list while the box was open is not asked for again.
        if (!IsFriend(sName) || !m_pNetwork) {
            Platform()->Log("IMTV::s_deleteSelectedFriend; no longer a friend");
            return;
        }
        m_pNetwork->RemoveFriend(sName.toLocal8Bit().constData());
    });
}

void MyTreeView::slot_joinFriendLobby()
{
    QMessageBox::information(this, tr("To be implemented"), tr("Feature not available yet"), QMessageBox::Ok,
                             QMessageBox::NoButton);
}

void MyTreeView::slot_joinFriendGame()
{
    QMessageBox::information(this, tr("To be implemented"), tr("Feature not available yet"), QMessageBox::Ok,
                             QMessageBox::NoButton);
}

void MyTreeView::slot_Invite(QAction* pAction)
{
    const QString sName = FieldText::Read(m_selectedFriend.name);
    if (sName.isEmpty() || !pAction)
        return;
    // The same test as the menu's: a name off the list may be written to.
    if (HasFriend(sName) && !IsReachable(sName))
        return;
    for (CLobby* pLobby : CGUI::Instance()->GetLobbies()) {
        CGameRoom* pRoom = pLobby->GetGameRoom();
        if (!pRoom || pRoom->GetInviteAction() != pAction)
            continue;
        if (MyInstantMessenger* pWindow = CGUI::Instance()->GetMessenger())
            pWindow->OpenPrivateChat(sName, pRoom->GetInviteText());
        return;
    }
}

void MyTreeView::slot_Profile()
{
    const QString sName = FieldText::Read(m_selectedFriend.name);
    if (!sName.isEmpty())
        CGUI::Instance()->ViewProfile(sName, m_selectedFriend.userId);
}

void MyTreeView::slot_addFriend()
{
    const QString sName = FieldText::Read(m_selectedFriend.name);
    if (sName.isEmpty() || !m_pNetwork)
        return;
    m_pNetwork->AddFriend(sName.toLocal8Bit().constData(), "Main");
}
