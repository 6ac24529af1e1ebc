// The friends tree's dialog slots: adding a friend (to a chosen group or to the group
// row he was asked on), moving a friend, and making and renaming groups. The dialogs
// only collect names; the friend list changes when the service answers.
#include "AddFriendDlg.h"
#include "AddFriendToGroupDlg.h"
#include "CGUI.h"
#include "FieldText.h"
#include "IPlatform.h"
#include "MoveFriendDlg.h"
#include "MyTreeView.h"
#include "NewGroupDlg.h"
#include "Platform.h"
#include "RenameGroupDlg.h"
#include <QPointer>

namespace {

QByteArray Local(const QString& sText)
{
    return sText.toLocal8Bit();
}

// Runs a dialog of the tree modally, hands its answer to fnAccepted when it was accepted,
// and frees it. The connection keeps being polled meanwhile, so rows may go, and the
// whole window may end (the messenger was left): then the tree is gone and nothing is
// read. Callers therefore keep names, never rows, across the call.
template <class TDialog, class TAccepted>
bool RunDialog(MyTreeView* pTree, TDialog* pDialog, TAccepted fnAccepted)
{
    QPointer<MyTreeView> pAliveTree(pTree);
    QPointer<TDialog> pAliveDialog(pDialog);
    const bool bAccepted = pDialog->exec() == QDialog::Accepted;
    if (!pAliveDialog)
        return false;
    if (bAccepted && pAliveTree)
        fnAccepted(*pAliveDialog);
    delete pAliveDialog.data();
    return bAccepted && pAliveTree;
}

// Only during the window's first 50 ms is there nobody to ask yet.
bool CanRequest(const MyTreeView* pTree)
{
    if (pTree->GetNetwork())
        return true;
    Platform()->Log("IMTV: no messenger connection yet");
    return false;
}

} // namespace

void MyTreeView::slot_addNewFriend()
{
    Platform()->Log("IMTV::s_addNewFriend;");
    if (!CanRequest(this))
        return;
    RunDialog(this, new AddFriendDlg(m_aGroupNames, parentWidget(), Qt::Tool), [this](const AddFriendDlg& dialog) {
        if (m_pNetwork)
            m_pNetwork->AddFriend(Local(dialog.GetUsername()).constData(), Local(dialog.GetGroup()).constData());
    });
}

void MyTreeView::slot_addNewFriendToSelectedGroup()
{
    Platform()->Log("IMTV::s_addNewFriendToSelectedGroup;");
    // The group's name, not its row: the row may be freed while the dialog runs.
    QString sGroup;
    if (!GetMenuGroupName(sGroup) || !CanRequest(this))
        return;
    RunDialog(this, new AddFriendToGroupDlg(parentWidget()), [this, sGroup](const AddFriendToGroupDlg& dialog) {
        if (m_pNetwork)
            m_pNetwork->AddFriend(Local(dialog.GetUsername()).constData(), Local(sGroup).constData());
    });
}

void MyTreeView::slot_moveFriend()
{
    Platform()->Log("IMTV::s_moveFriend;");
    const QString sName = FieldText::Read(m_selectedFriend.name);
    if (sName.isEmpty() || !CanRequest(this))
        return;
    RunDialog(this, new MoveFriendDlg(m_aGroupNames, parentWidget(), Qt::Tool), [this, sName](const MoveFriendDlg& dialog) {
        // A friend taken off the list meanwhile is not put back by a move.
        if (!m_pNetwork || !IsFriend(sName)) {
            Platform()->Log("IMTV::s_moveFriend; %s is no longer a friend", Local(sName).constData());
            return;
        }
        const QByteArray aName = Local(sName);
        m_pNetwork->RemoveFriend(aName.constData());
        m_pNetwork->AddFriend(aName.constData(), Local(dialog.GetGroup()).constData());
    });
}

void MyTreeView::slot_renameGroup()
{
    Platform()->Log("IMTV::s_renameGroup;");
    QString sGroup;
    if (!GetMenuGroupName(sGroup))
        return;
    const bool bAccepted = RunDialog(this, new RenameGroupDlg(sGroup, parentWidget(), Qt::Tool),
                                     [this, sGroup](const RenameGroupDlg& dialog) {
        // Looked up again: the group goes with its last friend, also while the dialog runs.
        QTreeWidgetItem* pRow = GetGroupRow(sGroup);
        if (!pRow) {
            Platform()->Log("IMTV::s_renameGroup; the group is gone");
            return;
        }
        const QString sNew = dialog.GetNewGroupName();
        if (m_aGroupNames.contains(sNew))
            return;
        // A group without friends lives only here: no answer of the service would move it.
        if (pRow->childCount() == 0) {
            deleteGroup(pRow);
            addGroup(sNew);
            return;
        }
        // Re-filing every member: a remove and an add under the new name each.
        if (!m_pNetwork)
            return;
        const QByteArray aNew = Local(sNew);
        for (const QString& sName : m_friendGroup.keys(sGroup)) {
            const QByteArray aName = Local(sName);
            m_pNetwork->RemoveFriend(aName.constData());
            m_pNetwork->AddFriend(aName.constData(), aNew.constData());
        }
    });
    if (!bAccepted)
        Platform()->Log("IMTV::s_renameGroup; cancelled");
}

void MyTreeView::slot_newGroup()
{
    Platform()->Log("IMTV::s_newGroup;");
    RunDialog(this, new NewGroupDlg(parentWidget(), Qt::Tool),
              [this](const NewGroupDlg& dialog) { addGroup(dialog.GetNewGroupName()); });
}
