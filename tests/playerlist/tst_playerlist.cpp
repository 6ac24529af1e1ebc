// The lobby's player list and its players' arrivals and departures, driven through the
// scripted lobby connection on a manual clock: the buffered redraw, group counts, the
// chat lines, the local player's own removal box and the context menu by role.
#include "CClock.h"
#include "CFakeLobbyConnection.h"
#include "CFakeNetwork.h"
#include "CGUI.h"
#include "CGUITestAccess.h"
#include "CLobby.h"
#include "CPlayerInfo.h"
#include "CPlayerList.h"
#include "CChatWindow.h"
#include "FieldText.h"
#include "IPlatform.h"
#include "QTreeItems.h"
#include "MenuKeys.h"
#include "RowOrder.h"
#include "ServiceCodes.h"
#include "TestBoxes.h"
#include "qtooltip2.h"
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <array>
#include <cstring>
#include <utility>

namespace {

// Current time of the manual clock, read by CClock through TestClock once initTestCase installs
// it; only Poll moves it forward, so every redraw interval a test crosses is crossed on purpose
// and no real time passes between steps.
qint64 s_iNowMs = 1000000;

// Clock source handed to CClock::SetSource; it returns the counter as it stands, so two reads
// without a Poll in between give the same time.
qint64 TestClock()
{
    return s_iNowMs;
}

// Lobby descriptor for JoinLobby, zeroed first so every field not set here is zero; bRated decides
// whether the list gets a rating column, as ratedColumns checks: three columns when rated, two
// when not.
LobbyDescriptor Lobby(bool bRated)
{
    LobbyDescriptor record = {};
    FieldText::Write(record.name, QStringLiteral("Hall"));
    FieldText::Write(record.group, QStringLiteral("Cards"));
    FieldText::Write(record.host, QStringLiteral("h"));
    record.port = 9;
    record.mode = 2;
    record.gameRooms = 4;
    record.playersPerRoom = 4;
    record.rated = bRated ? 1 : 0;
    return record;
}

// Player record as the connection would report it: the memset clears the whole struct, padding
// included, before the name, access level, local flag and a reported ping of 200 are written;
// fields checks that this reported 200 is stored as 48.
PlayerRecord Record(const QString& sName, int iAccess = 0, bool bLocal = false)
{
    PlayerRecord record;
    std::memset(&record, 0, sizeof record);
    FieldText::Write(record.name, sName);
    record.access = iAccess;
    record.isLocal = bLocal ? 1 : 0;
    record.ping = 200;
    return record;
}

// Departure record: kind, the id of the player who did it (-1 for the server), ban minutes and
// reason. departureLines_data shows how each combination reads in the chat.
LeaveRecord Leave(int iKind, int iBy, int iMinutes, const QString& sReason)
{
    LeaveRecord leave = {};
    leave.kind = iKind;
    leave.by = iBy;
    leave.minutes = iMinutes;
    FieldText::Write(leave.reason, sReason);
    return leave;
}

// Column-1 texts (the names) of a group's child rows, in the order the list shows them.
QStringList RowNames(const QTreeWidgetItem* pGroup)
{
    QStringList aNames;
    for (int i = 0; i < pGroup->childCount(); ++i)
        aNames << pGroup->child(i)->text(1);
    return aNames;
}

} // namespace

class TestPlayerList : public QObject {
    Q_OBJECT
private:
    // Fake network environment: it supplies the platform settings (such as "EnterExit") and the
    // log that tests read, and it stays alive across all test functions, so log counts must be
    // taken relative to a starting count.
    CFakeNetworkEnvironment m_env;
    // Lobby made by the last Open; cleanup deletes every lobby and resets this to null, so each
    // test function starts without one.
    CLobby* m_pLobby = nullptr;

    // The fake connection behind the most recently joined lobby; it exists only after Open has
    // called JoinLobby, and everything queued on it runs at the next Poll.
    CFakeLobbyConnection* Connection() { return FakeNetwork().LastLobby(); }
    // Moves the clock forward before the lobby timer runs, so queued events are handled at the new
    // time. The default 10 ms stays well inside the 1200 ms redraw interval, so a plain Poll
    // handles events without a flush; Poll(1300) crosses the interval and flushes.
    void Poll(qint64 iMs = 10)
    {
        s_iNowMs += iMs;
        m_pLobby->procLobbyTimer();
    }
    // A connected lobby after its first refresh, with the local player (access level) in it.
    void Open(int iLocalAccess = 0, bool bGold = false, bool bRated = false)
    {
        // The queued steps mirror a server's first refresh: connected, refresh start, the local
        // player as id 1 with the given access, gold flag and clan tag, then refresh end.
        // Poll(2000) handles them all and passes the 1200 ms interval, so the local row is already
        // drawn.
        const LobbyDescriptor record = Lobby(bRated);
        CGUI::Instance()->JoinLobby(&record, -1);
        m_pLobby = CGUI::Instance()->GetLobbies().last();
        Connection()->QueueEvent(LNE_Connected);
        Connection()->QueueEvent(LNE_RefreshLobbyStateStart);
        // The lambda copies iLocalAccess and bGold because it runs only at the Poll below, after
        // the queueing call has returned.
        Connection()->Queue([=](ILobbyGUI* pGUI) {
            PlayerRecord me = Record(QStringLiteral("me"), iLocalAccess, true);
            me.goldMember = bGold ? 1 : 0;
            FieldText::Write(me.clanTag, QStringLiteral("C"));
            pGUI->PlayerConnect(1, &me);
        });
        Connection()->QueueEvent(LNE_RefreshLobbyStateEnd);
        Poll(2000);
    }
    // The record is copied into the lambda by [=], since it runs at the next Poll and the caller's
    // record, often a temporary, is gone by then.
    void Arrive(int iId, const PlayerRecord& record)
    {
        Connection()->Queue([=](ILobbyGUI* pGUI) { pGUI->PlayerConnect(iId, &record); });
    }
    void Depart(int iId, const LeaveRecord& leave)
    {
        // The leave record is copied the same way; the player's row stays until the next flush, as
        // departureBeforeFlushIsSafe checks.
        Connection()->Queue([=](ILobbyGUI* pGUI) { pGUI->PlayerDisconnect(iId, &leave); });
    }
    QTreeWidgetItem* Group(const QString& sName) { return m_pLobby->UserList->GetGroup(sName); }
    QString SysText() { return m_pLobby->Chat_Sys->toPlainText(); }
    QString SysHtml() { return m_pLobby->Chat_Sys->toHtml(); }

private slots:
    // The clock source goes in before any lobby exists, so every timer reading in the tests comes
    // from s_iNowMs; the user name "me" is the same name the local player's record carries in
    // Open.
    void initTestCase()
    {
        CClock::SetSource(&TestClock);
        CGUI::Instance()->SetUsername(QStringLiteral("me"), false);
        CGUI::Instance()->GetStyle(QStringLiteral("QLabel"), QStringLiteral("color"));
    }
    // Runs before each test function: recorded calls are cleared and "EnterExit" is turned back
    // on, so a test that turns it off does not silence the next one.
    void init()
    {
        FakeNetwork().ClearRecords();
        m_env.GetPlatform()->SetBool("User", "EnterExit", true);
    }
    // Runs after each test function: message boxes are closed and every lobby window deleted, so
    // VisibleBoxes and GetLobbies start empty in the next test.
    void cleanup()
    {
        CloseBoxes();
        for (CLobby* pLobby : CGUI::Instance()->GetLobbies())
            delete pLobby;
        m_pLobby = nullptr;
    }
    // Hands the clock back to its default source once all tests are done.
    void cleanupTestCase() { CClock::SetSource(nullptr); }

    // Many updates within one interval make one redraw; the last update decides the group.
    void bufferedFlush()
    {
        Open();
        CPlayerList* pList = m_pLobby->UserList;
        // The interval every Poll(1300) below is chosen to cross: 1300 > 1200.
        QCOMPARE(pList->GetRedrawInterval(), 1200u);
        Arrive(2, Record(QStringLiteral("Ann")));
        Arrive(3, Record(QStringLiteral("Bob")));
        // Both arrivals and the first flush happen in this one poll, giving two rows under
        // "Looking".
        Poll(1300);
        QCOMPARE(RowNames(Group(QStringLiteral("Looking"))).size(), 2);
        QTreeWidgetItem* pAnnRow = pList->GetRow(2);
        // Three updates for player 2 in one batch: state to playing, back to not playing, then a
        // rating; the last state decides the group.
        Connection()->Queue([](ILobbyGUI* pGUI) {
            pGUI->PlayerField(2, PF_State, 1);
            pGUI->PlayerField(2, PF_State, 0);
            pGUI->PlayerField(2, PF_Rating, 1500);
        });
        // 100 ms after the flush is inside the interval: the row object is still the old one, and
        // the three updates make a single buffered entry for player 2.
        Poll(100);
        QCOMPARE(pList->GetRow(2), pAnnRow); // not yet: within the interval
        QCOMPARE(pList->GetBufferSize(), 1);
        // 100 + 1200 = 1300 ms since the last flush crosses the interval: the row is drawn anew (a
        // different item) and, its final state being 0, lands back in "Looking".
        Poll(1200);
        QVERIFY(pList->GetRow(2) != pAnnRow);
        QCOMPARE(pList->GetRow(2)->parent(), Group(QStringLiteral("Looking")));
        QCOMPARE(Group(QStringLiteral("Looking"))->text(0), QStringLiteral("Looking (2)"));
        // The total counts all three players: the local one, Ann and Bob.
        QCOMPARE(Group(QStringLiteral("Total Players"))->text(0), QStringLiteral("Total Players (3)"));
        QVERIFY(Group(QStringLiteral("Playing"))->isHidden());
        QVERIFY(Group(QStringLiteral("Friends"))->isHidden());

        // An update then a removal in one interval leaves no row.
        Connection()->Queue([](ILobbyGUI* pGUI) { pGUI->PlayerField(3, PF_State, 1); });
        // Bob's state change and his departure share one interval; the removal wins, so the flush
        // draws no row for him and both counts drop by one.
        const LeaveRecord leave = Leave(0, 0, 0, QString());
        Depart(3, leave);
        Poll(1300);
        QVERIFY(!pList->HasRow(3));
        QCOMPARE(Group(QStringLiteral("Looking"))->text(0), QStringLiteral("Looking (1)"));
        QCOMPARE(Group(QStringLiteral("Total Players"))->text(0), QStringLiteral("Total Players (2)"));
        QVERIFY(Group(QStringLiteral("Playing"))->isHidden());
    }

    // A departed player's row stays until the next flush: sorting and hovering it then is safe.
    void departureBeforeFlushIsSafe()
    {
        Open();
        CPlayerList* pList = m_pLobby->UserList;
        // Ten players, ids 2 to 11, all under "Looking" after the flush.
        for (int i = 2; i < 12; ++i)
            Arrive(i, Record(QStringLiteral("p%1").arg(i)));
        Poll(1300);
        QTreeWidgetItem* pRow = pList->GetRow(5);
        // Poll(10) stays inside the interval: the lobby forgets player 5 at once while his row
        // stays in the list until the next flush.
        Depart(5, Leave(0, 0, 0, QString()));
        Poll(10);
        QVERIFY(!m_pLobby->HasPlayer(5));
        QCOMPARE(pRow->parent(), Group(QStringLiteral("Looking")));
        // Sorting on each of the three columns while the row of a departed player is still in the
        // list must not touch his record; the row then maps to no player id, hence -1.
        pList->sortByColumn(0, Qt::DescendingOrder);
        pList->sortByColumn(2, Qt::AscendingOrder);
        pList->sortByColumn(1, Qt::AscendingOrder);
        QCOMPARE(pList->PlayerIdOfItem(pRow), -1);
        // The list must be shown for visualItemRect to give a real position; the mouse move then
        // hovers the stale row.
        pList->show();
        const QPoint at = pList->visualItemRect(pRow).center();
        QMouseEvent move(QEvent::MouseMove, at, pList->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(pList->viewport(), &move);
        // This flush removes the row: ten arrivals less the one departure leave 9 rows under
        // "Looking".
        Poll(1300);
        QVERIFY(!pList->HasRow(5));
        QCOMPARE(Group(QStringLiteral("Looking"))->childCount(), 9);
        // The same id arriving again gets a fresh record and row.
        Arrive(5, Record(QStringLiteral("again")));
        Poll(1300);
        QCOMPARE(pList->GetRow(5)->text(1), QStringLiteral("again"));
        QCOMPARE(m_pLobby->FindPlayerInfo(5)->GetName(), QStringLiteral("again"));
    }

    void arrivalLines()
    {
        // Open's refresh announces the local player once in Chat_Sys.
        Open();
        // The local player's own first arrival during the refresh is announced.
        QVERIFY(SysText().contains(QStringLiteral("<me has entered the Lobby>")));
        // A name with markup, a %1 placeholder, an ampersand and quotes must appear literally in
        // the plain text, and the HTML must not contain the raw "<b>Zo" tag, so the name is
        // escaped and not expanded as an argument.
        Arrive(2, Record(QStringLiteral("<b>Zoë</b> %1 & \"q\"")));
        Poll();
        QVERIFY2(SysText().contains(QString::fromUtf8("<<b>Zoë</b> %1 & \"q\" has entered the Lobby>")),
                 qPrintable(SysText()));
        QVERIFY(!SysHtml().contains(QStringLiteral("<b>Zo")));
        // During a refresh the others come in silently.
        Connection()->QueueEvent(LNE_RefreshLobbyStateStart);
        for (int i = 10; i < 60; ++i)
            Arrive(i, Record(QStringLiteral("quiet%1").arg(i)));
        Poll();
        QVERIFY(!SysText().contains(QStringLiteral("quiet")));
    }

    // A refresh takes the user's record out and brings it back: his arrival was announced
    // when he came in, and no refresh announces it again.
    void ownArrivalOnce_data()
    {
        // Each row repeats the refresh that many times in one run.
        QTest::addColumn<int>("refreshes");
        QTest::newRow("one refresh") << 1;
        QTest::newRow("three refreshes") << 3;
    }
    void ownArrivalOnce()
    {
        QFETCH(int, refreshes);
        Open();
        const QString sLine = QStringLiteral("<me has entered the Lobby>");
        // After Open the arrival line for "me" is there exactly once.
        QCOMPARE(SysText().count(sLine), 1);
        for (int i = 0; i < refreshes; ++i) {
            // Each refresh reports the local player (id 1) and Ann again; the local id must stay 1
            // after each.
            Connection()->QueueEvent(LNE_RefreshLobbyStateStart);
            Connection()->Queue([](ILobbyGUI* pGUI) {
                const PlayerRecord me = Record(QStringLiteral("me"), 0, true);
                const PlayerRecord ann = Record(QStringLiteral("Ann"));
                pGUI->PlayerConnect(1, &me);
                pGUI->PlayerConnect(2, &ann);
            });
            Connection()->QueueEvent(LNE_RefreshLobbyStateEnd);
            Poll(1300);
            QCOMPARE(m_pLobby->GetLocalPlayerId(), 1);
        }
        // After the refreshes neither Chat_Sys nor Chat_All holds any arrival line, neither a
        // repeat for "me" nor one for Ann, whose arrival came inside a refresh.
        QVERIFY2(!SysText().contains(QStringLiteral("has entered")), qPrintable(SysText()));
        QVERIFY(!m_pLobby->Chat_All->toPlainText().contains(QStringLiteral("has entered")));
        // Others arriving after the refresh are announced as before.
        Arrive(3, Record(QStringLiteral("Bob")));
        Poll();
        QVERIFY(SysText().contains(QStringLiteral("<Bob has entered the Lobby>")));
        QCOMPARE(SysText().count(sLine), 0);
    }

    // A lobby above the players the window is built for says so in the log once, not at
    // every departure; another lobby window says it once for itself.
    void crowdLoggedOncePerLobby()
    {
        // With "EnterExit" off the thousand arrivals write no chat lines; only the log line is
        // counted.
        m_env.GetPlatform()->SetBool("User", "EnterExit", false);
        const QString sLine = QStringLiteral("players in the lobby, more than 1000");
        // The log outlives each test function, so the count is taken against what was already
        // there.
        const int nBefore = m_env.ReadLog().count(sLine);
        // Two lobby windows in turn, each opened by Open and left open until cleanup.
        for (int iWindow = 0; iWindow < 2; ++iWindow) {
            Open();
            Connection()->Queue([](ILobbyGUI* pGUI) {
                // Ids 2 to 1009 are 1008 players; with the local player that makes 1009, above the
                // 1000 in the log line.
                for (int i = 2; i < 1010; ++i) {
                    const PlayerRecord record = Record(QStringLiteral("p%1").arg(i));
                    pGUI->PlayerConnect(i, &record);
                }
            });
            Poll(1300);
            // Four departures in the crowded lobby must not repeat the line: each window adds one
            // line, so after window 0 the count is nBefore + 1 and after window 1 it is nBefore +
            // 2.
            for (int i = 2; i < 6; ++i)
                Depart(i, Leave(0, 0, 0, QString()));
            Poll(1300);
            QCOMPARE(m_env.ReadLog().count(sLine), nBefore + iWindow + 1);
        }
    }

    void departureLines_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("by");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("line");
        // Kind 0 and an unknown kind such as 9 both read as leaving.
        QTest::newRow("left") << 0 << 0 << 0 << "" << "<Ann has deserted the Lobby>";
        QTest::newRow("other kind") << 9 << 0 << 0 << "" << "<Ann has deserted the Lobby>";
        // A "by" of -1 names the server; a reason, when given, is added in brackets.
        QTest::newRow("by the server") << 1 << -1 << 0 << "" << "<Ann has been kicked by the server>";
        QTest::newRow("kind 2 by the server") << 2 << -1 << 0 << "spam"
                                              << "<Ann has been kicked by the server [Reason: spam]>";
        // A "by" of 1 is the local player's id, so his name "me" is shown after '#'.
        QTest::newRow("kicked by a player") << 2 << 1 << 0 << "" << "<Ann has been kicked by #me>";
        // Kind 3 is a ban: with 30 minutes it names the length, with 0 it reads as permanent.
        QTest::newRow("banned 30") << 3 << -1 << 30 << "" << "<Ann has been banned by the server for 30 minute(s)>";
        QTest::newRow("banned for good") << 3 << 1 << 0 << "" << "<Ann has been permanently banned by #me>";
        // A "by" id with no player behind it (77) reads as a player who has left.
        QTest::newRow("by someone gone") << 2 << 77 << 0 << "" << "<Ann has been kicked by a player who has left>";
        // The reason goes into the line as text: its markup and %1/%2 placeholders show as typed.
        QTest::newRow("hostile reason") << 2 << -1 << 0 << "<b>%1 & %2</b>"
                                        << "<Ann has been kicked by the server [Reason: <b>%1 & %2</b>]>";
        QTest::newRow("non-ASCII reason") << 2 << -1 << 0 << QString::fromUtf8("Grüße")
                                          << QString::fromUtf8("<Ann has been kicked by the server [Reason: Grüße]>");
    }
    void departureLines()
    {
        QFETCH(int, kind);
        QFETCH(int, by);
        QFETCH(int, minutes);
        QFETCH(QString, reason);
        QFETCH(QString, line);
        // The local player has access level 1 here; the tests only vary who departs and how.
        Open(1);
        // Arrival and departure go in one poll: the departure line must still name Ann.
        Arrive(2, Record(QStringLiteral("Ann")));
        Depart(2, Leave(kind, by, minutes, reason));
        Poll();
        QVERIFY2(SysText().contains(line), qPrintable(SysText()));
        // The reason's markup must be escaped in the HTML, not turned into a bold tag.
        QVERIFY(!SysHtml().contains(QStringLiteral("<b>%1")));
        // Someone else's departure opens no box.
        QVERIFY(VisibleBoxes().isEmpty());
    }

    void noLinesWithEnterExitOff()
    {
        // With "EnterExit" off neither Ann's arrival nor her departure writes a line.
        m_env.GetPlatform()->SetBool("User", "EnterExit", false);
        Open();
        Arrive(2, Record(QStringLiteral("Ann")));
        Depart(2, Leave(0, 0, 0, QString()));
        Poll();
        QVERIFY(!SysText().contains(QStringLiteral("Ann")));
    }

    // The local player's own ban: one box, and nothing reaches for his record afterwards.
    void localBanBox()
    {
        Open();
        Arrive(2, Record(QStringLiteral("Ann")));
        // Id 1 is the local player from Open: a 30-minute ban by the server (-1) with a reason
        // that holds a %1 placeholder.
        Depart(1, Leave(3, -1, 30, QStringLiteral("flood %1")));
        Poll();
        const QList<QMessageBox*> aBoxes = VisibleBoxes();
        QCOMPARE(aBoxes.size(), 1);
        // The box text is built like the chat line but says "You", and the %1 in the reason stays
        // literal.
        QCOMPARE(aBoxes.first()->windowTitle(), QStringLiteral("Lobby Error"));
        QCOMPARE(aBoxes.first()->text(), QStringLiteral("You have been banned by the server for 30 minute(s) [Reason: flood %1]"));
        // After his own departure the lobby has no local player id (-1).
        QCOMPARE(m_pLobby->GetLocalPlayerId(), -1);
        // A lost connection afterwards shows no second box; later events are harmless.
        Connection()->QueueError(unsigned(ERR_ConnectionLost));
        Connection()->Queue([](ILobbyGUI* pGUI) {
            pGUI->PlayerField(2, PF_Muted, 1);
            pGUI->PlayerField(2, PF_Rating, 3);
        });
        Poll(1300);
        QCOMPARE(VisibleBoxes().size(), 1);
    }

    // The user's own departure is told by its box whatever "Enter / Exit System Messages"
    // says, and the lost connection that follows adds no box of its own.
    void localKickBox_data()
    {
        QTest::addColumn<bool>("enterExit");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("text");
        // Each row checks one box text; the rows with messages off show that the box does not
        // depend on "EnterExit".
        QTest::newRow("kicked") << true << 2 << 0 << "" << "You have been kicked by the server";
        QTest::newRow("kicked, messages off") << false << 2 << 0 << "" << "You have been kicked by the server";
        QTest::newRow("banned, messages off") << false << 3 << 0 << "" << "You have been permanently banned by the server";
        QTest::newRow("banned 5, messages off") << false << 3 << 5 << ""
                                                << "You have been banned by the server for 5 minute(s)";
        QTest::newRow("left, messages off") << false << 0 << 0 << "" << "You have deserted the Lobby";
        // Kind 1 with a reason also reads as a kick, and the reason's markup, quotes and
        // placeholders show as typed.
        QTest::newRow("hostile reason, messages off") << false << 1 << 0 << "<b>%1</b> & \"%2\""
            << "You have been kicked by the server [Reason: <b>%1</b> & \"%2\"]";
        QTest::newRow("non-ASCII reason, messages off") << false << 1 << 0 << QString::fromUtf8("Grüße ✓")
            << QString::fromUtf8("You have been kicked by the server [Reason: Grüße ✓]");
    }
    void localKickBox()
    {
        QFETCH(bool, enterExit);
        QFETCH(int, kind);
        QFETCH(int, minutes);
        QFETCH(QString, reason);
        QFETCH(QString, text);
        m_env.GetPlatform()->SetBool("User", "EnterExit", enterExit);
        Open();
        // The local player (id 1) departs by the server's hand with the row's kind, minutes and
        // reason.
        Depart(1, Leave(kind, -1, minutes, reason));
        Poll();
        QCOMPARE(VisibleBoxes().size(), 1);
        QCOMPARE(VisibleBoxes().first()->text(), text);
        // The lost connection that follows must leave the one box unchanged.
        Connection()->QueueError(unsigned(ERR_ConnectionLost));
        Poll();
        QCOMPARE(VisibleBoxes().size(), 1);
        QCOMPARE(VisibleBoxes().first()->text(), text);
    }

    void fields()
    {
        Open();
        Arrive(2, Record(QStringLiteral("Ann")));
        Poll(1300);
        CPlayerInfo* pAnn = m_pLobby->FindPlayerInfo(2);
        // The reported ping of 200 from Record is stored as 48.
        QCOMPARE(pAnn->ping, 48);
        // A ping with the same icon: stored, no redraw.
        Connection()->Queue([](ILobbyGUI* pGUI) { pGUI->PlayerField(2, PF_Ping, 300); });
        Poll();
        QCOMPARE(pAnn->ping, 73);
        QCOMPARE(m_pLobby->UserList->GetBufferSize(), 0);
        // A reported 1000 changes the icon: one entry goes into the redraw buffer.
        Connection()->Queue([](ILobbyGUI* pGUI) { pGUI->PlayerField(2, PF_Ping, 1000); });
        Poll();
        QCOMPARE(m_pLobby->UserList->GetBufferSize(), 1);
        // Any nonzero muted value is stored as 1.
        Connection()->Queue([](ILobbyGUI* pGUI) { pGUI->PlayerField(2, PF_Muted, 5); });
        Poll();
        QCOMPARE(int(pAnn->muted), 1);
        // A state that is neither 0 nor 1: not playing.
        Connection()->Queue([](ILobbyGUI* pGUI) { pGUI->PlayerField(2, PF_State, 7); });
        Poll(1300);
        QCOMPARE(m_pLobby->UserList->GetRow(2)->parent(), Group(QStringLiteral("Looking")));
        // Playing moves the row to "Playing" and takes its ping icon away.
        Connection()->Queue([](ILobbyGUI* pGUI) { pGUI->PlayerField(2, PF_State, 1); });
        Poll(1300);
        QVERIFY(m_pLobby->UserList->GetRow(2)->icon(0).isNull());
        QCOMPARE(m_pLobby->UserList->GetRow(2)->parent()->text(0), QStringLiteral("Playing (1)"));
    }

    // What a row shows besides its texts, by the kind of player: Tahoma 8, bold for the user
    // and for staff not playing; the ping icon unless playing; the state's colour for the
    // texts and the list's background colour for the icon column, none at level 5.
    void rowLook_data()
    {
        // access is the player's level (1 administrator, 2 and 3 moderator, by the row names),
        // noRank drops his rank, state 1 is playing, game -1 is no game, and level is the
        // performance level set for the flush; bold, icon and colour are what the row must show.
        QTest::addColumn<int>("access");
        QTest::addColumn<bool>("noRank");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("game");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("icon");
        QTest::addColumn<QString>("colour");
        QTest::newRow("looking") << 0 << false << 0 << -1 << 0 << false << true << "looking-color";
        QTest::newRow("waiting") << 0 << false << 0 << 2 << 0 << false << true << "waiting-color";
        QTest::newRow("playing") << 0 << false << 1 << 2 << 0 << false << false << "playing-color";
        QTest::newRow("administrator") << 1 << false << 0 << -1 << 0 << true << true << "admin-color";
        QTest::newRow("moderator, waiting") << 2 << false << 0 << 1 << 0 << true << true << "mod-color";
        QTest::newRow("plus moderator") << 3 << false << 0 << -1 << 0 << true << true << "mod-color";
        // Without the rank prefix an administrator looks like any player looking for a game.
        QTest::newRow("administrator without rank") << 1 << true << 0 << -1 << 0 << false << true << "looking-color";
        QTest::newRow("administrator playing") << 1 << false << 1 << -1 << 0 << false << false << "playing-color";
        // At level 5 the row gets no foreground colour at all, shown by the empty colour name.
        QTest::newRow("level 5") << 1 << false << 0 << -1 << 5 << true << true << "";
    }
    void rowLook()
    {
        QFETCH(int, access);
        QFETCH(bool, noRank);
        QFETCH(int, state);
        QFETCH(int, game);
        QFETCH(int, level);
        QFETCH(bool, bold);
        QFETCH(bool, icon);
        QFETCH(QString, colour);
        Open();
        PlayerRecord record = Record(QStringLiteral("Ann"), access);
        record.noRankPrefix = noRank ? 1 : 0;
        record.state = state;
        Arrive(2, record);
        Poll();
        // The game is set straight on the record after the arrival's poll, so the next flush draws
        // the row with it: -1 draws as looking, 2 as waiting.
        m_pLobby->FindPlayerInfo(2)->game = game;
        // The performance level holds only for this flush and is set back at once, so later tests
        // draw at level 0.
        CGUITestAccess::SetPerfLevel(level);
        Poll(1300);
        CGUITestAccess::SetPerfLevel(0);
        CGUI* pGUI = CGUI::Instance();
        // Both rows, the local player's (1) and Ann's (2), share the font rules; the local row is
        // bold whatever Ann's kind.
        for (int iPlayer : {1, 2}) {
            const QTreeWidgetItem* pRow = m_pLobby->UserList->GetRow(iPlayer);
            QVERIFY(pRow);
            for (int iColumn = 0; iColumn < 3; ++iColumn) {
                const QFont font = pRow->font(iColumn);
                QCOMPARE(font.family(), QStringLiteral("Tahoma"));
                QCOMPARE(font.pointSize(), 8);
                QCOMPARE(font.bold(), iPlayer == 1 || bold);
                QVERIFY(!font.italic());
            }
            // No row carries an icon in the name column.
            QVERIFY(!pRow->data(1, Qt::DecorationRole).isValid());
        }
        const QTreeWidgetItem* pRow = m_pLobby->UserList->GetRow(2);
        QCOMPARE(!pRow->icon(0).isNull(), icon);
        // The shown icon is compared pixel for pixel at 16 by 16 with the theme's gp.png scaled to
        // the same size.
        if (icon)
            QCOMPARE(pRow->icon(0).pixmap(16).toImage(),
                     QPixmap(pGUI->GetThemeFolder() + QStringLiteral("Icons/gp.png")).scaled(16, 16).toImage());
        if (colour.isEmpty()) {
            for (int iColumn = 0; iColumn < 3; ++iColumn)
                QVERIFY(!pRow->data(iColumn, Qt::ForegroundRole).isValid());
            return;
        }
        // The colour name is looked up in the theme's "PlayerList" style and must exist there.
        const QColor stateColour = pGUI->GetStyleColor(QStringLiteral("PlayerList"), colour);
        QVERIFY(stateColour.isValid());
        QCOMPARE(pRow->foreground(1).color(), stateColour);
        QCOMPARE(pRow->foreground(2).color(), stateColour);
        // The icon column's foreground takes the tree's background colour rather than the state's
        // colour.
        QCOMPARE(pRow->foreground(0).color(),
                 pGUI->GetStyleColor(QStringLiteral("QTreeWidget"), QStringLiteral("background-color")));
        QCOMPARE(pRow->foreground(1).style(), Qt::SolidPattern);
    }

    // Rows of one kind share their font and icon instead of a copy each.
    void rowsShareTheirLook()
    {
        // Four players of the same kind, ids 2 to 5, drawn in one flush.
        Open();
        for (int i = 2; i < 6; ++i)
            Arrive(i, Record(QStringLiteral("p%1").arg(i)));
        Poll(1300);
        const QTreeWidgetItem* pFirst = m_pLobby->UserList->GetRow(2);
        for (int i = 3; i < 6; ++i) {
            const QTreeWidgetItem* pRow = m_pLobby->UserList->GetRow(i);
            // isCopyOf holds only when two fonts share their data: each row uses one font for all
            // its columns, the same font as the first row, and equal cache keys mean one shared
            // icon.
            QVERIFY(pRow->font(1).isCopyOf(pFirst->font(1)));
            QVERIFY(pRow->font(0).isCopyOf(pFirst->font(2)));
            QCOMPARE(pRow->icon(0).cacheKey(), pFirst->icon(0).cacheKey());
        }
    }

    // Rows stay in the header's order through flushes that add, change, move and remove
    // players, also after a click on a column header; each flush places the rows it
    // changes and leaves the others where they are, without sorting the list again. In
    // ping order a ping moves its row also when its picture stays, or when its player
    // plays and shows none.
    void orderKeptThroughFlushes_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<Qt::SortOrder>("order");
        QTest::addColumn<QString>("changes");
        // Name, rating and ping columns, each ascending and descending, each with three kinds of
        // change: 3 × 2 × 3 = 18 rows.
        const std::pair<int, QString> aColumns[] = {{1, "name"}, {2, "rating"}, {0, "ping"}};
        for (const auto& [iColumn, sColumn] : aColumns) {
            for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
                const QString sRow = sColumn + (order == Qt::DescendingOrder ? QStringLiteral(", descending") : QString());
                QTest::newRow(qPrintable(sRow)) << iColumn << order << "fields";
                for (const QString sChanges : {"pings under one picture", "pings of playing players"})
                    QTest::newRow(qPrintable(sRow + QStringLiteral(": ") + sChanges)) << iColumn << order << sChanges;
            }
        }
    }
    void orderKeptThroughFlushes()
    {
        QFETCH(int, column);
        QFETCH(Qt::SortOrder, order);
        QFETCH(QString, changes);
        // A rated lobby, so the list has the rating column to sort by.
        Open(0, false, true);
        CPlayerList* pList = m_pLobby->UserList;
        pList->resize(250, 400);
        pList->show();
        Connection()->Queue([](ILobbyGUI* pGUI) {
            for (int i = 2; i < 200; ++i) {
                // Names start with a letter from i * 7 % 26 and end with i: for i = 2 that is 'a'
                // + 14, "o Spieler ü2". Every 31st player is staff: 3 - i % 2 gives 2 for i = 31
                // and 3 for i = 62.
                PlayerRecord record = Record(QString::fromUtf8("%1 Spieler ü%2").arg(QChar(u'a' + i * 7 % 26)).arg(i),
                                             i % 31 == 0 ? 3 - i % 2 : 0);
                // For i = 2 the rating is 1000 + 74 = 1074 and the reported ping 10 + 106 = 116;
                // every fourth player (i % 4 == 0) is playing.
                record.rating = 1000 + i * 37 % 300;
                record.ping = 10 + i * 53 % 3000;
                record.state = i % 4 == 0 ? 1 : 0;
                pGUI->PlayerConnect(i, &record);
            }
        });
        Poll(1300);
        // The user clicks the header until it shows the order asked for.
        const QPoint header(pList->header()->sectionViewportPosition(column) + 5, pList->header()->height() / 2);
        // A click on a new column sorts it, a click on the sorted one reverses it; three clicks at
        // most are enough to reach either order, and the loop stops as soon as the header shows
        // it.
        for (int i = 0; i < 3 && (pList->header()->sortIndicatorSection() != column
                                  || pList->header()->sortIndicatorOrder() != order); ++i)
            QTest::mouseClick(pList->header()->viewport(), Qt::LeftButton, Qt::NoModifier, header);
        QCOMPARE(pList->header()->sortIndicatorSection(), column);
        QCOMPARE(pList->header()->sortIndicatorOrder(), order);
        QCOMPARE(MisplacedRow(pList), QString());
        for (int iPass = 0; iPass < 4; ++iPass) {
            // Rows 3 to 6, one per pass, are made current; each must still be current after its
            // flush.
            QTreeWidgetItem* pKept = pList->GetRow(3 + iPass);
            pList->setCurrentItem(pKept);
            // A few changes, then (third pass) a wave larger than the rest of the list.
            const int nChanges = iPass == 2 ? 150 : 5;
            QList<std::array<int, 3>> aFields;
            for (int k = 0; k < nChanges; ++k) {
                // Players 10 to 198 are picked by a stride of 13: pass 1, k = 2 gives 10 + (41 +
                // 26) % 189 = 77.
                const int iPlayer = 10 + (iPass * 41 + k * 13) % 189;
                // The "fields" variant gives each picked player a new rating and ping, and every
                // third one a new state.
                if (changes == QLatin1String("fields")) {
                    aFields.append({iPlayer, PF_Rating, 900 + (k * 71 + iPass) % 500});
                    aFields.append({iPlayer, PF_Ping, 5 + (k * 97 + iPass * 11) % 3000});
                    if (k % 3 == 0)
                        aFields.append({iPlayer, PF_State, (k + iPass) % 2});
                    continue;
                }
                // The other variants skip players already gone (earlier passes remove 199, 198,
                // ...) and those whose playing state does not match the variant.
                if (!m_pLobby->HasPlayer(iPlayer))
                    continue;
                const CPlayerInfo* pInfo = m_pLobby->FindPlayerInfo(iPlayer);
                if ((pInfo->state == 1) != changes.endsWith(QLatin1String("playing players")))
                    continue;
                // Another reported ping, under the same picture as the player's own.
                for (int iReported = (k * 97 + iPass * 11) % 3000;; iReported = (iReported + 1) % 3000) {
                    const int iPing = CPlayerInfo::ScalePing(iReported);
                    if (iPing != pInfo->ping && CPlayerInfo::GetPingIcon(iPing) == CPlayerInfo::GetPingIcon(pInfo->ping)) {
                        aFields.append({iPlayer, PF_Ping, iReported});
                        break;
                    }
                }
            }
            // aFields and iPass are copied into the lambda, which runs at the Poll below.
            Connection()->Queue([iPass, aFields](ILobbyGUI* pGUI) {
                for (const std::array<int, 3>& field : aFields)
                    pGUI->PlayerField(field[0], unsigned(field[1]), field[2]);
                const LeaveRecord leave = {};
                // Each pass also removes one player (199, 198, 197, 196) and adds one (300 to 303)
                // with a reported ping of 100, 800, 1500 or 2200.
                pGUI->PlayerDisconnect(200 - iPass - 1, &leave);
                PlayerRecord record = Record(QStringLiteral("new %1").arg(iPass));
                record.ping = 100 + iPass * 700;
                pGUI->PlayerConnect(300 + iPass, &record);
            });
            // layoutChanged counts whole-model sorts during the flush; the flush must place rows
            // without one.
            QSignalSpy sorts(pList->model(), &QAbstractItemModel::layoutChanged);
            Poll(1300);
            // Reading the rows runs any sort Qt has put off: the flush leaves none to do.
            const QString sMisplaced = MisplacedRow(pList);
            QVERIFY2(sMisplaced.isEmpty(), qPrintable(QStringLiteral("pass %1: %2").arg(iPass).arg(sMisplaced)));
            QCOMPARE(sorts.count(), 0);
            QCOMPARE(pList->currentItem(), pKept);
            int nRows = 0;
            for (int g = 0; g < pList->topLevelItemCount(); ++g)
                nRows += pList->topLevelItem(g)->childCount();
            // Each player still in the lobby has exactly one row under the groups.
            QCOMPARE(nRows, m_pLobby->GetPlayerCount());
        }
    }

    // The row the user clicked (a right-click for its menu as well) stays current when its
    // player changes, moves to another group or leaves, and the list stays where the user
    // scrolled it: the flush that redraws the row makes no neighbour current to scroll to.
    void currentRowKeptThroughFlushes_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<int>("field"); // -1: the player leaves
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("bottom"); // scrolled to the end of the list, else near its top
        QTest::newRow("click, ping") << Qt::LeftButton << int(PF_Ping) << 2900 << false;
        QTest::newRow("right-click, ping") << Qt::RightButton << int(PF_Ping) << 2900 << false;
        QTest::newRow("right-click, rating") << Qt::RightButton << int(PF_Rating) << 1999 << false;
        QTest::newRow("click, to another group") << Qt::LeftButton << int(PF_State) << 1 << false;
        QTest::newRow("click, leaves") << Qt::LeftButton << -1 << 0 << false;
        QTest::newRow("click, ping, at the end") << Qt::LeftButton << int(PF_Ping) << 2900 << true;
        QTest::newRow("click, to another group, at the end") << Qt::LeftButton << int(PF_State) << 1 << true;
    }
    void currentRowKeptThroughFlushes()
    {
        QFETCH(Qt::MouseButton, button);
        QFETCH(int, field);
        QFETCH(int, value);
        QFETCH(bool, bottom);
        Open(0, false, true);
        CPlayerList* pList = m_pLobby->UserList;
        pList->resize(250, 300);
        pList->show();
        for (int i = 2; i < 80; ++i)
            Arrive(i, Record(QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0'))));
        Poll(1300);
        const int iPlayer = 40;
        // The row is scrolled into view first, so the click lands on it.
        pList->scrollToItem(pList->GetRow(iPlayer));
        QTest::mouseClick(pList->viewport(), button, Qt::NoModifier,
                          pList->visualItemRect(pList->GetRow(iPlayer)).center());
        QCOMPARE(pList->CurrentPlayerId(), iPlayer);
        const QList<QTreeWidgetItem*> aSelected = pList->selectedItems();
        QScrollBar* pBar = pList->verticalScrollBar();
        // The view is then scrolled away from the clicked row, to the end or two steps past the
        // top, and that scroll position must survive the flush.
        pBar->setValue(bottom ? pBar->maximum() : pBar->minimum() + 2);
        const int iScrolled = pBar->value();
        Connection()->Queue([=](ILobbyGUI* pGUI) {
            if (field == -1) {
                const LeaveRecord leave = {};
                pGUI->PlayerDisconnect(iPlayer, &leave);
            } else {
                pGUI->PlayerField(iPlayer, unsigned(field), value);
            }
            // Rows above and below change as well.
            for (int i = 10; i < 70; i += 3)
                pGUI->PlayerField(i + 1, PF_Rating, 1234 + i);
        });
        Poll(1300);
        QCOMPARE(pBar->value(), iScrolled);
        // A departed player leaves nothing current and nothing selected.
        if (field == -1) {
            QCOMPARE(pList->CurrentPlayerId(), -1);
            QVERIFY(pList->selectedItems().isEmpty());
            return;
        }
        QCOMPARE(pList->currentItem(), pList->GetRow(iPlayer));
        // What the click selected is the player's new row.
        QCOMPARE(pList->selectedItems().size(), aSelected.size());
        for (QTreeWidgetItem* pRow : pList->selectedItems())
            QCOMPARE(pRow, pList->GetRow(iPlayer));
    }

    // The list names the window that owns it, found three parents up from the form's.
    void createdNamesItsOwner()
    {
        Open();
        // The list writes its owner's name to the log when it is built.
        QVERIFY2(m_env.ReadLog().contains(QStringLiteral("CPlayerList created! Parent=MainWindow")),
                 qPrintable(m_env.ReadLog()));
    }
    void ratedColumns_data()
    {
        QTest::addColumn<bool>("rated");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QList<int>>("widths");
        // The names take what the status and the rating leave.
        QTest::newRow("rated") << true << QStringList({"P", "Player", "Rating"}) << QList<int>({27, -1, 50});
        QTest::newRow("unrated") << false << QStringList({"P", "Player"}) << QList<int>({27, 110});
    }
    void ratedColumns()
    {
        QFETCH(bool, rated);
        QFETCH(QStringList, headers);
        QFETCH(QList<int>, widths);
        Open(0, false, rated);
        CPlayerList* pList = m_pLobby->UserList;
        QCOMPARE(pList->columnCount(), int(headers.size()));
        // The columns take up the list's whole width, the last never less than its own.
        for (int i = 0; i < headers.size(); ++i) {
            QCOMPARE(pList->headerItem()->text(i), headers.at(i));
            // A stretched column is checked by its resize mode, a column before the last by its
            // exact width, and the last by the floor its own width sets.
            if (widths.at(i) < 0)
                QCOMPARE(pList->header()->sectionResizeMode(i), QHeaderView::Stretch);
            else if (i + 1 < headers.size())
                QCOMPARE(pList->columnWidth(i), widths.at(i));
            else
                QVERIFY(pList->columnWidth(i) >= widths.at(i));
        }
        // Together the columns fill exactly the viewport's width.
        QCOMPARE(pList->header()->length(), pList->viewport()->width());
    }

    // The row under the pointer is the selection while the pointer moves over the list;
    // a group row selects nothing, and leaving the list clears it.
    void hoverSelectsRowUntilLeaving()
    {
        Open();
        CPlayerList* pList = m_pLobby->UserList;
        Arrive(2, Record(QStringLiteral("Ann")));
        Arrive(3, Record(QStringLiteral("Bob")));
        Poll(1300);
        pList->resize(250, 300);
        pList->show();
        // A mouse move with no button held, sent straight to the viewport at the row's centre.
        auto hover = [pList](QTreeWidgetItem* pRow) {
            const QPoint at = pList->visualItemRect(pRow).center();
            QMouseEvent move(QEvent::MouseMove, at, pList->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(pList->viewport(), &move);
        };
        hover(pList->GetRow(2));
        QCOMPARE(pList->selectedItems(), QList<QTreeWidgetItem*>{pList->GetRow(2)});
        hover(pList->GetRow(3));
        QCOMPARE(pList->selectedItems(), QList<QTreeWidgetItem*>{pList->GetRow(3)});
        // Hovering a group row leaves nothing selected, and the next player row hovered is
        // selected again.
        hover(Group(QStringLiteral("Looking")));
        QVERIFY(pList->selectedItems().isEmpty());
        hover(pList->GetRow(2));
        QCOMPARE(pList->selectedItems(), QList<QTreeWidgetItem*>{pList->GetRow(2)});
        // The pointer leaving the viewport clears the selection.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(pList->viewport(), &leave);
        QVERIFY(pList->selectedItems().isEmpty());
    }

    void contextMenu_data()
    {
        QTest::addColumn<int>("access");
        QTest::addColumn<bool>("gold");
        QTest::addColumn<bool>("self");
        QTest::addColumn<QStringList>("entries");
        // Entries every viewer sees; "Join Game #3" follows from the test setting the player's
        // game to 2.
        const QStringList aCommon{"Send a Message", "Send an Invite", "Friend", "Profile", "Ignore", "Join Game #3"};
        QTest::newRow("player") << 0 << false << false << aCommon;
        // Gold membership adds "Macros"; administrators and moderators also get "Kick", "Ban" and
        // "Mute" before it.
        QTest::newRow("gold member") << 0 << true << false << (aCommon + QStringList{"Macros"});
        QTest::newRow("administrator") << 1 << false << false
                                       << (aCommon + QStringList{"Kick", "Ban", "Mute", "Macros"});
        QTest::newRow("moderator") << 2 << false << false << (aCommon + QStringList{"Kick", "Ban", "Mute", "Macros"});
        // No one is offered to moderate himself.
        QTest::newRow("administrator, own row") << 1 << false << true << (aCommon + QStringList{"Macros"});
        QTest::newRow("moderator, own row") << 2 << false << true << (aCommon + QStringList{"Macros"});
        QTest::newRow("player, own row") << 0 << false << true << aCommon;
    }
    void contextMenu()
    {
        QFETCH(int, access);
        QFETCH(bool, gold);
        QFETCH(bool, self);
        QFETCH(QStringList, entries);
        Open(access, gold);
        // A name with markup, which the menu's header must show escaped (&lt;i&gt;).
        Arrive(2, Record(QStringLiteral("<i>Ann</i>")));
        Poll(1300);
        // The menu is built for the local player's id or for Ann (2), and that player's game is
        // set to 2.
        const int iPlayer = self ? m_pLobby->GetLocalPlayerId() : 2;
        m_pLobby->FindPlayerInfo(iPlayer)->game = 2;
        QMenu* pMenu = m_pLobby->UserList->BuildContextMenu(iPlayer);
        QVERIFY(pMenu);
        QStringList aTexts;
        // Separators and entries without text (the header) are left out of the list compared.
        for (QAction* pAction : pMenu->actions()) {
            if (!pAction->isSeparator() && !pAction->text().isEmpty())
                aTexts << pAction->text();
        }
        QCOMPARE(aTexts, entries);
        QLabel* pHeader = pMenu->findChild<QLabel*>(QStringLiteral("PlayerContextMenuLabel"));
        QVERIFY(pHeader && pHeader->text().contains(self ? QStringLiteral("me") : QStringLiteral("&lt;i&gt;Ann")));
        QCOMPARE(pMenu->defaultAction()->text(), QStringLiteral("Send a Message"));
        // The keys pass over the header: the first Down lands on a command, and Return
        // where the header is leaves the menu open, running nothing.
        QCOMPARE(Texts(KeyStops(pMenu)), Commands(pMenu));
        // With the header active, Return must leave the menu open and run nothing.
        pMenu->setActiveAction(pMenu->actions().constFirst());
        QTest::keyClick(pMenu, Qt::Key_Return);
        QVERIFY(pMenu->isVisible());
        // The menu returned by BuildContextMenu is deleted here by the test.
        delete pMenu;
        // A player who has left gets no menu.
        Depart(2, Leave(0, 0, 0, QString()));
        Poll();
        // Once the player has left, BuildContextMenu returns null for his id.
        QVERIFY(!m_pLobby->UserList->BuildContextMenu(2));
    }

    void staffKickFromMenu()
    {
        // The local player is an administrator, so Ann's menu holds the moderation entries.
        Open(1);
        Arrive(2, Record(QStringLiteral("Ann")));
        Poll(1300);
        QMenu* pMenu = m_pLobby->UserList->BuildContextMenu(2);
        // Triggers the "Ban" entry; the call it sends is checked once the menu is deleted.
        for (QAction* pAction : pMenu->actions()) {
            if (pAction->text() == QLatin1String("Ban"))
                pAction->trigger();
        }
        delete pMenu;
        // The ban goes out for id 2 with an empty reason and 0 minutes.
        QVERIFY(Connection()->m_aCalls.contains(QStringLiteral("Lobby.Ban player=2 reason= minutes=0")));
    }
};

int main(int argc, char** argv)
{
    // Widget tests need a QApplication before any widget is built; qExec then runs every private
    // slot of the test object in order, with init and cleanup around each.
    QApplication app(argc, argv);
    TestPlayerList test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_playerlist.moc"
