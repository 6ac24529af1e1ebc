// Ordering of the sortable rows: group rows that never move, player rows by the clicked
// column with the name rule on ties, friend rows with Offline last, and the cost of a big sort.
#include "CPlayerInfo.h"
#include "CTestEnvironment.h"
#include "FatalChild.h"
#include "FieldText.h"
#include "QTreeItems.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QHeaderView>
#include <QTest>
#include <QTreeWidget>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// "name:access:ping:rating", optionally ":clan" with the tag shown.
std::unique_ptr<CPlayerInfo> MakePlayer(const QString& sSpec)
{
    // Missing parts read as empty strings through value(), and an empty string converts to 0, so
    // the spec "a" gives access, ping and rating 0.
    const QStringList aParts = sSpec.split(QLatin1Char(':'));
    auto pInfo = std::make_unique<CPlayerInfo>();
    // Zeroes only the PlayerRecord base of the record, so every field not set below, such as
    // showClanTag, starts at 0.
    std::memset(static_cast<PlayerRecord*>(pInfo.get()), 0, sizeof(PlayerRecord));
    FieldText::Write(pInfo->name, aParts.value(0));
    pInfo->access = aParts.value(1).toInt();
    pInfo->ping = aParts.value(2).toInt();
    pInfo->rating = aParts.value(3).toInt();
    // A fifth part is a clan tag, which is also marked as shown so that it becomes part of the
    // display name.
    if (aParts.size() > 4) {
        FieldText::Write(pInfo->clanTag, aParts.value(4));
        pInfo->showClanTag = 1;
    }
    return pInfo;
}

// A player list as the lobby builds it: group rows made in order, player rows made
// without a parent and filed under a group afterwards.
class CPlayerListFixture {
public:
    CPlayerListFixture()
    {
        m_tree.setColumnCount(3);
        // Sorting is turned on as in a live list; the cases still call sortItems to choose the
        // column and direction.
        m_tree.setSortingEnabled(true);
    }

    QFixedTreeItem* AddGroup(const QString& sName)
    {
        // Each group is given the group made before it, so the groups form a chain in creation
        // order; the cases expect that order to survive every sort.
        QFixedTreeItem* pGroup = new QFixedTreeItem(&m_tree, m_pLastGroup);
        pGroup->setText(1, sName);
        m_pLastGroup = pGroup;
        return pGroup;
    }

    QPlayerTreeItem* AddPlayer(QTreeWidgetItem* pGroup, const QString& sSpec)
    {
        // The vector owns each record and the row keeps a raw pointer, which stays valid as the
        // vector grows because only the unique_ptrs move.
        m_aRecords.push_back(MakePlayer(sSpec));
        CPlayerInfo* pRecord = m_aRecords.back().get();
        // Made with no parent and no preceding row, then filed under its group by addChild; the
        // number passed is the record count so far, 1 for the first player.
        QPlayerTreeItem* pRow = new QPlayerTreeItem(nullptr, nullptr, int(m_aRecords.size()), pRecord, &m_tree);
        // Column 1 carries the name text that Groups and Children read back.
        pRow->setText(1, FieldText::Read(pRecord->name));
        pGroup->addChild(pRow);
        return pRow;
    }

    QStringList Groups() const
    {
        QStringList aNames;
        for (int i = 0; i < m_tree.topLevelItemCount(); ++i)
            aNames << m_tree.topLevelItem(i)->text(1);
        return aNames;
    }

    static QStringList Children(const QTreeWidgetItem* pGroup)
    {
        QStringList aNames;
        for (int i = 0; i < pGroup->childCount(); ++i)
            aNames << pGroup->child(i)->text(1);
        return aNames;
    }

    QTreeWidget m_tree;
    QFixedTreeItem* m_pLastGroup = nullptr;
    std::vector<std::unique_ptr<CPlayerInfo>> m_aRecords;
};

// A friend lookup backed by a map, counting every lookup.
class CFriendTable : public IFriendLookup {
public:
    void Add(const QString& sName, int iPresence, int iAccess)
    {
        CIMPlayerInfo info;
        // Zeroed so that fields not set below are 0.
        std::memset(&info, 0, sizeof(info));
        FieldText::Write(info.name, sName);
        info.presence = iPresence;
        info.access = iAccess;
        // insert replaces an earlier friend of the same name.
        m_friends.insert(sName, info);
    }
    CIMPlayerInfo FindFriend(const QString& sName) const override
    {
        ++m_iLookups;
        // An unknown name gives a default-constructed CIMPlayerInfo.
        return m_friends.value(sName);
    }
    QMap<QString, CIMPlayerInfo> m_friends;
    mutable int m_iLookups = 0;
};

} // namespace

class TestTreeItems : public QObject {
    Q_OBJECT
private slots:
    void groupRowsStayInPlace_data();
    void groupRowsStayInPlace();
    void playerOrder_data();
    void playerOrder();
    void headerClickReversesWholeOrder();
    void nameRule_data();
    void nameRule();
    void sortNameIsDisplayName();
    void caseInsensitiveGroupsAlwaysAscend();
    void orderNumberRows();
    void friendOrder_data();
    void friendOrder();
    void sortFiveThousandRows();
    void brokenChainIsFatal();

private:
    CTestEnvironment m_env;
};

void TestTreeItems::groupRowsStayInPlace_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<Qt::SortOrder>("order");
    // Three columns in both directions: six rows.
    for (int iColumn = 0; iColumn < 3; ++iColumn) {
        QTest::addRow("column %d ascending", iColumn) << iColumn << Qt::AscendingOrder;
        QTest::addRow("column %d descending", iColumn) << iColumn << Qt::DescendingOrder;
    }
}

void TestTreeItems::groupRowsStayInPlace()
{
    QFETCH(int, column);
    QFETCH(Qt::SortOrder, order);
    CPlayerListFixture list;
    // Names chosen so that a name sort of the groups would put them the other way round.
    QFixedTreeItem* pHost = list.AddGroup(QStringLiteral("Host"));
    QFixedTreeItem* pPlayers = list.AddGroup(QStringLiteral("Players"));
    list.AddGroup(QStringLiteral("Admins"));
    list.AddPlayer(pHost, QStringLiteral("zed:0:300:1500"));
    list.AddPlayer(pPlayers, QStringLiteral("amy:0:100:1200"));
    list.AddPlayer(pPlayers, QStringLiteral("carl:0:50:1800"));
    list.AddPlayer(pPlayers, QStringLiteral("bea:0:200:900"));

    // Whatever the column or direction, the three groups keep their creation order and only
    // players move within a group.
    list.m_tree.sortItems(column, order);
    QCOMPARE(list.Groups(), QStringList({"Host", "Players", "Admins"}));
    QCOMPARE(list.Children(pHost), QStringList({"zed"}));
    // Ascending order per column: by ping 50, 100, 200; by name; by rating 900, 1200, 1800.
    static const QStringList s_aAscending[3] = {{"carl", "amy", "bea"}, {"amy", "bea", "carl"},
                                                {"bea", "amy", "carl"}};
    QStringList aExpected = s_aAscending[column];
    // Descending is checked as the exact reverse of ascending.
    if (order == Qt::DescendingOrder)
        std::reverse(aExpected.begin(), aExpected.end());
    QCOMPARE(list.Children(pPlayers), aExpected);
}

void TestTreeItems::playerOrder_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("players");
    QTest::addColumn<QStringList>("ascending");

    // Specs are name:access:ping:rating; column 0 is ping, 1 the name, 2 rating and 3 any other
    // column.
    QTest::newRow("ping: lower first") << 0 << QStringList{"a:0:300:0", "b:0:10:0", "c:0:120:0"}
                                       << QStringList{"b", "c", "a"};
    // Equal pings fall back to the name rule: al before dora.
    QTest::newRow("ping: tie by name") << 0 << QStringList{"dora:0:48:0", "al:0:48:0", "bo:0:97:0"}
                                       << QStringList{"al", "dora", "bo"};
    // Equal pings, and the name rule puts level 3 first even though aa comes before zz by name.
    QTest::newRow("ping: tie by level 3 before 2") << 0 << QStringList{"aa:2:48:0", "zz:3:48:0"}
                                                   << QStringList{"zz", "aa"};
    // -1 sorts below 5, so ping is compared as a signed number.
    QTest::newRow("ping: negative values signed") << 0 << QStringList{"a:0:5:0", "b:0:-1:0"}
                                                  << QStringList{"b", "a"};
    QTest::newRow("rating: lower first") << 2 << QStringList{"a:0:0:1500", "b:0:0:-20", "c:0:0:900"}
                                         << QStringList{"b", "c", "a"};
    QTest::newRow("rating: tie by name, case ignored") << 2 << QStringList{"Zoe:0:0:1000", "adam:0:0:1000"}
                                                       << QStringList{"adam", "Zoe"};
    QTest::newRow("name: case ignored") << 1 << QStringList{"Carl:0:0:0", "amy:0:0:0", "Bea:0:0:0"}
                                        << QStringList{"amy", "Bea", "Carl"};
    QTest::newRow("name: level 3 before level 2 whatever the names")
        << 1 << QStringList{"aaron:2:0:0", "zack:3:0:0", "mike:0:0:0"} << QStringList{"zack", "aaron", "mike"};
    // "#" (level 1) sorts before "+" (level 3) by the prefix characters, not by level.
    QTest::newRow("name: levels 1 and 3 by display names")
        << 1 << QStringList{"amy:3:0:0", "zed:1:0:0"} << QStringList{"zed", "amy"};
    // Column 3 has no player field, so the name rule decides alone.
    QTest::newRow("name: other columns use the name") << 3 << QStringList{"b:0:1:1", "a:0:2:2"}
                                                      << QStringList{"a", "b"};
}

void TestTreeItems::playerOrder()
{
    QFETCH(int, column);
    QFETCH(QStringList, players);
    QFETCH(QStringList, ascending);
    CPlayerListFixture list;
    // A fourth column, so that column 3 exists to sort by.
    list.m_tree.setColumnCount(4);
    QFixedTreeItem* pGroup = list.AddGroup(QStringLiteral("Players"));
    for (const QString& sSpec : players)
        list.AddPlayer(pGroup, sSpec);

    list.m_tree.sortItems(column, Qt::AscendingOrder);
    QCOMPARE(list.Children(pGroup), ascending);
    // The same operator with swapped operands: the exact reverse, ties included.
    list.m_tree.sortItems(column, Qt::DescendingOrder);
    QStringList aDescending = ascending;
    std::reverse(aDescending.begin(), aDescending.end());
    QCOMPARE(list.Children(pGroup), aDescending);
}

void TestTreeItems::headerClickReversesWholeOrder()
{
    CPlayerListFixture list;
    QFixedTreeItem* pHost = list.AddGroup(QStringLiteral("Host"));
    QFixedTreeItem* pPlayers = list.AddGroup(QStringLiteral("Players"));
    list.AddPlayer(pHost, QStringLiteral("host:0:10:0"));
    for (const char* pSpec : {"b:0:48:0", "a:0:48:0", "c:0:24:0", "d:0:600:0"})
        list.AddPlayer(pPlayers, QString::fromLatin1(pSpec));
    // Shown at a real size, so the header has sections to click.
    list.m_tree.resize(400, 300);
    list.m_tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list.m_tree));

    QHeaderView* pHeader = list.m_tree.header();
    // A point 5 pixels into section 0, halfway down the header, in the header viewport's
    // coordinates.
    const QPoint section0(pHeader->sectionViewportPosition(0) + 5, pHeader->height() / 2);
    QTest::mouseClick(pHeader->viewport(), Qt::LeftButton, {}, section0);
    // The direction of the first click depends on the header's starting indicator, so only the
    // flip between the two clicks is checked exactly.
    const QStringList aFirst = list.Children(pPlayers);
    QTest::mouseClick(pHeader->viewport(), Qt::LeftButton, {}, section0);
    QStringList aSecond = list.Children(pPlayers);
    QCOMPARE(pHeader->sortIndicatorSection(), 0);
    std::reverse(aSecond.begin(), aSecond.end());
    QCOMPARE(aFirst, aSecond);
    // By ping: c at 24, then a and b tied at 48 and split by name, then d at 600; or all of that
    // reversed.
    QVERIFY(aFirst == QStringList({"c", "a", "b", "d"}) || aFirst == QStringList({"d", "b", "a", "c"}));
    // A header click sorts like sortItems: the groups keep their order.
    QCOMPARE(list.Groups(), QStringList({"Host", "Players"}));
}

void TestTreeItems::nameRule_data()
{
    QTest::addColumn<QString>("nameA");
    QTest::addColumn<int>("levelA");
    QTest::addColumn<QString>("nameB");
    QTest::addColumn<int>("levelB");
    QTest::addColumn<bool>("less");
    QTest::addColumn<bool>("greater");
    // Equal names at equal levels are neither less nor greater, as a strict order needs.
    QTest::newRow("equal names: neither is less") << "bob" << 0 << "bob" << 0 << false << false;
    // Level 3 comes before level 2 whatever the names say.
    QTest::newRow("3 before 2 against the names") << "+zed" << 3 << "%amy" << 2 << true << false;
    // Even with equal names, level 3 still comes first.
    QTest::newRow("3 and 2 with equal names") << "x" << 3 << "x" << 2 << true << false;
    // Only the 3-over-2 pair overrides the names; here '#' (0x23) comes before '+' (0x2B).
    QTest::newRow("1 and 3 by the names") << "#zed" << 1 << "+amy" << 3 << true << false;
    // '%' (0x25) comes after '#' (0x23), so A is not less but B is.
    QTest::newRow("1 and 2 by the names") << "%amy" << 2 << "#zed" << 1 << false << true;
    // Levels outside the known ones leave the names to decide.
    QTest::newRow("unknown levels by the names") << "a" << 7 << "b" << -1 << true << false;
    // Compared by UTF-16 code units, é (U+00E9) is above z (U+007A).
    QTest::newRow("code units, no locale") << QString::fromUtf8("é") << 0 << "z" << 0 << false << true;
}

void TestTreeItems::nameRule()
{
    QFETCH(QString, nameA);
    QFETCH(int, levelA);
    QFETCH(QString, nameB);
    QFETCH(int, levelB);
    QFETCH(bool, less);
    QFETCH(bool, greater);
    // Both argument orders are checked, so each row fixes "less" and "greater" on its own.
    QCOMPARE(NameLessThan(nameA, levelA, nameB, levelB), less);
    QCOMPARE(NameLessThan(nameB, levelB, nameA, levelA), greater);
}

void TestTreeItems::sortNameIsDisplayName()
{
    // "bob" and "Bob" compare as equal names; a shown clan tag is part of the name.
    CPlayerListFixture list;
    QFixedTreeItem* pGroup = list.AddGroup(QStringLiteral("Players"));
    QPlayerTreeItem* pLower = list.AddPlayer(pGroup, QStringLiteral("bob:0:1:1"));
    QPlayerTreeItem* pUpper = list.AddPlayer(pGroup, QStringLiteral("Bob:0:1:1"));
    QPlayerTreeItem* pClan = list.AddPlayer(pGroup, QStringLiteral("aaa:0:1:1:ZZ"));
    // The rows' operator< reads the tree's sort column, so the indicator is set to the name column
    // before the rows are compared directly.
    list.m_tree.header()->setSortIndicator(1, Qt::AscendingOrder);
    QVERIFY(!(*pLower < *pUpper));
    QVERIFY(!(*pUpper < *pLower));
    // A shown clan tag goes in brackets before the name.
    QCOMPARE(pClan->GetRecord()->GetDisplayName(), QStringLiteral("[ZZ]aaa"));
    QVERIFY(*pClan < *pLower); // "[zz]aaa": "[" is before the letters in code units
    // The name is taken once: a later rename does not move the row.
    FieldText::Write(pLower->GetRecord()->name, QStringLiteral("aardvark"));
    QVERIFY(!(*pLower < *pUpper));
}

void TestTreeItems::caseInsensitiveGroupsAlwaysAscend()
{
    QTreeWidget tree;
    tree.setSortingEnabled(true);
    // Created in an order that is neither ascending nor descending.
    for (const char* pName : {"work", "Family", "buddies", "Zeta"})
        (new QCaseInsensitiveTreeItem(&tree))->setText(0, QString::fromLatin1(pName));
    const QStringList aExpected{"buddies", "Family", "work", "Zeta"};
    // Ascending, descending and ascending again all give the same case-blind A-to-Z order, so
    // these rows ignore the direction.
    for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder, Qt::AscendingOrder}) {
        tree.sortItems(0, order);
        QStringList aNames;
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            aNames << tree.topLevelItem(i)->text(0);
        QCOMPARE(aNames, aExpected);
    }
}

void TestTreeItems::orderNumberRows()
{
    QTreeWidget tree;
    tree.setSortingEnabled(true);
    // Each row gets an order number; its text is that number, for reading back.
    for (int iOrder : {5, -2, 9, 0})
        (new QFixedTreeItem2(&tree, iOrder))->setText(0, QString::number(iOrder));
    // Both directions give -2, 0, 5, 9: rows are always in ascending order number, negative values
    // included.
    for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        tree.sortItems(0, order);
        QStringList aNames;
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            aNames << tree.topLevelItem(i)->text(0);
        QCOMPARE(aNames, QStringList({"-2", "0", "5", "9"}));
    }
}

void TestTreeItems::friendOrder_data()
{
    QTest::addColumn<QStringList>("friends"); // "name:presence:access"
    QTest::addColumn<QStringList>("ascending");
    // The presence 3 rows, abe and zed, go last; the rest follow case-blind names, and so do the
    // last rows among themselves.
    QTest::newRow("offline last, name rule within")
        << QStringList{"zed:3:0", "Bob:1:0", "amy:0:0", "cat:2:0", "abe:3:0"}
        << QStringList{"amy", "Bob", "cat", "abe", "zed"};
    // Shown names carry a level prefix, '+' for access 3 and '%' for 2; zzz at level 3 beats aaa,
    // while mmm, at presence 3, still goes last.
    QTest::newRow("level 3 before level 2 among online")
        << QStringList{"aaa:0:2", "zzz:0:3", "mmm:3:3"} << QStringList{"+zzz", "%aaa", "+mmm"};
    // Access 1 gives '#', which comes before letters, so "#bob" sorts before "al".
    QTest::newRow("prefixes take part") << QStringList{"bob:0:1", "al:0:0"} << QStringList{"#bob", "al"};
}

void TestTreeItems::friendOrder()
{
    QFETCH(QStringList, friends);
    QFETCH(QStringList, ascending);
    CFriendTable table;
    QTreeWidget tree;
    tree.setSortingEnabled(true);
    QCaseInsensitiveTreeItem* pGroup = new QCaseInsensitiveTreeItem(&tree);
    pGroup->setText(0, QStringLiteral("Main"));
    for (const QString& sSpec : friends) {
        const QStringList aParts = sSpec.split(QLatin1Char(':'));
        table.Add(aParts[0], aParts[1].toInt(), aParts[2].toInt());
        // Each row gets the friend's name and the lookup table; its shown text comes from
        // FriendDisplayName on the looked-up record.
        QIMTreeItem* pRow = new QIMTreeItem(pGroup, aParts[0], &table);
        pRow->setText(0, FriendDisplayName(table.FindFriend(aParts[0])));
    }
    tree.sortItems(0, Qt::AscendingOrder);
    QStringList aNames;
    for (int i = 0; i < pGroup->childCount(); ++i)
        aNames << pGroup->child(i)->text(0);
    QCOMPARE(aNames, ascending);
    QVERIFY(table.m_iLookups > 0);
    // No inversion for friend rows: the other direction reverses everything.
    tree.sortItems(0, Qt::DescendingOrder);
    QStringList aReverse;
    // Reading the descending result backwards must give the ascending list.
    for (int i = pGroup->childCount() - 1; i >= 0; --i)
        aReverse << pGroup->child(i)->text(0);
    QCOMPARE(aReverse, ascending);
}

void TestTreeItems::sortFiveThousandRows()
{
    // A benchmark, not a timed test: the figure goes to the output only.
    CPlayerListFixture list;
    QFixedTreeItem* pHost = list.AddGroup(QStringLiteral("Host"));
    QFixedTreeItem* pPlayers = list.AddGroup(QStringLiteral("Players"));
    QFixedTreeItem* pStaff = list.AddGroup(QStringLiteral("Staff"));
    // Sorting is off while rows are added, so no insert re-sorts; it is turned back on before the
    // timed sorts.
    list.m_tree.setSortingEnabled(false);
    // 7919 shares no factor with 5000, so the names run through 0..4999 once each in scrambled
    // order; ping has 400 values and rating 2000, so equal keys are common.
    for (int i = 0; i < 5000; ++i) {
        // Many equal pings and ratings, so the name rule runs often.
        const QString sSpec = QStringLiteral("player%1:%2:%3:%4")
                                  .arg((i * 7919) % 5000).arg(i % 4).arg((i * 31) % 400).arg((i * 17) % 2000);
        // Rows 0 to 9 go to Host; of the rest, every 50th (50, 100, ... 4950, 99 rows) goes to
        // Staff and the other 4891 go to Players.
        list.AddPlayer(i < 10 ? pHost : (i % 50 == 0 ? pStaff : pPlayers), sSpec);
    }
    list.m_tree.setSortingEnabled(true);
    // Each benchmark pass sorts by the next of columns 0, 1, 2 and flips the direction, so six
    // passes cover every column in both directions.
    int iColumn = 0;
    // QBENCHMARK may run its body several times; the slowest single sort is kept.
    qint64 iWorst = 0;
    QBENCHMARK {
        QElapsedTimer timer;
        timer.start();
        list.m_tree.sortItems(iColumn % 3, iColumn % 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
        iWorst = qMax(iWorst, timer.nsecsElapsed());
        ++iColumn;
    }
    // nsecsElapsed counts nanoseconds, so dividing by 1e6 gives milliseconds.
    qInfo("Sorting 5000 player rows under 3 group rows: worst %.2f ms of %d sorts", iWorst / 1e6, iColumn);
    QCOMPARE(list.Groups(), QStringList({"Host", "Players", "Staff"}));
    // No row was lost by the sorts.
    QCOMPARE(pPlayers->childCount() + pHost->childCount() + pStaff->childCount(), 5000);
}

void TestTreeItems::brokenChainIsFatal()
{
    // A fixed row without a tree is a broken invariant: the process ends with code 3.
    const QString sLog = FatalChildLog();
    // The child's log must contain the assertion raised when two group rows without a tree are
    // compared.
    QVERIFY2(sLog.contains(QStringLiteral("Debug assert failed on line 28 of lobby/QTreeItems.")), qPrintable(sLog));
}

// The child of brokenChainIsFatal: compares two group rows that know no tree.
static int RunFatalChild()
{
    CTestEnvironment env;
    AnnounceChildFolder(env.Folder());
    // Neither row has a tree; second is chained to first.
    QFixedTreeItem first(nullptr, nullptr);
    QFixedTreeItem second(nullptr, &first);
    // The comparison should assert and end the process; the return values are reached only if it
    // does not.
    return second < first ? 0 : 1;
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Checked before qExec, so a child run never runs the test cases.
    if (IsFatalChild())
        return RunFatalChild();
    TestTreeItems test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_treeitems.moc"
