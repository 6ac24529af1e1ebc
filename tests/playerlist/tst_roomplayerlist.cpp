// The player list of a game room, driven by the embedded service: rows of players who
// leave the lobby while the room still lists them, and rows kept in ping order.
#include "CClock.h"
#include "CGUI.h"
#include "CGameInfo.h"
#include "CGameRoom.h"
#include "CLobby.h"
#include "CPlayerInfo.h"
#include "CPlayerList.h"
#include "CTestEnvironment.h"
#include "CLobbySuite.h"
#include "FriendsTestWorld.h"
#include "LobbyTestWorld.h"
#include "QTreeItems.h"
#include "RowOrder.h"
#include "ServiceCodes.h"
#include "TestBoxes.h"
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTreeWidgetItemIterator>

using namespace LobbyTest;

namespace {

const QString ROOM_LIST_WORLD = QStringLiteral(
    "logindelay 100\n"
    "simulate 0\n"
    "messenger im.test 5222\n"
    "lobby name=\"Fortress Front\" group=\"Strategy\" host=h port=97 rooms=8 perroom=8 gid=demogame\n"
    "player name=Ann rating=1700 quiet=1\n"
    "player name=Ben rating=1500 quiet=1\n"
    "player name=Cid rating=1600 quiet=1\n"
    "player name=Dee quiet=1\n"
    "room number=0 title=\"Ann's fort\" members=Ann,Ben,Cid\n"
    "lobby name=\"Room 1\" group=\"Cards\" host=h port=99 rooms=8 perroom=8 gid=lobbygame mode=1\n"
    "player name=Eve quiet=1\n"
    "player name=Fay quiet=1\n"
    "player name=Gus quiet=1\n"
    "player name=Hal quiet=1\n"
    "player name=\"Zoë 名\" quiet=1\n"
    "player name=\"<b>\\\"Ann's\\\"</b> %1 & co\" quiet=1\n"
    "room number=2 title=\"Cards\" members=Eve,Fay,Gus\n");

// Every player row's name column, sorted.
QStringList Rows(CPlayerList* pList)
{
    QStringList aRows;
    for (QTreeWidgetItemIterator it(pList); *it; ++it) {
        if (dynamic_cast<QPlayerTreeItem*>(*it))
            aRows << (*it)->text(1);
    }
    aRows.sort();
    return aRows;
}

} // namespace

class tst_roomplayerlist : public CLobbySuite {
    Q_OBJECT
public:
    tst_roomplayerlist() : CLobbySuite(ROOM_LIST_WORLD) {}

private:
    CGameRoom* Enter(CLobby* pLobby, int iGame)
    {
        pLobby->glLaunchGame(iGame);
        Tick();
        return pLobby->GetGameRoom();
    }

private slots:
    void cleanup()
    {
        FriendsTest::CloseFriends();
        CloseWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The service tells of a member's departure from the lobby before his room has
    // let him go: the room's row goes with his record, so sorting, hovering and rows
    // added later never reach the freed record.
    void departedMemberLeavesTheRoomList_data()
    {
        QTest::addColumn<bool>("plugin");
        QTest::newRow("launcher lobby") << false;
        QTest::newRow("plug-in lobby") << true;
    }
    void departedMemberLeavesTheRoomList()
    {
        QFETCH(bool, plugin);
        CLobby* pLobby = Join(plugin ? Cards() : Fortress());
        Tick(200);
        QCOMPARE(pLobby->GetGameFactory() != nullptr, plugin);
        CGameRoom* pRoom = Enter(pLobby, plugin ? 2 : 0);
        QVERIFY(pRoom && pRoom->IsJoined());
        CPlayerList* pList = pRoom->PlayerList;
        const QString sGone = plugin ? QStringLiteral("Fay") : QStringLiteral("Ben");
        const int iGone = pLobby->FindPlayerId(sGone);
        QVERIFY(pList->HasRow(iGone));
        LeaveRecord leave = {};
        pLobby->PlayerDisconnect(iGone, &leave);
        QVERIFY(!pList->HasRow(iGone));
        QVERIFY(!Rows(pList).contains(sGone));
        // Sorting by each column, a hover over every row, and a new member's row.
        pRoom->show();
        for (int iColumn : {0, 1, 2, 1})
            pList->sortByColumn(iColumn, Qt::AscendingOrder);
        for (int y = 2; y < pList->viewport()->height(); y += 4) {
            QMouseEvent move(QEvent::MouseMove, QPointF(40, y), pList->viewport()->mapToGlobal(QPointF(40, y)),
                             Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(pList->viewport(), &move);
        }
        QVERIFY(NaviroControl::Inject(QStringLiteral("lobby enter %1 %2").arg(plugin ? "Hal" : "Dee").arg(plugin ? 2 : 0)));
        Tick();
        QVERIFY(Rows(pList).contains(plugin ? QStringLiteral("Hal") : QStringLiteral("Dee")));
        // The service's own word of it later changes nothing more.
        QVERIFY(NaviroControl::Inject(QStringLiteral("lobby exit %1").arg(plugin ? "Gus" : "Cid")));
        Tick();
        QVERIFY(!Rows(pList).contains(sGone));
        QVERIFY(!Rows(pList).contains(plugin ? QStringLiteral("Gus") : QStringLiteral("Cid")));
        // The lobby's delete queue frees the rows it holds.
        Tick(47000);
        Tick();
        QCOMPARE(pLobby->GetDeleteQueueSize(), 0);
    }

    // In ping order a member's new ping moves his row, also under the picture it had, in
    // the room's list and in the game's information popup.
    void pingOrderKept_data()
    {
        QTest::addColumn<bool>("plugin");
        QTest::addColumn<bool>("popup");
        QTest::addColumn<Qt::SortOrder>("order");
        QTest::newRow("launcher lobby") << false << false << Qt::AscendingOrder;
        QTest::newRow("launcher lobby, descending") << false << false << Qt::DescendingOrder;
        QTest::newRow("plug-in lobby") << true << false << Qt::AscendingOrder;
        QTest::newRow("plug-in lobby, descending") << true << false << Qt::DescendingOrder;
        QTest::newRow("game information") << false << true << Qt::AscendingOrder;
        QTest::newRow("game information, descending") << false << true << Qt::DescendingOrder;
    }
    void pingOrderKept()
    {
        QFETCH(bool, plugin);
        QFETCH(bool, popup);
        QFETCH(Qt::SortOrder, order);
        CLobby* pLobby = Join(plugin ? Cards() : Fortress());
        Tick(200);
        const int iGame = plugin ? 2 : 0;
        CPlayerList* pList = nullptr;
        if (popup) {
            pLobby->glInfoGame(iGame);
            QVERIFY(pLobby->GetGameInfo());
            pList = pLobby->GetGameInfo()->UserList;
        } else {
            CGameRoom* pRoom = Enter(pLobby, iGame);
            QVERIFY(pRoom && pRoom->IsJoined());
            pList = pRoom->PlayerList;
        }
        const int iFirst = pLobby->FindPlayerId(plugin ? QStringLiteral("Fay") : QStringLiteral("Ben"));
        const int iSecond = pLobby->FindPlayerId(plugin ? QStringLiteral("Gus") : QStringLiteral("Cid"));
        // Reported pings from 420 to 800 show one picture.
        pLobby->PlayerField(iFirst, PF_Ping, 420);
        pLobby->PlayerField(iSecond, PF_Ping, 600);
        pList->sortByColumn(0, order);
        QCOMPARE(MisplacedRow(pList), QString());
        const QString sPicture = pLobby->FindPlayerInfo(iFirst)->pingIcon;
        pLobby->PlayerField(iFirst, PF_Ping, 790);
        QCOMPARE(MisplacedRow(pList), QString());
        pLobby->PlayerField(iSecond, PF_Ping, 430);
        QCOMPARE(MisplacedRow(pList), QString());
        QCOMPARE(pLobby->FindPlayerInfo(iSecond)->pingIcon, sPicture);
        // The two have swapped places.
        const QTreeWidgetItem* pParent = pList->GetRow(iFirst)->parent();
        const auto place = [&](int iPlayer) {
            QTreeWidgetItem* pRow = pList->GetRow(iPlayer);
            return pParent ? pParent->indexOfChild(pRow) : pList->indexOfTopLevelItem(pRow);
        };
        QCOMPARE(place(iSecond) < place(iFirst), order == Qt::AscendingOrder);
    }

    // The game popup's list moves a row to the host's group at once: the row the user
    // clicked stays current as its player takes the game over.
    void clickedRowStaysCurrentAsItsPlayerHosts()
    {
        CLobby* pLobby = Join(Fortress());
        Tick(200);
        pLobby->glInfoGame(0);
        QVERIFY(pLobby->GetGameInfo());
        CPlayerList* pList = pLobby->GetGameInfo()->UserList;
        const int iBen = pLobby->FindPlayerId(QStringLiteral("Ben"));
        QTest::mouseClick(pList->viewport(), Qt::LeftButton, Qt::NoModifier,
                          pList->visualItemRect(pList->GetRow(iBen)).center());
        QCOMPARE(pList->CurrentPlayerId(), iBen);
        QVERIFY(NaviroControl::Inject(QStringLiteral("lobby exit Ann")));
        Tick();
        QCOMPARE(pList->GetRow(iBen)->parent(), pList->GetGroup(QStringLiteral("Host")));
        QCOMPARE(pList->currentItem(), pList->GetRow(iBen));
    }

    // The room's host may kick a member from the room's list, but is not offered to kick himself.
    void hostsKickInTheRoomList_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("kick");
        QTest::newRow("member") << "Hal" << true;
        QTest::newRow("non-ASCII member") << QString::fromUtf8("Zoë 名") << true;
        QTest::newRow("hostile member") << "<b>\"Ann's\"</b> %1 & co" << true;
        QTest::newRow("own row") << QString() << false;
    }
    void hostsKickInTheRoomList()
    {
        QFETCH(QString, name);
        QFETCH(bool, kick);
        CLobby* pLobby = Join(Cards());
        CGameRoom* pRoom = HostRoom(pLobby, 5);
        QVERIFY(pRoom && pRoom->IsHost());
        const int iPlayer = name.isEmpty() ? pLobby->GetLocalPlayerId() : pLobby->FindPlayerId(name);
        if (!name.isEmpty()) {
            const QString sQuoted = QString(name).replace('"', QStringLiteral("\\\""));
            QVERIFY(NaviroControl::Inject(QStringLiteral("lobby enter \"%1\" 5").arg(sQuoted)));
            Tick();
        }
        QVERIFY(pRoom->PlayerList->HasRow(iPlayer));
        QScopedPointer<QMenu> pMenu(pRoom->PlayerList->BuildContextMenu(iPlayer));
        QVERIFY(pMenu);
        QCOMPARE(FriendsTest::Entry(pMenu.data(), QStringLiteral("Kick")) != nullptr, kick);
    }

    // "Send an Invite" in the lobby's player list sends the open room's invitation to the
    // player as a private message, whatever his name holds; without a room or a connected
    // messenger the entry is off and, picked all the same, sends nothing.
    void inviteFromTheLobbyList_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("room");
        QTest::addColumn<bool>("messenger");
        QTest::newRow("plain") << "Hal" << true << true;
        QTest::newRow("non-ASCII") << QString::fromUtf8("Zoë 名") << true << true;
        QTest::newRow("markup, quotes, %1 and &") << "<b>\"Ann's\"</b> %1 & co" << true << true;
        QTest::newRow("no room") << "Hal" << false << true;
        QTest::newRow("messenger not connected") << "Hal" << true << false;
    }
    void inviteFromTheLobbyList()
    {
        QFETCH(QString, name);
        QFETCH(bool, room);
        QFETCH(bool, messenger);
        if (messenger) {
            CGUI::Instance()->SetImHost(QStringLiteral("im.test"));
            CGUI::Instance()->SetImPort(5222);
            QVERIFY(FriendsTest::OpenOnline());
            QVERIFY(FriendsTest::Window()->IsConnected());
        }
        CLobby* pLobby = Join(Cards());
        CGameRoom* pRoom = room ? HostRoom(pLobby, 5) : nullptr;
        Tick(200);
        QCOMPARE(pRoom != nullptr, room);
        QCOMPARE(pLobby->GetIMStatus(), messenger);
        const int iPlayer = pLobby->FindPlayerId(name);
        QVERIFY(iPlayer != -1);
        QScopedPointer<QMenu> pMenu(pLobby->UserList->BuildContextMenu(iPlayer));
        QVERIFY(pMenu);
        QAction* pInvite = FriendsTest::Entry(pMenu.data(), QStringLiteral("Send an Invite"));
        QVERIFY(pInvite);
        QCOMPARE(pInvite->isEnabled(), room && messenger);
        NaviroControl::ClearJournal();
        pInvite->trigger();
        MyTreeView* pTree = FriendsTest::Tree();
        if (!room || !messenger) {
            QCOMPARE(FriendsTest::Journal(), QStringList());
            QVERIFY(!pTree || !pTree->GetChatWindow(name));
            return;
        }
        const QString sInvitation = pRoom->GetInviteText();
        QVERIFY(sInvitation.endsWith(QStringLiteral("kavo://h:99/?game=6")));
        QCOMPARE(FriendsTest::Journal(), QStringList{FriendsTest::SentLine(name, sInvitation)});
        QVERIFY(pTree->GetChatWindow(name));
    }

    // A message to a player of the list, by its menu or a double click, opens his private
    // chat in the friends window.
    void messageFromTheLobbyList_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("menu");
        for (bool bMenu : {true, false}) {
            const char* pWay = bMenu ? "menu" : "double click";
            QTest::addRow("plain, %s", pWay) << "Hal" << bMenu;
            QTest::addRow("non-ASCII, %s", pWay) << QString::fromUtf8("Zoë 名") << bMenu;
            QTest::addRow("markup, quotes, %%1 and &, %s", pWay) << "<b>\"Ann's\"</b> %1 & co" << bMenu;
        }
    }
    void messageFromTheLobbyList()
    {
        QFETCH(QString, name);
        QFETCH(bool, menu);
        CGUI::Instance()->SetImHost(QStringLiteral("im.test"));
        CGUI::Instance()->SetImPort(5222);
        QVERIFY(FriendsTest::OpenOnline());
        CLobby* pLobby = Join(Cards());
        Tick(200);
        QVERIFY(pLobby->GetIMStatus());
        const int iPlayer = pLobby->FindPlayerId(name);
        QVERIFY(iPlayer != -1);
        QVERIFY(!FriendsTest::Tree()->GetChatWindow(name));
        if (menu) {
            QScopedPointer<QMenu> pMenu(pLobby->UserList->BuildContextMenu(iPlayer));
            QVERIFY(pMenu);
            QAction* pMessage = FriendsTest::Entry(pMenu.data(), QStringLiteral("Send a Message"));
            QVERIFY(pMessage);
            pMessage->trigger();
        } else {
            Tick(3000);
            pLobby->UserList->FlushUpdateBuffer();
            QTreeWidgetItem* pRow = pLobby->UserList->GetRow(iPlayer);
            QVERIFY(pRow);
            pLobby->UserList->setCurrentItem(pRow);
            emit pLobby->UserList->doubleClicked(pLobby->UserList->currentIndex());
        }
        QVERIFY(FriendsTest::Tree()->GetChatWindow(name));
    }
};

QTEST_MAIN(tst_roomplayerlist)
#include "tst_roomplayerlist.moc"
