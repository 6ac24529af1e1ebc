#include "CPlayerList.h"
#include "CLobby.h"
#include "CPlayerInfo.h"
#include "QTreeItems.h"
#include <QCoreApplication>

CPlayerList::CPlayerList(QWidget* pParent) : QTreeWidget(pParent)
{
}

CPlayerList::~CPlayerList() = default;

CLobby* CPlayerList::GetLobby() const
{
    if (m_pLobby)
        return m_pLobby;
    for (QWidget* pWidget = parentWidget(); pWidget; pWidget = pWidget->parentWidget()) {
        if (CLobby* pLobby = qobject_cast<CLobby*>(pWidget))
            return pLobby;
    }
    return nullptr;
}

void CPlayerList::setColumnCount(bool bShowCounts, bool bHideEmptyGroups, bool bBuffered)
{
    Q_UNUSED(bShowCounts);
    Q_UNUSED(bHideEmptyGroups);
    Q_UNUSED(bBuffered);
    m_pLobby = GetLobby();
    const bool bRated = m_pLobby && m_pLobby->GetLobbyRecord().rated;
    setColumnCount(bRated ? 3 : 2);
    QStringList aHeaders = {QCoreApplication::translate("MainWindow", "P"),
                            QCoreApplication::translate("MainWindow", "Player")};
    if (bRated)
        aHeaders << QCoreApplication::translate("MainWindow", "Rating");
    setHeaderLabels(aHeaders);
    setRootIsDecorated(false);
    setIndentation(1);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setColumnWidth(0, 27);
    setColumnWidth(1, 110);
    if (bRated)
        setColumnWidth(2, 50);
    sortByColumn(1, Qt::AscendingOrder);
}

void CPlayerList::AddGroup(const QString& sName)
{
    QFixedTreeItem* pGroup = new QFixedTreeItem(this, static_cast<QFixedTreeItem*>(m_pLastGroup));
    pGroup->setText(0, sName);
    pGroup->setFirstColumnSpanned(true);
    pGroup->setFlags(Qt::ItemIsEnabled);
    m_groups.insert(sName, pGroup);
    m_pLastGroup = pGroup;
}

void CPlayerList::UpdatePlayer(int iPlayerId, const QString& sGroup)
{
    CLobby* pLobby = GetLobby();
    QTreeWidgetItem* pGroup = m_groups.value(sGroup);
    if (!pLobby || !pGroup || !pLobby->HasPlayer(iPlayerId))
        return;
    CPlayerInfo* pInfo = pLobby->FindPlayerInfo(iPlayerId);
    QTreeWidgetItem* pRow = m_rows.value(iPlayerId);
    if (pRow && pRow->parent() != pGroup) {
        pLobby->DeleteItem(pRow);
        pRow = nullptr;
    }
    if (!pRow) {
        pRow = new QPlayerTreeItem(nullptr, pLobby, iPlayerId, pInfo, this);
        pRow->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        pGroup->addChild(pRow);
        m_rows.insert(iPlayerId, pRow);
    }
    pRow->setText(1, pInfo->GetDisplayName());
    pRow->setText(2, QString::number(pInfo->rating));
}

void CPlayerList::RemovePlayer(int iPlayerId)
{
    QTreeWidgetItem* pRow = m_rows.take(iPlayerId);
    CLobby* pLobby = GetLobby();
    if (!pRow)
        return;
    if (pLobby && pRow->parent())
        pLobby->DeleteItem(pRow);
    else
        delete pRow;
}

void CPlayerList::FlushUpdateBuffer()
{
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
