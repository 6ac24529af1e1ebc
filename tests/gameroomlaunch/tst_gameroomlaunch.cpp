// The game room's launch against the embedded service on its manual clock: the host's
// countdown, the launch status dialog, the launch through a scripted launcher and through
// the launch stand-in with the demo game closing itself, the statuses and the result in the
// service's journal, and the ways a room can go while its launch is under way.
#include "CChatWindow.h"
#include "CFakeLaunch.h"
#include "CGUI.h"
#include "CGameRoom.h"
#include "CLaunchDlg.h"
#include "CLobby.h"
#include "CTestEnvironment.h"
#include "LobbyTestWorld.h"
#include "MyInstantMessenger.h"
#include "MyTreeView.h"
#include "TestBoxes.h"
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QStyleFactory>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <cstring>

using namespace LobbyTest;

namespace {

// The launch layer: scripted when a test sets one, else the stand-in with the demo game.
class CLaunchEnvironment final : public CTestEnvironment {
public:
    ILaunch* GetLaunch() override { return m_pLaunch ? m_pLaunch : CTestEnvironment::GetLaunch(); }
    // Not owned: it points at the fixture's `m_fake`, or is null to fall through to the base
    // launch layer.
    CFakeLaunch* m_pLaunch = nullptr;
};

// The world `StartWorld` loads before each test. Tests rely on particular entries. Ann's ip is the
// host address a member of her game is sent to. Room 2 holds seven members so `tenPlayers` can
// grow its list. Room 3's names feed `launchNames`. Board (mode=1) is the lobby without a
// launcher. Guarded and its room carry anticheat=1. `MemberLaunched` waits 500 ms to match the
// launchdelay entry.
const QString LAUNCH_WORLD = QStringLiteral(
    "logindelay 0\n"
    "simulate 0\n"
    "launchdelay 500\n"
    "messenger im.test 5222\n"
    "friend name=Ann group=Pals presence=0\n"
    "lobby name=Arena group=Shooters host=h port=97 rooms=8 perroom=8 gid=demogame mode=0\n"
    "player name=Ann ip=10.1.2.3 quiet=1\n"
    "player name=Cid quiet=1\n"
    "player name=Zed clan=LongClanTag showclan=1 quiet=1\n"
    "player name=P3 quiet=1\n" "player name=P4 quiet=1\n" "player name=P5 quiet=1\n" "player name=P6 quiet=1\n"
    "player name=P7 quiet=1\n" "player name=P8 quiet=1\n" "player name=P9 quiet=1\n"
    "room number=1 title=\"Ann's match\" members=Ann,Cid\n"
    "room number=2 title=\"Full house\" members=Ann,Cid,P3,P4,P5,P6,P7\n"
    "player name=Bartholomew_Jr clan=XY showclan=1 quiet=1\n"
    "player name=Bartholomew clan=XY showclan=1 quiet=1\n"
    "player name=Zo\u00eb quiet=1\n"
    "player name=\"<b>&%1\" quiet=1\n"
    "room number=3 title=Names members=\"Bartholomew_Jr,Bartholomew,Zo\u00eb,<b>&%1\"\n"
    "lobby name=Board group=Cards host=h port=96 rooms=4 perroom=4 gid=lobbygame mode=1\n"
    "player name=Dee ip=10.9.9.9 quiet=1\n"
    "room number=1 title=\"Dee's table\" members=Dee\n"
    "lobby name=Guarded group=Shooters host=h port=95 rooms=4 perroom=4 gid=demogame mode=0 anticheat=1\n"
    "player name=Eve ip=10.4.4.4 quiet=1\n"
    "room number=1 title=\"Eve's guarded match\" members=Eve anticheat=1\n");

LobbyDescriptor Arena()
{
    // Mirrors the Arena line of `LAUNCH_WORLD`: host h, port 97, gid demogame, mode 0. The
    // per-room count of 8 is set on the record after the call rather than passed to `Record`.
    LobbyDescriptor record = Record(QStringLiteral("Arena"), QStringLiteral("Shooters"), QStringLiteral("h"), 97,
                                    QStringLiteral("demogame"), 0);
    record.playersPerRoom = 8;
    return record;
}

LobbyDescriptor Board()
{
    // Mirrors the Board line of the world. The trailing 4 matches its perroom=4, and the mode
    // argument 1 is the lobby that `noLauncher` checks has no launcher.
    return Record(QStringLiteral("Board"), QStringLiteral("Cards"), QStringLiteral("h"), 96, QStringLiteral("lobbygame"),
                  1, 4);
}

LobbyDescriptor Guarded()
{
    LobbyDescriptor record = Record(QStringLiteral("Guarded"), QStringLiteral("Shooters"), QStringLiteral("h"), 95,
                                    QStringLiteral("demogame"), 0, 4);
    // Matches anticheat=1 on the Guarded line; `antiCheatRoom` checks the window reports it
    // through `GetAntiCheat`.
    record.antiCheat = 1;
    return record;
}

// The journal's lines of the room connections, without the game number, e.g. "SetStatus status=0".
QStringList RoomCalls()
{
    // Trace: a journal line "Room.SetStatus game=1 status=0" loses its five-character "Room."
    // prefix and then " game=1", leaving "SetStatus status=0". Lines of other connections, such as
    // "IM.SetStatus", are skipped.
    QStringList aCalls;
    // Static, so the pattern is compiled once however often the tests read the journal.
    static const QRegularExpression s_game(QStringLiteral(" game=\\d+"));
    for (const QString& sLine : NaviroControl::Journal())
        if (sLine.startsWith(QLatin1String("Room.")))
            aCalls << sLine.mid(5).remove(s_game);
    return aCalls;
}

QStringList Statuses()
{
    QStringList aStatuses;
    // Keeps only the status-bearing calls, in journal order, so tests can compare whole sequences
    // of them.
    for (const QString& sCall : RoomCalls())
        if (sCall.startsWith(QLatin1String("SetStatus")) || sCall.startsWith(QLatin1String("LaunchStarted"))
            || sCall.startsWith(QLatin1String("SendResult")))
            aStatuses << sCall.section(u' ', 0, 1);
    return aStatuses;
}

// What follows the connection's release in the journal: nothing may.
QStringList CallsAfterRelease()
{
    const QStringList aCalls = RoomCalls();
    // Finds the first call that begins with "Release".
    const qsizetype i = aCalls.indexOf(QRegularExpression(QStringLiteral("^Release")));
    // An unreleased connection yields a one-entry marker list, so a comparison against an empty
    // list fails instead of passing because nothing followed.
    return i < 0 ? QStringList{QStringLiteral("(never released)")} : aCalls.mid(i + 1);
}

CLaunchDlg* LaunchDialog(CGameRoom* pRoom)
{
    // `findChild` searches recursively and returns the first match. A dialog closed with
    // `WA_DeleteOnClose` may still be found until `DeferredDeletes` runs, which is why tests flush
    // deletions before checking that it is gone.
    return pRoom ? pRoom->findChild<CLaunchDlg*>() : nullptr;
}

QString DialogStatus(CGameRoom* pRoom)
{
    CLaunchDlg* pDialog = LaunchDialog(pRoom);
    // An empty string when there is no dialog, so comparing against any of the status texts below
    // fails.
    return pDialog ? pDialog->GetStatus() : QString();
}

QPushButton* LaunchButton(CGameRoom* pRoom)
{
    // Looked up by object name, with no null check; callers use it only on a room they have
    // already verified.
    return pRoom->findChild<QPushButton*>(QStringLiteral("qpbLaunch"));
}

void DeferredDeletes()
{
    // Runs pending deferred deletions (deleteLater, `WA_DeleteOnClose`) without spinning an event
    // loop, so closed dialogs, rooms and lobbies are really destroyed before a test checks for
    // them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Texts the launch dialog's status label is expected to show, compared verbatim including the
// markup. A fresh dialog starts at `LAUNCHING`, and `HOST_FAILED` follows "room launch 2" once
// "room launch 0" was seen.
const QString HOST_LAUNCHING = QStringLiteral("<b><span style=\"color:rgb(255,0,0);\">Host is launching Game...</span></b>");
const QString LAUNCHING = QStringLiteral("<b><span style=\"color:rgb(255,0,0);\">Launching Game...</span></b>");
const QString HOST_FAILED = QStringLiteral("<b><span style=\"color:rgb(255,0,0);\">Host failed to launch</span></b>");
const QString GAME_EXITED = QStringLiteral("Game was exited -- press resume to return to the lobby.");
// Text of the message box shown whenever a launch cannot go ahead: launcher refusal, no launcher,
// an oversized host address or an anti-cheat refusal.
const QString FAILED_TEXT = QStringLiteral(
    "The game failed to launch.\n\nMake sure the game is installed correctly and updated to the latest version.");

} // namespace

class tst_gameroomlaunch : public QObject {
    Q_OBJECT
private:
    CLaunchEnvironment m_env;
    // The scripted launch. Its launchers record the host and join requests they get; `m_aOpen`
    // must be empty after every test, so each launcher it opened has to be released when the
    // lobbies close.
    CFakeLaunch m_fake;

    // The lobby window `Open` last joined. It is cleared in `cleanup`, and by a test that closes
    // the lobby itself so later steps don't touch a deleted window.
    CLobby* m_pLobby = nullptr;

    // The window connected to the lobby, its first refresh in.
    CLobby* Open(const LobbyDescriptor& record)
    {
        m_pLobby = Join(record);
        // Two 100 ms ticks of the manual clock let the connection come up and the first room list
        // arrive before the caller looks at the lobby.
        Tick(100);
        Tick(100);
        return m_pLobby;
    }
    // The user's room on game iGame, joined and shown.
    CGameRoom* Enter(int iGame)
    {
        // Asks to enter game `iGame`. The room joins only after the following ticks.
        m_pLobby->glLaunchGame(iGame);
        Tick(100);
        Tick(100);
        CGameRoom* pRoom = m_pLobby->GetGameRoom();
        // Null unless the room exists and reports itself joined, so callers can simply `QVERIFY`
        // the result.
        return pRoom && pRoom->IsJoined() ? pRoom : nullptr;
    }
    bool Inject(const QString& sCommand)
    {
        QString sError;
        const bool bDone = NaviroControl::Inject(sCommand, &sError);
        // Prints the service's own error text, so a rejected command in a test run shows why and
        // not just a false result.
        if (!bDone)
            qWarning("%s: %s", qPrintable(sCommand), qPrintable(sError));
        return bDone;
    }
    // The launcher the fake created most recently. Tests that set fields on it (`m_iStarted`) must
    // do so after `Open` and before the launch.
    CFakeLauncher* Launcher() { return m_fake.Last(); }
    // The user hosts game 0 with Ann in it and presses Launch; the countdown runs out.
    CGameRoom* HostAndCountDown()
    {
        Open(Arena());
        CGameRoom* pRoom = Enter(0);
        if (!pRoom)
            return nullptr;
        // Ann enters game 0 through the service, so the hosted launch has a second player (count 2
        // in `hostFlow`).
        Inject(QStringLiteral("lobby enter Ann 0"));
        Tick(100);
        // The click starts the countdown (the button reads "Cancel(3)"). The three
        // `procLaunchTimer` calls step it by hand instead of waiting on a timer: 3, 2, 1, then the
        // launch. The dialog appears only after the caller's next tick.
        LaunchButton(pRoom)->click();
        pRoom->procLaunchTimer();
        pRoom->procLaunchTimer();
        pRoom->procLaunchTimer();
        return pRoom;
    }
    // The user in Ann's game 1; Ann launches and her game comes up after the launch delay.
    CGameRoom* MemberLaunched()
    {
        Open(Arena());
        CGameRoom* pRoom = Enter(1);
        if (!pRoom)
            return nullptr;
        // Cleared before the launch, so the journal holds only this member's launch calls,
        // beginning with "LaunchStarted".
        NaviroControl::ClearJournal();
        Inject(QStringLiteral("lobby launch 1"));
        // The first tick brings the host-is-launching state and its dialog. The 500 ms one covers
        // the world's launchdelay, after which Ann's game is up and the member's own launch runs.
        Tick(100);
        Tick(500);
        return pRoom;
    }

private slots:
    void initTestCase()
    {
        StartSuite();
        // The demo game closes itself after this many milliseconds, which keeps `demoGame` short.
        // `wholeGameOnScreen` raises it for its pictures and sets it back.
        qputenv("DEMOGAME_AUTOCLOSE_MS", "300");
    }
    void cleanupTestCase()
    {
        // Detaches the manual clock from `CClock` once all tests are done.
        CClock::SetSource(nullptr);
    }
    void init()
    {
        // Every test starts from cleared settings, the scripted launch with no create error (-1),
        // and a freshly loaded world.
        m_env.ClearSettings();
        m_env.m_pLaunch = &m_fake;
        m_fake.m_iCreateError = -1;
        QString sError;
        QVERIFY2(StartWorld(LAUNCH_WORLD, &sError), qPrintable(sError));
    }
    void cleanup()
    {
        // Boxes first, then lobbies, then the deferred deletions, so the checks below see the
        // state after every window is really gone.
        CloseBoxes();
        CloseLobbies();
        m_pLobby = nullptr;
        DeferredDeletes();
        QVERIFY(CGUI::Instance()->GetLobbies().isEmpty());
        // Every launcher opened during the test must have been released by the time its lobby
        // closed.
        QVERIFY(m_fake.m_aOpen.isEmpty());
    }

    // The dialog's form as it stands over a room.
    void dialogForm()
    {
        // Stack parent, so the dialog is a child like it is over a room. It is deleted explicitly
        // before the parent goes.
        QWidget parent;
        CLaunchDlg* pDialog = new CLaunchDlg(&parent);
        QCOMPARE(pDialog->objectName(), QStringLiteral("Dialog"));
        QCOMPARE(pDialog->windowTitle(), QStringLiteral("Paused Lobby"));
        pDialog->show();
        // Lower bounds only, since the platform style may make the dialog larger than its form.
        QVERIFY(pDialog->width() >= 361 && pDialog->height() >= 120);
        QVERIFY(pDialog->testAttribute(Qt::WA_DeleteOnClose));
        // Built as a non-modal tool window. `hostFlow` shows that the room's own dialog is modal
        // once the room opens it.
        QCOMPARE(pDialog->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
        QCOMPARE(pDialog->windowModality(), Qt::NonModal);
        auto* pButton = pDialog->findChild<QPushButton*>(QStringLiteral("qpbResumeLobby"));
        QVERIFY(pButton);
        // The form's sizes are the least its widgets take.
        QCOMPARE(pButton->minimumSize(), QSize(91, 23));
        QVERIFY(pButton->width() >= 91 && pButton->height() >= 23);
        QCOMPARE(pButton->text(), QStringLiteral("Resume Lobby"));
        auto* pLabel = pDialog->findChild<QLabel*>(QStringLiteral("lblStatus"));
        QVERIFY(pLabel);
        QCOMPARE(pLabel->pos(), QPoint(10, 10));
        QVERIFY(pLabel->width() >= 341 && pLabel->height() >= 71);
        // The button sits at least 9 pixels below the label's bottom edge, so a wrapped status
        // never runs under it.
        QVERIFY(pButton->y() >= pLabel->geometry().bottom() + 9);
        QCOMPARE(pLabel->frameShape(), QFrame::Box);
        QCOMPARE(pLabel->frameShadow(), QFrame::Plain);
        QCOMPARE(pLabel->alignment(), Qt::AlignCenter);
        QVERIFY(pLabel->wordWrap());
        QCOMPARE(pLabel->text(), LAUNCHING);
        // A long status stays inside the label: it wraps instead of widening it.
        pDialog->SetStatus(GAME_EXITED + u' ' + GAME_EXITED);
        pDialog->show();
        QCOMPARE(pLabel->width(), 341);
        QVERIFY(pLabel->heightForWidth(341) <= 71);
        // Explicit delete, before `parent`'s destructor would delete the same child.
        delete pDialog;
    }

    // The host: the countdown, status 0, one launch of his game, the game running and over,
    // and the result sent once when he is back.
    void hostFlow()
    {
        CGameRoom* pRoom = HostAndCountDown();
        QVERIFY(pRoom);
        // The room's chat pane, found by its object name "Chat"; each countdown step is expected
        // as a line in it.
        const QString sChat = pRoom->findChild<CChatWindow*>(QStringLiteral("Chat"))->toHtml();
        for (const char* pLine : {"Launching in...3 seconds!", "Launching in...2 seconds!", "Launching in...1 seconds!",
                                  "Game is Launching!"})
            QVERIFY2(sChat.contains(QLatin1String(pLine)), pLine);
        QCOMPARE(LaunchButton(pRoom)->text(), QStringLiteral("Launch"));
        // After the countdown only status 0 has gone out. The launch itself waits for the next
        // tick, which is why no dialog exists yet.
        QCOMPARE(Statuses(), QStringList{QStringLiteral("SetStatus status=0")});
        QVERIFY(!LaunchDialog(pRoom));

        // This tick brings the launch: the dialog at `HOST_LAUNCHING` and one host request to the
        // scripted launcher.
        Tick(100);
        QCOMPARE(DialogStatus(pRoom), HOST_LAUNCHING);
        QVERIFY(LaunchDialog(pRoom)->isModal());
        QCOMPARE(Launcher()->m_aHosted.size(), 1);
        const HostLaunchRequest& request = Launcher()->m_aHosted.first();
        // The user's own name in this world is "bob". He is first in the table with `localIndex`
        // 0, Ann second, count 2.
        QCOMPARE(FieldText::Read(request.playerName), QStringLiteral("bob"));
        QCOMPARE(request.players.count, 2);
        QCOMPARE(FieldText::Read(request.players.names[0]), QStringLiteral("bob"));
        QCOMPARE(FieldText::Read(request.players.names[1]), QStringLiteral("Ann"));
        QCOMPARE(request.players.localIndex, 0);
        // The lobby's timer runs at 50 ms while the launch is pending and at 3000 ms once the game
        // reports itself running.
        QCOMPARE(m_pLobby->GetLobbyTimerInterval(), 50);

        Launcher()->QueueEvent(LE_GameRunning);
        Tick(100);
        Tick(100);
        QCOMPARE(DialogStatus(pRoom), LAUNCHING);
        QCOMPARE(Launcher()->m_aHosted.size(), 1);
        QCOMPARE(Launcher()->m_aJoined.size(), 0);
        QCOMPARE(m_pLobby->GetLobbyTimerInterval(), 3000);

        // Eleven bytes of result, the size the later "SendResult size=11" must carry.
        Launcher()->m_aResult = QByteArray("result=won\n");
        Launcher()->QueueEvent(LE_GameTerminated);
        // One 3000 ms tick of the slowed lobby timer picks up the termination and shows the exit
        // text.
        Tick(3000);
        QCOMPARE(DialogStatus(pRoom), GAME_EXITED);
        LaunchDialog(pRoom)->findChild<QPushButton*>(QStringLiteral("qpbResumeLobby"))->click();
        DeferredDeletes();
        QVERIFY(!LaunchDialog(pRoom));
        QCOMPARE(Statuses(), (QStringList{QStringLiteral("SetStatus status=0"), QStringLiteral("SetStatus status=1"),
                                          QStringLiteral("LaunchStarted"), QStringLiteral("SetStatus status=2"),
                                          QStringLiteral("SendResult size=11")}));
        // The result goes out hex-encoded, in the last line of the journal.
        QVERIFY(NaviroControl::Journal().last().contains(QString::fromLatin1(QByteArray("result=won\n").toHex())));
        QCOMPARE(m_pLobby->GetLobbyTimerInterval(), 50);
        Tick(100);
        // A further tick sends nothing more: the result is sent once, on resuming.
        QCOMPARE(Statuses().size(), 5);
    }

    // Two clicks within the three seconds: nothing goes out.
    void hostCancelsCountdown()
    {
        Open(Arena());
        CGameRoom* pRoom = Enter(0);
        QVERIFY(pRoom);
        NaviroControl::ClearJournal();
        LaunchButton(pRoom)->click();
        // The countdown counts down on the button itself. A second click while it reads
        // "Cancel(n)" stops it and restores "Launch".
        QCOMPARE(LaunchButton(pRoom)->text(), QStringLiteral("Cancel(3)"));
        pRoom->procLaunchTimer();
        QCOMPARE(LaunchButton(pRoom)->text(), QStringLiteral("Cancel(2)"));
        LaunchButton(pRoom)->click();
        QCOMPARE(LaunchButton(pRoom)->text(), QStringLiteral("Launch"));
        // A full three seconds of clock after the cancel proves no timer fires a launch anyway.
        Tick(3000);
        QCOMPARE(Statuses(), QStringList());
        QVERIFY(!LaunchDialog(pRoom));
    }

    // A member: the dialog at state 0, his own launch with the host's address at state 1.
    void memberFlow()
    {
        CGameRoom* pRoom = MemberLaunched();
        QVERIFY(pRoom);
        QCOMPARE(Launcher()->m_aHosted.size(), 0);
        QCOMPARE(Launcher()->m_aJoined.size(), 1);
        const JoinLaunchRequest& request = Launcher()->m_aJoined.first();
        // Ann's ip from the world plus the port the launch uses; `hostAddress` is a byte field
        // compared as a C string.
        QCOMPARE(QByteArray(request.hostAddress), QByteArray("10.1.2.3:27016"));
        QCOMPARE(FieldText::Read(request.playerName), QStringLiteral("bob"));
        QCOMPARE(request.zero, 0);
        // Ann, Cid and the user: three players, with the user last at index 2 (`names[1]` is not
        // checked).
        QCOMPARE(request.players.count, 3);
        QCOMPARE(FieldText::Read(request.players.names[0]), QStringLiteral("Ann"));
        QCOMPARE(FieldText::Read(request.players.names[2]), QStringLiteral("bob"));
        QCOMPARE(request.players.localIndex, 2);
        QCOMPARE(DialogStatus(pRoom), LAUNCHING);
        QCOMPARE(m_pLobby->GetLobbyTimerInterval(), 3000);

        Launcher()->QueueEvent(LE_GameRunning);
        // Ticks of 3000 match the lobby's timer once the launch is running.
        Tick(3000);
        Launcher()->QueueEvent(LE_GameTerminated);
        Tick(3000);
        QCOMPARE(DialogStatus(pRoom), GAME_EXITED);
        LaunchDialog(pRoom)->close();
        DeferredDeletes();
        // A member's order differs from the host's: "LaunchStarted" comes before status 1. The
        // scripted result is empty, hence size=0.
        QCOMPARE(Statuses(), (QStringList{QStringLiteral("LaunchStarted"), QStringLiteral("SetStatus status=1"),
                                          QStringLiteral("SetStatus status=2"), QStringLiteral("SendResult size=0")}));
        QCOMPARE(m_pLobby->GetLobbyTimerInterval(), 50);
    }

    // "Launch Again" from a member: status 3 and nothing else; the service's answer is a new launch.
    void memberLaunchesAgain()
    {
        CGameRoom* pRoom = MemberLaunched();
        QVERIFY(pRoom);
        // Closing the dialog returns to the room while Ann's game is still going on, which is what
        // enables "Launch Again".
        LaunchDialog(pRoom)->close();
        DeferredDeletes();
        NaviroControl::ClearJournal();
        // Enabled while the game is being played, as it is now.
        QCOMPARE(LaunchButton(pRoom)->text(), QStringLiteral("Launch Again"));
        QVERIFY(LaunchButton(pRoom)->isEnabled());
        LaunchButton(pRoom)->click();
        // The click sends status 3 and nothing else. It does not start a launch of its own.
        QCOMPARE(RoomCalls(), QStringList{QStringLiteral("SetStatus status=3")});
        Tick(100);
        // The service answers with a fresh launch: the host-launching dialog after 100 ms, and
        // after the 500 ms delay a second join request to the same launcher.
        QCOMPARE(DialogStatus(pRoom), HOST_LAUNCHING);
        Tick(500);
        QCOMPARE(Launcher()->m_aJoined.size(), 2);
        QCOMPARE(DialogStatus(pRoom), LAUNCHING);
    }

    // A "launch now" without "the host is launching" first is ignored; a failed host is shown.
    void launchStatesWithoutALaunch()
    {
        Open(Arena());
        CGameRoom* pRoom = Enter(1);
        QVERIFY(pRoom);
        NaviroControl::ClearJournal();
        // A launch with an address but no preceding "room launch 0" opens no dialog and starts
        // nothing.
        QVERIFY(Inject(QStringLiteral("room launch 1 10.1.2.3:27016")));
        Tick(100);
        QVERIFY(!LaunchDialog(pRoom));
        QVERIFY(Launcher()->m_aJoined.isEmpty());
        // Likewise "room launch 2" with no launch in progress is ignored.
        QVERIFY(Inject(QStringLiteral("room launch 2")));
        Tick(100);
        QVERIFY(!LaunchDialog(pRoom));
        QVERIFY(Inject(QStringLiteral("room launch 0")));
        Tick(100);
        QCOMPARE(DialogStatus(pRoom), HOST_LAUNCHING);
        // With the host-launching state in place, "room launch 2" turns the same dialog to
        // `HOST_FAILED`; still no room calls and no join.
        QVERIFY(Inject(QStringLiteral("room launch 2")));
        Tick(100);
        QCOMPARE(DialogStatus(pRoom), HOST_FAILED);
        QCOMPARE(RoomCalls(), QStringList());
        QVERIFY(Launcher()->m_aJoined.isEmpty());
        // Nobody plays in this room yet: nothing to launch again.
        QCOMPARE(LaunchButton(pRoom)->text(), QStringLiteral("Launch Again"));
        // "Launch Again" is shown but disabled, as nothing is being played in this room.
        QVERIFY(!LaunchButton(pRoom)->isEnabled());
    }

    // The launcher does not start the game: the box, the dialog stays, nothing is reported
    // until the user closes it.
    void launcherRefuses()
    {
        Open(Arena());
        // The launcher now reports the game as not started; set after `Open`, because the lobby's
        // launcher exists from then.
        Launcher()->m_iStarted = 0;
        CGameRoom* pRoom = Enter(0);
        QVERIFY(pRoom);
        NaviroControl::ClearJournal();
        // Starts the countdown directly, as the button would, and steps it to the launch.
        pRoom->grLaunch();
        pRoom->procLaunchTimer();
        pRoom->procLaunchTimer();
        pRoom->procLaunchTimer();
        Tick(100);
        QCOMPARE(VisibleBoxes().size(), 1);
        QCOMPARE(VisibleBoxes().first()->windowTitle(), QStringLiteral("Game Room Message"));
        QCOMPARE(VisibleBoxes().first()->text(), FAILED_TEXT);
        QCOMPARE(DialogStatus(pRoom), HOST_LAUNCHING);
        Tick(100);
        // While the box and dialog stay up only status 0 is out; neither status 1 nor
        // "LaunchStarted" is ever sent in this case.
        QCOMPARE(Statuses(), QStringList{QStringLiteral("SetStatus status=0")});
        CloseBoxes();
        LaunchDialog(pRoom)->close();
        DeferredDeletes();
        // Closing the dialog reports the end: status 2 and an empty result.
        QCOMPARE(Statuses(), (QStringList{QStringLiteral("SetStatus status=0"), QStringLiteral("SetStatus status=2"),
                                          QStringLiteral("SendResult size=0")}));
    }

    // A lobby without a launcher (its game is played in the client) told to launch: the box.
    void noLauncher_data()
    {
        QTest::addColumn<int>("game");
        QTest::addColumn<QStringList>("commands");
        // The host needs only "room launch 0". The member needs "room launch 1" as well, with
        // Dee's address from the world, before a launch is tried.
        QTest::newRow("host") << 0 << QStringList{QStringLiteral("room launch 0")};
        QTest::newRow("member") << 1 << QStringList{QStringLiteral("room launch 0"),
                                                     QStringLiteral("room launch 1 10.9.9.9:27016")};
    }
    void noLauncher()
    {
        QFETCH(int, game);
        QFETCH(QStringList, commands);
        Open(Board());
        // The Board lobby (mode 1 in the world) gets no launcher at all.
        QVERIFY(!m_pLobby->GetLauncher());
        CGameRoom* pRoom = Enter(game);
        QVERIFY(pRoom);
        for (const QString& sCommand : commands) {
            QVERIFY(Inject(sCommand));
            Tick(100);
        }
        QCOMPARE(VisibleBoxes().size(), 1);
        QCOMPARE(VisibleBoxes().first()->text(), FAILED_TEXT);
        // The dialog stays behind the box, and the lobby's timer stays at its 50 ms pace since no
        // game runs.
        QVERIFY(LaunchDialog(pRoom));
        QCOMPARE(m_pLobby->GetLobbyTimerInterval(), 50);
    }

    // The host's address goes into its 33-byte field whole, or there is no launch.
    void hostAddressMustFit_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("launched");
        // 32 characters fit the 33-byte field with room for a terminator; 33 do not; the host name
        // with port is 38 characters.
        QTest::newRow("32 bytes") << QString(32, u'7') << true;
        QTest::newRow("33 bytes") << QString(33, u'7') << false;
        QTest::newRow("long") << QStringLiteral("host.of.a.very.long.name.example:27015") << false;
    }
    void hostAddressMustFit()
    {
        QFETCH(QString, address);
        QFETCH(bool, launched);
        Open(Arena());
        CGameRoom* pRoom = Enter(1);
        QVERIFY(pRoom);
        QVERIFY(Inject(QStringLiteral("room launch 0")));
        Tick(100);
        QVERIFY(Inject(QStringLiteral("room launch 1 ") + address));
        Tick(100);
        QCOMPARE(Launcher()->m_aJoined.size(), launched ? 1 : 0);
        QCOMPARE(VisibleBoxes().size(), launched ? 0 : 1);
        if (launched)
            QCOMPARE(QByteArray(Launcher()->m_aJoined.first().hostAddress), address.toLatin1());
        else
            QCOMPARE(VisibleBoxes().first()->text(), FAILED_TEXT);
    }

    // Ten in the game's list (the service's rooms hold eight; the lobby's list says ten): the
    // table holds the first eight, and the user, tenth, is at index 0.
    void tenPlayers()
    {
        Open(Arena());
        CGameRoom* pRoom = Enter(2);
        QVERIFY(pRoom);
        QVector<int32_t> aIds;
        // Nine named players plus the user make ten ids; any unknown name would give -1, checked
        // below.
        for (const char* pName : {"Ann", "Cid", "P3", "P4", "P5", "P6", "P7", "P8", "P9"})
            aIds << m_pLobby->FindPlayerId(QLatin1String(pName));
        aIds << m_pLobby->GetLocalPlayerId();
        QVERIFY(!aIds.contains(-1));
        // The raw list layout: an int32 count followed by the ids. Ten ids give (10 + 1) × 4 = 44
        // bytes.
        QByteArray aList(int(sizeof(int32_t)) * (aIds.size() + 1), '\0');
        const int32_t iCount = int32_t(aIds.size());
        std::memcpy(aList.data(), &iCount, sizeof iCount);
        std::memcpy(aList.data() + sizeof iCount, aIds.constData(), sizeof(int32_t) * std::size_t(aIds.size()));
        // Hands the buffer to the lobby as game 2's player list, in place of one from the service.
        m_pLobby->GamePlayers(2, reinterpret_cast<const PlayerIdList*>(aList.constData()));
        // The lobby keeps all ten, while the launch table built below holds eight: Ann through P8.
        QCOMPARE(m_pLobby->GetGamePlayers(2).size(), 10);
        QVERIFY(Inject(QStringLiteral("room launch 0")));
        Tick(100);
        QVERIFY(Inject(QStringLiteral("room launch 1 10.1.2.3:27017")));
        Tick(100);
        QCOMPARE(Launcher()->m_aJoined.size(), 1);
        const PlayerTable& table = Launcher()->m_aJoined.first().players;
        QCOMPARE(table.count, 8);
        QCOMPARE(table.localIndex, 0);
        QCOMPARE(FieldText::Read(table.names[0]), QStringLiteral("Ann"));
        QCOMPARE(FieldText::Read(table.names[7]), QStringLiteral("P8"));
        QCOMPARE(FieldText::Read(Launcher()->m_aJoined.first().playerName), QStringLiteral("bob"));
    }

    // Launch names: the display name, the bare name when that is longer than 15 characters.
    void launchNames()
    {
        Open(Arena());
        CGameRoom* pRoom = Enter(3);
        QVERIFY(pRoom);
        QVERIFY(Inject(QStringLiteral("room launch 0")));
        Tick(100);
        // The address is valid and fits the field; it only triggers the join so the name table can
        // be read.
        QVERIFY(Inject(QStringLiteral("room launch 1 10.0.0.1:27018")));
        Tick(100);
        QCOMPARE(Launcher()->m_aJoined.size(), 1);
        const PlayerTable& table = Launcher()->m_aJoined.first().players;
        QCOMPARE(table.count, 5);
        // Trace: "[XY]Bartholomew_Jr" would be 4 + 14 = 18 characters, over 15, so the bare name
        // is sent. "[XY]Bartholomew" is 4 + 11 = 15, so the display name with its clan tag stays.
        QCOMPARE(QByteArray(table.names[0]), QByteArray("Bartholomew_Jr"));
        QCOMPARE(QByteArray(table.names[1]), QByteArray("[XY]Bartholomew"));
        QCOMPARE(QByteArray(table.names[2]), QByteArray("Zo\xc3\xab"));
        // Passed through untouched: neither escaped as markup nor filled in as a %1 argument.
        QCOMPARE(QByteArray(table.names[3]), QByteArray("<b>&%1"));
        QCOMPARE(QByteArray(table.names[4]), QByteArray("bob"));
        QCOMPARE(table.localIndex, 4);
    }

    // In an anti-cheat room the check runs before the launcher; a refusal launches nothing.
    void antiCheatRoom_data()
    {
        QTest::addColumn<bool>("refuse");
        QTest::newRow("allowed") << false;
        QTest::newRow("refused") << true;
    }
    void antiCheatRoom()
    {
        QFETCH(bool, refuse);
        // Set before the lobby opens so the anti-cheat check sees it. It is unset after the ticks,
        // so later tests don't inherit it.
        qputenv("GARVEL_REFUSE_LAUNCH", refuse ? "1" : "0");
        Open(Guarded());
        QVERIFY(m_pLobby->GetAntiCheat());
        CGameRoom* pRoom = Enter(1);
        QVERIFY(pRoom);
        QVERIFY(Inject(QStringLiteral("lobby launch 1")));
        Tick(100);
        Tick(500);
        qunsetenv("GARVEL_REFUSE_LAUNCH");
        QCOMPARE(Launcher()->m_aJoined.size(), refuse ? 0 : 1);
        QCOMPARE(VisibleBoxes().size(), refuse ? 1 : 0);
        // A refusal leaves the lobby at 50 ms; an allowed launch runs the game and the 3000 ms
        // pace.
        QCOMPARE(m_pLobby->GetLobbyTimerInterval(), refuse ? 50 : 3000);
    }

    // A new launch while the last dialog is on its way out: the old one resumes the room
    // first, once, and the new one stays.
    void launchWhileTheDialogCloses()
    {
        CGameRoom* pRoom = MemberLaunched();
        QVERIFY(pRoom);
        CLaunchDlg* pOld = LaunchDialog(pRoom);
        // The close only schedules the old dialog's deletion, so it is still pending when the new
        // launch arrives.
        pOld->close();
        QVERIFY(Inject(QStringLiteral("room launch 0")));
        Tick(100);
        // Only one launch dialog is found under the room, and it is the new one.
        QCOMPARE(pRoom->findChildren<CLaunchDlg*>().size(), 1);
        QVERIFY(LaunchDialog(pRoom) != pOld);
        QVERIFY(LaunchDialog(pRoom)->isVisible());
        QCOMPARE(DialogStatus(pRoom), HOST_LAUNCHING);
        DeferredDeletes();
        // Flushing the old dialog's deletion leaves the new one in place.
        QVERIFY(LaunchDialog(pRoom));
        // The old dialog's close resumed the room exactly once: one status 2 and one result.
        QCOMPARE(RoomCalls().filter(QStringLiteral("SetStatus status=2")).size(), 1);
        QCOMPARE(RoomCalls().filter(QStringLiteral("SendResult")).size(), 1);
    }

    // Every way of closing the dialog resumes the room once.
    void dialogClosings_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Resume Lobby") << QStringLiteral("button");
        QTest::newRow("title bar") << QStringLiteral("close");
        QTest::newRow("Escape") << QStringLiteral("escape");
        QTest::newRow("before the game ended") << QStringLiteral("early");
    }
    void dialogClosings()
    {
        QFETCH(QString, how);
        CGameRoom* pRoom = MemberLaunched();
        QVERIFY(pRoom);
        // Every case but "early" lets the game end first, so the dialog is closed at the exit
        // text.
        if (how != QLatin1String("early")) {
            Launcher()->QueueEvent(LE_GameTerminated);
            Tick(3000);
        }
        CLaunchDlg* pDialog = LaunchDialog(pRoom);
        if (how == QLatin1String("escape"))
            QTest::keyClick(pDialog, Qt::Key_Escape);
        else if (how == QLatin1String("close"))
            pDialog->close();
        else
            pDialog->findChild<QPushButton*>(QStringLiteral("qpbResumeLobby"))->click();
        DeferredDeletes();
        QVERIFY(!LaunchDialog(pRoom));
        QCOMPARE(RoomCalls().filter(QStringLiteral("SetStatus status=2")).size(), 1);
        QCOMPARE(RoomCalls().filter(QStringLiteral("SendResult")).size(), 1);
        QCOMPARE(m_pLobby->GetLobbyTimerInterval(), 50);
    }

    // The room goes while its launch is under way: no call on the released connection,
    // no result, and the lobby back at its pace.
    void roomGoesDuringLaunch_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("running");
        // Four ways the room goes times two launch stages gives eight rows.
        for (bool bRunning : {false, true}) {
            const char* pWhen = bRunning ? "game running" : "dialog up";
            QTest::addRow("room closed, %s", pWhen) << QStringLiteral("close") << bRunning;
            QTest::addRow("kicked, %s", pWhen) << QStringLiteral("kick") << bRunning;
            QTest::addRow("room error, %s", pWhen) << QStringLiteral("error") << bRunning;
            QTest::addRow("lobby closes, %s", pWhen) << QStringLiteral("lobby") << bRunning;
        }
    }
    void roomGoesDuringLaunch()
    {
        QFETCH(QString, how);
        QFETCH(bool, running);
        Open(Arena());
        CGameRoom* pRoom = Enter(1);
        QVERIFY(pRoom);
        NaviroControl::ClearJournal();
        QVERIFY(Inject(QStringLiteral("lobby launch 1")));
        Tick(100);
        if (running) {
            // The launch delay passes and the game reports running, which moves the lobby to its
            // 3000 ms pace.
            Tick(500);
            Launcher()->QueueEvent(LE_GameRunning);
            Tick(100);
            QCOMPARE(m_pLobby->GetLobbyTimerInterval(), 3000);
        }
        QVERIFY(LaunchDialog(pRoom));
        // Kept apart from the lobby, so its game can still be ended after the room is gone.
        CFakeLauncher* pLauncher = Launcher();
        if (how == QLatin1String("close")) {
            pRoom->close();
        } else if (how == QLatin1String("kick")) {
            QVERIFY(Inject(QStringLiteral("room kick")));
            Tick(100);
        } else if (how == QLatin1String("error")) {
            QVERIFY(Inject(QStringLiteral("room error 6")));
            Tick(100);
        } else {
            // Closing the lobby takes its launcher with it, so both pointers are cleared and the
            // termination step is skipped.
            m_pLobby->close();
            m_pLobby = nullptr;
            pLauncher = nullptr;
        }
        DeferredDeletes();
        // Flushed twice, so a deletion posted while the first batch is torn down is carried out
        // too.
        DeferredDeletes();
        if (m_pLobby)
            QVERIFY(!m_pLobby->GetGameRoom());
        // The game ends afterwards; nobody is there to hear it.
        if (pLauncher) {
            pLauncher->QueueEvent(LE_GameTerminated);
            Tick(3000);
            // The orphaned launcher's termination still puts the lobby back at its 50 ms pace.
            QCOMPARE(m_pLobby->GetLobbyTimerInterval(), 50);
        }
        // The connection must have been released, and nothing may follow the release in the
        // journal.
        QCOMPARE(CallsAfterRelease(), QStringList());
        QVERIFY(RoomCalls().filter(QStringLiteral("SendResult")).isEmpty());
        QVERIFY(RoomCalls().filter(QStringLiteral("status=2")).isEmpty());
    }

    // The whole road with the launch stand-in and the demo game, which closes itself.
    void demoGame_data()
    {
        QTest::addColumn<bool>("host");
        QTest::newRow("host") << true;
        QTest::newRow("member") << false;
    }
    void demoGame()
    {
        QFETCH(bool, host);
        m_env.m_pLaunch = nullptr;
        CGameRoom* pRoom = host ? HostAndCountDown() : MemberLaunched();
        QVERIFY(pRoom);
        QVERIFY(m_pLobby->GetLauncher());
        // The host's dialog comes a tick after the countdown, as in `hostFlow`.
        if (host)
            Tick(100);
        // The comma operator ticks the manual clock 100 ms before each check, so the dialog sees
        // the demo game's end; up to 20 s of real time.
        QTRY_VERIFY_WITH_TIMEOUT((Tick(100), DialogStatus(pRoom) == GAME_EXITED), 20000);
        LaunchDialog(pRoom)->close();
        DeferredDeletes();
        const QStringList aStatuses = Statuses();
        const QStringList aWant = host
            ? QStringList{QStringLiteral("SetStatus status=0"), QStringLiteral("SetStatus status=1"),
                          QStringLiteral("LaunchStarted"), QStringLiteral("SetStatus status=2")}
            : QStringList{QStringLiteral("LaunchStarted"), QStringLiteral("SetStatus status=1"),
                          QStringLiteral("SetStatus status=2")};
        QCOMPARE(aStatuses.mid(0, aWant.size()), aWant);
        // Exactly one call follows the expected prefix, and it must be the result.
        QCOMPARE(aStatuses.size(), aWant.size() + 1);
        QVERIFY(aStatuses.last().startsWith(QLatin1String("SendResult size=")));
        const QString sResult = RoomCalls().filter(QStringLiteral("SendResult")).first();
        // The payload is the hex text after "data=", turned back into bytes.
        const QByteArray aData = QByteArray::fromHex(sResult.section(QStringLiteral("data="), 1).toLatin1());
        // The demo game's result starts with the player's name and the outcome.
        QVERIFY2(aData.startsWith("player=bob\nresult=won\n"), aData.constData());
        QCOMPARE(m_pLobby->GetLobbyTimerInterval(), 50);
    }

    // The friends window shows the in-game presence while the game runs, and the user's
    // own again when he is back, also when the room goes first.
    void messengerPresence_data()
    {
        QTest::addColumn<bool>("kicked");
        QTest::newRow("back in the room") << false;
        QTest::newRow("kicked while playing") << true;
    }
    void messengerPresence()
    {
        QFETCH(bool, kicked);
        // The host and port of the world's messenger line, so the friends window can connect to
        // the embedded service.
        CGUI::Instance()->SetImHost(QStringLiteral("im.test"));
        CGUI::Instance()->SetImPort(5222);
        CGUI::Instance()->ShowFriends();
        MyInstantMessenger* pFriends = CGUI::Instance()->GetMessenger();
        QVERIFY(pFriends);
        // The friends window is driven by hand: the service clock moves 50 ms, then the tree
        // view's timer runs once.
        auto tickFriends = [pFriends] {
            NaviroControl::Advance(50);
            pFriends->GetTreeView()->Timer();
        };
        tickFriends();
        tickFriends();
        CGameRoom* pRoom = MemberLaunched();
        QVERIFY(pRoom);
        tickFriends();
        const QStringList aIn = NaviroControl::Journal().filter(QStringLiteral("IM.SetStatus"));
        // Once the launched game is up, exactly one presence change has gone out.
        QCOMPARE(aIn, QStringList{QStringLiteral("IM.SetStatus presence=2")});
        if (kicked) {
            QVERIFY(Inject(QStringLiteral("room kick")));
            Tick(100);
        } else {
            LaunchDialog(pRoom)->close();
        }
        DeferredDeletes();
        tickFriends();
        QCOMPARE(NaviroControl::Journal().filter(QStringLiteral("IM.SetStatus")),
                 (QStringList{QStringLiteral("IM.SetStatus presence=2"), QStringLiteral("IM.SetStatus presence=0")}));
        pFriends->Exit();
        DeferredDeletes();
        // Port 0 is put back so the messenger settings don't carry into later tests.
        CGUI::Instance()->SetImPort(0);
    }

    // A whole hosted game on a display, with pictures of the countdown and of the paused
    // lobby (saved when KAVORIA_SCREENSHOT_DIR is set; run under Xvfb with the xcb platform).
    void wholeGameOnScreen()
    {
        const QString sDir = qEnvironmentVariable("KAVORIA_SCREENSHOT_DIR");
        // Runs only when a directory for the pictures is given.
        if (sDir.isEmpty())
            QSKIP("KAVORIA_SCREENSHOT_DIR not set");
        // Keeps the demo game open long enough to take the pictures; set back to 300 at the end.
        qputenv("DEMOGAME_AUTOCLOSE_MS", "4000");
        m_env.m_pLaunch = nullptr;
        // A fixed style plus the lobby's style sheet, so the pictures don't depend on the
        // platform's default look.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        qApp->setStyleSheet(CGUI::Instance()->LoadStyleSheet(QStringLiteral("0xVexa.xsx")));
        Open(Arena());
        m_pLobby->setGeometry(20, 40, 860, 640);
        m_pLobby->show();
        CGameRoom* pRoom = Enter(0);
        QVERIFY(pRoom);
        QVERIFY(Inject(QStringLiteral("lobby enter Ann 0")));
        QVERIFY(Inject(QStringLiteral("room chat Ann 0 ready when you are")));
        Tick(100);
        pRoom->move(460, 260);
        QVERIFY(QTest::qWaitForWindowExposed(pRoom));
        LaunchButton(pRoom)->click();
        pRoom->procLaunchTimer();
        // A short real wait so the room repaints its countdown before it is grabbed.
        QTest::qWait(200);
        QVERIFY(pRoom->grab().save(sDir + QStringLiteral("/countdown.png")));
        pRoom->procLaunchTimer();
        pRoom->procLaunchTimer();
        Tick(100);
        Tick(100);
        Tick(100);
        // Ticks until the launch dialog reads `LAUNCHING`, i.e. the game is up; each retry first
        // moves the clock 100 ms.
        QTRY_COMPARE_WITH_TIMEOUT((Tick(100), DialogStatus(pRoom)), LAUNCHING, 20000);
        QVERIFY(QTest::qWaitForWindowExposed(LaunchDialog(pRoom)));
        QTest::qWait(500);
        QVERIFY(LaunchDialog(pRoom)->grab().save(sDir + QStringLiteral("/paused-lobby.png")));
        // Window id 0 grabs the whole screen, which includes the demo game's window.
        QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(sDir + QStringLiteral("/screen-game.png")));
        QTRY_VERIFY_WITH_TIMEOUT((Tick(100), DialogStatus(pRoom) == GAME_EXITED), 20000);
        QTest::qWait(200);
        QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(sDir + QStringLiteral("/screen-exited.png")));
        LaunchDialog(pRoom)->findChild<QPushButton*>(QStringLiteral("qpbResumeLobby"))->click();
        DeferredDeletes();
        QTest::qWait(200);
        QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(sDir + QStringLiteral("/screen-back.png")));
        QFile journal(sDir + QStringLiteral("/journal.txt"));
        QVERIFY(journal.open(QIODevice::WriteOnly | QIODevice::Text));
        // The journal is saved beside the pictures, one call per line.
        journal.write(NaviroControl::Journal().join(u'\n').toUtf8() + '\n');
        // After the whole road the result went out once.
        QCOMPARE(RoomCalls().filter(QStringLiteral("SendResult")).size(), 1);
        qputenv("DEMOGAME_AUTOCLOSE_MS", "300");
    }
};

// Builds the test application and runs the private slots in the order they are declared, with
// `init` and `cleanup` around each test.
QTEST_MAIN(tst_gameroomlaunch)
#include "tst_gameroomlaunch.moc"
