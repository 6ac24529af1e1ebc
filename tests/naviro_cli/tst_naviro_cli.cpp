// The command-line client against the built-in world: everything the service does, seen from outside.
#include <QProcess>
#include <QTemporaryFile>
#include <QtTest>

// Qt Test suite that runs the command-line client as a separate process in each case and judges it
// only by its standard output, standard error and exit code. initTestCase must set the client path
// before any case runs, and every case starts the client through Run.
class TestNaviroCli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void wholeSessionRepeats();
    void scenarioFileWithTimedEvents();
    void badScenarioIsRefused();
    void launchThatCannotStartFails();
    void textsPrintAsSent_data();
    void textsPrintAsSent();
    void badArgumentsAreRefused_data();
    void badArgumentsAreRefused();
    void helpShowsDefaults();
    void walkOfEachKindOfLobby_data();
    void walkOfEachKindOfLobby();
    void journalShowsNoPassword_data();
    void journalShowsNoPassword();
    void gameDataFromTheScenario();

private:
    // Starts the client with the given arguments and environment and waits up to 120 seconds. If
    // it fails to start or does not finish in time, it returns an empty string and leaves *pExit
    // and *pError untouched. That is why callers set iExit to -1 first: a hung run then fails the
    // exit-code comparison instead of passing on a stale value. Both streams are decoded with the
    // local 8-bit encoding.
    QString Run(const QStringList& args, int* pExit = nullptr, QString* pError = nullptr,
                const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
    {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProgram(m_sClient);
        process.setArguments(args);
        process.start();
        if (!process.waitForFinished(120000))
            return QString();
        if (pExit)
            *pExit = process.exitCode();
        if (pError)
            *pError = QString::fromLocal8Bit(process.readAllStandardError());
        return QString::fromLocal8Bit(process.readAllStandardOutput());
    }
    // Full path of the client executable, filled by initTestCase and used by every Run.
    QString m_sClient;
    QString m_sFirst;
    // Output of the hostile-text scenario, kept across the data rows of textsPrintAsSent so the
    // client runs once and each row searches the same text.
    QString m_sHostileRun;
};

void TestNaviroCli::initTestCase()
{
    // If the directory variable is unset, the path becomes "/navirocli" at the filesystem root,
    // which the executable check below then rejects.
    m_sClient = qEnvironmentVariable("KAVORIA_PROGRAM_DIR") + "/navirocli";
    // A QSKIP in initTestCase skips every case in the suite, not just this function.
    if (!QFileInfo(m_sClient).isExecutable())
        QSKIP("navirocli is not built");
}

void TestNaviroCli::wholeSessionRepeats()
{
    int iExit = -1;
    // The same argument list is run twice, at the top and at the bottom, so the second run can be
    // compared with the first.
    const QStringList args = {"--refusals", "--lobby-ms", "6000", "--journal"};
    const QString sFirst = Run(args, &iExit);
    QCOMPARE(iExit, 0);
    const QStringList lines = sFirst.split('\n');
    // True when any single output line matches. Because the output is split on '\n', a trailing
    // "$" in a pattern anchors at the end of that line.
    auto has = [&](const QString& sPattern) {
        return !lines.filter(QRegularExpression(sPattern)).isEmpty();
    };
    // Each refusal with its text, then a login.
    const QStringList refusals = {"0x40000001 \\(incorrect user name or password\\)",
                                  "0x40000002 \\(client version out of date\\)",
                                  "0x40000003 \\(account banned\\)",
                                  "0x40000004 \\(IP address banned\\)",
                                  "0x0000274d \\(network connection error \\(is a firewall in the way\\?\\)\\)",
                                  "0x20000001 \\(network connection error\\)",
                                  "0x50000000 \\(connection lost\\)"};
    // Each refusal must appear as a line ending in its code and text. The failure message names
    // the refusal that was missing.
    for (const QString& sRefusal : refusals)
        QVERIFY2(has(QStringLiteral("list.LobbyListError %1$").arg(sRefusal)), qPrintable(sRefusal));
    QVERIFY(has("list.FoundLobby group=\"\" name=\"Messenger\" host=127.0.0.1:14700"));
    // The lobby list by group, with news.
    QVERIFY(has("list.FoundLobby group=\"Card Games\" name=\"Euchre Parlor\".* gid=euchre mode=1$"));
    QVERIFY(has("list.FoundLobby group=\"Strategy\" name=\"Fortress Front\".* anticheat=1"));
    // Where the Help menu's Tech Support leads.
    QVERIFY(has("list.FoundLobby group=\"Community\" name=\"Tech Support\""));
    QVERIFY(has("list.News \"Welcome to Kavoria\""));
    // A joined lobby with its players, rooms and chat, the user's own line echoed.
    QVERIFY(has("lobby.NetworkEvent 2 0 \\(refresh end\\)$"));
    // At least 11 players must connect to the joined lobby, counting the user.
    QVERIFY(lines.filter("lobby.PlayerConnect").size() >= 11);
    QVERIFY(has("lobby.PlayerConnect \\d+ \"Player1\" \\(me\\)"));
    QVERIFY(has("lobby.GameState \\d+ players=\\["));
    QVERIFY(has("lobby.ChatMessage \\d+ <Player1> channel=0: hello everybody"));
    // The negative lookahead requires at least one chat line from someone other than the user.
    QVERIFY(lines.filter(QRegularExpression("lobby.ChatMessage \\d+ <(?!Player1)")).size() >= 1);
    // A room hosted and launched, the demo game's result handed back.
    QVERIFY(has("room.NetworkEvent 0 \\(joined\\)$"));
    QVERIFY(has("room.ChatMessage \\d+ <Player1> channel=0: welcome to my room$"));
    QVERIFY(has("room.Launch state=0 host=\"\"$"));
    QVERIFY(has("launcher.HostLaunch -> 1$"));
    QVERIFY(has("launcher.LauncherEvent 0 \\(running\\)$"));
    QVERIFY(has("room.Launch state=1 host=\"127.0.0.1:\\d+\"$"));
    QVERIFY(has("launcher.LauncherEvent 1 \\(terminated\\)$"));
    // The game result's data must come back as pipe-separated key=value fields, ending with a
    // trailing pipe.
    QVERIFY(has("game result size=\\d+ value1=0 value2=3 data=player=Player1\\|result=won\\|score=3\\|$"));
    // The journal prints the result data as hex bytes, and only its leading bytes are checked
    // here.
    QVERIFY(has("journal: Room.SendResult game=\\d+ size=\\d+ value1=0 value2=3 data=706c61796572"));
    // The friends, the user's own record among them, all before the sync.
    const int iSync = lines.indexOf(QRegularExpression(".*im.NetworkEvent 1 \\(sync completed\\).*"));
    // Greater than 0, not just found: the sync line must also have lines before it for the friend
    // checks below.
    QVERIFY(iSync > 0);
    const int iSelf = lines.indexOf(QRegularExpression(".*im.AddFriend \"Player1\" \\(me\\).*"));
    QVERIFY(iSelf > 0 && iSelf < iSync);
    // Nine or more friends must arrive before the sync and none after it, so the sync marks the
    // end of the friend list.
    QVERIFY(lines.mid(0, iSync).filter("im.AddFriend").size() >= 9);
    QVERIFY(lines.mid(iSync).filter("im.AddFriend").isEmpty());
    QVERIFY(has("im.ReceiveMessage from \"RavelFox\""));
    // The same again, line for line.
    QCOMPARE(Run(args), sFirst);
}

void TestNaviroCli::scenarioFileWithTimedEvents()
{
    // The scenario file is read from the source tree, not the build tree.
    const QString sScenario = qEnvironmentVariable("KAVORIA_SOURCE_DIR") + "/tests/naviro_cli/demo.scn";
    const QStringList args = {"--scenario", sScenario, "--lobby", "Dust Circuit", "--no-launch"};
    int iExit = -1;
    const QString sOut = Run(args, &iExit);
    QCOMPARE(iExit, 0);
    // Scenario events carry a millisecond timestamp, right-aligned in seven characters, so 4000
    // prints as "[   4000]".
    QVERIFY(sOut.contains(QRegularExpression("\\[   4000\\] lobby.ChatMessage -1 <\\(server\\)> channel=0: The server restarts")));
    QVERIFY(sOut.contains(QRegularExpression("\\[   5000\\] lobby.PlayerConnect \\d+ \"LateComer\" access=0")));
    // --no-launch must suppress every launcher line, not just the launch itself.
    QVERIFY(!sOut.contains("launcher."));
    QCOMPARE(Run(args), sOut);
}

void TestNaviroCli::badScenarioIsRefused()
{
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write("lobby name=A\nplayer name=x access=high\n");
    file.close();
    int iExit = -1;
    QString sError;
    const QString sOut = Run({"--scenario", file.fileName()}, &iExit, &sError);
    // Exit code 2 marks input refused before the run starts. Nothing may reach standard output.
    QCOMPARE(iExit, 2);
    QVERIFY(sOut.isEmpty());
    QCOMPARE(sError.trimmed(), file.fileName() + ":2: access is not a number: \"high\"");
}

void TestNaviroCli::launchThatCannotStartFails()
{
    // Skipped rather than failed when the demo game executable is absent.
    if (!QFileInfo(qEnvironmentVariable("KAVORIA_PROGRAM_DIR") + "/Games/demogame/demogame").isExecutable())
        QSKIP("the demo game is not built");
    // The demo game needs a display that is not there: the launch fails, and so does the run.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Forcing the X11 platform while removing both display variables leaves the game no display to
    // open, so it cannot start.
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    int iExit = -1;
    const QString sOut = Run({"--lobby-ms", "1000"}, &iExit, nullptr, env);
    // A launch failure ends the run with 1, distinct from the 2 for refused input.
    QCOMPARE(iExit, 1);
    // Without DotMatchesEverything, ".*" cannot cross a newline, so the failure line must come
    // immediately after the HostLaunch line.
    QVERIFY2(sOut.contains(QRegularExpression("launcher.HostLaunch -> 0\n.*launch failed: the game did not start\n")),
             qPrintable(sOut));
    QVERIFY(!sOut.contains("game result"));
    QVERIFY(!sOut.contains("launcher.LauncherEvent"));
    // Even after the failed launch, the run still goes on to the messenger part.
    QVERIFY(sOut.contains("== messenger"));
}

// Names and lines that hold places of a format ("%1"), markup, non-ASCII and a bidirectional
// control print as the service sent them, and every field after them keeps its value.
void TestNaviroCli::textsPrintAsSent_data()
{
    // Each row is a substring that must appear somewhere in the single cached run's output.
    QTest::addColumn<QString>("sExpected");
    QTest::newRow("lobby name") << QStringLiteral("list.FoundLobby group=\"G%1 & %2\" name=\"<b>L</b>%1\" "
                                                  "host=127.0.0.1:14900 players=");
    QTest::newRow("player name") << QStringLiteral("\"%1%2\" access=0 clan=\"[%1]\" rating=1500");
    QTest::newRow("non-ASCII name") << QStringLiteral("\"J\u00f6rg%1\" access=0 clan=\"\" rating=");
    QTest::newRow("reversing name") << QStringLiteral("\"Rlo\u202e%1\" access=0 clan=\"\" rating=");
    QTest::newRow("chat line") << QStringLiteral("<%1%2> channel=0: %1 and %2 & <i>x</i> \u202e%3");
    QTest::newRow("room") << QStringLiteral("title=\"%1 room %2\" description=\"d%1\" password=0 max=4");
}

void TestNaviroCli::textsPrintAsSent()
{
    QFETCH(QString, sExpected);
    // Only the first row writes the scenario and runs the client. If a QVERIFY here fails, the
    // cache stays empty and the next row tries again.
    if (m_sHostileRun.isEmpty()) {
        QTemporaryFile file;
        QVERIFY(file.open());
        // The "%1" and "%2" here are literal text, since .arg is never called. The file is written
        // as UTF-8 so the non-ASCII and bidirectional characters reach the parser intact.
        file.write(QStringLiteral("builtin\nsimulate 0\n"
                                  "lobby name=\"<b>L</b>%1\" group=\"G%1 & %2\" host=127.0.0.1 port=14900 max=20 "
                                  "rooms=4 perroom=4 gid=nogame\n"
                                  "player name=%1%2 clan=[%1] rating=1500\n"
                                  "player name=J\u00f6rg%1\n"
                                  "player name=Rlo\u202e%1\n"
                                  "room number=1 title=\"%1 room %2\" description=d%1 max=4 members=%1%2\n"
                                  "at 4000 lobby chat %1%2 0 %1 and %2 & <i>x</i> \u202e%3\n")
                       .toUtf8());
        file.close();
        // The lobby is chosen by its exact literal name, markup and "%1" included.
        m_sHostileRun = Run({"--scenario", file.fileName(), "--lobby", "<b>L</b>%1", "--no-launch"});
    }
    QVERIFY2(m_sHostileRun.contains(sExpected), qPrintable(m_sHostileRun));
}

// A bad argument is refused before anything runs, naming what was wrong.
void TestNaviroCli::badArgumentsAreRefused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("sError");
    // Each template's %1 is filled below with the rejected value. The expected message therefore
    // quotes exactly what was passed.
    const QString sStep = QStringLiteral("navirocli: --step takes a whole number of at least 1, not \"%1\"");
    const QString sLobbyMs = QStringLiteral("navirocli: --lobby-ms takes a whole number of at least 0, not \"%1\"");
    QTest::newRow("step not a number") << QStringList{"--step", "abc"} << sStep.arg("abc");
    QTest::newRow("step negative") << QStringList{"--step", "-5"} << sStep.arg("-5");
    QTest::newRow("step zero") << QStringList{"--step", "0"} << sStep.arg("0");
    QTest::newRow("step with a unit") << QStringList{"--step", "100ms"} << sStep.arg("100ms");
    // This value is above 2147483647, the largest 32-bit signed integer, so it must be refused as
    // a number rather than truncated.
    QTest::newRow("step too large") << QStringList{"--step", "99999999999"} << sStep.arg("99999999999");
    QTest::newRow("lobby time not a number") << QStringList{"--lobby-ms", "abc"} << sLobbyMs.arg("abc");
    QTest::newRow("lobby time negative") << QStringList{"--lobby-ms", "-1"} << sLobbyMs.arg("-1");
    // Digit characters outside ASCII must be refused, not read as a number.
    QTest::newRow("non-ASCII step") << QStringList{"--step", "\u0661\u0662"} << sStep.arg("\u0661\u0662");
    QTest::newRow("extra word") << QStringList{"--lobby-ms", "0", "walk"}
                                << QStringLiteral("navirocli: unexpected argument \"walk\"");
    // A single argument full of markup, a format placeholder, quotes and a bidirectional control
    // must be quoted back exactly as given.
    QTest::newRow("hostile extra word") << QStringList{"<b>%1</b> & \"q\" \u202e"}
                                        << QStringLiteral("navirocli: unexpected argument \"<b>%1</b> & \"q\" \u202e\"");
    QTest::newRow("unknown option") << QStringList{"--stepp", "5"} << QStringLiteral("navirocli: Unknown option 'stepp'.");
    QTest::newRow("missing value") << QStringList{"--step"} << QStringLiteral("navirocli: Missing value after '--step'.");
}

void TestNaviroCli::badArgumentsAreRefused()
{
    QFETCH(QStringList, args);
    QFETCH(QString, sError);
    int iExit = -1;
    QString sErr;
    const QString sOut = Run(args, &iExit, &sErr);
    QCOMPARE(iExit, 2);
    // Trimmed because the message ends with a newline.
    QCOMPARE(sErr.trimmed(), sError);
    QVERIFY2(sOut.isEmpty(), qPrintable(sOut));
}

void TestNaviroCli::helpShowsDefaults()
{
    int iExit = -1;
    // --help-all must list this option exactly once.
    QCOMPARE(Run({"--help-all"}, &iExit).count("--lobby-ms <ms>"), 1);
    QCOMPARE(iExit, 0);
    const QString sHelp = Run({"--help"}, &iExit);
    QCOMPARE(iExit, 0);
    // " +" lets the help text pad its description column to any width. The parentheses are escaped
    // for the regular expression.
    for (const QString& sOption : {QStringLiteral("--user <name> +User name. \\(default: Player1\\)"),
                                   QStringLiteral("--password <text> +Password. \\(default: secret\\)"),
                                   QStringLiteral("--step <ms> +Service ms per tick, at least 1. \\(default: 100\\)"),
                                   QStringLiteral("--lobby-ms <ms> +Time in the lobby, 0 or more. \\(default: 8000\\)")})
        QVERIFY2(sHelp.contains(QRegularExpression(sOption)), qPrintable(sOption + "\n" + sHelp));
}

// A walk that did what it was asked ends with 0, in a lobby whose game is launched and in
// those whose game is played in the client, on the web or not at all.
void TestNaviroCli::walkOfEachKindOfLobby_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("sStarted");
    // %1 is the lobby mode and %2 a regex for the game number. Since ".*" does not cross newlines,
    // each expected line must immediately follow the one before it.
    const QString sHere = QStringLiteral("lobby mode %1 starts its game without a launcher\n.*set status 0 \\(host "
                                         "starting\\)\n.*lobby.GameField %2 field=0 value=1\n.*game %2 started\n");
    const QString sLaunched = QStringLiteral("launcher.LauncherEvent 1 \\(terminated\\)\n.*game result ");
    // With no arguments, the first lobby is used, and it must launch its game and get a result.
    QTest::newRow("the first lobby") << QStringList{} << sLaunched;
    QTest::newRow("a lobby that launches") << QStringList{"--lobby", "Dust Circuit"} << sLaunched;
    // The two-argument arg replaces %1 and %2 in one pass, so the inserted "\\d+" is never
    // re-scanned for placeholders.
    QTest::newRow("euchre") << QStringList{"--lobby", "Euchre Parlor"} << sHere.arg("1", "\\d+");
    QTest::newRow("a lounge") << QStringList{"--lobby", "Kavo Lounge"} << sHere.arg("2", "\\d+");
    QTest::newRow("web games") << QStringList{"--lobby", "Web Arcade"} << sHere.arg("3", "\\d+");
}

void TestNaviroCli::walkOfEachKindOfLobby()
{
    QFETCH(QStringList, args);
    QFETCH(QString, sStarted);
    int iExit = -1;
    const QString sOut = Run(args, &iExit);
    QVERIFY2(sOut.contains(QRegularExpression(sStarted)), qPrintable(sOut));
    // No launch failure may appear, and the run must continue to the messenger part.
    QVERIFY2(!sOut.contains("launch failed"), qPrintable(sOut));
    QVERIFY(sOut.contains("== messenger"));
    QCOMPARE(iExit, 0);
}

// The journal shows which passwords were given nowhere: neither the user's nor a room's.
void TestNaviroCli::journalShowsNoPassword_data()
{
    QTest::addColumn<QString>("sPassword");
    QTest::newRow("plain") << QStringLiteral("hunter2");
    QTest::newRow("non-ASCII") << QStringLiteral("Gr\u00fc\u00dfe\u20ac");
    QTest::newRow("hostile") << QStringLiteral("<b>%1</b> & \"q\\\" \u202e");
}

void TestNaviroCli::journalShowsNoPassword()
{
    QFETCH(QString, sPassword);
    int iExit = -1;
    // --lobby-ms 0 and --no-launch keep the run short while still creating every network object
    // that takes a password.
    const QString sOut = Run({"--password", sPassword, "--lobby-ms", "0", "--no-launch", "--journal"}, &iExit);
    QCOMPARE(iExit, 0);
    const QStringList journal = sOut.split('\n').filter(QRegularExpression("^journal: "));
    // Exactly one lobby-list network is created, and its password is masked.
    QVERIFY(journal.filter("CreateILobbyListNetwork user=\"Player1\" password=(not shown) mode=0").size() == 1);
    QVERIFY(!journal.filter("CreateILobbyNetwork user=\"Player1\" password=(not shown) ").isEmpty());
    QVERIFY(!journal.filter("CreateIIMNetwork user=\"Player1\" password=(not shown) ").isEmpty());
    // The room network's journal line must also mask the password, wherever that field falls on
    // the line.
    QVERIFY(!journal.filter("Lobby.CreateIGRNetwork game=").filter("password=(not shown)").isEmpty());
    // The password text must appear nowhere, neither in the journal nor in any other output.
    QVERIFY2(!sOut.contains(sPassword), qPrintable(sOut));
    // No password field may be printed as a quoted value.
    QVERIFY(!sOut.contains(QRegularExpression("password=\"")));
}

// A game message the scenario sends to the user's room reaches it whole, in a lobby without a
// game server of its own.
void TestNaviroCli::gameDataFromTheScenario()
{
    QTemporaryFile file;
    QVERIFY(file.open());
    // At 3000 ms the scenario sends a game message of type 7 with a hex payload. At 3100 ms it
    // sends type -2 with no payload at all.
    file.write("builtin\nat 3000 room data 7 020000000500000068656c6c6f\nat 3100 room data -2\n");
    file.close();
    int iExit = -1;
    const QString sOut = Run({"--scenario", file.fileName(), "--lobby", "Dust Circuit", "--lobby-ms", "0",
                              "--no-launch"}, &iExit);
    QCOMPARE(iExit, 0);
    // The payload is printed back as the same hex digits it was given.
    QVERIFY2(sOut.contains(QRegularExpression("\\[   3000\\] room.GameDataIn type=7 bytes=020000000500000068656c6c6f\n")),
             qPrintable(sOut));
    // An empty payload prints as "bytes=" with nothing after it.
    QVERIFY2(sOut.contains(QRegularExpression("\\[   3100\\] room.GameDataIn type=-2 bytes=\n")), qPrintable(sOut));
}

// Runs the suite under a QCoreApplication, without a GUI application.
QTEST_GUILESS_MAIN(TestNaviroCli)
#include "tst_naviro_cli.moc"
