// The friends tree's slots behind the window's own entries: exits, groups opening and
// closing, the two switches and the tray icon.
#include "CGUI.h"
#include "CTrayIcon.h"
#include "IFactory.h"
#include "IPlatform.h"
#include "MyInstantMessenger.h"
#include "MyTreeView.h"
#include <QAction>

namespace {

IPlatform* Platform()
{
    return CGUI::Instance()->GetFactory()->GetPlatform();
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
    const QModelIndex index = currentIndex();
    if (isExpanded(index)) {
        m_pActExpandGroup->setText(tr("Expand"));
        collapse(index);
    } else {
        m_pActExpandGroup->setText(tr("Collapse"));
        expand(index);
    }
    UpdateGroupIcon(currentItem());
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
    Platform()->SetBool("User", "IMOnTop", m_bAlwaysOnTop);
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
        if (MyInstantMessenger* pWindow = CGUI::Instance()->GetMessenger()) {
            pWindow->show();
            pWindow->activateWindow();
            pWindow->raise();
        }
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
