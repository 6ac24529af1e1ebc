// The game list: the game events merged into the lobby's maps and players, the list
// view's rows with the join state of each room, and the checks of joining or hosting,
// driven through the embedded service on its manual clock.
#include "CGUI.h"
#include "CGameRoom.h"
#include "CLobby.h"
#include "CListViewItem.h"
#include "CPlayerList.h"
#include "CSortHold.h"
#include "FieldText.h"
#include "BidiOrder.h"
#include "CLobbySuite.h"
#include "GameListWorld.h"
#include "IPlatform.h"
#include "OwnedAnswer.h"
#include "TestBoxes.h"
#include <QDialog>
#include <algorithm>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QWindow>

using namespace LobbyTest;
using namespace GameListTest;

// The game list suite. Each test opens its own windows on the world that the base is given; init
// and cleanup put every test back to the same start, with the user bob, no lobby window left and
// no room connection open.
class tst_gamelist : public CLobbySuite {
    Q_OBJECT
public:
    // Every test starts from WORLD: the lobbies "Room 1", "Ladder" and "Front", with the same
    // players and rooms placed in the first two.
    tst_gamelist() : CLobbySuite(GameListTest::WORLD) {}

private:

    // Sends a batch of service commands in order. A command the service refuses records a failure
    // naming the command and the service's error, and the commands after it are not sent.
    static void Inject(const QStringList& aCommands)
    {
        for (const QString& sCommand : aCommands) {
            QString sError;
            QVERIFY2(NaviroControl::Inject(sCommand, &sError), qPrintable(sCommand + QStringLiteral(": ") + sError));
        }
        // One Tick after the whole batch, so the window has taken in every event before the caller
        // reads the maps or the rows.
        Tick();
    }
    // The column's texts from the top row down, as the list shows them.
    static QStringList ColumnTexts(const QTableWidget* pList, int iColumn)
    {
        // Each row must hold an item in the column; pList->item would give null for a row without
        // one.
        QStringList aTexts;
        for (int iRow = 0; iRow < pList->rowCount(); ++iRow)
            aTexts << pList->item(iRow, iColumn)->text();
        return aTexts;
    }
    // The pointer comes into the window at the point, as the window system tells it; it
    // leaves when the returned guard goes.
    [[nodiscard]] static auto PointerComesIn(QWindow* pWindow, const QPoint& at)
    {
        // The enter event carries the point as local, window and global position, as the window
        // system would. The mouseMove after it puts the cursor there too. The guard sends a Leave
        // when it is destroyed, so dropping the result at once would make the pointer leave
        // straight away; this is why the function is nodiscard.
        QEnterEvent enter(at, at, pWindow->mapToGlobal(at));
        QCoreApplication::sendEvent(pWindow, &enter);
        QTest::mouseMove(pWindow, at);
        return qScopeGuard([pWindow] {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(pWindow, &leave);
        });
    }
    // Looking, Waiting or Playing: what puts the player's row under its group.
    static int StateOf(CLobby* pLobby, const QString& sName)
    {
        // The tests expect 1 for a player inside a game and 0 for one who has left: gameEvents
        // checks both.
        return pLobby->FindPlayerInfo(pLobby->FindPlayerId(sName))->GetState();
    }
    // Returns an empty list for a room without a game, so an absent game compares equal to an
    // empty expected list. The names come in the order GetGamePlayers gives; the gameEvents rows
    // expect the host first, then those who entered.
    static QStringList NamesOf(CLobby* pLobby, int iGame)
    {
        QStringList aNames;
        if (pLobby->HasGame(iGame)) {
            for (int iPlayer : pLobby->GetGamePlayers(iGame))
                aNames << pLobby->FindPlayerInfo(iPlayer)->GetName();
        }
        return aNames;
    }
    // Callers take the mark from the log's size before the events under test, so only the lines
    // written afterwards are searched.
    QString LogSince(int iMark) { return m_env.ReadLog().mid(iMark); }
    // The password prompt, answered from inside its own event loop.
    void AnswerPrompt(CLobby* pLobby, const QString& sTyped, bool bEnter)
    {
        // The zero-time single shot only runs once an event loop turns. Callers queue it just
        // before glLaunchGame, so it runs while the prompt waits; if no prompt is shown by then,
        // it does nothing.
        QTimer::singleShot(0, this, [pLobby, sTyped, bEnter] {
            QDialog* pPrompt = ShownPasswordPrompt(pLobby);
            if (!pPrompt)
                return;
            QLineEdit* pEdit = pPrompt->findChild<QLineEdit*>(QStringLiteral("lePassword"));
            // Typed where the keyboard can, pasted where it cannot: both stop at the limit.
            bool bAscii = true;
            // A single character at 0x80 or above is enough to insert the whole string in one go.
            for (QChar c : sTyped)
                bAscii &= c.unicode() < 0x80;
            if (bAscii)
                QTest::keyClicks(pEdit, sTyped);
            else
                pEdit->insert(sTyped);
            // Enter clicks the prompt's own button; otherwise reject() closes it as cancelled, and
            // no room should open.
            if (bEnter)
                pPrompt->findChild<QPushButton*>(QStringLiteral("pbEnter"))->click();
            else
                pPrompt->reject();
        });
    }

private slots:
    void init()
    {
        // The user is set back to bob before every test, because OpenAs and the "nan" rows of
        // joinStateOfRows change it.
        CGUI::Instance()->SetUsername(QStringLiteral("bob"), false);
        StartTest();
    }
    void cleanup()
    {
        // The windows are closed first. Then no lobby may remain known to CGUI and the service may
        // hold no "room" connection, so a test that leaves a game room open fails here.
        CloseWindows();
        QVERIFY(CGUI::Instance()->GetLobbies().isEmpty());
        QCOMPARE(NaviroControl::OpenConnections(QStringLiteral("room")), 0);
    }

    // Each row: commands that set a game up, then the events under test, and what the
    // maps, the players and the game's row show afterwards.
    void gameEvents_data()
    {
        // setup is the commands sent before the log mark and events the ones sent after it.
        // players is who must be in room 6, in order, and left is who must be out of every game.
        // state is the game's state, where -1 skips the check because no game remains. button,
        // count and key are what row 6 shows.
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("players");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("key");
        // Mia hosts room 6, which users see as 07, titled Six with three seats. This is why the
        // count reads "1/3" and the key ends in "  7": the room number is right-aligned in three
        // places.
        const QStringList hosted = {QStringLiteral("lobby host Mia 6 title=Six max=3")};
        QTest::newRow("host") << QStringList() << hosted << QStringList({"Mia"}) << QStringList() << 0 << "Join"
                              << "1/3" << "AJoin  7";
        QTest::newRow("join") << hosted << QStringList({"lobby enter Ned 6"}) << QStringList({"Mia", "Ned"})
                              << QStringList() << 0 << "Join" << "2/3" << "AJoin  7";
        QTest::newRow("leave") << hosted + QStringList({"lobby enter Ned 6"}) << QStringList({"lobby exit Ned"})
                               << QStringList({"Mia"}) << QStringList({"Ned"}) << 0 << "Join" << "1/3" << "AJoin  7";
        QTest::newRow("host leaves") << hosted + QStringList({"lobby enter Ned 6"}) << QStringList({"lobby exit Mia"})
                                     << QStringList({"Ned"}) << QStringList({"Mia"}) << 0 << "Join" << "1/3"
                                     << "AJoin  7";
        // With the last player gone, the room has no game. The count falls back to the lobby's
        // perroom of 4, giving "0/4", and the row goes back to Host under class E.
        QTest::newRow("last leaves") << hosted << QStringList({"lobby exit Mia"}) << QStringList()
                                     << QStringList({"Mia"}) << -1 << "Host" << "0/4" << "EHost  7";
        // Lou is the third member of a room with max=3, so the row turns Full under class C,
        // "3/3".
        QTest::newRow("full") << hosted + QStringList({"lobby enter Ned 6"}) << QStringList({"lobby enter Lou 6"})
                              << QStringList({"Mia", "Ned", "Lou"}) << QStringList() << 0 << "Full" << "3/3"
                              << "CFull  7";
        // Setting field 0 of game 6 to 1 makes its state 1: the row reads Playing under class D.
        // Setting it back to 0 in the next row returns it to Join.
        QTest::newRow("state playing") << hosted << QStringList({"lobby gamefield 6 0 1"}) << QStringList({"Mia"})
                                       << QStringList() << 1 << "Playing" << "1/3" << "DPlaying  7";
        QTest::newRow("state waiting again") << hosted + QStringList({"lobby gamefield 6 0 1"})
                                             << QStringList({"lobby gamefield 6 0 0"}) << QStringList({"Mia"})
                                             << QStringList() << 0 << "Join" << "1/3" << "AJoin  7";
        // Field 5 is not one the window knows. The game stays as it was, and only this row must
        // find the warning in the log.
        QTest::newRow("unknown field") << hosted << QStringList({"lobby gamefield 6 5 1"}) << QStringList({"Mia"})
                                       << QStringList() << 0 << "Join" << "1/3" << "AJoin  7";
    }
    void gameEvents()
    {
        QFETCH(QStringList, setup);
        QFETCH(QStringList, events);
        QFETCH(QStringList, players);
        QFETCH(QStringList, left);
        QFETCH(int, state);
        QFETCH(QString, button);
        QFETCH(QString, count);
        QFETCH(QString, key);
        CLobby* pLobby = OpenConnected(RoomOne());
        Inject(setup);
        // The mark is taken after the setup, so a warning written while setting the room up does
        // not count for the events.
        const int iMark = int(m_env.ReadLog().size());
        Inject(events);

        QCOMPARE(NamesOf(pLobby, 6), players);
        // A game exists exactly when someone is still in it.
        QCOMPARE(pLobby->HasGame(6), !players.isEmpty());
        if (state >= 0)
            QCOMPARE(int(pLobby->GetGame(6).state), state);
        for (const QString& sName : players) {
            QCOMPARE(pLobby->FindPlayerInfo(pLobby->FindPlayerId(sName))->game, 6);
            QCOMPARE(StateOf(pLobby, sName), 1);
        }
        for (const QString& sName : left) {
            QCOMPARE(pLobby->FindPlayerInfo(pLobby->FindPlayerId(sName))->game, -1);
            QCOMPARE(StateOf(pLobby, sName), 0);
        }
        const CListViewItem* pRow = pLobby->GetGameRow(6);
        QCOMPARE(pRow->GetHostButton()->text(), button);
        QCOMPARE(RowText(pLobby, 6, 2), count);
        QCOMPARE(pRow->GetSortKey(), key);
        // Column 1 holds the title, which is empty once the room has no game.
        QCOMPARE(RowText(pLobby, 6, 1), players.isEmpty() ? QString() : QStringLiteral("Six"));
        // The info button only works while the room has a game to describe.
        QCOMPARE(pRow->GetInfoButton()->isEnabled(), !players.isEmpty());
        // Only the row tagged "unknown field" may write the warning; every other row must not.
        QCOMPARE(LogSince(iMark).contains(QStringLiteral("Warning unknown game field!")),
                 QByteArray(QTest::currentDataTag()) == "unknown field");
    }

    void resetLeavesEveryRoomFree()
    {
        CLobby* pLobby = OpenConnected(RoomOne());
        QVERIFY(pLobby->HasGame(0));
        // The start of a lobby state refresh clears every game. No new state follows here, so all
        // rooms must stay free.
        QVERIFY(NaviroControl::Inject(QStringLiteral("lobby event %1").arg(LNE_RefreshLobbyStateStart)));
        Tick();
        for (int iGame = 0; iGame < pLobby->GetGameRooms(); ++iGame) {
            QVERIFY(!pLobby->HasGame(iGame));
            QCOMPARE(pLobby->GetGameRow(iGame)->GetHostButton()->text(), QStringLiteral("Host"));
            // Every free row reads Host with the key "EHost" followed by the shown number in three
            // places: game 0 gives "EHost  1", and game 11 gives "EHost 12".
            QCOMPARE(pLobby->GetGameRow(iGame)->GetSortKey(), QStringLiteral("EHost%1").arg(iGame + 1, 3));
        }
    }

    // The same decision for every row: free, full, busy, clan only, inside, own game.
    void joinStateOfRows_data()
    {
        // ladder picks the twin that lets players into running games. user is who logs in, enter
        // is the room entered first (-1 for none), and game is the row inspected.
        QTest::addColumn<bool>("ladder");
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("enter");
        QTest::addColumn<int>("game");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("key");
        const QString bob = QStringLiteral("bob");
        // Game numbers follow the room list in GameListWorld: 6 is free, 0 is open, 1 is full and
        // 2 is running.
        QTest::newRow("free") << false << bob << -1 << 6 << "Host" << true << "EHost  7";
        QTest::newRow("open") << false << bob << -1 << 0 << "Join" << true << "AJoin  1";
        QTest::newRow("full") << false << bob << -1 << 1 << "Full" << false << "CFull  2";
        QTest::newRow("busy") << false << bob << -1 << 2 << "Playing" << false << "DPlaying  3";
        // In the ladder lobby a running room's button stays usable. Room 5 is both running and
        // full, and so stays disabled there.
        QTest::newRow("busy, joinable while playing") << true << bob << -1 << 2 << "Playing" << true << "DPlaying  3";
        QTest::newRow("busy and full, joinable while playing") << true << bob << -1 << 5 << "Playing" << false
                                                               << "DPlaying  6";
        // bob's account has clan X, the clan of Ann, who holds room 3. Fay in room 4 has clan Y,
        // and Kim in room 9 has no clan.
        QTest::newRow("clan only, own clan") << false << bob << -1 << 3 << "Clan Only" << true << "BClan  4";
        QTest::newRow("clan only, other clan") << false << bob << -1 << 4 << "Clan Only" << false << "BClan  5";
        QTest::newRow("clan only, host without clan") << false << bob << -1 << 9 << "Clan Only" << false
                                                       << "BClan 10";
        // The user "nan" has no clan either, and still cannot enter a clan-only room whose host
        // has none.
        QTest::newRow("clan only, neither has a clan") << false << "nan" << -1 << 9 << "Clan Only" << false
                                                       << "BClan 10";
        // "AAAAA" sorts before every "AJoin…" key because 'A' < 'J', so the room the user is in
        // tops the list.
        QTest::newRow("inside") << false << bob << 0 << 0 << "In Game" << true << "AAAAA";
        // Room 8 had one seat left. The user's entry fills it, so the button is disabled while
        // still reading In Game.
        QTest::newRow("inside, full now") << false << bob << 8 << 8 << "In Game" << false << "AAAAA";
        // Entering a free room hosts it, so the row reads Your Game.
        QTest::newRow("own game") << false << bob << 7 << 7 << "Your Game" << true << "AAAAA";
    }
    void joinStateOfRows()
    {
        QFETCH(bool, ladder);
        QFETCH(QString, user);
        QFETCH(int, enter);
        QFETCH(int, game);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        QFETCH(QString, key);
        CLobby* pLobby = OpenAs(user, ladder, enter);
        // OpenAs gives null when the service did not let the user into the room asked for.
        QVERIFY(pLobby);
        const CListViewItem* pRow = pLobby->GetGameRow(game);
        QCOMPARE(pRow->GetHostButton()->text(), text);
        QCOMPARE(pRow->GetHostButton()->isEnabled(), enabled);
        QCOMPARE(pRow->GetSortKey(), key);
        // The room is closed so that cleanup finds no room connection still open.
        if (CGameRoom* pRoom = pLobby->GetGameRoom())
            pRoom->LobbyClose();
    }

    void rowsSortOwnGameFirstThenByClass()
    {
        CLobby* pLobby = OpenConnected(RoomOne());
        // bob enters the free room 7, shown as 08, and hosts it.
        pLobby->glLaunchGame(7);
        Tick();
        // Column 0 holds the shown room numbers, in the order the rows currently stand.
        const QStringList aOrder = ColumnTexts(pLobby->GameList, 0);
        // Own game, joinable, clan only, full, playing, free; each class by number.
        QCOMPARE(aOrder, QStringList({"08", "01", "09", "11", "04", "05", "10", "02", "03", "06", "07", "12"}));
        // The buttons moved with their rows.
        for (int iGame = 0; iGame < pLobby->GetGameRooms(); ++iGame) {
            // Columns 3 and 4 carry the row's buttons as cell widgets. Matching each game's
            // current row against its own buttons shows that sorting moved the widgets along with
            // the items.
            const int iRow = pLobby->GetGameRow(iGame)->GetRow();
            QCOMPARE(pLobby->GameList->cellWidget(iRow, 3), pLobby->GetGameRow(iGame)->GetHostButton());
            QCOMPARE(pLobby->GameList->cellWidget(iRow, 4), pLobby->GetGameRow(iGame)->GetInfoButton());
        }
        pLobby->GetGameRoom()->LobbyClose();
    }

    // While the pointer is over the rows no row changes its place, however long it rests and
    // however it moves among them: a room that has a seat free again, a game that ends and one
    // that starts change in their own rows. A click joins the room aimed at; once the pointer
    // leaves the list the changes are sorted in.
    void rowsStayUnderThePointer_data()
    {
        // road is where the pointer starts and how it moves: rest starts on room 8's Join button
        // and stays there; slide starts on its title and moves toward Join; arrive starts on room
        // 3's title and reaches Join only after the minute; roam starts there too and hops between
        // other rows. pressed holds the button down on the start point for the whole minute.
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("pressed");
        QTest::newRow("resting a minute on Join") << "rest" << false;
        QTest::newRow("sliding from the title to Join") << "slide" << false;
        QTest::newRow("arriving from another row") << "arrive" << false;
        QTest::newRow("roaming the rows, then back to Join") << "roam" << false;
        QTest::newRow("pressed on Join, let go a minute later") << "rest" << true;
    }
    void rowsStayUnderThePointer()
    {
        QFETCH(QString, road);
        QFETCH(bool, pressed);
        CLobby* pLobby = OpenConnected(RoomOne());
        pLobby->show();
        QVERIFY(QTest::qWaitForWindowExposed(pLobby));
        QWindow* pWindow = pLobby->windowHandle();
        QTableWidget* pList = pLobby->GameList;
        const auto order = [pList] { return ColumnTexts(pList, 0); };
        // The order before any change: joinable 01, 09 and 11; clan only 04, 05 and 10; full 02;
        // playing 03 and 06; free 07, 08 and 12.
        const QStringList aBefore({"01", "09", "11", "04", "05", "10", "02", "03", "06", "07", "08", "12"});
        // Room 02 has a seat free again, room 01's game has ended, room 07 has one.
        const QStringList aAfter({"02", "07", "09", "11", "04", "05", "10", "03", "06", "01", "08", "12"});
        QCOMPARE(order(), aBefore);
        // Posted events are handled first, so the widgets stand where they will be drawn before
        // any point is computed from them.
        QCoreApplication::sendPostedEvents();
        // QTest's mouse calls on pWindow take points in the lobby window's own coordinates, so
        // each widget point is mapped there first.
        const auto inWindow = [pLobby](const QWidget* pWidget, const QPoint& at) { return pWidget->mapTo(pLobby, at); };
        // Room 8, shown as 09, is "One seat": its button reads Join and it is the room every road
        // ends on.
        QPushButton* pJoin = pLobby->GetGameRow(8)->GetHostButton();
        const QPoint join = inWindow(pJoin, pJoin->rect().center());
        // The cell is found through the game's current row, so the point follows the game even if
        // its row moves.
        const auto cell = [pLobby, pList, inWindow](int iGame, int iColumn) {
            const QModelIndex index = pList->model()->index(pLobby->GetGameRow(iGame)->GetRow(), iColumn);
            return inWindow(pList->viewport(), pList->visualRect(index).center());
        };
        const QPoint start = road == QLatin1String("slide") ? cell(8, 1)
            : road == QLatin1String("rest")                 ? join
                                                            : cell(3, 1);
        // The guard lives to the end of the test. The pointer's later move to the chat tab is what
        // ends the hold.
        const auto pointerAway = PointerComesIn(pWindow, start);
        if (pressed)
            QTest::mousePress(pWindow, Qt::LeftButton, {}, start);
        const QStringList aChanges = {"lobby exit Eve", "lobby exit Cid", "lobby host Mia 6"};
        // Sixty steps of 1000 ms on the service's manual clock make one minute. The three changes
        // go in during the first three steps.
        for (int iStep = 0; iStep < 60; ++iStep) {
            if (iStep < aChanges.size())
                Inject({aChanges.at(iStep)});
            Tick(1000);
            // On its way: along the row, or across the others.
            const int iStride = iStep % 10;
            if (road == QLatin1String("slide"))
                QTest::mouseMove(pWindow, start + (join - start) * iStride / 10);
            else if (road == QLatin1String("roam"))
                QTest::mouseMove(pWindow, iStep % 2 ? cell(10, 2) : cell(0, 1));
            // The order is checked after every second, not only at the end.
            QCOMPARE(order(), aBefore);
        }
        // The changes did reach their own rows. Column 3 holds the sort key under the button, so
        // room 0 now reads "EHost  1" (Cid left) and room 6 reads "AJoin  7" (Mia hosts).
        QCOMPARE(pJoin->text(), QStringLiteral("Join"));
        QCOMPARE(RowText(pLobby, 0, 3), QStringLiteral("EHost  1"));
        QCOMPARE(RowText(pLobby, 6, 3), QStringLiteral("AJoin  7"));
        if (pressed) {
            // Only the rest road is pressed, so the release lands on Join and completes the click
            // there.
            QTest::mouseRelease(pWindow, Qt::LeftButton, {}, start);
        } else {
            QTest::mouseMove(pWindow, join);
            // Arriving on Join after the minute still moves no row.
            QCOMPARE(order(), aBefore);
            QTest::mouseClick(pWindow, Qt::LeftButton, {}, join);
        }
        QVERIFY(pLobby->GetGameRoom());
        // The join took room 8, the room that was under the pointer from the start.
        QCOMPARE(pLobby->GetGameRoom()->GetGameId(), 8);
        pLobby->GetGameRoom()->LobbyClose();
        Tick();
        // The pointer leaves the list: the changes are sorted in.
        QTest::mouseMove(pWindow, inWindow(pLobby->ChatTab, pLobby->ChatTab->rect().center()));
        // Now the three changes are sorted in, giving the order in aAfter.
        QCOMPARE(order(), aAfter);
        QVERIFY(pList->isSortingEnabled());
    }

    // A busy lobby of many rooms (a crowd acting every quarter second): a minute of the pointer
    // over the rows, resting, sliding along one and moving among them, moves no row; the room
    // under it is the one that was there when it came, and every change is in its own row.
    // Once it leaves, the rows stand in order.
    void busyListHoldsUnderThePointer()
    {
        QString sError;
        // A fresh world replaces WORLD for this test: a lobby of 50 rooms, with a crowd of 400
        // players spread over 40 of them.
        QVERIFY2(LobbyTest::StartWorld(QStringLiteral("logindelay 100\nseed 47\npace 250\naccount name=bob\n"
                                                      "lobby name=\"Busy\" group=\"Cards\" host=h port=96 rooms=50 max=1000 "
                                                      "perroom=4 gid=lobbygame mode=1\ncrowd count=400 rooms=40\n"),
                                       &sError),
                 qPrintable(sError));
        CLobby* pLobby = OpenConnected(LobbyTest::Record(QStringLiteral("Busy"), QStringLiteral("Cards"),
                                                         QStringLiteral("h"), 96, QStringLiteral("lobbygame"), 1, 50));
        QVERIFY(pLobby);
        pLobby->show();
        QVERIFY(QTest::qWaitForWindowExposed(pLobby));
        QWindow* pWindow = pLobby->windowHandle();
        QTableWidget* pList = pLobby->GameList;
        // keys reads column 3, the sort keys; rooms reads column 0, the room numbers. at addresses
        // a view row, not a game, so the pointer stays on a place in the list while the games
        // change beneath it.
        const auto keys = [pList] { return ColumnTexts(pList, 3); };
        const auto rooms = [pList] { return ColumnTexts(pList, 0); };
        const auto at = [pList, pLobby](int iRow, int iColumn) {
            return pList->viewport()->mapTo(pLobby, pList->visualRect(pList->model()->index(iRow, iColumn)).center());
        };
        const QPoint start = at(2, 1);
        const auto pointerAway = PointerComesIn(pWindow, start);
        // The room order is taken once the pointer is in, and must hold for the whole minute.
        const QStringList aHeld = rooms();
        const QStringList aKeysBefore = keys();
        // 240 steps of 250 ms make one minute. iRow moves down one row every 40 steps, from row 2
        // to row 7. Within each 40 steps, the first 20 point at the title and the last 20 at
        // column 3: step 130 gives row 5 and 130 % 40 = 10, the title.
        for (int iStep = 0; iStep < 240; ++iStep) {
            Tick(250);
            const int iRow = 2 + iStep / 40;
            QTest::mouseMove(pWindow, iStep % 40 < 20 ? at(iRow, 1) : at(iRow, 3));
            QCOMPARE(rooms(), aHeld);
        }
        // If no key changed, the hold would have nothing to hold, and the test would prove
        // nothing.
        QVERIFY2(keys() != aKeysBefore, "the crowd changed nothing in a minute");
        QTest::mouseMove(pWindow, pLobby->ChatTab->mapTo(pLobby, pLobby->ChatTab->rect().center()));
        QStringList aSorted = keys();
        std::sort(aSorted.begin(), aSorted.end());
        // Once the pointer leaves, the key column must stand in plain string order, ascending.
        QCOMPARE(keys(), aSorted);
    }

    void rowNumbersAndHeaders()
    {
        LobbyDescriptor record = RoomOne();
        CLobby* pLobby = OpenConnected(record);
        // With 12 rooms the numbers are padded to two digits, so game 8 shows "09".
        QCOMPARE(RowText(pLobby, 8, 0), QStringLiteral("09"));
        QCOMPARE(RowText(pLobby, 9, 0), QStringLiteral("10"));
        QCOMPARE(RowText(pLobby, 0, 0), QStringLiteral("01"));
        QCOMPARE(pLobby->GetGameRow(6)->GetSortKey(), QStringLiteral("EHost  7"));
        QCOMPARE(pLobby->GameList->rowCount(), 12);
        QVERIFY(pLobby->GameList->verticalHeader()->isHidden());
        QVERIFY(pLobby->GameList->isSortingEnabled());
        const QStringList aTips = {"Password Protected", "Rated Game", "Clan Members Only", "Anti-Cheat Protected"};
        // Header columns 5 to 8 carry the tooltips for the lock, rated, clan and anti-cheat
        // columns; column 9's header has no text.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(pLobby->GameList->horizontalHeaderItem(5 + i)->toolTip(), aTips.at(i));
        QCOMPARE(pLobby->GameList->horizontalHeaderItem(9)->text(), QString());
        QCOMPARE(pLobby->GameList->rowHeight(0), 21);
    }

    // Every column of the list fits its width in the program's skin, with no scroll bar
    // across it, and the "#" column holds the lobby's highest room number whole.
    void columnsFitTheList_data()
    {
        QTest::addColumn<int>("rooms");
        QTest::addColumn<bool>("narrowest");
        QTest::newRow("12 rooms") << 12 << false;
        QTest::newRow("120 rooms") << 120 << false;
        QTest::newRow("120 rooms, the narrowest list") << 120 << true;
    }
    void columnsFitTheList()
    {
        QFETCH(int, rooms);
        QFETCH(bool, narrowest);
        // The skin lives for the whole test. closeFirst is declared after it and so is destroyed
        // first, which closes the lobbies while the skin still stands.
        CProgramSkin skin;
        const auto closeFirst = qScopeGuard(&CloseLobbies);
        CLobby* pLobby = OpenConnected(RoomOne(rooms));
        QTableWidget* pList = pLobby->GameList;
        if (narrowest)
            pLobby->resize(pLobby->minimumSizeHint());
        QCoreApplication::processEvents();
        if (narrowest)
            QCOMPARE(pList->width(), pList->minimumWidth());
        // No horizontal scrolling: the columns' total length must fit inside the viewport.
        QCOMPARE(pList->horizontalScrollBar()->maximum(), 0);
        QVERIFY2(pList->horizontalHeader()->length() <= pList->viewport()->width(),
                 qPrintable(QStringLiteral("%1 pixels of columns in %2").arg(pList->horizontalHeader()->length())
                                .arg(pList->viewport()->width())));
        // The last game's row shows the lobby's highest number, "120" for 120 rooms. Column 0 must
        // give it the width its size hint asks for.
        const QModelIndex last = pList->model()->index(pLobby->GetGameRow(rooms - 1)->GetRow(), 0);
        QCOMPARE(last.data().toString(), QString::number(rooms));
        const int iNeeded = pList->sizeHintForIndex(last).width();
        QVERIFY2(iNeeded <= pList->columnWidth(0),
                 qPrintable(QStringLiteral("%1 pixels for %2").arg(pList->columnWidth(0)).arg(iNeeded)));
        // Without a screenshot directory nothing is saved. Otherwise the file is named, for
        // example, listcolumns-120-narrow.png.
        const QString sDir = ScreenshotDir();
        if (!sDir.isEmpty())
            QVERIFY(pLobby->grab().save(
                sDir + QStringLiteral("/listcolumns-%1%2.png").arg(rooms).arg(narrowest ? "-narrow" : "")));
    }

    void rowIconsFollowTheGame()
    {
        CLobby* pLobby = OpenConnected(RoomOne());
        // Room 10 is locked by Lou: only the lock column, 5, carries an icon. Columns 6 to 8 have
        // none.
        const int iRow = pLobby->GetGameRow(10)->GetRow();
        QVERIFY(!pLobby->GameList->item(iRow, 5)->icon().isNull());      // locked
        for (int iColumn : {6, 7, 8})
            QVERIFY(pLobby->GameList->item(iRow, iColumn)->icon().isNull());
        QVERIFY(!pLobby->GameList->item(pLobby->GetGameRow(3)->GetRow(), 7)->icon().isNull());   // clan only
        // With Lou gone the room has no game, and its lock icon goes away too.
        Inject({QStringLiteral("lobby exit Lou")});
        QVERIFY(pLobby->GameList->item(pLobby->GetGameRow(10)->GetRow(), 5)->icon().isNull());
    }

    // Titles from the network are one line of at most 31 units, shown as they are; one
    // that its column shows cut has the whole title for its tip, as typed, on one line.
    void rowTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "Quick game" << "Quick game";
        QTest::newRow("non-ASCII") << QString::fromUtf8("Grüße ✓ 😀") << QString::fromUtf8("Grüße ✓ 😀");
        QTest::newRow("hostile") << "<b>%1 & \"q\"</b>" << "<b>%1 & \"q\"</b>";
        QTest::newRow("line breaks") << "one\ntwo\rthree" << "one two three";
        QTest::newRow("no terminator") << QString(32, QLatin1Char('t')) << QString(31, QLatin1Char('t'));
        QTest::newRow("one long word") << QString(31, QLatin1Char('W')) << QString(31, QLatin1Char('W'));
        // The titles take what the other columns leave: these are wider than that in most fonts.
        QTest::newRow("plain, long") << "WEEKEND MEGA WAR MAXIMUM WWW MW" << "WEEKEND MEGA WAR MAXIMUM WWW MW";
        QTest::newRow("non-ASCII, long") << QString::fromUtf8("GRÖSSTE WELTMEISTERSCHAFT ✓ 😀Ŵ")
                                         << QString::fromUtf8("GRÖSSTE WELTMEISTERSCHAFT ✓ 😀Ŵ");
        QTest::newRow("hostile, long") << "<b>&</b> %1 \"W\" WELTMEISTERSCHAFT"
                                       << "<b>&</b> %1 \"W\" WELTMEISTERSCHA";
    }
    void rowTitles()
    {
        QFETCH(QString, title);
        QFETCH(QString, shown);
        CLobby* pLobby = OpenConnected(RoomOne());
        // The zeroed desc leaves every unit after the title at zero. Up to 32 UTF-16 units are
        // copied raw, with no cleaning, so cutting a title to 31 units and turning line breaks
        // into spaces is left to the list: the "no terminator" row fills all 32 units.
        GameDesc desc = {};
        desc.maxPlayers = 4;
        for (int i = 0; i < title.size() && i < 32; ++i)
            desc.title[i] = title.at(i).unicode();
        // A one-player list for GameState: the count first, then Mia's id.
        const int32_t aList[] = {1, pLobby->FindPlayerId(QStringLiteral("Mia"))};
        // The game is set on the window directly, without the service: room 11, shown as 12.
        pLobby->GameState(11, reinterpret_cast<const PlayerIdList*>(aList), &desc);
        QCOMPARE(RowText(pLobby, 11, 1), shown);

        QTableWidget* pList = pLobby->GameList;
        pLobby->show();
        QVERIFY(QTest::qWaitForWindowExposed(pLobby));
        QTableWidgetItem* pTitle = pList->item(pLobby->GetGameRow(11)->GetRow(), 1);
        pList->scrollToItem(pTitle);
        const QRect cell = pList->visualItemRect(pTitle);
        // The row's text as the view draws it, elided where it does not fit: in the row's font,
        // inside the grid line, a margin each side.
        const QVariant font = pTitle->data(Qt::FontRole);
        // The font is the item's own, filled in from the list's font, or the list's font when the
        // item has none.
        const QFontMetrics metrics(font.isValid() ? qvariant_cast<QFont>(font).resolve(pList->font()) : pList->font());
        const int iMargin = pList->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, pList) + 1;
        // For a cell 200 pixels wide with the grid shown and a margin of 3, the text gets 200 - 1
        // - 6 = 193 pixels.
        const int iRoom = cell.width() - (pList->showGrid() ? 1 : 0) - 2 * iMargin;
        const bool bCut = metrics.elidedText(pTitle->text(), pList->textElideMode(), iRoom) != pTitle->text();
        const QPoint at = cell.center();
        // A tooltip help event at the cell's centre, sent to the viewport as a hover would send
        // it. Any tip that results is found among the visible top-level widgets.
        QHelpEvent help(QEvent::ToolTip, at, pList->viewport()->mapToGlobal(at));
        QApplication::sendEvent(pList->viewport(), &help);
        QLabel* pTip = nullptr;
        for (QWidget* pWidget : QApplication::topLevelWidgets()) {
            if (pWidget->isVisible() && pWidget->inherits("QTipLabel"))
                pTip = qobject_cast<QLabel*>(pWidget);
        }
        // A tip must appear exactly when the title is cut, and no tip when it fits. The message
        // gives the text's width, the room it had, and whether a tip showed.
        QVERIFY2((pTip != nullptr) == bCut, qPrintable(QStringLiteral("%1 in %2: tip %3")
                                                          .arg(metrics.horizontalAdvance(pTitle->text()))
                                                          .arg(iRoom)
                                                          .arg(pTip ? QStringLiteral("shown") : QStringLiteral("none"))));
        if (!pTip)
            return;
        QTextDocument tip;
        // Read back as HTML and then as plain text, the tip must equal the shown title. A title
        // holding markup must therefore come out as its literal characters.
        tip.setHtml(pTip->text());
        QCOMPARE(tip.toPlainText(), shown);
        // Less than two line spacings high means the tip is a single line.
        QVERIFY2(pTip->contentsRect().height() < 2 * pTip->fontMetrics().lineSpacing(), qPrintable(pTip->text()));
        // The tip is closed so that it cannot be found by the next data row.
        pTip->close();
    }

    // A click on the Title header orders the rooms by their titles, letter case aside,
    // also those in right-to-left script or holding a directional control.
    void titleColumnOrder_data()
    {
        QTest::addColumn<QStringList>("titles"); // for the free rooms 2, 3, 6, 7 and 12
        QTest::addColumn<QStringList>("ascending");
        // Sorted with letter case aside: alpha, beta, Delta, epsilon, Gamma.
        QTest::newRow("letter case") << QStringList{"beta", "Delta", "alpha", "Gamma", "epsilon"}
                                     << QStringList{"alpha", "beta", "Delta", "epsilon", "Gamma"};
        const QString sHebrew = QString::fromUtf8("שלום");
        const QString sLater = QString::fromUtf8("…later");
        // Each expected order follows the code units with case aside: "%" comes before the Latin
        // letters, the Hebrew after them, and the title starting with U+2026 last.
        QTest::newRow("Hebrew among plain") << QStringList{sLater, sHebrew, "zed", "Abe", "%1 & <b>"}
                                            << QStringList{"%1 & <b>", "Abe", "zed", sHebrew, sLater};
        const QString sNote = QString::fromUtf8("※ note");
        const QString sGreeting = QString::fromUtf8("Grüße");
        // Here too the controls count as characters: the title starting with U+202B comes before
        // the one starting with U+202E, and the one starting with U+203B comes last.
        QTest::newRow("U+202E among plain") << QStringList{sNote, "\u202eevil", "mid", sGreeting, "\u202bx\u202dy"}
                                            << QStringList{sGreeting, "mid", "\u202bx\u202dy", "\u202eevil", sNote};
    }
    void titleColumnOrder()
    {
        QFETCH(QStringList, titles);
        QFETCH(QStringList, ascending);
        CLobby* pLobby = OpenConnected(RoomOne());
        const QList<int> aGames{1, 2, 5, 6, 11};
        for (int i = 0; i < aGames.size(); ++i) {
            GameDesc desc = {};
            desc.maxPlayers = 4;
            // Unlike rowTitles, the titles go in through FieldText::Write. GameState then gives
            // each of the five rooms a game with Mia alone.
            FieldText::Write(desc.title, titles.at(i));
            const int32_t aList[] = {1, pLobby->FindPlayerId(QStringLiteral("Mia"))};
            pLobby->GameState(aGames.at(i), reinterpret_cast<const PlayerIdList*>(aList), &desc);
        }
        // Walks the view rows from the top and lists the title of whichever of the five games
        // stands in each row; the other rows are skipped.
        const auto order = [&] {
            QStringList aShown;
            for (int iRow = 0; iRow < pLobby->GameList->rowCount(); ++iRow) {
                for (int i = 0; i < aGames.size(); ++i) {
                    if (pLobby->GetGameRow(aGames.at(i))->GetRow() == iRow)
                        aShown << titles.at(i);
                }
            }
            return aShown;
        };
        pLobby->GameList->sortByColumn(1, Qt::AscendingOrder);
        QCOMPARE(order(), ascending);
        // Descending must be the exact reverse, so no two of the titles may compare equal.
        pLobby->GameList->sortByColumn(1, Qt::DescendingOrder);
        QStringList aDescending = ascending;
        std::reverse(aDescending.begin(), aDescending.end());
        QCOMPARE(order(), aDescending);
    }

    void outsideTheRoomsShowsNowhere()
    {
        CLobby* pLobby = OpenConnected(RoomOne());
        // Game 12 lies past the last room of 12, and -1 before the first: neither has a row.
        QVERIFY(!pLobby->GetGameRow(12));
        QVERIFY(!pLobby->GetGameRow(-1));
        // Updating or asking for info on a room outside the lobby has no row to change. glInfoGame
        // logs its refusal.
        pLobby->UpdateGameList(12);
        pLobby->UpdateGameList(-1);
        pLobby->glInfoGame(12);
        QVERIFY(m_env.ReadLog().contains(QStringLiteral("glInfoGame(12): no such room in a lobby of 12; refused")));
    }

    // Each row fails two checks at once: the earlier one in the order decides.
    void joinChecksInOrder_data()
    {
        // lobbyLine is added to the scenario. gameId goes into the record, and an empty-install id
        // "none" stands for a game not installed. connect says whether the window is given time to
        // connect. roomFirst is a room entered before the test's launch of room 1. box is the
        // expected message, with empty meaning none. room is the game the user ends up in, with -1
        // meaning none.
        QTest::addColumn<QString>("lobbyLine");
        QTest::addColumn<QString>("gameId");
        QTest::addColumn<bool>("antiCheat");
        QTest::addColumn<bool>("connect");
        QTest::addColumn<int>("roomFirst");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("room");
        QTest::addColumn<bool>("prompt");
        QTest::newRow("not connected before not installed")
            << "lobby name=Bare group=G host=b port=5 rooms=4 gid=none mode=1" << "none" << false << false << -1
            << QString() << -1 << false;
        QTest::newRow("not installed before anti-cheat")
            << "lobby name=Bare group=G host=b port=5 rooms=4 gid=none mode=1 anticheat=1" << "none" << true << true
            << -1 << "You need to install the game to be able to join rooms." << -1 << false;
        QTest::newRow("anti-cheat before an open room")
            << "lobby name=Bare group=G host=b port=5 rooms=4 gid=lobbygame mode=1 anticheat=1" << "lobbygame" << true
            << true << -1 << "Anti-Cheat must be initialized to join rooms." << -1 << false;
        QTest::newRow("open room before the password")
            << "lobby name=Bare group=G host=b port=5 rooms=4 gid=lobbygame mode=1\n"
               "player lobby=Bare name=Zoe quiet=1\n"
               "room lobby=Bare number=1 password=pw members=Zoe"
            << "lobbygame" << false << true << 2 << QString() << 2 << false;
        QTest::newRow("password prompt")
            << "lobby name=Bare group=G host=b port=5 rooms=4 gid=lobbygame mode=1\n"
               "player lobby=Bare name=Zoe quiet=1\n"
               "room lobby=Bare number=1 password=pw members=Zoe"
            << "lobbygame" << false << true << -1 << QString() << 1 << true;
    }
    void joinChecksInOrder()
    {
        QFETCH(QString, lobbyLine);
        QFETCH(QString, gameId);
        QFETCH(bool, antiCheat);
        QFETCH(bool, connect);
        QFETCH(int, roomFirst);
        QFETCH(QString, box);
        QFETCH(int, room);
        QFETCH(bool, prompt);
        QString sError;
        // The scenario gains the Bare lobby. Join alone starts connecting; the Tick that follows,
        // when asked for, lets it finish.
        QVERIFY2(NaviroControl::ExtendScenario(lobbyLine, &sError), qPrintable(sError));
        LobbyDescriptor record = Record(QStringLiteral("Bare"), QStringLiteral("G"), QStringLiteral("b"), 5, gameId, 1, 4);
        record.antiCheat = antiCheat ? 1 : 0;
        CLobby* pLobby = Join(record);
        if (connect)
            Tick(200);
        // Boxes shown while connecting are closed, so only a box from the launch of room 1 is
        // counted.
        CloseBoxes();
        if (roomFirst >= 0) {
            pLobby->glLaunchGame(roomFirst);
            Tick();
        }
        bool bPrompted = false;
        // The lambda handed to COwnedAnswer looks for a shown prompt; if one is there, it fills in
        // "pw" and presses Enter, and bPrompted records whether it came.
        COwnedAnswer answer(this, [&] {
            QDialog* pPrompt = ShownPasswordPrompt(pLobby);
            bPrompted = pPrompt != nullptr;
            if (bPrompted) {
                pPrompt->findChild<QLineEdit*>(QStringLiteral("lePassword"))->setText(QStringLiteral("pw"));
                pPrompt->findChild<QPushButton*>(QStringLiteral("pbEnter"))->click();
            }
        });
        pLobby->glLaunchGame(1);
        // Queued work runs before the prompt and the boxes are counted.
        QCoreApplication::processEvents();
        QCOMPARE(bPrompted, prompt);
        const QList<QMessageBox*> aBoxes = VisibleBoxes();
        QCOMPARE(aBoxes.size(), box.isEmpty() ? 0 : 1);
        if (!box.isEmpty()) {
            QCOMPARE(aBoxes.first()->text(), box);
            QCOMPARE(aBoxes.first()->windowTitle(), QStringLiteral("Lobby Message"));
        }
        // -1 stands for no room, matching the data's use of it.
        QCOMPARE(pLobby->GetGameRoom() ? pLobby->GetGameRoom()->GetGameId() : -1, room);
        if (CGameRoom* pRoom = pLobby->GetGameRoom())
            pRoom->LobbyClose();
    }

    // What the prompt passes on: what the room's record keeps (19 characters), as typed.
    void passwordPrompt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enter");
        QTest::addColumn<QString>("passed");
        QTest::newRow("plain") << "pw" << true << "pw";
        // The room's record keeps 19 characters, so 25 typed become the first 19,
        // "abcdefghijklmnopqrs".
        QTest::newRow("25 characters") << "abcdefghijklmnopqrstuvwxy" << true << "abcdefghijklmnopqrs";
        QTest::newRow("non-ASCII") << QString::fromUtf8("pässwörd✓") << true << QString::fromUtf8("pässwörd✓");
        // Counted in characters, not bytes: four rounds of "äöüß" make 16, and "äöü" makes 19.
        QTest::newRow("non-ASCII, 24 characters") << QString::fromUtf8("äöüßäöüßäöüßäöüßäöüßäöüß") << true
                                                  << QString::fromUtf8("äöüßäöüßäöüßäöüßäöü");
        QTest::newRow("hostile") << "<b>%1 & \"q\"" << true << "<b>%1 & \"q\"";
        QTest::newRow("cancelled") << "pw" << false << QString();
    }
    void passwordPrompt()
    {
        QFETCH(QString, typed);
        QFETCH(bool, enter);
        QFETCH(QString, passed);
        CLobby* pLobby = OpenConnected(RoomOne());
        // The journal is emptied so that only this launch's CreateIGRNetwork call is counted.
        NaviroControl::ClearJournal();
        AnswerPrompt(pLobby, typed, enter);
        // Room 10 is the locked one. The answer queued just before it runs inside the prompt.
        pLobby->glLaunchGame(10);
        QCOMPARE(pLobby->GetGameRoom() != nullptr, enter);
        const QStringList aMade = NaviroControl::Journal().filter(QStringLiteral("Lobby.CreateIGRNetwork"));
        QCOMPARE(aMade.size(), enter ? 1 : 0);
        if (enter) {
            // The line must name game 10 and a password; the password's value is read from the
            // prompt's line below.
            QVERIFY2(aMade.first().startsWith(QStringLiteral("Lobby.CreateIGRNetwork game=10 password=")), qPrintable(aMade.first()));
            // The prompt stays a child of the window after it closes, so its line can still be
            // read.
            QDialog* pPrompt = pLobby->findChild<QDialog*>(QStringLiteral("Password"));
            QLineEdit* pEdit = pPrompt->findChild<QLineEdit*>(QStringLiteral("lePassword"));
            QCOMPARE(pEdit->text(), passed);
            // Nobody beside the user reads it off the screen.
            QCOMPARE(pEdit->displayText(), QString(passed.size(), QChar(pEdit->style()->styleHint(
                                                                     QStyle::SH_LineEdit_PasswordCharacter, nullptr, pEdit))));
            QVERIFY(pPrompt->windowFlags().testFlag(Qt::Tool));
            pLobby->GetGameRoom()->LobbyClose();
        }
        // A second attempt starts from an empty line.
        if (!enter) {
            // Cancelling again after typing "x" must leave exactly "x" in the line, not "pw"
            // followed by "x".
            AnswerPrompt(pLobby, QStringLiteral("x"), false);
            pLobby->glLaunchGame(10);
            QDialog* pPrompt = pLobby->findChild<QDialog*>(QStringLiteral("Password"));
            QCOMPARE(pPrompt->findChild<QLineEdit*>(QStringLiteral("lePassword"))->text(), QStringLiteral("x"));
        }
    }

    // The prompt says which room it is for, its title as it stands: nothing of it is
    // markup, a placeholder or a control that turns the prompt's own words around.
    void passwordPromptNamesTheRoom_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("room");
        // Game 6 is named "Room 07", the shown number padded to two digits. With an empty title
        // the colon goes too.
        QTest::newRow("plain") << "Quick game" << "Room 07: Quick game";
        QTest::newRow("non-ASCII") << QString::fromUtf8("Grüße ✓ 😀") << QString::fromUtf8("Room 07: Grüße ✓ 😀");
        QTest::newRow("hostile") << "<b>%1 & \"q\"</b> \u202egnp" << "Room 07: <b>%1 & \"q\"</b> \u202egnp";
        QTest::newRow("no title") << "" << "Room 07";
    }
    void passwordPromptNamesTheRoom()
    {
        QFETCH(QString, title);
        QFETCH(QString, room);
        CLobby* pLobby = OpenConnected(RoomOne());
        GameDesc desc = {};
        desc.maxPlayers = 4;
        // With hasPassword set, launching game 6 asks for the password, even though Mia's game
        // came in through GameState.
        desc.hasPassword = 1;
        FieldText::Write(desc.title, title);
        const int32_t aList[] = {1, pLobby->FindPlayerId(QStringLiteral("Mia"))};
        pLobby->GameState(6, reinterpret_cast<const PlayerIdList*>(aList), &desc);
        QString sShown;
        Qt::TextFormat eFormat = Qt::AutoText;
        // The answer records the label's text and format, then rejects the prompt so that no room
        // opens.
        COwnedAnswer answer(this, [&] {
            if (QDialog* pPrompt = ShownPasswordPrompt(pLobby)) {
                const QLabel* pLabel = pPrompt->findChild<QLabel*>(QStringLiteral("lblPassword"));
                sShown = pLabel->text();
                eFormat = pLabel->textFormat();
                pPrompt->reject();
            }
        });
        pLobby->glLaunchGame(6);
        // Plain text format keeps any markup in the title as literal characters.
        QCOMPARE(eFormat, Qt::PlainText);
        // Read without the isolate and what closes the title's own override.
        QString sPlain = sShown;
        // Only these three marks are dropped. A title's own U+202E stays, so the hostile row must
        // still show it.
        sPlain.remove(QChar(0x2068)).remove(QChar(0x2069)).remove(QChar(0x202c));
        QCOMPARE(sPlain, room + QStringLiteral("\nEnter Password"));
        // The prompt's own words stay in their order after the title.
        const QString sOrder = BidiOrder::Check(sShown, false, QStringLiteral("Enter Password"));
        QVERIFY2(sOrder.isEmpty(), qPrintable(sOrder));
    }

    void anOpenRoomIsActivatedWhateverTheRow()
    {
        CLobby* pLobby = OpenConnected(RoomOne());
        // The user enters room 0 first, and with that has an open room.
        pLobby->glLaunchGame(0);
        Tick();
        CGameRoom* pRoom = pLobby->GetGameRoom();
        QVERIFY(pRoom);
        NaviroControl::ClearJournal();
        // Neither the Host button of room 6 nor the locked room 10 opens anything new: the open
        // room stays, with no new network and no prompt.
        pLobby->GetGameRow(6)->GetHostButton()->click();
        pLobby->glLaunchGame(10);     // locked: still no prompt
        QCOMPARE(pLobby->GetGameRoom(), pRoom);
        QCOMPARE(pRoom->GetGameId(), 0);
        QVERIFY(NaviroControl::Journal().filter(QStringLiteral("Lobby.CreateIGRNetwork")).isEmpty());
        pRoom->LobbyClose();
    }

    void hostButtonOfARowOpensItsRoom()
    {
        CLobby* pLobby = OpenConnected(RoomOne());
        // The click alone hosts the free room 6, with no Tick needed before the room is there.
        pLobby->GetGameRow(6)->GetHostButton()->click();
        QVERIFY(pLobby->GetGameRoom());
        QCOMPARE(pLobby->GetGameRoom()->GetGameId(), 6);
        pLobby->GetGameRoom()->LobbyClose();
    }

    // Go To Game reaches the lobby's rooms only; a number at or past the room count
    // opens nothing, from wherever it comes.
    void roomNumbersAreBounded()
    {
        CLobby* pLobby = OpenConnected(RoomOne());
        // The Go To Game dialog's spin box takes shown numbers from 1 to 12. A value of 13 is
        // clamped to 12.
        QSpinBox* pNumber = pLobby->findChild<QDialog*>(QStringLiteral("GoToGame"))->findChild<QSpinBox*>(QStringLiteral("GameNum"));
        QCOMPARE(pNumber->minimum(), 1);
        QCOMPARE(pNumber->maximum(), 12);
        pNumber->setValue(13);
        QCOMPARE(pNumber->value(), 12);
        const int iMark = int(m_env.ReadLog().size());
        // 12 and 13 lie past the last room, and 75 and the negative numbers are outside too. None
        // opens a room, and the log names the refusal of 12.
        for (int iGame : {12, 13, 75, -1, -2})
            pLobby->glLaunchGame(iGame);
        QVERIFY(!pLobby->GetGameRoom());
        QVERIFY(NaviroControl::Journal().filter(QStringLiteral("Lobby.CreateIGRNetwork")).isEmpty());
        QVERIFY(LogSince(iMark).contains(QStringLiteral("glLaunchGame(12): no such room in a lobby of 12; refused")));
        pLobby->mGoToGame();
        pNumber->setValue(12);
        pLobby->findChild<QDialog*>(QStringLiteral("GoToGame"))->findChild<QPushButton*>(QStringLiteral("qpbJoin"))->click();
        // The shown number 12 opens game 11, one less.
        QCOMPARE(pLobby->GetGameRoom()->GetGameId(), 11);
        pLobby->GetGameRoom()->LobbyClose();
    }

    void goToGameInALargeLobbyStopsAt75()
    {
        QString sError;
        QVERIFY2(NaviroControl::ExtendScenario(QStringLiteral("lobby name=Big group=G host=b port=6 rooms=100 gid=lobbygame mode=1"), &sError),
                 qPrintable(sError));
        CLobby* pLobby = OpenConnected(Record(QStringLiteral("Big"), QStringLiteral("G"), QStringLiteral("b"), 6,
                                              QStringLiteral("lobbygame"), 1, 100));
        // A lobby of 100 rooms still lists all 100, but Go To Game stops at 75.
        QCOMPARE(pLobby->findChild<QSpinBox*>(QStringLiteral("GameNum"))->maximum(), 75);
        QCOMPARE(pLobby->GameList->rowCount(), 100);
        QCOMPARE(RowText(pLobby, 99, 0), QStringLiteral("100"));
        // The three places of the key are filled exactly, giving "EHost100".
        QCOMPARE(pLobby->GetGameRow(99)->GetSortKey(), QStringLiteral("EHost100"));
    }

    // Quick Join takes the first room the user can enter, as its Join button says: not
    // full, not locked, clan only for the user's clan alone, running only where the lobby
    // lets players into running games; with none, and Quick Host with no free room, it
    // says so.
    void quickActionsTakeWhatTheUserCanEnter_data()
    {
        // leaving is the commands sent before the quick action. host picks Quick Host over Quick
        // Join. room is the game the user ends up in, with -1 meaning none and a box.
        QTest::addColumn<bool>("ladder");
        QTest::addColumn<QStringList>("leaving"); // hosts whose rooms close first
        QTest::addColumn<bool>("host");
        QTest::addColumn<int>("room");
        const QStringList past = {QStringLiteral("lobby exit Cid")};
        const QStringList none = {QStringLiteral("lobby exit Cid"), QStringLiteral("lobby exit Ann"),
                                  QStringLiteral("lobby exit Jon")};
        QTest::newRow("open room") << false << QStringList() << false << 0;
        // With Cid gone room 0 is free. Quick Join passes room 1 (full) and room 2 (running) and
        // takes room 3, the clan only room of bob's clan.
        QTest::newRow("past full and running to the own clan") << false << past << false << 3;
        QTest::newRow("past other clans to a seat left")
            << false << QStringList({QStringLiteral("lobby exit Cid"), QStringLiteral("lobby exit Ann")}) << false << 8;
        // With Jon gone too, only room 9 (clan only, host without clan) and the locked room 10
        // still have games, and neither can be entered.
        QTest::newRow("full, locked, running and other clans only") << false << none << false << -1;
        QTest::newRow("running where the lobby lets players in") << true << past << false << 2;
        QTest::newRow("host in the first free room") << false << QStringList() << true << 6;
        QTest::newRow("host with no free room")
            << false << QStringList({QStringLiteral("lobby host Mia 6"), QStringLiteral("lobby host Ned 7"),
                                     QStringLiteral("lobby join name=Oz quiet=1"), QStringLiteral("lobby host Oz 11")})
            << true << -1;
    }
    void quickActionsTakeWhatTheUserCanEnter()
    {
        QFETCH(bool, ladder);
        QFETCH(QStringList, leaving);
        QFETCH(bool, host);
        QFETCH(int, room);
        CLobby* pLobby = OpenConnected(ladder ? Ladder() : RoomOne());
        Inject(leaving);
        if (host)
            pLobby->mQuickHost();
        else
            pLobby->mQuickJoin();
        Tick();
        QCOMPARE(pLobby->GetGameRoom() ? pLobby->GetGameRoom()->GetGameId() : -1, room);
        const QList<QMessageBox*> aBoxes = VisibleBoxes();
        // Exactly one box when nothing was taken, and none otherwise.
        QCOMPARE(aBoxes.size(), room == -1 ? 1 : 0);
        if (room == -1) {
            QCOMPARE(aBoxes.first()->text(), host ? QStringLiteral("There is no free room to host a game.")
                                                  : QStringLiteral("There is no open game to join."));
            QCOMPARE(aBoxes.first()->windowTitle(), QStringLiteral("Lobby Message"));
            CloseBoxes();
        }
        if (CGameRoom* pRoom = pLobby->GetGameRoom()) {
            // The service let the user in: the pick was a room he can enter.
            QVERIFY(pRoom->IsJoined());
            pRoom->LobbyClose();
        }
    }

    void quickJoinAndQuickHost_data()
    {
        QTest::addColumn<QString>("rooms");
        QTest::addColumn<bool>("host");
        QTest::addColumn<int>("room");
        // In the two-room lobby Q, room 0 is locked and room 1 is open, so Quick Join takes room
        // 1.
        QTest::newRow("join skips locked") << "room lobby=Q number=0 password=pw members=Zoe\n"
                                              "room lobby=Q number=1 members=Yan" << false << 1;
        QTest::newRow("join with only locked games") << "room lobby=Q number=1 password=pw members=Zoe" << false << -1;
        // With no games at all there is nothing to join: free rooms are only for hosting.
        QTest::newRow("join with no games") << QString() << false << -1;
        QTest::newRow("host takes the first free") << "room lobby=Q number=0 members=Zoe" << true << 1;
        // Both rooms have games, so Quick Host finds no free room.
        QTest::newRow("host with every room taken") << "room lobby=Q number=0 members=Zoe\n"
                                                       "room lobby=Q number=1 members=Yan" << true << -1;
    }
    void quickJoinAndQuickHost()
    {
        QFETCH(QString, rooms);
        QFETCH(bool, host);
        QFETCH(int, room);
        QString sError;
        QVERIFY2(NaviroControl::ExtendScenario(QStringLiteral("lobby name=Q group=G host=b port=7 rooms=2 gid=lobbygame mode=1\n"
                                                              "player lobby=Q name=Zoe quiet=1\n"
                                                              "player lobby=Q name=Yan quiet=1\n") + rooms,
                                               &sError),
                 qPrintable(sError));
        CLobby* pLobby = OpenConnected(Record(QStringLiteral("Q"), QStringLiteral("G"), QStringLiteral("b"), 7,
                                              QStringLiteral("lobbygame"), 1, 2));
        if (host)
            pLobby->mQuickHost();
        else
            pLobby->mQuickJoin();
        QCOMPARE(pLobby->GetGameRoom() ? pLobby->GetGameRoom()->GetGameId() : -1, room);
        QCOMPARE(VisibleBoxes().size(), room == -1 ? 1 : 0);
        // Boxes are closed whatever the row, so none outlasts the test.
        CloseBoxes();
        if (CGameRoom* pRoom = pLobby->GetGameRoom())
            pRoom->LobbyClose();
    }
};

// Creates the application and runs the suite's slots. The moc include follows because the class
// with Q_OBJECT is declared in this file.
QTEST_MAIN(tst_gamelist)
#include "tst_gamelist.moc"
