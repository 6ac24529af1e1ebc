// The friends tree's rows: groups, friends, presence and the delayed freeing of rows.
#include "Assert.h"
#include "CClock.h"
#include "CGUI.h"
#include "IsolatedText.h"
#include "CTrayIcon.h"
#include "IPlatform.h"
#include "MyInstantMessenger.h"
#include "MyTreeView.h"
#include "Platform.h"
#include "ServiceCodes.h"
#include "Settings.h"
#include "Trace.h"
#include <QAction>
#include <QBrush>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QSoundEffect>
#include <QStyle>

namespace {

// Tag passed to KAVO_ASSERT to identify this file.
const char* const SOURCE = "messenger/MyTreeViewRows";

// Plain concatenation, so the theme folder is expected to end with a separator.
QString ThemePath(const char* pFile)
{
    return CGUI::Instance()->GetThemeFolder() + QLatin1String(pFile);
}

} // namespace

// Duplicate group names are ignored, compared case-sensitively. A new group is entered in
// m_aGroupNames, m_groupRows and m_rowGroups together, and later code relies on all three
// agreeing.
void MyTreeView::addGroup(const QString& sGroup)
{
    TRACE_FUNC("MyTreeView::addGroup");
    if (m_aGroupNames.contains(sGroup))
        return;
    m_aGroupNames.append(sGroup);
    QTreeWidgetItem* pRow = new QCaseInsensitiveTreeItem(this, FriendsGroupRowType);
    pRow->setText(0, sGroup);
    m_groupRows.insert(sGroup, pRow);
    m_rowGroups.insert(pRow, sGroup);
    pRow->setFont(0, QFont(QStringLiteral("Arial"), 10, QFont::Bold, false));
    CGUI* pGUI = CGUI::Instance();
    // At performance level 5 the group keeps the default colours and gets no background image.
    if (pGUI->GetPerfLevel() != 5) {
        pRow->setForeground(0, QBrush(pGUI->GetStyleColor(QStringLiteral("PlayerList"), QStringLiteral("top-level-color")),
                                      Qt::SolidPattern));
        pRow->setBackground(0, QBrush(QPixmap(ThemePath("blueline.png"))));
    }
    // Only ItemIsEnabled is set, so group rows are neither selectable nor drag sources.
    pRow->setFlags(Qt::ItemIsEnabled);
    UpdateGroupIcon(pRow);
}

// Finds the first visible child: with one, the sign shows open or closed from isExpanded; with
// none, a transparent placeholder is used. A group whose friends are all hidden therefore looks
// empty.
void MyTreeView::UpdateGroupIcon(QTreeWidgetItem* pRow)
{
    if (!pRow)
        return;
    bool bRows = false;
    for (int i = 0; i < pRow->childCount() && !bRows; ++i)
        bRows = !pRow->child(i)->isHidden();
    if (bRows) {
        pRow->setIcon(0, ThemeIcon(pRow->isExpanded() ? "Icons/imhide.png" : "Icons/imexpand.png"));
        return;
    }
    // Nothing to open: no sign, but the room of one, so that the group names stay in line.
    const int iSide = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    // The view's iconSize is invalid until one is set, so the style's small icon size serves as
    // the fallback.
    QPixmap blank(iconSize().isValid() ? iconSize() : QSize(iSide, iSide));
    blank.fill(Qt::transparent);
    pRow->setIcon(0, QIcon(blank));
}

// The cache is keyed by the full path including the theme folder, so a changed folder gives new
// entries rather than stale icons.
QIcon MyTreeView::ThemeIcon(const char* pFile)
{
    const QString sPath = ThemePath(pFile);
    auto it = m_themeIcons.constFind(sPath);
    if (it == m_themeIcons.cend())
        it = m_themeIcons.insert(sPath, QIcon(QPixmap(sPath)));
    return it.value();
}

void MyTreeView::addFriend(const QString& sName, const QString& sGroup)
{
    TRACE_FUNC("IMTV::addFriend;");
    // Friend names are compared case-insensitively, but the user's own name only exactly.
    if (m_aFriendNames.contains(sName, Qt::CaseInsensitive) || sName == m_sUsername) {
        Platform()->Log("ALREADY ON THE FRIEND LIST");
        return;
    }
    m_aFriendNames.append(sName);
    // Creates the group when it is missing; addGroup ignores a name already known.
    addGroup(sGroup);
    m_friendGroup.insert(sName, sGroup);
    QTreeWidgetItem* pGroup = m_groupRows.value(sGroup);
    KAVO_ASSERT(pGroup != nullptr, SOURCE);
    // The row's text is set before it joins the tree, which sorts it at once.
    QIMTreeItem* pRow = new QIMTreeItem(nullptr, sName, this);
    pRow->setText(0, FindFriend(sName).GetShownName());
    pGroup->addChild(pRow);
    m_friendRows.insert(sName, pRow);
    m_rowFriends.insert(pRow, sName);
    // setStatus gives the new row its presence icon and refreshes the group's sign.
    setStatus(sName);
}

void MyTreeView::ReFile(const QString& sName, const QString& sGroup)
{
    QTreeWidgetItem* pRow = m_friendRows.value(sName);
    // A changed group is handled by removing the row and adding a fresh one; an unchanged group
    // only updates the text and status in place.
    if (m_friendGroup.value(sName) != sGroup) {
        deleteFriend(pRow);
        addFriend(sName, sGroup);
        return;
    }
    pRow->setText(0, FindFriend(sName).GetShownName());
    setStatus(sName);
}

void MyTreeView::setStatus(const QString& sName)
{
    TRACE_FUNC("IMTV::setStatus;");
    const CIMPlayerInfo info = FindFriend(sName);
    CGUI* pGUI = CGUI::Instance();
    // Other friends change their own row; the user's own record (isLocal) instead changes the
    // status actions, tray icon and window.
    if (!info.isLocal) {
        QTreeWidgetItem* pRow = m_friendRows.value(sName);
        if (!pRow)
            return;
        const char* pIcon = nullptr;
        switch (info.presence) {
        case IMP_Online:
            pIcon = "Icons/online.png";
            // The online notice and sound are given only while m_bOnline is set and a tray icon
            // exists.
            if (m_bOnline && m_pTrayIcon) {
                m_pTrayIcon->ShowMessage(tr("Status"), info.GetShownName() + tr(" is now online."),
                                         QSystemTrayIcon::Information, 1500);
                if (Settings::SoundFriendOnline.Bool(Platform()))
                    m_pTrayIcon->PlaySound(pGUI->m_pSoundOnline, QStringLiteral("soundonline.wav"));
            }
            break;
        case IMP_Away: pIcon = "Icons/away.png"; break;
        case IMP_DoNotDisturb: pIcon = "Icons/donotdisturb.png"; break;
        case IMP_Offline: pIcon = "Icons/offline.png"; break;
        default: break;
        }
        if (pIcon)
            pRow->setIcon(0, ThemeIcon(pIcon));
        info.UpdateItem(pRow);
        // Hidden or shown, the row may be the first or the last that its group shows.
        UpdateGroupIcon(pRow->parent());
        return;
    }
    // Own presence Offline or an unknown value returns here, leaving the check mark, icons and
    // title unchanged.
    QAction* pAction = nullptr;
    const char* pIcon = nullptr;
    QString sTitle;
    switch (info.presence) {
    case IMP_Online:
        pAction = m_pActOnline;
        pIcon = "Icons/online.png";
        sTitle = tr("Kavo Friends - Online");
        break;
    case IMP_Away:
        pAction = m_pActAway;
        pIcon = "Icons/away.png";
        sTitle = tr("Kavo Friends - Away");
        break;
    case IMP_DoNotDisturb:
        pAction = m_pActDoNotDisturb;
        pIcon = "Icons/donotdisturb.png";
        sTitle = tr("Kavo Friends - Do Not Disturb");
        break;
    default:
        return;
    }
    // setChecked does not emit triggered, so slot_Status is not run again and nothing is sent back
    // to the service.
    if (pAction)
        pAction->setChecked(true);
    if (m_pTrayIcon)
        m_pTrayIcon->SetIcon(ThemePath(pIcon), ThemeIcon(pIcon));
    if (MyInstantMessenger* pWindow = pGUI->GetMessenger()) {
        pWindow->setWindowIcon(ThemeIcon(pIcon));
        pWindow->setWindowTitle(sTitle);
    }
}

// Removes the friend from every map. Removing a group's last friend also removes the group, "Main"
// included, so addFriend recreates it when needed.
void MyTreeView::deleteFriend(QTreeWidgetItem* pRow)
{
    TRACE_FUNC("IMTV::deleteFriend;");
    KAVO_ASSERT(pRow != nullptr && m_rowFriends.contains(pRow), SOURCE);
    const QString sName = m_rowFriends.value(pRow);
    QTreeWidgetItem* pGroup = pRow->parent();
    DeleteItem(pRow);
    m_aFriendNames.removeAll(sName);
    m_rowFriends.remove(pRow);
    m_friendRows.remove(sName);
    // Only a parent known as a group is deleted; otherwise that parent just gets its sign
    // refreshed.
    if (pGroup && pGroup->childCount() == 0 && m_rowGroups.contains(pGroup))
        deleteGroup(pGroup);
    else
        UpdateGroupIcon(pGroup);
    m_friendGroup.remove(sName);
}

void MyTreeView::deleteGroup(QTreeWidgetItem* pRow)
{
    TRACE_FUNC("IMTV::deleteGroup;");
    // Only an empty, known group row may be deleted; its friends must already be gone.
    KAVO_ASSERT(pRow != nullptr && pRow->childCount() == 0 && m_rowGroups.contains(pRow), SOURCE);
    const QString sGroup = m_rowGroups.value(pRow);
    DeleteItem(pRow);
    m_rowGroups.remove(pRow);
    m_aGroupNames.removeAll(sGroup);
    m_groupRows.remove(sGroup);
    Platform()->Log("IMTV::~deleteGroup;");
}

// The row is detached from the tree but not freed here; it is queued with the current time, so
// pointers still held to it stay valid until the queue frees it later.
void MyTreeView::DeleteItem(QTreeWidgetItem* pRow)
{
    TRACE_FUNC("MyTreeView::DeleteItem");
    KAVO_ASSERT(pRow != nullptr, SOURCE);
    if (QTreeWidgetItem* pParent = pRow->parent()) {
        Platform()->Log("deleting player.. ");
        const int iIndex = pParent->indexOfChild(pRow);
        KAVO_ASSERT(iIndex >= 0, SOURCE);
        pParent->takeChild(iIndex);
    } else {
        const int iIndex = indexOfTopLevelItem(pRow);
        Platform()->Log("deleting group.. idx = %x", unsigned(iIndex));
        KAVO_ASSERT(iIndex >= 0, SOURCE);
        takeTopLevelItem(iIndex);
    }
    m_deleteQueue.append({CClock::Seconds(), pRow});
}

// Stores the choice in the settings, reapplies every friend row, then refreshes every group's
// sign, since the number of visible rows may have changed.
void MyTreeView::SetShowOffline(bool bShow)
{
    Platform()->Log("IMTV::s_showOfflineUsers;");
    m_bShowOffline = bShow;
    Settings::IMOffline.SetBool(Platform(), bShow);
    for (auto it = m_friendRows.cbegin(); it != m_friendRows.cend(); ++it)
        FindFriend(it.key()).UpdateItem(it.value());
    for (QTreeWidgetItem* pGroup : std::as_const(m_groupRows))
        UpdateGroupIcon(pGroup);
}

// Only the current row counts, and only when it is a friend row; the output is left untouched
// otherwise.
bool MyTreeView::GetSelectedFriendName(QString& sName) const
{
    QTreeWidgetItem* pRow = currentItem();
    if (!pRow || !m_rowFriends.contains(pRow))
        return false;
    sName = m_rowFriends.value(pRow);
    return true;
}

// Uses the row saved when the context menu was built, not the current row, so a selection that
// changed while the menu was open does not redirect group actions.
bool MyTreeView::GetMenuGroupName(QString& sName) const
{
    QTreeWidgetItem* pRow = m_menuRow.isValid() ? itemFromIndex(m_menuRow) : nullptr;
    if (!pRow || !m_rowGroups.contains(pRow))
        return false;
    sName = m_rowGroups.value(pRow);
    return true;
}
