#include "CPlayerList.h"
#include "Assert.h"
#include "CClock.h"
#include "CGUI.h"
#include "CGameInfo.h"
#include "CGameRoom.h"
#include "CListKeys.h"
#include "CLobby.h"
#include "CPlayerInfo.h"
#include "Delegate.h"
#include "IPlInstantMessenger.h"
#include "IPlatform.h"
#include "KeepColumnsAcross.h"
#include "MyInstantMessenger.h"
#include "Platform.h"
#include "QTreeItems.h"
#include "Trace.h"
#include "qtooltip2.h"
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDataStream>
#include <QDrag>
#include <QFont>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <algorithm>

namespace {

const char* const SOURCE = "lobby/CPlayerList";

unsigned int RedrawInterval(int iPerfLevel)
{
    static const unsigned int aIntervals[] = {1200, 2500, 5000, 7000, 9000, 15000};
    return iPerfLevel >= 0 && iPerfLevel <= 5 ? aIntervals[iPerfLevel] : 1200;
}

} // namespace

CPlayerList::CPlayerList(QWidget* pParent) : QTreeWidget(pParent)
{
    TRACE_FUNC("CPlayerList::CPlayerList");
    QWidget* pOwner = pParent;
    for (int i = 0; i < 3 && pOwner && pOwner->parentWidget(); ++i)
        pOwner = pOwner->parentWidget();
    Platform()->Log("CPlayerList created! Parent=%s", pOwner ? qPrintable(pOwner->objectName()) : "");
    m_uRedrawInterval = RedrawInterval(CGUI::Instance()->GetPerfLevel());
    Platform()->Log("PlayerList redraw interval = %d", int(m_uRedrawInterval));
}

CPlayerList::~CPlayerList() = default;

CLobby* CPlayerList::GetLobby() const
{
    if (m_pLobby)
        return m_pLobby;
    for (QWidget* pWidget = parentWidget(); pWidget; pWidget = pWidget->parentWidget()) {
        if (CLobby* pLobby = qobject_cast<CLobby*>(pWidget))
            return pLobby;
        if (CGameRoom* pRoom = qobject_cast<CGameRoom*>(pWidget))
            return pRoom->GetLobby();
        if (CGameInfo* pInfo = qobject_cast<CGameInfo*>(pWidget))
            return pInfo->GetLobby();
    }
    return nullptr;
}

bool CPlayerList::IsFlat() const
{
    // A plug-in game's room and popup show its players in one flat list, the host marked.
    return m_pLobby && m_pLobby->GetGameFactory() && (m_pRoom || qobject_cast<const CGameInfo*>(window()));
}

void CPlayerList::setColumnCount(bool bShowCounts, bool bHideEmptyGroups, bool bBuffered)
{
    m_pLobby = GetLobby();
    for (QWidget* pWidget = parentWidget(); pWidget && !m_pRoom; pWidget = pWidget->parentWidget())
        m_pRoom = qobject_cast<CGameRoom*>(pWidget);
    m_bBuffered = bBuffered;
    Platform()->Log("CPlayerList::setColumnCount pLobby=%p", static_cast<void*>(m_pLobby));
    connect(this, &QTreeView::doubleClicked, this, &CPlayerList::UserMenuLeft);
    connect(this, &QWidget::customContextMenuRequested, this, &CPlayerList::UserMenuRight);
    setMouseTracking(true);
    const bool bRated = m_pLobby && m_pLobby->GetLobbyRecord().rated != 0;
    QStringList aHeaders{tr("P"), tr("Player")};
    if (bRated)
        aHeaders << tr("Rating");
    QTreeWidget::setColumnCount(bRated ? 3 : 2);
    setHeaderLabels(aHeaders);
    m_bHideEmptyGroups = bHideEmptyGroups;
    m_bShowCounts = bShowCounts;
    setContextMenuPolicy(Qt::CustomContextMenu);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    CListKeys::Give(this, CListKeys::ChoosableRows);
    viewport()->setMouseTracking(true);
    setIndentation(1);
    setAnimated(false);
    setAutoExpandDelay(0);
    setRootIsDecorated(false);
    // Group rows stay open: the list has no branch marks to open them again.
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    if (CGUI::Instance()->GetPerfLevel() == 0) {
        Delegate* pDelegate = new Delegate(this, true);
        setItemDelegate(pDelegate);
        // The viewport's moves select the row under the pointer, its leaving clears it.
        viewport()->installEventFilter(pDelegate);
    }
    setSortingEnabled(true);
    sortByColumn(1, Qt::AscendingOrder);
    // The last column also takes up the rest of the list's width, so the group rows,
    // which span the columns, show their titles and counts whole. A rating column holds
    // its title whole and the names take what it and the status leave; a name longer than
    // its column is elided. Stretching as the last column, the names never got narrower
    // than the 110 pixels they began with, which put a scroll bar across the list at the
    // window's least size.
    QHeaderView* pColumns = header();
    setColumnWidth(0, 27);
    if (bRated) {
        setColumnWidth(2, 50);
        pColumns->setSectionResizeMode(1, QHeaderView::Stretch);
        pColumns->setStretchLastSection(false);
    }
    KeepColumnsAcross(this);
}

void CPlayerList::AddGroup(const QString& sName)
{
    if (IsFlat()) {
        m_groups.insert(sName, nullptr);
        return;
    }
    QFixedTreeItem* pGroup = new QFixedTreeItem(this, static_cast<QFixedTreeItem*>(m_pLastGroup));
    pGroup->setText(0, sName);
    pGroup->setFirstColumnSpanned(true);
    CGUI* pGUI = CGUI::Instance();
    const QFont font(QStringLiteral("Arial"), 10, QFont::Bold, false);
    for (int iColumn = 0; iColumn < 3; ++iColumn) {
        if (pGUI->GetPerfLevel() != 5) {
            pGroup->setForeground(iColumn, QBrush(pGUI->GetStyleColor(QStringLiteral("PlayerList"),
                                                                      QStringLiteral("top-level-color"))));
            pGroup->setBackground(iColumn, QBrush(QPixmap(pGUI->GetThemeFolder() + QStringLiteral("blueline.png"))));
        }
        pGroup->setFont(iColumn, font);
    }
    pGroup->setFlags(Qt::ItemIsEnabled);
    pGroup->setExpanded(true);
    m_groups.insert(sName, pGroup);
    m_pLastGroup = pGroup;
    // The list is never narrower than its group rows need to show their titles whole,
    // counting as many players as the lobby takes (three figures at least), each row
    // measured in its font as the list draws it.
    if (m_bShowCounts) {
        const int iMost = qMax(999, m_pLobby ? int(m_pLobby->GetLobbyRecord().maxPlayers) : 0);
        const QString sMost(QString::number(iMost).size(), QLatin1Char('8'));
        pGroup->setText(0, QStringLiteral("%1 (%2)").arg(sName, sMost));
    }
    KeepColumnsAcross(this, sizeHintForIndex(indexFromItem(pGroup)).width());
    pGroup->setText(0, sName);
}

QTreeWidgetItem* CPlayerList::MakeRow(int iPlayerId, const QString& sSuffix)
{
    CLobby* pLobby = GetLobby();
    CPlayerInfo* pInfo = pLobby->FindPlayerInfo(iPlayerId);
    QTreeWidgetItem* pRow = new QPlayerTreeItem(nullptr, pLobby, iPlayerId, pInfo, this);
    pRow->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    pInfo->UpdateItem(pRow, sSuffix, m_rowLook);
    return pRow;
}

void CPlayerList::UpdatePlayer(int iPlayerId, const QString& sGroup)
{
    TRACE_FUNC_QUIET("CPlayerList::UpdatePlayer");
    CLobby* pLobby = GetLobby();
    if (!pLobby || !pLobby->HasPlayer(iPlayerId) || !pLobby->FindPlayerInfo(iPlayerId)->IsVisible())
        return;
    if (m_bBuffered) {
        m_updateBuffer.insert(iPlayerId, sGroup);
        return;
    }
    KAVO_ASSERT_AT(m_groups.contains(sGroup), 259, SOURCE);
    QTreeWidgetItem* pGroup = m_groups.value(sGroup);
    QTreeWidgetItem* pRow = m_rows.value(iPlayerId);
    SMarks marks(verticalScrollBar()->value());
    if (pRow && pRow->parent() != pGroup) {
        LetGo(iPlayerId, pRow, marks);
        pLobby->DeleteItem(pRow);
        pRow = nullptr;
    }
    const QString sSuffix = IsFlat() && sGroup == QLatin1String("Host") ? QStringLiteral(" [Host]") : QString();
    if (pRow) {
        // The tree moves a refilled row itself: an icon set again, even the same one, counts
        // as a change of the ping column.
        pLobby->FindPlayerInfo(iPlayerId)->UpdateItem(pRow, sSuffix, m_rowLook);
    } else {
        pRow = MakeRow(iPlayerId, sSuffix);
        m_rows.insert(iPlayerId, pRow);
        if (pGroup)
            pGroup->addChild(pRow);
        else
            addTopLevelItem(pRow);
    }
    UpdateTotals();
    Restore(marks);
}

void CPlayerList::RemovePlayer(int iPlayerId)
{
    TRACE_FUNC_QUIET("CPlayerList::RemovePlayer");
    if (m_bBuffered) {
        // Also for a player who had no row: the entry cancels an update still waiting.
        m_updateBuffer.insert(iPlayerId, QString());
        return;
    }
    QTreeWidgetItem* pRow = m_rows.take(iPlayerId);
    if (!pRow)
        return;
    SMarks marks(verticalScrollBar()->value());
    LetGo(iPlayerId, pRow, marks);
    if (IsFlat())
        delete takeTopLevelItem(indexOfTopLevelItem(pRow));
    else if (CLobby* pLobby = GetLobby())
        pLobby->DeleteItem(pRow);
    UpdateTotals();
    Restore(marks);
}

void CPlayerList::ReleaseRecord(CPlayerInfo* pRecord)
{
    if (!pRecord)
        return;
    if (m_bBuffered)
        m_aDepartedRecords.emplace_back(pRecord);
    else
        delete pRecord;
}

void CPlayerList::FlushUpdateBuffer()
{
    const qint64 iNow = CClock::TickMs();
    if (m_updateBuffer.isEmpty() || quint64(iNow - m_iLastFlush) < quint64(m_uRedrawInterval))
        return;
    TRACE_FUNC_QUIET("FlushUpdateBuffer");
    CLobby* pLobby = GetLobby();
    setUpdatesEnabled(false);
    // Only the rows of the buffer leave and come: the others keep their places, and with
    // them the current row and the selection.
    QList<QTreeWidgetItem*> aDropped;
    QHash<QTreeWidgetItem*, QList<QTreeWidgetItem*>> dropped;
    QMap<QTreeWidgetItem*, QList<QTreeWidgetItem*>> added;
    SMarks marks(verticalScrollBar()->value());
    for (auto it = m_updateBuffer.cbegin(); it != m_updateBuffer.cend(); ++it) {
        if (QTreeWidgetItem* pOld = m_rows.take(it.key())) {
            LetGo(it.key(), pOld, marks);
            aDropped << pOld;
            if (pOld->treeWidget())
                dropped[pOld->parent() ? pOld->parent() : invisibleRootItem()] << pOld;
        }
        if (it.value().isEmpty() || !pLobby->HasPlayer(it.key()))
            continue;
        KAVO_ASSERT_AT(m_groups.contains(it.value()), 208, SOURCE);
        QTreeWidgetItem* pRow = MakeRow(it.key(), QString());
        m_rows.insert(it.key(), pRow);
        QTreeWidgetItem* pGroup = m_groups.value(it.value());
        added[pGroup ? pGroup : invisibleRootItem()] << pRow;
    }
    for (auto it = dropped.cbegin(); it != dropped.cend(); ++it)
        TakeRows(it.key(), it.value());
    for (QTreeWidgetItem* pOld : aDropped)
        pLobby->DeleteItem(pOld);
    for (auto it = added.cbegin(); it != added.cend(); ++it)
        PlaceRows(it.key(), it.value());
    UpdateTotals();
    Restore(marks);
    setUpdatesEnabled(true);
    m_iLastFlush = iNow;
    m_updateBuffer.clear();
    // No row shows a departed record any more.
    m_aDepartedRecords.clear();
}

void CPlayerList::TakeRows(QTreeWidgetItem* pParent, const QList<QTreeWidgetItem*>& aRows)
{
    // A group that empties goes in one step.
    if (aRows.size() == pParent->childCount()) {
        pParent->takeChildren();
        return;
    }
    // One pass finds them all; taken from the last up, the earlier places still hold.
    const QSet<QTreeWidgetItem*> rows(aRows.cbegin(), aRows.cend());
    QList<int> aPlaces;
    for (int i = 0; i < pParent->childCount() && aPlaces.size() < rows.size(); ++i) {
        if (rows.contains(pParent->child(i)))
            aPlaces << i;
    }
    for (auto it = aPlaces.crbegin(); it != aPlaces.crend(); ++it)
        pParent->takeChild(*it);
}

void CPlayerList::LetGo(int iPlayerId, QTreeWidgetItem* pRow, SMarks& marks)
{
    if (pRow->isSelected())
        marks.aSelected << iPlayerId;
    if (pRow != currentItem())
        return;
    marks.iCurrent = iPlayerId;
    // Left current, the row would hand that to a neighbour on its way out, and the view
    // would scroll to the neighbour.
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

// The view stays where the user scrolled it.
void CPlayerList::Restore(const SMarks& marks)
{
    if (QTreeWidgetItem* pRow = m_rows.value(marks.iCurrent)) {
        const bool bAutoScroll = hasAutoScroll();
        setAutoScroll(false);
        selectionModel()->setCurrentIndex(indexFromItem(pRow), QItemSelectionModel::NoUpdate);
        setAutoScroll(bAutoScroll);
    }
    for (int iPlayerId : marks.aSelected) {
        if (QTreeWidgetItem* pRow = m_rows.value(iPlayerId))
            pRow->setSelected(true);
    }
    // Near the end of the list, the range that shrank while rows were out held the view
    // back; it has its whole length again once laid out.
    QScrollBar* pBar = verticalScrollBar();
    if (pBar->value() != marks.iScrolled) {
        executeDelayedItemsLayout();
        pBar->setValue(marks.iScrolled);
    }
}

bool CPlayerList::OrdersByPing() const
{
    return isSortingEnabled() && header()->sortIndicatorSection() == QPlayerTreeItem::PING_COLUMN;
}

// The binary search needs the parent's rows in the header's order: every change of a sort
// key puts its row into the buffer (a ping too, in ping order), so the flush has taken out
// every row that could stand out of order.
void CPlayerList::PlaceRows(QTreeWidgetItem* pParent, QList<QTreeWidgetItem*> aRows)
{
    if (!isSortingEnabled()) {
        pParent->addChildren(aRows);
        return;
    }
    // The tree's own order: a descending header asks each pair the other way round.
    const bool bDescending = header()->sortIndicatorOrder() == Qt::DescendingOrder;
    auto before = [bDescending](const QTreeWidgetItem* pA, const QTreeWidgetItem* pB) {
        return bDescending ? *pB < *pA : *pA < *pB;
    };
    std::stable_sort(aRows.begin(), aRows.end(), before);
    int iFirst = 0;
    for (QTreeWidgetItem* pRow : std::as_const(aRows)) {
        // After its equals, as a stable sort of the whole group would put it.
        int iLow = iFirst;
        int iHigh = pParent->childCount();
        while (iLow < iHigh) {
            const int iMiddle = iLow + (iHigh - iLow) / 2;
            if (before(pRow, pParent->child(iMiddle)))
                iHigh = iMiddle;
            else
                iLow = iMiddle + 1;
        }
        pParent->insertChild(iLow, pRow);
        // Qt answers an insertion into a sorted tree with a later sort of every row; the
        // row already stands where that sort would put it, and a sort by no column drops it.
        model()->sort(-1);
        iFirst = iLow + 1;
    }
}

void CPlayerList::UpdateTotals()
{
    if (m_bHideEmptyGroups) {
        for (auto it = m_groups.cbegin(); it != m_groups.cend(); ++it) {
            QTreeWidgetItem* pGroup = it.value();
            if (!pGroup)
                continue;
            pGroup->setHidden(pGroup->childCount() == 0);
            if (m_bShowCounts) {
                const QString sText = QStringLiteral("%1 (%2)").arg(it.key(), QString::number(pGroup->childCount()));
                if (pGroup->text(0) != sText)
                    pGroup->setText(0, sText);
            }
        }
    }
    if (m_bShowCounts) {
        QTreeWidgetItem* pTotal = m_groups.value(QStringLiteral("Total Players"));
        CLobby* pLobby = GetLobby();
        if (pTotal && pLobby) {
            const QString sText = QStringLiteral("Total Players (%1)").arg(pLobby->GetPlayerCount());
            if (pTotal->text(0) != sText)
                pTotal->setText(0, sText);
        }
    }
}

int CPlayerList::PlayerIdOfItem(QTreeWidgetItem* pRow) const
{
    const QPlayerTreeItem* pPlayerRow = dynamic_cast<const QPlayerTreeItem*>(pRow);
    CLobby* pLobby = GetLobby();
    if (!pPlayerRow || !pLobby || !pLobby->HasPlayer(pPlayerRow->GetPlayerId()))
        return -1;
    return pPlayerRow->GetPlayerId();
}

int CPlayerList::CurrentPlayerId() const
{
    return PlayerIdOfItem(currentItem());
}

void CPlayerList::ShowToolTip(int iPlayerId, const QPoint& globalPos)
{
    CLobby* pLobby = GetLobby();
    if (!pLobby || !pLobby->HasPlayer(iPlayerId))
        return;
    QToolTip2::showText(globalPos, pLobby->FindPlayerInfo(iPlayerId)->GetToolTip(), this, QRect());
}

CPlayerInfo* CPlayerList::MenuPlayer() const
{
    CLobby* pLobby = GetLobby();
    if (m_iMenuPlayer == -1 || !pLobby || !pLobby->HasPlayer(m_iMenuPlayer))
        return nullptr;
    return pLobby->FindPlayerInfo(m_iMenuPlayer);
}

QMenu* CPlayerList::BuildContextMenu(int iPlayerId)
{
    CLobby* pLobby = GetLobby();
    if (!pLobby || !pLobby->HasPlayer(iPlayerId))
        return nullptr;
    m_iMenuPlayer = iPlayerId;
    CPlayerInfo* pInfo = pLobby->FindPlayerInfo(iPlayerId);
    const bool bStaff = pLobby->IsLocalAdmin() || pLobby->IsLocalModerator();
    const bool bIM = pLobby->GetIMStatus();
    const bool bSelf = iPlayerId == pLobby->GetLocalPlayerId();
    QMenu* pMenu = new QMenu(this);
    pMenu->setAttribute(Qt::WA_DeleteOnClose);
    CGUI::Instance()->AddPlayerMenuHeader(pMenu, pInfo->GetShownName());
    // The service ignores a kick, ban or mute of oneself: it is not offered.
    if (m_pRoom && !bSelf && (m_pRoom->IsHost() || bStaff)) {
        pMenu->addAction(tr("Kick"), this, &CPlayerList::ulKick);
        pMenu->addSeparator();
    }
    QAction* pMessage = pMenu->addAction(tr("Send a Message"), this, &CPlayerList::SendPM);
    pMessage->setEnabled(bIM);
    pMenu->setDefaultAction(pMessage);
    pMenu->addAction(tr("Send an Invite"), this, &CPlayerList::SendInvite)->setEnabled(bIM && pLobby->GetGameRoom());
    QAction* pFriend = pMenu->addAction(tr("Friend"), this, &CPlayerList::AddFriend);
    pFriend->setEnabled(bIM);
    if (!bSelf) {
        pFriend->setCheckable(true);
        pFriend->setChecked(pInfo->isFriend);
    }
    pMenu->addSeparator();
    pMenu->addAction(tr("Profile"), this, &CPlayerList::ulProfile);
    QAction* pIgnore = pMenu->addAction(tr("Ignore"), this, &CPlayerList::ulIgnore);
    if (!bSelf) {
        pIgnore->setCheckable(true);
        pIgnore->setChecked(pInfo->ignored);
    }
    if (!m_pRoom && pInfo->IsInGame()) {
        pMenu->addSeparator();
        pMenu->addAction(tr("Join Game #%1").arg(pInfo->game + 1), this, &CPlayerList::JoinPlayerGame);
    }
    if (!m_pRoom && bStaff && !bSelf) {
        pMenu->addSeparator();
        pMenu->addAction(tr("Kick"), this, &CPlayerList::ulKick);
        pMenu->addAction(tr("Ban"), this, &CPlayerList::ulBan);
        QAction* pMute = pMenu->addAction(tr("Mute"), this, &CPlayerList::ulMute);
        pMute->setCheckable(true);
        pMute->setChecked(pInfo->muted != 0);
    }
    if (bStaff || pLobby->IsLocalGoldMember()) {
        pMenu->addSeparator();
        QMenu* pMacros = pMenu->addMenu(tr("Macros"));
        m_macros.clear();
        CGUI::Instance()->BuildMacroMenu(pMacros, QString(), &m_macros);
        connect(pMacros, &QMenu::triggered, this, &CPlayerList::slot_Macro);
    }
    return pMenu;
}

void CPlayerList::ContextMenu(int iPlayerId)
{
    ContextMenu(iPlayerId, QCursor::pos());
}

void CPlayerList::ContextMenu(int iPlayerId, const QPoint& globalPos)
{
    TRACE_FUNC("CPlayerList::ContextMenu");
    QMenu* pMenu = BuildContextMenu(iPlayerId);
    if (pMenu)
        pMenu->exec(globalPos);
}

void CPlayerList::UserMenuRight(const QPoint& pos)
{
    TRACE_FUNC_QUIET("CPlayerList::UserMenuRight");
    Platform()->Log("CPlayerList::PlayerListMenu IN");
    // The row clicked, not the current one: a click below the rows leaves the current row
    // as it was, and its player is not the one the user pointed at.
    const int iPlayer = PlayerIdOfItem(itemAt(pos));
    if (iPlayer == -1)
        return;
    ContextMenu(iPlayer);
    Platform()->Log("CPlayerList::PlayerListMenu OUT");
}

void CPlayerList::UserMenuLeft(const QModelIndex& index)
{
    Q_UNUSED(index);
    const int iPlayer = CurrentPlayerId();
    if (iPlayer == -1)
        return;
    CPlayerInfo* pInfo = GetLobby()->FindPlayerInfo(iPlayer);
    if (CGUI::Instance()->IsControlHeld()) {
        if (pInfo->IsInGame())
            GetLobby()->OpenGame(pInfo->game);
        return;
    }
    if (IPlInstantMessenger* pMessenger = CGUI::Instance()->GetPlMessenger()) {
        const QString sName = pInfo->GetName();
        pMessenger->OpenPrivateChat(reinterpret_cast<const char16_t*>(sName.utf16()), nullptr);
    }
}

void CPlayerList::ulKick()
{
    if (!MenuPlayer())
        return;
    if (m_pRoom)
        m_pRoom->KickPlayer(m_iMenuPlayer);
    else
        GetLobby()->KickPlayer(m_iMenuPlayer, QString());
}

void CPlayerList::ulBan()
{
    if (MenuPlayer())
        GetLobby()->BanPlayer(m_iMenuPlayer, QString(), 0);
}

void CPlayerList::ulMute()
{
    if (MenuPlayer())
        GetLobby()->MutePlayer(m_iMenuPlayer);
}

void CPlayerList::ulProfile()
{
    if (CPlayerInfo* pInfo = MenuPlayer())
        CGUI::Instance()->ViewProfile(pInfo->userId);
}

void CPlayerList::ulIgnore()
{
    if (MenuPlayer())
        GetLobby()->ToggleIgnore(m_iMenuPlayer);
}

void CPlayerList::SendPM()
{
    CPlayerInfo* pInfo = MenuPlayer();
    IPlInstantMessenger* pMessenger = CGUI::Instance()->GetPlMessenger();
    if (pInfo && pMessenger && GetLobby()->GetIMStatus()) {
        const QString sName = pInfo->GetName();
        pMessenger->OpenPrivateChat(reinterpret_cast<const char16_t*>(sName.utf16()), nullptr);
    }
}

void CPlayerList::SendInvite()
{
    CPlayerInfo* pInfo = MenuPlayer();
    CGameRoom* pRoom = pInfo ? GetLobby()->GetGameRoom() : nullptr;
    IPlInstantMessenger* pMessenger = CGUI::Instance()->GetPlMessenger();
    if (pRoom && pMessenger && GetLobby()->GetIMStatus()) {
        const QString sName = pInfo->GetName();
        const QString sInvite = pRoom->GetInviteText();
        pMessenger->OpenPrivateChat(reinterpret_cast<const char16_t*>(sName.utf16()),
                                    reinterpret_cast<const char16_t*>(sInvite.utf16()));
    }
}

void CPlayerList::AddFriend()
{
    CPlayerInfo* pInfo = MenuPlayer();
    MyInstantMessenger* pMessenger = CGUI::Instance()->GetMessenger();
    if (pInfo && pMessenger && GetLobby()->GetIMStatus())
        pMessenger->AddFriend(pInfo->GetName(), !pInfo->isFriend);
}

void CPlayerList::JoinPlayerGame()
{
    CPlayerInfo* pInfo = MenuPlayer();
    if (pInfo && pInfo->IsInGame())
        GetLobby()->OpenGame(pInfo->game);
}

void CPlayerList::slot_Macro(QAction* pAction)
{
    CPlayerInfo* pInfo = MenuPlayer();
    if (!pInfo || !m_macros.contains(pAction))
        return;
    const QString sPath = m_macros.value(pAction);
    Platform()->Log("Macro = %s", sPath.toLocal8Bit().constData());
    const QString sName = pInfo->GetDisplayName();
    const QStringList aLines = CGUI::Instance()->ReadMacroFile(QStringLiteral("Resources/Macros") + sPath);
    for (QString sLine : aLines) {
        if (sLine.isEmpty())
            continue;
        sLine.replace(QStringLiteral("%nick%"), sName);
        if (m_pRoom)
            m_pRoom->SendChatMessage(0, sLine);
        else
            GetLobby()->SendChat(0, sLine);
    }
}

void CPlayerList::mouseMoveEvent(QMouseEvent* pEvent)
{
    TRACE_FUNC_QUIET("CPlayerList::mouseMoveEvent");
    const int iPlayer = PlayerIdOfItem(itemAt(pEvent->position().toPoint()));
    if ((pEvent->buttons() & Qt::LeftButton) && iPlayer != -1) {
        const QString sName = GetLobby()->FindPlayerInfo(iPlayer)->GetName();
        if (sName.isEmpty())
            return;
        QMimeData* pData = new QMimeData;
        QByteArray aBytes;
        QDataStream stream(&aBytes, QIODevice::WriteOnly);
        stream << sName;
        pData->setData(QStringLiteral("application/x-addfriend"), aBytes);
        QDrag* pDrag = new QDrag(this);
        pDrag->setMimeData(pData);
        pDrag->exec(Qt::CopyAction | Qt::MoveAction);
        pDrag->deleteLater();
        return;
    }
    if (iPlayer == -1)
        QToolTip2::showText(pEvent->globalPosition().toPoint(), QString(), this);
    else
        ShowToolTip(iPlayer, pEvent->globalPosition().toPoint());
    QTreeWidget::mouseMoveEvent(pEvent);
}

bool CPlayerList::event(QEvent* pEvent)
{
    // The Menu key opens the current row's menu under that row, wherever the mouse is.
    if (pEvent->type() == QEvent::ContextMenu
        && static_cast<QContextMenuEvent*>(pEvent)->reason() == QContextMenuEvent::Keyboard) {
        const int iPlayer = CurrentPlayerId();
        if (iPlayer != -1) {
            scrollToItem(currentItem());
            const QRect row = visualItemRect(currentItem());
            ContextMenu(iPlayer, viewport()->mapToGlobal(QPoint(row.left() + row.height(), row.bottom())));
        }
        return true;
    }
    return QTreeWidget::event(pEvent);
}

bool CPlayerList::viewportEvent(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::ToolTip)
        return true;
    return QTreeWidget::viewportEvent(pEvent);
}

void CPlayerList::SetHeightHint(int iHeight)
{
    m_bHeightHintSet = true;
    m_iHeightHint = iHeight;
}

QSize CPlayerList::sizeHint() const
{
    QSize size = QTreeWidget::sizeHint();
    size.setWidth(211);
    if (m_bHeightHintSet)
        size.setHeight(m_iHeightHint);
    return size;
}

QSize CPlayerList::minimumSizeHint() const
{
    QSize size = QTreeWidget::minimumSizeHint();
    if (m_bHeightHintSet)
        size.setHeight(m_iHeightHint);
    return size;
}

void CPlayerList::LockSize()
{
    Platform()->Log("CPlayerList::LockSize()");
    setMinimumSize(width(), 2);
    setMaximumSize(width(), 16777215);
}

void CPlayerList::UnLockSize()
{
    Platform()->Log("CPlayerList::UnLockSize()");
    setMinimumSize(20, 2);
    setMaximumSize(600, 16777215);
}
