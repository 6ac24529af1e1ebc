#pragma once
#include "CIMPlayerInfo.h"
#include <QString>
#include <QTreeWidgetItem>

class CLobby;
class CPlayerInfo;
class QTreeView;
class QTreeWidget;

// Row classes that give the program's tree lists their fixed shapes under sorting.
// A class whose order must not follow the header's direction inverts its own answer
// while the sort indicator reads descending (the tree calls operator< with swapped
// operands for that direction).

// Group rows that stay in the order in which they were made.
class QFixedTreeItem : public QTreeWidgetItem {
public:
    // The caller keeps its last group row and passes it as the next one's predecessor.
    QFixedTreeItem(QTreeWidget* pTree, QFixedTreeItem* pPreceding);
    ~QFixedTreeItem() override;
    bool operator<(const QTreeWidgetItem& other) const override;
    // True when pOther lies in this row's chain of predecessors.
    bool Follows(const QFixedTreeItem* pOther) const;

private:
    QFixedTreeItem* m_pPreceding;
    QTreeWidget* m_pTree;
};

// Rows that stay in the order of an order number.
class QFixedTreeItem2 : public QTreeWidgetItem {
public:
    QFixedTreeItem2(QTreeWidget* pTree, int iOrder);
    ~QFixedTreeItem2() override;
    bool operator<(const QTreeWidgetItem& other) const override;

private:
    int m_iOrder;
    QTreeWidget* m_pTree;
};

// What a row of the friends tree is. Rows are told apart by their type, never by their
// text: a friend may be called like a group.
enum EFriendsRowType {
    FriendsGroupRowType = QTreeWidgetItem::UserType + 1,
    FriendsFriendRowType
};

// Rows always ascending by the lower-cased text of column 0.
class QCaseInsensitiveTreeItem : public QTreeWidgetItem {
public:
    explicit QCaseInsensitiveTreeItem(QTreeWidget* pTree, int iType = Type);
    ~QCaseInsensitiveTreeItem() override;
    bool operator<(const QTreeWidgetItem& other) const override;

private:
    QTreeWidget* m_pTree;
};

// A player row ordered by the clicked column: 0 ping, 2 rating, otherwise the name.
// It caches the record pointer and the lower-cased display name, so a comparison
// does no lookup; it may live only as long as the player's record.
class QPlayerTreeItem : public QTreeWidgetItem {
public:
    // pRecord is the owner's record of the player (CLobby::FindPlayerInfo of the id).
    QPlayerTreeItem(QTreeWidgetItem* pParent, CLobby* pOwner, int iPlayerId, CPlayerInfo* pRecord,
                    QTreeView* pView);
    ~QPlayerTreeItem() override;
    bool operator<(const QTreeWidgetItem& other) const override;

    // The columns whose own figure orders the rows; every other column orders by name.
    static constexpr int PING_COLUMN = 0;
    static constexpr int RATING_COLUMN = 2;

    int GetPlayerId() const { return m_iPlayerId; }
    CPlayerInfo* GetRecord() const { return m_pRecord; }
    CLobby* GetOwner() const { return m_pOwner; }

private:
    CLobby* m_pOwner;
    int m_iPlayerId;
    CPlayerInfo* m_pRecord;
    QString m_sSortName;
    QTreeView* m_pView;
};

// What a friend row needs of the friends tree: a copy of a friend's record by name.
// The friends tree implements it; a missing name is the tree's own broken invariant.
class IFriendLookup {
public:
    virtual CIMPlayerInfo FindFriend(const QString& sName) const = 0;
protected:
    ~IFriendLookup() = default;
};

// A friend row (type FriendsFriendRowType): friends not Offline first, then by the name rule.
class QIMTreeItem : public QTreeWidgetItem {
public:
    QIMTreeItem(QTreeWidgetItem* pParent, const QString& sFriendName, const IFriendLookup* pTree);
    ~QIMTreeItem() override;
    bool operator<(const QTreeWidgetItem& other) const override;

    QString GetFriendName() const { return m_sFriendName; }

private:
    QString m_sFriendName;
    const IFriendLookup* m_pTree;
};

// The name rule of player and friend rows: a level-3 name sorts before a level-2 name;
// every other pair by the (already lower-cased) names.
bool NameLessThan(const QString& sNameA, int iLevelA, const QString& sNameB, int iLevelB);

// A friend's display name: access prefix, "[clan]" when the tag is shown, then the name.
QString FriendDisplayName(const CIMPlayerInfo& info);
