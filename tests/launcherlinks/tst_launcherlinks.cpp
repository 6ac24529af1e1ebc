// "kavo://" links and the lookups by name and address against the known lobbies, and
// the room of a link joined by the window it opened, over a scripted lobby connection.
#include "CFakeNetwork.h"
#include "CGUI.h"
#include "CGameRoom.h"
#include "CLobby.h"
#include "CTestEnvironment.h"
#include "FieldText.h"
#include "OwnedAnswer.h"
#include "ServiceCodes.h"
#include "TestBoxes.h"
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstring>

namespace {

// Each join request is shown as its lobby's name and the room index it asks for, in the order CGUI
// keeps them. For example, Alpha@-1 is Alpha with no room.
QStringList Joined()
{
    QStringList aNames;
    for (const auto& request : CGUI::Instance()->GetJoinRequests())
        aNames << QStringLiteral("%1@%2").arg(FieldText::Read(request.first.name)).arg(request.second);
    return aNames;
}

// Room 1 (game=2 in a link) is locked and hosted by player 2; the rest are free.
void QueueRoomList(CFakeLobbyConnection* pConnection)
{
    // The start and end events frame the queued player and room updates, and the lambda runs
    // between them in queue order.
    pConnection->QueueEvent(LNE_RefreshLobbyStateStart);
    pConnection->Queue([](ILobbyGUI* pGUI) {
        PlayerRecord me, host;
        // The records are zeroed so that every field not written below reads as zero or empty.
        std::memset(&me, 0, sizeof me);
        std::memset(&host, 0, sizeof host);
        FieldText::Write(me.name, QStringLiteral("me"));
        me.isLocal = 1;
        FieldText::Write(host.name, QStringLiteral("Cid"));
        pGUI->PlayerConnect(1, &me);
        pGUI->PlayerConnect(2, &host);
        GameDesc desc;
        std::memset(&desc, 0, sizeof desc);
        FieldText::Write(desc.title, QStringLiteral("Locked"));
        desc.hasPassword = 1;
        desc.maxPlayers = 4;
        const PlayerIdList players = {1, {2}};
        // Room index 1 is the room that a link's game=2 reaches, because a link's game number is
        // one above the room index.
        pGUI->GameState(1, &players, &desc);
    });
    pConnection->QueueEvent(LNE_RefreshLobbyStateEnd);
}

} // namespace

// The tests act on the CGUI singleton, so what one test leaves behind there is reset in init and
// cleanup.
class tst_launcherlinks : public QObject {
    Q_OBJECT
private:
    CFakeNetworkEnvironment m_env;
    CFakeLaunch m_launch;

private slots:
    // This wires the fake launch into the environment once, before the first test runs.
    void initTestCase() { m_env.m_pLaunch = &m_launch; }
    // Known lobbies, join requests and the pending link are reset before each test, so no test
    // sees joins made by an earlier one.
    void init()
    {
        // The fifth and sixth arguments are the host and port that links name. Twin and Twin2
        // share t:5, Zero has port 0, and the two Tech Support lobbies share a name but differ in
        // host.
        CGUI::Instance()->SetKnownLobbies({
            MakeLobby(QStringLiteral("G"), QStringLiteral("Alpha"), 1, 10, QStringLiteral("h"), 99),
            MakeLobby(QStringLiteral("G"), QStringLiteral("Beta"), 1, 10, QStringLiteral("h"), 100),
            MakeLobby(QStringLiteral("G"), QStringLiteral("Twin"), 1, 10, QStringLiteral("t"), 5),
            MakeLobby(QStringLiteral("H"), QStringLiteral("Twin2"), 1, 10, QStringLiteral("t"), 5),
            MakeLobby(QStringLiteral("G"), QStringLiteral("Zero"), 1, 10, QStringLiteral("h"), 0),
            MakeLobby(QStringLiteral("G"), QStringLiteral("Tech Support"), 1, 10, QStringLiteral("s1"), 1),
            MakeLobby(QStringLiteral("H"), QStringLiteral("Tech Support"), 1, 10, QStringLiteral("s2"), 2),
        });
        CGUI::Instance()->ClearJoinRequests();
        CGUI::Instance()->SetPendingLink(QString());
    }
    void cleanup()
    {
        CloseBoxes();
        // Joins open real lobby windows: none outlives its row.
        for (CLobby* pLobby : CGUI::Instance()->GetLobbies())
            delete pLobby;
    }

    void link_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QStringList>("joined");
        // This helper builds a one-entry expected list such as "Alpha@-1".
        auto one = [](const char* p) { return QStringList({QString::fromLatin1(p)}); };
        QTest::newRow("lobby") << "kavo://h:99" << one("Alpha@-1");
        // game=N asks for room N-1, so game=3 gives room 2.
        QTest::newRow("game 3 is room 2") << "kavo://h:99/?game=3" << one("Alpha@2");
        // A query is read only when "?" follows the bare "/". After any other path the link opens
        // the lobby alone, at -1.
        QTest::newRow("rest without ?") << "kavo://h:99/x?game=3" << one("Alpha@-1");
        QTest::newRow("empty game") << "kavo://h:99/?game=" << one("Alpha@-1");
        QTest::newRow("game not a number") << "kavo://h:99/?game=x" << one("Alpha@-1");
        // Empty, non-numeric, zero, negative and out-of-range game values all fall back to the
        // lobby alone.
        QTest::newRow("game 0") << "kavo://h:99/?game=0" << one("Alpha@-1");
        QTest::newRow("negative game") << "kavo://h:99/?game=-5" << one("Alpha@-1");
        QTest::newRow("game past int") << "kavo://h:99/?game=2147483648" << one("Alpha@-1");
        QTest::newRow("lowest int") << "kavo://h:99/?game=-2147483648" << one("Alpha@-1");
        // Of repeated game keys the last one is used: game=4 gives room 3. A pair without "=",
        // such as x=1, is passed over.
        QTest::newRow("last game counts") << "kavo://h:100/?game=2&x=1&game=4" << one("Beta@3");
        QTest::newRow("pair of three parts") << "kavo://h:99/?game=2=3" << one("Alpha@-1");
        // A port that is not a number ends on Zero, the lobby with port 0.
        QTest::newRow("port not a number") << "kavo://h:abc" << one("Zero@-1");
        // Every known lobby at the linked address gets a join, in the order they were listed.
        QTest::newRow("same address twice") << "kavo://t:5" << QStringList({"Twin@-1", "Twin2@-1"});
        QTest::newRow("scheme is case-sensitive") << "KAVO://h:99" << QStringList();
        QTest::newRow("other scheme") << "http://h:99" << QStringList();
        // A link without a port, like one with the wrong scheme, an unknown host or a host that
        // differs in case, joins nothing.
        QTest::newRow("no port") << "kavo://h" << QStringList();
        QTest::newRow("unknown lobby") << "kavo://nowhere:99/?game=1" << QStringList();
        QTest::newRow("host is case-sensitive") << "kavo://H:99" << QStringList();
    }
    void link()
    {
        QFETCH(QString, link);
        QFETCH(QStringList, joined);
        CGUI::Instance()->HandleLink(link);
        QCOMPARE(Joined(), joined);
        // Every link is logged as clicked, including those that join nothing.
        QVERIFY(m_env.ReadLog().contains(QStringLiteral("Clicked Link: %1").arg(link)));
    }

    // The link's window joins the room once its first room list is in, as a click in the
    // game list would: a locked room asks for its password first, and the join carries it.
    // Null typed text: no prompt may come.
    void linkedRoomOfANewWindow_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enter");
        QTest::addColumn<QStringList>("joins");
        // This link asks for room 1, the locked room that QueueRoomList describes.
        const QString sLocked = QStringLiteral("kavo://h:99/?game=2");
        // The fake connection records each join call in this form, so the expected strings must
        // match it character for character.
        const QString sJoin = QStringLiteral("Lobby.CreateIGRNetwork game=%1 password=%2");
        QTest::newRow("locked room, right password") << sLocked << "pw" << true << QStringList({sJoin.arg(1).arg("pw")});
        QTest::newRow("locked room, cancelled") << sLocked << "pw" << false << QStringList();
        const QString sOdd = QStringLiteral("Zw\u00f6lf\u20ac");
        QTest::newRow("locked room, non-ASCII password") << sLocked << sOdd << true << QStringList({sJoin.arg(1).arg(sOdd)});
        const QString sHostile = QStringLiteral("<b>&</b>\"%1'");
        QTest::newRow("locked room, hostile password") << sLocked << sHostile << true
                                                       << QStringList({sJoin.arg(1).arg(sHostile)});
        QTest::newRow("free room") << "kavo://h:99/?game=3" << QString() << true << QStringList({sJoin.arg(2).arg("")});
        // Room 20 is beyond the rooms in the list, so no join is made and no box may stay open.
        QTest::newRow("room past the count") << "kavo://h:99/?game=21" << QString() << true << QStringList();
    }
    void linkedRoomOfANewWindow()
    {
        QFETCH(QString, link);
        QFETCH(QString, typed);
        QFETCH(bool, enter);
        QFETCH(QStringList, joins);
        CGUI::Instance()->HandleLink(link);
        // Handling the link opens exactly one lobby window, and the room join is left to that
        // window.
        QCOMPARE(CGUI::Instance()->GetLobbies().size(), 1);
        // QPointer turns null if the window is deleted, which the later QVERIFY(pLobby) checks
        // for.
        QPointer<CLobby> pLobby = CGUI::Instance()->GetLobbies().first();
        CFakeLobbyConnection* pConnection = FakeNetwork().LastLobby();
        QString sPrompted;
        // The callback returns until this lobby's password prompt is shown. On the first prompt it
        // stops itself, notes the prompt, types the row's text and then presses Enter or rejects
        // the dialog.
        COwnedAnswer answer(this, [&] {
            QDialog* pPrompt = ShownPasswordPrompt(pLobby);
            if (!pPrompt)
                return;
            answer.stop();
            sPrompted = QStringLiteral("prompted");
            pPrompt->findChild<QLineEdit*>(QStringLiteral("lePassword"))->insert(typed);
            if (enter)
                pPrompt->findChild<QPushButton*>(QStringLiteral("pbEnter"))->click();
            else
                pPrompt->reject();
        }, COwnedAnswer::UntilStopped);

        // Connected, with no room list yet: nothing is joined.
        pConnection->QueueEvent(LNE_Connected);
        pLobby->procLobbyTimer();
        QVERIFY(pLobby->IsConnected());
        // Being connected alone must not send a join: the room is joined only after a room list
        // has arrived.
        QCOMPARE(pConnection->m_aCalls.filter(QStringLiteral("CreateIGRNetwork")), QStringList());
        QueueRoomList(pConnection);
        pLobby->procLobbyTimer();
        pLobby->procLobbyTimer();
        // The room opens from the event loop, as after a click.
        QCoreApplication::processEvents();

        // A prompt is expected only in rows whose typed text is not null.
        QCOMPARE(sPrompted, typed.isNull() ? QString() : QStringLiteral("prompted"));
        QCOMPARE(pConnection->m_aCalls.filter(QStringLiteral("CreateIGRNetwork")), joins);
        QVERIFY(pLobby);
        // A game room exists exactly when a join was sent.
        QCOMPARE(pLobby->GetGameRoom() != nullptr, !joins.isEmpty());
        // No message box may be left showing, including for the room beyond the count.
        QVERIFY(VisibleBoxes().isEmpty());
    }

    void linkIsLogged()
    {
        // Even for an unknown lobby the link is logged: each query pair as key=>value, and a
        // summary line in which game=3 appears as room index 2.
        CGUI::Instance()->HandleLink(QStringLiteral("kavo://nowhere:99/?a=b&game=3"));
        const QString sLog = m_env.ReadLog();
        QVERIFY(sLog.contains(QLatin1String("a=>b")));
        QVERIFY(sLog.contains(QLatin1String("game=>3")));
        QVERIFY(sLog.contains(QLatin1String("lobby=nowhere::99 args=a=b&game=3 game=2")));
    }

    void pendingLinkHandledOnce()
    {
        // game=2 gives a join to Alpha at room 1.
        CGUI::Instance()->SetPendingLink(QStringLiteral("kavo://h:99/?game=2"));
        CGUI::Instance()->HandlePendingLink();
        // The second call joins nothing, because the first call cleared the pending link.
        CGUI::Instance()->HandlePendingLink();
        QCOMPARE(Joined(), QStringList({QStringLiteral("Alpha@1")}));
        QVERIFY(CGUI::Instance()->GetPendingLink().isEmpty());
    }

    void findLobbyByName()
    {
        CGUI::Instance()->FindLobby(QStringLiteral("Tech Support"), -1);
        CGUI::Instance()->FindLobby(QStringLiteral("tech support"), -1);
        // Both spellings find a lobby.
        QCOMPARE(Joined(), QStringList({QStringLiteral("Tech Support@-1"), QStringLiteral("Tech Support@-1")}));
        // The second call, in lower case, ends on the Tech Support lobby at s2, not the one at s1.
        QCOMPARE(FieldText::Read(CGUI::Instance()->GetJoinRequests().at(1).first.host), QStringLiteral("s2"));
    }

    void joinByAddress()
    {
        // Each call gives one join at room 4.
        CGUI::Instance()->JoinLobby2(QStringLiteral("t"), 5, 4);
        // The second call names port 6, which no known lobby has, and its join goes to Twin2.
        CGUI::Instance()->JoinLobby2(QStringLiteral("t"), 6, 4);
        QCOMPARE(Joined(), QStringList({QStringLiteral("Twin@4"), QStringLiteral("Twin2@4")}));
    }
};

// QTEST_MAIN supplies main(), which creates the application object and runs every private slot as
// a test.
QTEST_MAIN(tst_launcherlinks)
#include "tst_launcherlinks.moc"
