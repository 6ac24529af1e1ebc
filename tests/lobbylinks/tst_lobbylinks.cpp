// "kavo://" links against open and known lobbies: an open window of the link's lobby
// is activated or asked for the game; otherwise every known lobby of that address
// opens a window, which joins the game once it knows its rooms.
#include "CClock.h"
#include "CGUI.h"
#include "CGameRoom.h"
#include "CLobby.h"
#include "CTestEnvironment.h"
#include "CLobbySuite.h"
#include "LobbyTestWorld.h"
#include "OwnedAnswer.h"
#include "TestBoxes.h"
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

using namespace LobbyTest;

namespace {

// Three lobbies are added to WORLD. Twin and Twin2 share host t and port 5 in different groups, so
// one link matches both. The third has a non-ASCII host and a name holding markup, quotes and a
// %1.
const QString LINK_WORLD = WORLD + QStringLiteral(
    "lobby name=Twin group=G host=t port=5 rooms=4 gid=lobbygame mode=1\n"
    "lobby name=Twin2 group=H host=t port=5 rooms=4 gid=lobbygame mode=1\n"
    "lobby name=\"Zw\u00f6lf <b>&</b> \\\"%1\\\"\" group=G host=zw\u00f6lf port=7 rooms=4 gid=lobbygame mode=1\n");

// A lobby whose name and host are not ASCII, the name with markup and quotes.
const QString ODD_NAME = QStringLiteral("Zw\u00f6lf <b>&</b> \"%1\"");

QVector<LobbyDescriptor> Known()
{
    // These match the scenario's lobbies. init gives them to the GUI as its known lobbies before
    // each test, and link() looks up in them the names of the windows to open.
    return {Cards(), Front(),
            Record(QStringLiteral("Twin"), QStringLiteral("G"), QStringLiteral("t"), 5, QStringLiteral("lobbygame"), 1, 4),
            Record(QStringLiteral("Twin2"), QStringLiteral("H"), QStringLiteral("t"), 5, QStringLiteral("lobbygame"), 1, 4),
            Record(ODD_NAME, QStringLiteral("G"), QStringLiteral("zw\u00f6lf"), 7, QStringLiteral("lobbygame"), 1, 4)};
}

// Each open window as "<lobby>@<game of its open room>", "-" for none.
QStringList Windows()
{
    // Windows are listed in the GUI's own order, so the expected lists depend on order. The game
    // shown is the open room's id, one less than the link's game number: "?game=3" reads "Room
    // 1@2".
    QStringList aWindows;
    for (CLobby* pLobby : CGUI::Instance()->GetLobbies()) {
        const CGameRoom* pRoom = pLobby->GetGameRoom();
        aWindows << QStringLiteral("%1@%2").arg(FieldText::Read(pLobby->GetLobbyRecord().name),
                                                pRoom ? QString::number(pRoom->GetGameId()) : QStringLiteral("-"));
    }
    return aWindows;
}

} // namespace

class tst_lobbylinks : public CLobbySuite {
    Q_OBJECT
public:
    tst_lobbylinks() : CLobbySuite(LINK_WORLD) {}

private slots:
    void init()
    {
        // Known lobbies are set after StartTest in every test, so a link can reach a lobby that
        // has no window open.
        StartTest();
        CGUI::Instance()->SetKnownLobbies(Known());
    }
    void cleanup()
    {
        // Once its windows are closed, no test may leave a lobby connection open on the simulated
        // server.
        CloseWindows();
        QCOMPARE(NaviroControl::OpenConnections(QStringLiteral("lobby")), 0);
    }

    void link_data()
    {
        QTest::addColumn<QString>("link");
        // Names of known lobbies joined before the link is handled, one window per name listed;
        // "two open windows" joins Room 1 twice, and both windows then join the game.
        QTest::addColumn<QStringList>("open");
        QTest::addColumn<QStringList>("windows");
        const QStringList none;
        const QStringList cards = {QStringLiteral("Room 1")};
        QTest::newRow("open lobby") << "kavo://h:99" << cards << QStringList({"Room 1@-"});
        QTest::newRow("open lobby, game 3") << "kavo://h:99/?game=3" << cards << QStringList({"Room 1@2"});
        QTest::newRow("known lobby, game 3") << "kavo://h:99/?game=3" << none << QStringList({"Room 1@2"});
        QTest::newRow("rest without ?") << "kavo://h:99/x?game=3" << none << QStringList({"Room 1@-"});
        QTest::newRow("empty game") << "kavo://h:99/?game=" << none << QStringList({"Room 1@-"});
        QTest::newRow("game not a number") << "kavo://h:99/?game=x" << cards << QStringList({"Room 1@-"});
        QTest::newRow("port not a number") << "kavo://h:abc" << none << none;
        QTest::newRow("scheme is case-sensitive") << "KAVO://h:99" << none << none;
        QTest::newRow("two open windows") << "kavo://h:99/?game=4" << QStringList({"Room 1", "Room 1"})
                                          << QStringList({"Room 1@3", "Room 1@3"});
        QTest::newRow("two known records") << "kavo://t:5" << none << QStringList({"Twin@-", "Twin2@-"});
        QTest::newRow("another lobby open") << "kavo://h:99/?game=3" << QStringList({"Front"})
                                            << QStringList({"Front@-", "Room 1@2"});
        // Game 9 names no room, so the window is found or opened but joins nothing, just as for an
        // empty or non-numeric game.
        QTest::newRow("game past the rooms") << "kavo://h:99/?game=9" << cards << QStringList({"Room 1@-"});
        QTest::newRow("game past the rooms, new window") << "kavo://h:99/?game=9" << none
                                                         << QStringList({"Room 1@-"});
        QTest::newRow("unknown lobby") << "kavo://nowhere:99/?game=1" << cards << QStringList({"Room 1@-"});
        const QString sOdd = ODD_NAME;
        QTest::newRow("non-ASCII host") << QStringLiteral("kavo://zw\u00f6lf:7/?game=2") << none
                                        << QStringList({sOdd + QStringLiteral("@1")});
        QTest::newRow("non-ASCII host, open") << QStringLiteral("kavo://zw\u00f6lf:7") << QStringList({sOdd})
                                              << QStringList({sOdd + QStringLiteral("@-")});
        QTest::newRow("host differs in case") << QStringLiteral("kavo://ZW\u00d6LF:7") << none << none;
        QTest::newRow("non-ASCII digits") << QStringLiteral("kavo://h:99/?game=\uff13") << cards << QStringList({"Room 1@-"});
        QTest::newRow("markup host") << "kavo://<img src=x>:99/?game=3" << none << none;
        QTest::newRow("hostile pairs around the game") << "kavo://h:99/?<b>x</b>=\"%1\"&game=3&%s%n=%2&=&&" << cards
                                                       << QStringList({"Room 1@2"});
        QTest::newRow("markup after the game") << "kavo://h:99/?game=3\"><script>" << cards << QStringList({"Room 1@-"});
        QTest::newRow("percent-encoded game") << "kavo://h:99/?game=%33" << cards << QStringList({"Room 1@-"});
        // With two game pairs the last one counts: game=4 gives room id 3.
        QTest::newRow("last game counts") << "kavo://h:99/?game=2&game=4" << cards << QStringList({"Room 1@3"});
    }
    void link()
    {
        QFETCH(QString, link);
        QFETCH(QStringList, open);
        QFETCH(QStringList, windows);
        // Names are compared after FieldText::Read, the same reading Windows() uses, so the
        // odd-named lobby is matched by its plain name.
        for (const QString& sName : open) {
            for (const LobbyDescriptor& record : Known())
                if (FieldText::Read(record.name) == sName)
                    Join(record);
        }
        // The first tick lets open windows connect and learn their rooms before the link. The next
        // two let a window opened by the link connect and then join its game. processEvents
        // delivers what the last tick queued.
        Tick(200);
        CGUI::Instance()->HandleLink(link);
        Tick(200);
        Tick(200);
        QCoreApplication::processEvents();
        QCOMPARE(Windows(), windows);
    }

    void openLobbyIsActivated()
    {
        CLobby* pCards = Join(Cards());
        CLobby* pFront = Join(Front());
        Tick(200);
        QApplication::setActiveWindow(pFront);
        QTRY_VERIFY(pFront->isActiveWindow());
        // A link for a lobby that already has a window brings that window to the front instead of
        // opening another; the count stays at two.
        CGUI::Instance()->HandleLink(QStringLiteral("kavo://h:99"));
        QTRY_VERIFY(pCards->isActiveWindow());
        QCOMPARE(CGUI::Instance()->GetLobbies().size(), 2);
    }

    void unregisteredOnClose()
    {
        CLobby* pFirst = Join(Cards());
        CLobby* pSecond = Join(Front());
        // GetLobbies keeps windows in the order they were joined, and deleting one takes it out of
        // the list.
        QCOMPARE(CGUI::Instance()->GetLobbies(), QList<CLobby*>({pFirst, pSecond}));
        delete pFirst;
        QCOMPARE(CGUI::Instance()->GetLobbies(), QList<CLobby*>({pSecond}));
        // A link for the closed lobby opens it anew.
        CGUI::Instance()->HandleLink(QStringLiteral("kavo://h:99"));
        QCOMPARE(CGUI::Instance()->GetLobbies().size(), 2);
    }

    // The password prompt of a locked room runs an event loop; another lobby window that
    // closes and goes meanwhile (its error box dismissed) is passed by, never read.
    void windowGoesDuringPasswordPrompt()
    {
        CLobby* pCards = Join(Cards());
        QPointer<CLobby> pFront = Join(Front());
        Tick(200);
        // Front gets an error box. The answer below closes every box while the password prompt is
        // up, which lets Front close and be deleted inside the prompt's event loop.
        CGUI::Instance()->DisplayError(pFront, true, QStringLiteral("Connection lost"), QStringLiteral("Lobby Message"));
        bool bPrompted = false;
        // This runs while the prompt raised by the game-2 link is showing. It records whether the
        // prompt is there, closes all message boxes, then rejects the prompt so no room is joined.
        COwnedAnswer answer(this, [&] {
            QDialog* pPrompt = ShownPasswordPrompt(pCards);
            bPrompted = pPrompt != nullptr;
            CloseBoxes();
            if (pPrompt)
                pPrompt->reject();
        });
        CGUI::Instance()->HandleLink(QStringLiteral("kavo://h:99/?game=2"));
        QVERIFY(bPrompted);
        // The QPointer has turned null, so Front was deleted while the prompt was up.
        QVERIFY(!pFront);
        // Only the Cards window is left, with no room open after the rejected prompt.
        QCOMPARE(Windows(), QStringList{QStringLiteral("Room 1@-")});
    }

    void exitClosesEveryWindow()
    {
        Join(Cards());
        Join(Front());
        Tick(200);
        CGUI::Instance()->Exit();
        // The windows go by deferred deletion, so the posted deletes are delivered before the list
        // is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(CGUI::Instance()->GetLobbies().isEmpty());
    }
};

QTEST_MAIN(tst_lobbylinks)
#include "tst_lobbylinks.moc"
