// The command-line client against the built-in world: everything the service does, seen from outside.
#include <QProcess>
#include <QTemporaryFile>
#include <QtTest>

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

private:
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
    QString m_sClient;
    QString m_sFirst;
    QString m_sHostileRun;
};

void TestNaviroCli::initTestCase()
{
    m_sClient = qEnvironmentVariable("KAVORIA_PROGRAM_DIR") + "/navirocli";
    if (!QFileInfo(m_sClient).isExecutable())
        QSKIP("navirocli is not built");
}

void TestNaviroCli::wholeSessionRepeats()
{
    int iExit = -1;
    const QStringList args = {"--refusals", "--lobby-ms", "6000", "--journal"};
    const QString sFirst = Run(args, &iExit);
    QCOMPARE(iExit, 0);
    const QStringList lines = sFirst.split('\n');
    auto has = [&](const QString& sPattern) {
        return !lines.filter(QRegularExpression(sPattern)).isEmpty();
    };
    // Each refusal, then a login.
    for (const char* pCode : {"0x40000001", "0x40000002", "0x40000003", "0x40000004", "0x0000274d", "0x50000000"})
        QVERIFY2(has(QStringLiteral("list.LobbyListError %1$").arg(pCode)), pCode);
    QVERIFY(has("list.FoundLobby group=\"\" name=\"Messenger\" host=127.0.0.1:14700"));
    // The lobby list by group, with news.
    QVERIFY(has("list.FoundLobby group=\"Card Games\" name=\"Euchre Parlor\".* gid=euchre mode=1$"));
    QVERIFY(has("list.FoundLobby group=\"Strategy\" name=\"Fortress Front\".* anticheat=1"));
    // Where the Help menu's Tech Support leads.
    QVERIFY(has("list.FoundLobby group=\"Community\" name=\"Tech Support\""));
    QVERIFY(has("list.News \"Welcome to Kavoria\""));
    // A joined lobby with its players, rooms and chat, the user's own line echoed.
    QVERIFY(has("lobby.NetworkEvent 2 0 \\(refresh end\\)$"));
    QVERIFY(lines.filter("lobby.PlayerConnect").size() >= 11);
    QVERIFY(has("lobby.PlayerConnect \\d+ \"Player1\" \\(me\\)"));
    QVERIFY(has("lobby.GameState \\d+ players=\\["));
    QVERIFY(has("lobby.ChatMessage \\d+ <Player1> channel=0: hello everybody"));
    QVERIFY(lines.filter(QRegularExpression("lobby.ChatMessage \\d+ <(?!Player1)")).size() >= 1);
    // A room hosted and launched, the demo game's result handed back.
    QVERIFY(has("room.NetworkEvent 0 \\(joined\\)$"));
    QVERIFY(has("room.ChatMessage \\d+ <Player1> channel=0: welcome to my room$"));
    QVERIFY(has("room.Launch state=0 host=\"\"$"));
    QVERIFY(has("launcher.HostLaunch -> 1$"));
    QVERIFY(has("launcher.LauncherEvent 0 \\(running\\)$"));
    QVERIFY(has("room.Launch state=1 host=\"127.0.0.1:\\d+\"$"));
    QVERIFY(has("launcher.LauncherEvent 1 \\(terminated\\)$"));
    QVERIFY(has("game result size=\\d+ value1=0 value2=3 data=player=Player1\\|result=won\\|score=3\\|$"));
    QVERIFY(has("journal: Room.SendResult game=\\d+ size=\\d+ value1=0 value2=3 data=706c61796572"));
    // The friends, the user's own record among them, all before the sync.
    const int iSync = lines.indexOf(QRegularExpression(".*im.NetworkEvent 1 \\(sync completed\\).*"));
    QVERIFY(iSync > 0);
    const int iSelf = lines.indexOf(QRegularExpression(".*im.AddFriend \"Player1\" \\(me\\).*"));
    QVERIFY(iSelf > 0 && iSelf < iSync);
    QVERIFY(lines.mid(0, iSync).filter("im.AddFriend").size() >= 9);
    QVERIFY(lines.mid(iSync).filter("im.AddFriend").isEmpty());
    QVERIFY(has("im.ReceiveMessage from \"RavelFox\""));
    // The same again, line for line.
    QCOMPARE(Run(args), sFirst);
}

void TestNaviroCli::scenarioFileWithTimedEvents()
{
    const QString sScenario = qEnvironmentVariable("KAVORIA_SOURCE_DIR") + "/tests/naviro_cli/demo.scn";
    const QStringList args = {"--scenario", sScenario, "--lobby", "Dust Circuit", "--no-launch"};
    int iExit = -1;
    const QString sOut = Run(args, &iExit);
    QCOMPARE(iExit, 0);
    QVERIFY(sOut.contains(QRegularExpression("\\[   4000\\] lobby.ChatMessage -1 <\\(server\\)> channel=0: The server restarts")));
    QVERIFY(sOut.contains(QRegularExpression("\\[   5000\\] lobby.PlayerConnect \\d+ \"LateComer\" access=0")));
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
    QCOMPARE(iExit, 2);
    QVERIFY(sOut.isEmpty());
    QCOMPARE(sError.trimmed(), file.fileName() + ":2: access is not a number: \"high\"");
}

void TestNaviroCli::launchThatCannotStartFails()
{
    if (!QFileInfo(qEnvironmentVariable("KAVORIA_PROGRAM_DIR") + "/Games/demogame/demogame").isExecutable())
        QSKIP("the demo game is not built");
    // The demo game needs a display that is not there: the launch fails, and so does the run.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    int iExit = -1;
    const QString sOut = Run({"--lobby-ms", "1000"}, &iExit, nullptr, env);
    QCOMPARE(iExit, 1);
    QVERIFY2(sOut.contains(QRegularExpression("launcher.HostLaunch -> 0\n.*launch failed: the game did not start\n")),
             qPrintable(sOut));
    QVERIFY(!sOut.contains("game result"));
    QVERIFY(!sOut.contains("launcher.LauncherEvent"));
    QVERIFY(sOut.contains("== messenger"));
}

// Names and lines that hold places of a format ("%1"), markup, non-ASCII and a bidirectional
// control print as the service sent them, and every field after them keeps its value.
void TestNaviroCli::textsPrintAsSent_data()
{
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
    if (m_sHostileRun.isEmpty()) {
        QTemporaryFile file;
        QVERIFY(file.open());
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
        m_sHostileRun = Run({"--scenario", file.fileName(), "--lobby", "<b>L</b>%1", "--no-launch"});
    }
    QVERIFY2(m_sHostileRun.contains(sExpected), qPrintable(m_sHostileRun));
}

QTEST_GUILESS_MAIN(TestNaviroCli)
#include "tst_naviro_cli.moc"
