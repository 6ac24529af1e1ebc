/*
 * Tree-widget row classes override operator< so Qt's sorting yields fixed or custom orders. Each
 * compares only against rows of its own class and leaves mixed pairs to QTreeWidgetItem's rule.
 * The fixed-order classes read the header's indicator and invert their answer when it is
 * descending; the player and friend rows do not, so their order turns with the header.
 */
#include "QTreeItems.h"
#include "Assert.h"
#include "CPlayerInfo.h"
#include <QHeaderView>
#include <QTreeWidget>

namespace {

const char* const SOURCE = "lobby/QTreeItems";

bool IsDescending(const QTreeView* pView)
{
    // A null view counts as ascending.
    return pView && pView->header()->sortIndicatorOrder() == Qt::DescendingOrder;
}

} // namespace

bool NameLessThan(const QString& sNameA, int iLevelA, const QString& sNameB, int iLevelB)
{
    // Levels 3 and 2 are the only pair ordered by level; for example levels 3 and 1 compare by
    // name alone.
    if (iLevelA == 3 && iLevelB == 2)
        return true;
    if (iLevelA == 2 && iLevelB == 3)
        return false;
    return sNameA < sNameB;
}

QString FriendDisplayName(const CIMPlayerInfo& info)
{
    return info.GetDisplayName();
}

QFixedTreeItem::QFixedTreeItem(QTreeWidget* pTree, QFixedTreeItem* pPreceding)
    : QTreeWidgetItem(pTree, Type), m_pPreceding(pPreceding), m_pTree(pTree)
{
}

QFixedTreeItem::~QFixedTreeItem() = default;

// Walks m_pPreceding links from this row; the chain ends at a row built with a null predecessor. A
// null pOther matches that end, so it yields true.
bool QFixedTreeItem::Follows(const QFixedTreeItem* pOther) const
{
    const QFixedTreeItem* pRow = this;
    for (;;) {
        KAVO_ASSERT_AT(pRow->m_pTree != nullptr, 28, SOURCE);
        if (pRow->m_pPreceding == pOther)
            return true;
        if (!pRow->m_pPreceding)
            return false;
        pRow = pRow->m_pPreceding;
    }
}

bool QFixedTreeItem::operator<(const QTreeWidgetItem& other) const
{
    // A row of another class among the siblings is not ours to order: Qt's own rule decides.
    const QFixedTreeItem* pOther = dynamic_cast<const QFixedTreeItem*>(&other);
    if (!pOther)
        return QTreeWidgetItem::operator<(other);
    // A row that does not follow the other was made earlier, so it sorts first.
    const bool bResult = !Follows(pOther);
    return IsDescending(m_pTree) ? !bResult : bResult;
}

QFixedTreeItem2::QFixedTreeItem2(QTreeWidget* pTree, int iOrder)
    : QTreeWidgetItem(pTree, Type), m_iOrder(iOrder), m_pTree(pTree)
{
}

QFixedTreeItem2::~QFixedTreeItem2() = default;

bool QFixedTreeItem2::operator<(const QTreeWidgetItem& other) const
{
    const QFixedTreeItem2* pOther = dynamic_cast<const QFixedTreeItem2*>(&other);
    if (!pOther)
        return QTreeWidgetItem::operator<(other);
    // Equal order numbers compare as not less in both directions.
    const bool bResult = m_iOrder < pOther->m_iOrder;
    return IsDescending(m_pTree) ? !bResult : bResult;
}

QCaseInsensitiveTreeItem::QCaseInsensitiveTreeItem(QTreeWidget* pTree, int iType)
    : QTreeWidgetItem(pTree, iType), m_pTree(pTree)
{
}

QCaseInsensitiveTreeItem::~QCaseInsensitiveTreeItem() = default;

bool QCaseInsensitiveTreeItem::operator<(const QTreeWidgetItem& other) const
{
    if (!dynamic_cast<const QCaseInsensitiveTreeItem*>(&other))
        return QTreeWidgetItem::operator<(other);
    // Only column 0 counts, whichever column the header sorts by.
    const bool bResult = text(0).toLower() < other.text(0).toLower();
    return IsDescending(m_pTree) ? !bResult : bResult;
}

QPlayerTreeItem::QPlayerTreeItem(QTreeWidgetItem* pParent, CLobby* pOwner, int iPlayerId, CPlayerInfo* pRecord,
                                 QTreeView* pView)
    : QTreeWidgetItem(pParent, Type), m_pOwner(pOwner), m_iPlayerId(iPlayerId), m_pRecord(pRecord),
      m_sSortName(pRecord ? pRecord->GetDisplayName().toLower() : QString()), m_pView(pView)
{
}

QPlayerTreeItem::~QPlayerTreeItem() = default;

bool QPlayerTreeItem::operator<(const QTreeWidgetItem& other) const
{
    const QPlayerTreeItem* pOther = dynamic_cast<const QPlayerTreeItem*>(&other);
    if (!pOther || !m_pRecord || !pOther->m_pRecord)
        return QTreeWidgetItem::operator<(other);
    const CPlayerInfo& a = *m_pRecord;
    const CPlayerInfo& b = *pOther->m_pRecord;
    // No view or any other column falls through to the name rule; an equal ping or rating ends
    // there too.
    switch (m_pView ? m_pView->header()->sortIndicatorSection() : -1) {
    case PING_COLUMN:
        if (a.ping != b.ping)
            return a.ping < b.ping;
        break;
    case RATING_COLUMN:
        if (a.rating != b.rating)
            return a.rating < b.rating;
        break;
    default:
        break;
    }
    // The name was taken and lower-cased once, at construction.
    return NameLessThan(m_sSortName, a.access, pOther->m_sSortName, b.access);
}

QIMTreeItem::QIMTreeItem(QTreeWidgetItem* pParent, const QString& sFriendName, const IFriendLookup* pTree)
    : QTreeWidgetItem(pParent, FriendsFriendRowType), m_sFriendName(sFriendName), m_pTree(pTree)
{
}

QIMTreeItem::~QIMTreeItem() = default;

bool QIMTreeItem::operator<(const QTreeWidgetItem& other) const
{
    const QIMTreeItem* pOther = dynamic_cast<const QIMTreeItem*>(&other);
    if (!pOther || !m_pTree)
        return QTreeWidgetItem::operator<(other);
    // Each comparison fetches both friends' records afresh by name, so presence changes apply at
    // the next sort.
    const CIMPlayerInfo a = m_pTree->FindFriend(m_sFriendName);
    const CIMPlayerInfo b = m_pTree->FindFriend(pOther->m_sFriendName);
    const bool bOfflineA = a.presence == 3;
    const bool bOfflineB = b.presence == 3;
    // A presence value of 3 on one side only decides alone: that friend sorts after the other.
    if (bOfflineA != bOfflineB)
        return bOfflineB;
    return NameLessThan(FriendDisplayName(a).toLower(), a.access, FriendDisplayName(b).toLower(), b.access);
}
