// The launch stand-in: finding a game, starting it with the request, its events and result.
#include "FieldText.h"
#include "ILaunch.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

namespace {

// Records every event code in arrival order, then runs onEvent if one is set, so a test can act
// from inside the callback, for example by releasing the launcher that is still delivering the
// event.
class CListener : public ILauncherListener {
public:
    QList<int> events;
    std::function<void()> onEvent;
    void LauncherEvent(int iCode) override
    {
        events << iCode;
        if (onEvent)
            onEvent();
    }
};

// Builds a host request that is zeroed first, so every unused name slot and trailing byte is zero.
// The count is the full list size even past LAUNCH_MAX_PLAYERS, but only the first
// LAUNCH_MAX_PLAYERS names are written. The local index is fixed at 1, which is why the fake game
// reports index=1.
HostLaunchRequest HostRequest(const QString& sPlayer, const QStringList& players)
{
    HostLaunchRequest r;
    std::memset(&r, 0, sizeof r);
    FieldText::Write(r.playerName, sPlayer);
    r.players.count = int32_t(players.size());
    for (int i = 0; i < players.size() && i < LAUNCH_MAX_PLAYERS; ++i)
        FieldText::Write(r.players.names[i], LAUNCH_NAME_SIZE, players.at(i));
    r.players.localIndex = 1;
    return r;
}

} // namespace

// Every launching test points BRISOL_GAMES_DIR at m_games. cleanup clears that variable and the
// network switch after each test function and each data row, so one row's setting never reaches
// the next.
class TestBrisol : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void refusals_data();
    void refusals();
    void hostLaunchRunsAndEnds();
    void joinLaunchGetsTheHostAddress();
    void releaseInsideItsEvent();
    void demoGameReportsAResult();
    void gameThatCannotStart_data();
    void gameThatCannotStart();
    void demoGameWithoutDisplay();
    void gameWritesOutsideItsFolder();

private:
    // Writes <id>/<id>.launch. When a script is given, it also writes <id>/fake.sh with owner
    // read, write and execute bits. With no script only the launch file exists, which is how
    // "noprog" names a program that is not there.
    void Game(const QString& sId, const QString& sLaunch, const QByteArray& aScript = QByteArray());
    ILauncher* Create(const char* pId, CListener& listener, int& iError)
    {
        // Preset to -1 so a test can tell whether CreateLauncher wrote an error at all.
        iError = -1;
        return GetILaunch()->CreateLauncher(pId, &iError, &listener);
    }
    void RunToEnd(ILauncher* pLauncher, CListener& listener)
    {
        // Events are delivered only from inside Poll. The comma expression therefore polls on
        // every retry and then looks for the end event, for up to 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT((pLauncher->Poll(), listener.events.contains(LE_GameTerminated)), 20000);
    }
    // Created once in initTestCase and shared by all tests; the folder and the games in it are
    // removed when the test object is destroyed.
    QTemporaryDir m_games;
};

void TestBrisol::initTestCase()
{
    QVERIFY(m_games.isValid());
    // The game writes what it was given into its result, one line each; the launch file's
    // argument is one argument, so $2 stays empty.
    Game("fake", "program=fake.sh\narg=--literal $(touch pwned)\n",
         "#!/bin/sh\n"
         "{ echo \"role=$KAVORIA_ROLE\"; echo \"player=$KAVORIA_PLAYER\"; echo \"host=$KAVORIA_HOST_ADDRESS\";\n"
         "  echo \"index=$KAVORIA_LOCAL_INDEX\"; echo \"arg=$1 $2\"; echo \"score=7\"; printf '%s\\n' \"$KAVORIA_PLAYERS\"; }"
         " > \"$KAVORIA_RESULT_FILE\"\n"
         "exit 4\n");
    // Declares no network, which refusals expects to come back as LAUNCH_ERR_NETWORK.
    Game("nonet", "program=fake.sh\nnetwork=0\n", "#!/bin/sh\n");
    // Launch file only: the named program does not exist.
    Game("noprog", "program=missing\n");
    Game("badfile", "this is not a launch file\n", "#!/bin/sh\n");
    // Games that say when they run.
    Game("ready", "program=fake.sh\nready=1\n",
         "#!/bin/sh\necho starting\necho ready\necho \"result=ok\" > \"$KAVORIA_RESULT_FILE\"\n");
    // With ready=1, HostLaunch is expected to return 1 only once the game prints "ready". This one
    // prints something else and exits, so the launch counts as failed.
    Game("silent", "program=fake.sh\nready=1\n", "#!/bin/sh\necho starting\nexit 1\n");
    // Kills itself with SIGSEGV before it can say it is ready.
    Game("crash", "program=fake.sh\nready=1\n", "#!/bin/sh\nkill -SEGV $$\n");
    // Would say ready, but gameThatCannotStart deletes its script after Create and before
    // HostLaunch.
    Game("gone", "program=fake.sh\nready=1\n", "#!/bin/sh\necho ready\n");
    // A game that writes where it runs, as many do, and says where that was.
    Game("writer", "program=fake.sh\n",
         "#!/bin/sh\necho saved > saved.txt\n"
         "{ echo \"cwd=$(pwd)\"; echo \"game=$KAVORIA_GAME_DIR\"; cat saved.txt; } > \"$KAVORIA_RESULT_FILE\"\n");
}

void TestBrisol::cleanup()
{
    // qunsetenv removes the variables outright, so the next test sees them as not set at all.
    qunsetenv("BRISOL_GAMES_DIR");
    qunsetenv("BRISOL_NETWORK_FAIL");
}

void TestBrisol::Game(const QString& sId, const QString& sLaunch, const QByteArray& aScript)
{
    QDir dir(m_games.path());
    QVERIFY(dir.mkpath(sId));
    QFile launch(dir.filePath(sId + "/" + sId + ".launch"));
    QVERIFY(launch.open(QIODevice::WriteOnly));
    launch.write(sLaunch.toUtf8());
    if (aScript.isEmpty())
        return;
    QFile script(dir.filePath(sId + "/fake.sh"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(aScript);
    // The launcher runs fake.sh directly, so it needs the owner's execute bit.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestBrisol::refusals_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<bool>("networkSwitch");
    QTest::addColumn<int>("error");
    QTest::newRow("not installed") << QByteArray("nothere") << false << int(LAUNCH_ERR_NOT_INSTALLED);
    // An id with a path part is refused as not installed rather than being looked up outside the
    // games folder.
    QTest::newRow("path in the id") << QByteArray("../fake") << false << int(LAUNCH_ERR_NOT_INSTALLED);
    // A default-constructed QByteArray, so constData() hands Create an empty id.
    QTest::newRow("empty id") << QByteArray() << false << int(LAUNCH_ERR_NOT_INSTALLED);
    QTest::newRow("program missing") << QByteArray("noprog") << false << int(LAUNCH_ERR_NOT_INSTALLED);
    QTest::newRow("bad launch file") << QByteArray("badfile") << false << int(LAUNCH_ERR_NOT_INSTALLED);
    QTest::newRow("network fails") << QByteArray("nonet") << false << int(LAUNCH_ERR_NETWORK);
    // The same "fake" game that launches in the other tests is refused once BRISOL_NETWORK_FAIL=1.
    QTest::newRow("network switch") << QByteArray("fake") << true << int(LAUNCH_ERR_NETWORK);
}

void TestBrisol::refusals()
{
    QFETCH(QByteArray, id);
    QFETCH(bool, networkSwitch);
    QFETCH(int, error);
    qputenv("BRISOL_GAMES_DIR", m_games.path().toLocal8Bit());
    if (networkSwitch)
        qputenv("BRISOL_NETWORK_FAIL", "1");
    CListener listener;
    int iError = -1;
    // A refusal returns no launcher and still writes the expected error code through the out
    // parameter.
    QCOMPARE(Create(id.constData(), listener, iError), nullptr);
    QCOMPARE(iError, error);
}

void TestBrisol::hostLaunchRunsAndEnds()
{
    qputenv("BRISOL_GAMES_DIR", m_games.path().toLocal8Bit());
    CListener listener;
    int iError = -1;
    ILauncher* pLauncher = Create("fake", listener, iError);
    QVERIFY(pLauncher);
    // Polling before any launch must report nothing.
    pLauncher->Poll();
    QVERIFY(listener.events.isEmpty());   // nothing before a launch
    // Texts that a shell would act on arrive as they are.
    const QString sEvil = "$(touch pwned);x";
    // The third player's name is 40 letters long, more than a name field holds. HostLaunch returns
    // 1 when the game started.
    QCOMPARE(pLauncher->HostLaunch(HostRequest(sEvil, {"Ann", sEvil, QString(40, u'n')})), 1);
    QVERIFY(listener.events.isEmpty());   // events come from Poll only
    RunToEnd(pLauncher, listener);
    QCOMPARE(listener.events, QList<int>({LE_GameRunning, LE_GameTerminated}));
    const void* pData = nullptr;
    int iSize = 0, iValue1 = 0, iValue2 = 0;
    pLauncher->GetResult(&pData, &iSize, &iValue1, &iValue2);
    const QByteArray aResult(static_cast<const char*>(pData), iSize);
    // Every text arrives as written. The host line is empty for the host role, and the index is 1
    // from HostRequest. The launch file's arg arrives as one argument: $1 is the whole text, and
    // the space before the newline comes from the empty $2. Players follow one per line, and the
    // 40-letter name arrives as 34 letters, cut to its field.
    QCOMPARE(aResult, "role=host\nplayer=" + sEvil.toUtf8() + "\nhost=\nindex=1\narg=--literal $(touch pwned) \n"
                      "score=7\nAnn\n" + sEvil.toUtf8() + "\n" + QByteArray(34, 'n') + "\n");
    // iValue1 carries the script's exit status 4, and iValue2 the score=7 line of the result.
    QCOMPARE(iValue1, 4);
    QCOMPARE(iValue2, 7);
    // Neither the game's folder nor the test's working directory holds a pwned file, so no text
    // was run by a shell.
    QVERIFY(!QFile::exists(m_games.filePath("fake/pwned")));
    QVERIFY(!QFile::exists("pwned"));
    pLauncher->Poll();
    // A Poll after the end adds no event: two in total, running and terminated.
    QCOMPARE(listener.events.size(), 2);   // the end is told once
    pLauncher->Release();
}

void TestBrisol::joinLaunchGetsTheHostAddress()
{
    qputenv("BRISOL_GAMES_DIR", m_games.path().toLocal8Bit());
    CListener listener;
    int iError = -1;
    ILauncher* pLauncher = Create("fake", listener, iError);
    QVERIFY(pLauncher);
    JoinLaunchRequest r;
    std::memset(&r, 0, sizeof r);
    FieldText::Write(r.playerName, QStringLiteral("Bob"));
    // Every byte of the host address is 'x', with no terminating zero.
    std::memset(r.hostAddress, 'x', sizeof r.hostAddress);   // no terminating zero: read bounded
    r.players.count = 99;                                     // more than fit: cut to the table
    // An index beyond the player table; the result below shows it arriving as 0.
    r.players.localIndex = 42;
    QCOMPARE(pLauncher->JoinLaunch(r), 1);
    RunToEnd(pLauncher, listener);
    const void* pData = nullptr;
    int iSize = 0, iValue1 = 0, iValue2 = 0;
    pLauncher->GetResult(&pData, &iSize, &iValue1, &iValue2);
    const QByteArray aResult(static_cast<const char*>(pData), iSize);
    // The unterminated host field arrives as 33 x's, and the out-of-range index as 0. Only the
    // start of the result is checked, so the player lines from the count of 99 are not compared.
    QVERIFY(aResult.startsWith("role=join\nplayer=Bob\nhost=" + QByteArray(33, 'x') + "\nindex=0\n"));
    pLauncher->Release();
}

void TestBrisol::releaseInsideItsEvent()
{
    qputenv("BRISOL_GAMES_DIR", m_games.path().toLocal8Bit());
    CListener listener;
    int iError = -1;
    ILauncher* pLauncher = Create("fake", listener, iError);
    QVERIFY(pLauncher);
    QCOMPARE(pLauncher->HostLaunch(HostRequest("Ann", {"Ann"})), 1);
    // Set after HostLaunch, so the first event that Poll delivers, LE_GameRunning, releases the
    // launcher inside LauncherEvent. From then on Poll must neither use the launcher nor report
    // further events.
    listener.onEvent = [&] { pLauncher->Release(); };
    pLauncher->Poll();   // released at its running event: nothing more is told
    // The listener lives on the stack and outlives the launcher, so its record can still be read
    // here.
    QCOMPARE(listener.events, QList<int>({LE_GameRunning}));
}

void TestBrisol::demoGameReportsAResult()
{
    // The demo game is looked for under KAVORIA_PROGRAM_DIR, and the test skips when it is missing
    // or not executable.
    const QString sProgram = qEnvironmentVariable("KAVORIA_PROGRAM_DIR") + "/Games/demogame/demogame";
    if (!QFileInfo(sProgram).isExecutable())
        QSKIP("the demo game is not built");
    // Tells the demo game to close itself after 50 ms, so RunToEnd can see it finish.
    qputenv("DEMOGAME_AUTOCLOSE_MS", "50");
    CListener listener;
    int iError = -1;
    ILauncher* pLauncher = Create("demogame", listener, iError);   // found beside the library
    QVERIFY2(pLauncher, qPrintable(QString::number(iError)));
    QCOMPARE(pLauncher->HostLaunch(HostRequest("Ann", {"Ann", "Bob"})), 1);
    RunToEnd(pLauncher, listener);
    const void* pData = nullptr;
    // Preset to -1 so the expected 0 proves GetResult wrote the exit status.
    int iSize = 0, iValue1 = -1, iValue2 = 0;
    pLauncher->GetResult(&pData, &iSize, &iValue1, &iValue2);
    QCOMPARE(QByteArray(static_cast<const char*>(pData), iSize), QByteArray("player=Ann\nresult=won\nscore=3\n"));
    QCOMPARE(iValue1, 0);
    QCOMPARE(iValue2, 3);
    pLauncher->Release();
    qunsetenv("DEMOGAME_AUTOCLOSE_MS");
}

void TestBrisol::gameThatCannotStart_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<int>("started");
    // started is the value HostLaunch must return: 1 only for the game that prints ready.
    QTest::newRow("says it runs") << QByteArray("ready") << 1;
    QTest::newRow("ends before it runs") << QByteArray("silent") << 0;
    QTest::newRow("crashes on the way up") << QByteArray("crash") << 0;
    QTest::newRow("program gone since") << QByteArray("gone") << 0;
}

void TestBrisol::gameThatCannotStart()
{
    QFETCH(QByteArray, id);
    QFETCH(int, started);
    qputenv("BRISOL_GAMES_DIR", m_games.path().toLocal8Bit());
    CListener listener;
    int iError = -1;
    ILauncher* pLauncher = Create(id.constData(), listener, iError);
    QVERIFY(pLauncher);
    // Create has already accepted the game, so only HostLaunch meets the missing program.
    if (id == "gone")
        QVERIFY(QFile::remove(m_games.filePath("gone/fake.sh")));
    QCOMPARE(pLauncher->HostLaunch(HostRequest("Ann", {"Ann"})), started);
    if (started) {
        RunToEnd(pLauncher, listener);
        QCOMPARE(listener.events, QList<int>({LE_GameRunning, LE_GameTerminated}));
        const void* pData = nullptr;
        int iSize = 0;
        // GetResult accepts null for the two values it is not asked for.
        pLauncher->GetResult(&pData, &iSize, nullptr, nullptr);
        QCOMPARE(QByteArray(static_cast<const char*>(pData), iSize), QByteArray("result=ok\n"));
    } else {
        // A failed launch tells nothing afterwards: no running game, no end, no result.
        for (int i = 0; i < 5; ++i)
            pLauncher->Poll();
        QCOMPARE(listener.events, QList<int>());
    }
    pLauncher->Release();
}

void TestBrisol::demoGameWithoutDisplay()
{
    const QString sProgram = qEnvironmentVariable("KAVORIA_PROGRAM_DIR") + "/Games/demogame/demogame";
    if (!QFileInfo(sProgram).isExecutable())
        QSKIP("the demo game is not built");
    // The game inherits this environment: a windowing system that is not there.
    const QByteArray aPlatform = qgetenv("QT_QPA_PLATFORM"), aDisplay = qgetenv("DISPLAY"),
                     aWayland = qgetenv("WAYLAND_DISPLAY");
    // The game inherits this environment. Forcing xcb while neither DISPLAY nor WAYLAND_DISPLAY is
    // set leaves it no display to open.
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    CListener listener;
    int iError = -1;
    ILauncher* pLauncher = Create("demogame", listener, iError);
    QVERIFY(pLauncher);
    const int iStarted = pLauncher->HostLaunch(HostRequest("Ann", {"Ann", "Bob"}));
    // The environment is restored right after HostLaunch, before any check could end the test, so
    // later tests keep their display settings.
    qputenv("QT_QPA_PLATFORM", aPlatform);
    if (!aDisplay.isEmpty())
        qputenv("DISPLAY", aDisplay);
    if (!aWayland.isEmpty())
        qputenv("WAYLAND_DISPLAY", aWayland);
    // The game could not come up, so HostLaunch reports 0, and the one Poll after it reports no
    // event.
    QCOMPARE(iStarted, 0);
    pLauncher->Poll();
    QCOMPARE(listener.events, QList<int>());
    pLauncher->Release();
}

// An installed game's folder belongs to whoever installed it: the game runs in a folder of
// its launch (beside its result), is told where its own files are, and leaves its folder
// as it was.
void TestBrisol::gameWritesOutsideItsFolder()
{
    qputenv("BRISOL_GAMES_DIR", m_games.path().toLocal8Bit());
    // The canonical path, so the comparison with what the game reports is against a resolved path.
    const QString sGame = QDir(m_games.filePath("writer")).canonicalPath();
    // Hidden files are listed too, so any file the game leaves behind in its folder shows up in
    // the comparison below.
    const QStringList aBefore = QDir(sGame).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    CListener listener;
    int iError = -1;
    ILauncher* pLauncher = Create("writer", listener, iError);
    QVERIFY(pLauncher);
    QCOMPARE(pLauncher->HostLaunch(HostRequest("Ann", {"Ann"})), 1);
    RunToEnd(pLauncher, listener);
    const void* pData = nullptr;
    int iSize = 0;
    pLauncher->GetResult(&pData, &iSize, nullptr, nullptr);
    const QStringList aResult = QString::fromUtf8(static_cast<const char*>(pData), iSize).split(u'\n');
    QCOMPARE(aResult.value(1), "game=" + sGame);
    QCOMPARE(aResult.value(2), QStringLiteral("saved"));
    // mid(4) drops the "cwd=" prefix of the first result line.
    const QString sRan = aResult.value(0).mid(4);
    // The game ran somewhere other than its own folder or any folder inside it, yet it found
    // saved.txt again there.
    QVERIFY2(!sRan.isEmpty() && sRan != sGame && !sRan.startsWith(sGame + u'/'), qPrintable(sRan));
    QCOMPARE(QDir(sGame).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), aBefore);
    pLauncher->Release();
    // The launch's folder goes with the launcher.
    QVERIFY(!QFileInfo::exists(sRan));
}

QTEST_GUILESS_MAIN(TestBrisol)
#include "tst_brisol.moc"
