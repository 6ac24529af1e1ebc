// The embedded service as the login dialog and the lobby launcher meet it.
#include "CRecorder.h"
#include "NaviroControl.h"
#include <QElapsedTimer>
#include <QTemporaryFile>
#include <cstring>
#include <QtTest>

class TestNaviro : public QObject {
    Q_OBJECT
private slots:
    void init();
    void loginNeedsTheServiceTime();
    void loginRefusals_data();
    void loginRefusals();
    void lostAfterConnecting();
    void lobbyListByGroupWithNews();
    void laterNewsWhileTheListIsOpen();
    void builtInWorldShape();
    void releaseInsidePoll();
    void injectedErrorsAndJournal();
    void badScenarioLine_data();
    void badScenarioLine();
    void scenarioFileErrorNamesFile();
    void namesThatFitArriveWhole();
    void longNamesAreRefused_data();
    void longNamesAreRefused();
    void crowdOfThousands();
    void builtInClanTagsCarryNoBrackets();
    void crowdTakesNobodysName_data();
    void crowdTakesNobodysName();
    void builtInCrowdTakesNoFriendsName();

private:
    ILobbyListNetwork* Open(CListRecorder& gui, const char* pUser, const char* pPassword, int iMode = 0,
                            int iVersion = KAVORIA_VERSION)
    {
        return GetINetwork()->CreateILobbyListNetwork(pUser, pPassword, iMode, KAVORIA_CLIENT_ID, iVersion,
                                                      "127.0.0.1", LOBBY_LIST_PORT, &gui);
    }
};

void TestNaviro::init()
{
    // Runs before each test. With the manual clock, time passes only through Advance, so a Poll
    // without an Advance delivers nothing due later.
    NaviroControl::Reset();
    NaviroControl::UseManualClock();
}

void TestNaviro::loginNeedsTheServiceTime()
{
    CListRecorder gui;
    ILobbyListNetwork* pLogin = Open(gui, "anyone", "secret");
    // No time has passed yet, so this poll must deliver nothing at all.
    pLogin->Poll();
    QVERIFY(gui.lines.isEmpty());
    NaviroControl::Advance(1000);
    pLogin->Poll();
    // After one second, the built-in login delivers the connect event, a single Messenger entry
    // and the end event.
    QCOMPARE(gui.lines, QStringList({"event 0", "lobby /Messenger 127.0.0.1:14700", "event 1"}));
    pLogin->Release();
}

// What the recorder writes for an error: the stand-in must answer with the program's own codes.
static QString ErrorLine(int iCode)
{
    // The same format as the recorder's error line, so rows can name the program's error
    // constants.
    return QStringLiteral("error %1").arg(quint32(iCode), 8, 16, QLatin1Char('0'));
}

void TestNaviro::loginRefusals_data()
{
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<int>("version");
    QTest::addColumn<QStringList>("expected");
    const QStringList refused = {"event 0", ErrorLine(ERR_BadPassword)};
    QTest::newRow("empty password") << QByteArray("anyone") << QByteArray() << 106 << refused;
    QTest::newRow("empty user") << QByteArray() << QByteArray("pw") << 106 << refused;
    QTest::newRow("wrong password") << QByteArray("anyone") << QByteArray("wrong") << 106 << refused;
    QTest::newRow("old version") << QByteArray("anyone") << QByteArray("pw") << 105
                                 << QStringList({"event 0", ErrorLine(ERR_BadVersion)});
    QTest::newRow("old client") << QByteArray("oldclient") << QByteArray("pw") << 106
                                << QStringList({"event 0", ErrorLine(ERR_BadVersion)});
    QTest::newRow("banned") << QByteArray("Banned") << QByteArray("pw") << 106
                            << QStringList({"event 0", ErrorLine(ERR_AccountBanned)});
    QTest::newRow("ip banned") << QByteArray("ipbanned") << QByteArray("pw") << 106
                               << QStringList({"event 0", ErrorLine(ERR_AddressBanned)});
    // "offline" never connects, so no "event 0" comes before the error.
    QTest::newRow("no connection") << QByteArray("offline") << QByteArray("pw") << 106
                                   << QStringList({ErrorLine(ERR_ConnectionRefused)});
    // Compared as literal text rather than through a named constant.
    QTest::newRow("server error") << QByteArray("servererror") << QByteArray("pw") << 106
                                  << QStringList({"error 20000001"});
}

void TestNaviro::loginRefusals()
{
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, password);
    QFETCH(int, version);
    QFETCH(QStringList, expected);
    CListRecorder gui;
    ILobbyListNetwork* pLogin = Open(gui, user.constData(), password.constData(), 0, version);
    // Advancing 5000 ms and polling twice shows that the second poll adds nothing after the
    // refusal.
    NaviroControl::Advance(5000);
    pLogin->Poll();
    pLogin->Poll();
    QCOMPARE(gui.lines, expected);
    pLogin->Release();
}

void TestNaviro::lostAfterConnecting()
{
    CListRecorder gui;
    ILobbyListNetwork* pLogin = Open(gui, "lost", "pw");
    // 300 ms in, the login has connected but is not finished; at 600 ms the connection is reported
    // lost.
    NaviroControl::Advance(300);
    pLogin->Poll();
    QCOMPARE(gui.lines, QStringList({"event 0"}));
    NaviroControl::Advance(300);
    pLogin->Poll();
    QCOMPARE(gui.lines, QStringList({"event 0", ErrorLine(ERR_ConnectionLost)}));
    pLogin->Release();
}

void TestNaviro::lobbyListByGroupWithNews()
{
    QString sError;
    // "crowd count=3" fills A1 with three made-up players. The B1 line sets the flags, game id,
    // mode and room counts checked below.
    QVERIFY2(NaviroControl::LoadScenario(QStringLiteral(
                 "logindelay 0\n"
                 "lobby name=A1 group=\"Group A\" max=10\n"
                 "crowd count=3\n"
                 "lobby name=B1 group=B rated=1 anticheat=1 gid=xyz mode=1 rooms=7 perroom=2\n"
                 "news first=one headline=Head body=\"two\\nlines\"\n"),
                                         &sError),
             qPrintable(sError));
    CListRecorder gui;
    ILobbyListNetwork* pList = Open(gui, "bob", "pw", 1);
    pList->Poll();
    // Lobby ports count up in declaration order (14610, 14611). The escaped "\n" in the news body
    // arrives as a real line break.
    QCOMPARE(gui.lines, QStringList({"event 0", "lobby Group A/A1 127.0.0.1:14610", "lobby B/B1 127.0.0.1:14611",
                                     "news one|Head|two\nlines", "event 1"}));
    QCOMPARE(gui.lobbies.at(0).players, 3);
    QCOMPARE(gui.lobbies.at(0).maxPlayers, 10);
    const LobbyDescriptor& b = gui.lobbies.at(1);
    QVERIFY(b.rated && b.antiCheat);
    QCOMPARE(FieldText::Read(b.GID), QStringLiteral("xyz"));
    QCOMPARE(b.mode, 1);
    QCOMPARE(b.gameRooms, 7);
    QCOMPARE(b.playersPerRoom, 2);
    pList->Release();
}

void TestNaviro::laterNewsWhileTheListIsOpen()
{
    // News marked later=1 is held back and comes one item per newsevery period of 1000 ms.
    QVERIFY(NaviroControl::LoadScenario("logindelay 0\nnewsevery 1000\nlobby name=A\n"
                                        "news headline=now\nnews headline=soon later=1\nnews headline=after later=1"));
    CListRecorder gui;
    ILobbyListNetwork* pList = Open(gui, "bob", "pw", 1);
    pList->Poll();
    QCOMPARE(gui.lines, QStringList({"event 0", "lobby /A 127.0.0.1:14610", "news |now|", "event 1"}));
    NaviroControl::Advance(1000);
    pList->Poll();
    // mid(4) skips the four login lines, so only news that arrived later is compared.
    QCOMPARE(gui.lines.mid(4), QStringList({"news |soon|"}));
    NaviroControl::Advance(1000);
    pList->Poll();
    QCOMPARE(gui.lines.mid(4), QStringList({"news |soon|", "news |after|"}));
    pList->Release();
}

void TestNaviro::builtInWorldShape()
{
    CListRecorder gui;
    ILobbyListNetwork* pList = Open(gui, "bob", "pw", 1);
    NaviroControl::Advance(1000);
    pList->Poll();
    pList->Release();
    QSet<QString> groups;
    bool bEuchre = false, bAntiCheat = false, bRated = false, bFull = false;
    for (const LobbyDescriptor& d : std::as_const(gui.lobbies)) {
        groups << FieldText::Read(d.group);
        bEuchre = bEuchre || (FieldText::Read(d.GID) == QLatin1String("euchre") && d.mode == 1);
        bAntiCheat = bAntiCheat || d.antiCheat;
        bRated = bRated || d.rated;
        // A lobby counts as full only when it has a positive maximum and the player count reaches
        // it.
        bFull = bFull || (d.maxPlayers > 0 && d.players >= d.maxPlayers);
        QVERIFY(d.players >= 10);
    }
    QVERIFY(groups.size() >= 3);
    QVERIFY(gui.lobbies.size() >= 6);
    QVERIFY(bEuchre && bAntiCheat && bRated && bFull);
    // Every way a lobby's game runs can be tried: launched, plug-in, none here, web game.
    QSet<int> modes;
    for (const LobbyDescriptor& d : std::as_const(gui.lobbies)) {
        modes << d.mode;
        if (d.mode == 3)
            QVERIFY(FieldText::Read(d.gameUrl).contains("%nick%"));
    }
    QCOMPARE(modes, QSet<int>({0, 1, 2, 3}));
    QVERIFY(gui.lines.filter(QRegularExpression("^news ")).size() >= 1);
    // Records of one group arrive together.
    QStringList order;
    // Counts each change of group along the list. This equals the number of distinct groups only
    // if each group's lobbies are contiguous: A,A,B gives 2, but A,B,A would give 3.
    for (const LobbyDescriptor& d : std::as_const(gui.lobbies))
        if (order.isEmpty() || order.last() != FieldText::Read(d.group))
            order << FieldText::Read(d.group);
    QCOMPARE(order.size(), groups.size());
}

void TestNaviro::releaseInsidePoll()
{
    CListRecorder gui;
    ILobbyListNetwork* pList = Open(gui, "bob", "pw", 1);
    // Releasing inside the first callback must stop that same Poll: no later lines, and no "list"
    // connection left open.
    gui.onEvent = [&] { pList->Release(); };   // the first event releases it
    NaviroControl::Advance(1000);
    pList->Poll();
    QCOMPARE(gui.lines, QStringList({"event 0"}));
    QCOMPARE(NaviroControl::OpenConnections("list"), 0);
}

void TestNaviro::injectedErrorsAndJournal()
{
    CListRecorder gui;
    ILobbyListNetwork* pList = Open(gui, "bob", "pw", 1);
    NaviroControl::Advance(1000);
    pList->Poll();
    gui.lines.clear();
    // Injected errors and commands are queued and delivered only by the next Poll, which is why
    // the lines stay empty until then.
    NaviroControl::InjectLoginError(0x50000000);
    QString sError;
    QVERIFY(NaviroControl::Inject("list news first=a headline=b body=c", &sError));
    // An unknown injected command is refused, its word is named in the error, and nothing is
    // queued.
    QVERIFY(!NaviroControl::Inject("list explode", &sError));
    QVERIFY(sError.contains("explode"));
    QVERIFY(gui.lines.isEmpty());
    pList->Poll();
    QCOMPARE(gui.lines, QStringList({"error 50000000", "news a|b|c"}));
    pList->Release();
    const QStringList journal = NaviroControl::Journal();
    // Only the create call and the release are journaled, not the polls or the injections.
    QCOMPARE(journal.size(), 2);
    QCOMPARE(journal.at(0), QStringLiteral("CreateILobbyListNetwork user=\"bob\" password=\"pw\" mode=1 "
                                           "client=\"Kavoria-GUI\" version=106 server=\"127.0.0.1\" port=14600"));
    QCOMPARE(journal.at(1), QStringLiteral("List.Release"));
}

void TestNaviro::badScenarioLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown directive") << "seed 1\nfrobnicate 3\n" << "test:2: unknown directive \"frobnicate\"";
    QTest::newRow("unknown key") << "lobby name=A colour=red" << "test:1: unknown key \"colour\" for lobby";
    QTest::newRow("bad number") << "lobby name=A\n\nlobby name=B max=lots" << "test:3: max is not a number: \"lots\"";
    QTest::newRow("player in unknown lobby") << "player lobby=nope name=x" << "test:1: no lobby named \"nope\"";
    QTest::newRow("open quote") << "news body=\"oops" << "test:1: unterminated quote";
    QTest::newRow("room member unknown") << "lobby name=A\nroom number=1 members=ghost"
                                         << "test:2: no player \"ghost\" in lobby \"A\"";
    QTest::newRow("bad timed command") << "at 10 lobby dance" << "test:1: unknown lobby command \"dance\"";
    QTest::newRow("timed command without its text") << "player name=Ann\nat 10 lobby chat Ann 0"
                                                    << "test:2: lobby chat takes a player or -1, a number, a text";
    QTest::newRow("timed flag not 0 or 1") << "at 10 lobby silence 2" << "test:1: lobby silence: \"2\" is not 0 or 1";
    QTest::newRow("timed presence out of range") << "at 10 im presence Fay 7"
                                                 << "test:1: im presence: \"7\" is not a number from 0 to 3";
    QTest::newRow("timed unknown key") << "at 10 lobby muted 1 colour=red"
                                       << "test:1: unknown key \"colour\" for lobby muted";
    QTest::newRow("timed words too many") << "at 10 lobby refresh now" << "test:1: lobby refresh takes no words";
    QTest::newRow("timed time") << "at soon lobby refresh" << "test:1: at takes a time in ms and a command";
    QTest::newRow("timed join") << "at 10 lobby join name=X rating=high"
                                << "test:1: lobby join: rating is not a number: \"high\"";
    QTest::newRow("room number twice") << "lobby name=A\nplayer name=P\nplayer name=Q\nroom number=1 members=P\n"
                                          "room number=1 members=Q"
                                       << "test:5: room 1 is in lobby \"A\" twice";
    QTest::newRow("crowd room taken again") << "lobby name=A\ncrowd count=4 rooms=1\nplayer name=P\nroom number=0 members=P"
                                            << "test:4: room 0 is in lobby \"A\" twice";
    QTest::newRow("member twice") << "lobby name=A\nplayer name=P\nroom number=1 members=P,p"
                                  << "test:3: \"p\" is a member of room 1 twice";
    QTest::newRow("more members than the room holds") << "lobby name=A perroom=2\nplayer name=P\nplayer name=Q\n"
                                                         "player name=R\nroom number=1 max=2 members=P,Q,R"
                                                      << "test:5: room 1 has more members than its max of 2";
    QTest::newRow("room max past the lobby's") << "lobby name=A perroom=4\nplayer name=P\nroom number=1 max=5 members=P"
                                               << "test:3: max must be 1 to 4";
    QTest::newRow("room state") << "lobby name=A\nplayer name=P\nroom number=1 state=2 members=P"
                                << "test:3: state must be 0 to 1";
    QTest::newRow("player state") << "lobby name=A\nplayer name=P state=-1" << "test:2: state must be 0 to 1";
    QTest::newRow("presence") << "friend name=F presence=4" << "test:1: presence must be 0 to 3";
    QTest::newRow("friend twice") << "friend name=F\nfriend name=f" << "test:2: friend \"f\" declared twice";
    QTest::newRow("player twice in any case") << "lobby name=A\nplayer name=Ann\nplayer name=ANN"
                                              << "test:3: player \"ANN\" is in lobby \"A\" twice";
    QTest::newRow("more players than the lobby holds") << "lobby name=A max=1\nplayer name=P\nplayer name=Q"
                                                       << "test:3: lobby \"A\" holds at most 1 players";
    QTest::newRow("crowd past the lobby's max") << "lobby name=A max=10\ncrowd count=11"
                                                << "test:2: lobby \"A\" holds at most 10 players";
    QTest::newRow("crowd count") << "lobby name=A max=0\ncrowd count=20001" << "test:2: count must be 0 to 20000";
    QTest::newRow("timed lobby unknown") << "at 10 list lobby name=Nowhere" << "test:1: no lobby named \"Nowhere\"";
}

void TestNaviro::badScenarioLine()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    // A good scenario is loaded first, so the test can show that a failed load leaves it in place.
    QVERIFY(NaviroControl::LoadScenario("logindelay 0\nlobby name=Kept\n", nullptr));
    QString sError;
    QVERIFY(!NaviroControl::LoadScenario("lobby name=Half\n" + text, &sError, "test"));
    // The lines are one further down than in the row because of the first line.
    QCOMPARE(sError.section(':', 2), error.section(':', 2));
    // Nothing of the bad text was kept.
    CListRecorder gui;
    ILobbyListNetwork* pList = Open(gui, "bob", "pw", 1);
    pList->Poll();
    // Only "Kept" is listed: neither "Half" nor anything else from the failed text survived.
    QCOMPARE(gui.lines, QStringList({"event 0", "lobby /Kept 127.0.0.1:14610", "event 1"}));
    pList->Release();
}

void TestNaviro::scenarioFileErrorNamesFile()
{
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write("lobby name=A\nlobby name=A\n");
    file.close();
    QString sError;
    QVERIFY(!NaviroControl::LoadScenarioFile(file.fileName(), &sError));
    // The error starts with the file's own path and the line number of the duplicate.
    QCOMPARE(sError, file.fileName() + ":2: lobby \"A\" declared twice");
    QVERIFY(!NaviroControl::LoadScenarioFile("/nonexistent/x.scn", &sError));
    // An unreadable file is reported with its path.
    QVERIFY(sError.startsWith("/nonexistent/x.scn: cannot be read"));
}

void TestNaviro::namesThatFitArriveWhole()
{
    // Each name as long as its field allows (one byte is the terminating zero); "ü" takes two bytes.
    const QString sName = QString(19, u'ü') + u'x', sGroup(35, u'g'), sGid(9, u'i'), sHost(19, u'h');
    const QString sUrl = "http://x.example/?nick=%nick%&a=<b>\"" + QString(91 - 37, u'u');
    QString sError;
    // The URL's double quote is escaped as \" inside the quoted scenario value.
    QVERIFY2(NaviroControl::LoadScenario("logindelay 0\nlobby name=\"" + sName + "\" group=" + sGroup + " gid=" + sGid
                                             + " host=" + sHost + " url=\"" + QString(sUrl).replace("\"", "\\\"")
                                             + "\"\nnews body=" + QString(3000, u'b'),
                                         &sError),
             qPrintable(sError));
    CListRecorder gui;
    ILobbyListNetwork* pList = Open(gui, "bob", "pw", 1);
    pList->Poll();
    pList->Release();
    QCOMPARE(gui.lobbies.size(), 1);
    const LobbyDescriptor& d = gui.lobbies.first();
    QCOMPARE(FieldText::Read(d.name), sName);
    QCOMPARE(FieldText::Read(d.group), sGroup);
    QCOMPARE(FieldText::Read(d.GID), sGid);
    QCOMPARE(FieldText::Read(d.host), sHost);
    QCOMPARE(FieldText::Read(d.gameUrl), sUrl);
    // The 7 is "news " plus the two "|" separators, since first and headline are empty: 5 + 2 = 7.
    QCOMPARE(gui.lines.filter("news ").value(0).size(), 3000 + 7);   // texts without a field arrive whole
}

void TestNaviro::longNamesAreRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fault");
    const QString s40(40, u'n'), s20(20, u'ü');
    // s40 is 40 bytes, one over the 39-byte field. s20 has only 20 characters, but each "ü" is two
    // bytes in UTF-8, so it is 40 bytes too.
    QTest::newRow("lobby name") << "lobby name=" + s40 << "name is longer than its field (39 bytes): \"" + s40 + "\"";
    QTest::newRow("lobby name beyond ASCII") << "lobby name=" + s20
                                             << "name is longer than its field (39 bytes): \"" + s20 + "\"";
    QTest::newRow("group") << "lobby name=A group=" + s40 << "group is longer than its field (35 bytes): \"" + s40 + "\"";
    QTest::newRow("host") << "lobby name=A host=" + s20 << "host is longer than its field (19 bytes): \"" + s20 + "\"";
    QTest::newRow("gid") << "lobby name=A gid=0123456789" << "gid is longer than its field (9 bytes): \"0123456789\"";
    // A value longer than 40 characters is quoted as its first 40 characters followed by "...".
    QTest::newRow("url") << "lobby name=A url=" + QString(92, u'u')
                         << "url is longer than its field (91 bytes): \"" + QString(40, u'u') + "...\"";
    QTest::newRow("messenger host") << "messenger " + s20 + " 1" << "messenger host is longer than its field (19 bytes): \""
                                                                    + s20 + "\"";
    QTest::newRow("player name") << "lobby name=A\nplayer name=" + QString(255, u'p')
                                 << "name is longer than its field (254 bytes): \"" + QString(40, u'p') + "...\"";
    QTest::newRow("clan tag") << "lobby name=A\nplayer name=P clan=\"<b>" + QString(25, u'&') + "\""
                              << "clan is longer than its field (27 bytes): \"<b>" + QString(25, u'&') + "\"";
    // 128 "ä" of two bytes each make 256 bytes, over the 254-byte field.
    QTest::newRow("account") << "account name=" + QString(128, u'ä')
                             << "name is longer than its field (254 bytes): \"" + QString(40, u'ä') + "...\"";
    QTest::newRow("friend") << "friend name=" + QString(255, u'f')
                            << "name is longer than its field (254 bytes): \"" + QString(40, u'f') + "...\"";
    QTest::newRow("friend group") << "friend name=F group=" + QString(255, u'g')
                                  << "group is longer than its field (254 bytes): \"" + QString(40, u'g') + "...\"";
    QTest::newRow("user") << "user ok " + QString(255, u'u')
                          << "user is longer than its field (254 bytes): \"" + QString(40, u'u') + "...\"";
    QTest::newRow("joining player") << "lobby name=A\nat 5 lobby join name=" + QString(255, u'j')
                                    << "lobby join: name is longer than its field (254 bytes): \"" + QString(40, u'j')
                                           + "...\"";
}

void TestNaviro::longNamesAreRefused()
{
    QFETCH(QString, text);
    QFETCH(QString, fault);
    QString sError;
    QVERIFY(!NaviroControl::LoadScenario(text, &sError, "test"));
    // section(u':', 2) drops the "test:1" prefix, and trimmed() drops the space after it.
    QCOMPARE(sError.section(u':', 2).trimmed(), fault);
}

void TestNaviro::crowdOfThousands()
{
    // A generous bound: a crowd this size must not take quadratic time.
    QElapsedTimer timer;
    timer.start();
    QString sError;
    QVERIFY2(NaviroControl::LoadScenario("logindelay 0\nsimulate 0\nlobby name=Big max=0 rooms=500\n"
                                         "player name=ravelfox\ncrowd count=6000 rooms=400\n"
                                         "lobby name=Second max=0\ncrowd count=1000",
                                         &sError),
             qPrintable(sError));
    // Ten seconds is the bound on loading both crowds.
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    for (const char* pLobby : {"Big", "Second"}) {
        QStringList log;
        CLobbyRecorder gui(log);
        LobbyDescriptor d;
        std::memset(&d, 0, sizeof d);
        FieldText::Write(d.name, QString::fromLatin1(pLobby));
        // Joins each lobby as "me". Records are keyed by player number, so a repeated number would
        // lower the count checked below.
        ILobbyNetwork* pLobbyNet = GetINetwork()->CreateILobbyNetwork("me", "pw", KAVORIA_CLIENT_ID, 106, 1, &d, &gui);
        pLobbyNet->Poll();
        // No two players share a name, in any case.
        QSet<QString> names;
        for (const PlayerRecord& r : std::as_const(gui.records))
            names.insert(FieldText::Read(r.name).toLower());
        QCOMPARE(names.size(), gui.records.size());
        // Big holds the 6000 crowd, ravelfox and the joining user: 6002. Second holds 1000 plus
        // the joining user: 1001.
        QCOMPARE(gui.records.size(), QByteArray(pLobby) == "Big" ? 6002 : 1001);
        pLobbyNet->Release();
    }
}

// The built-in world's clan tags come as the service sends them: the display adds the one
// pair of brackets ("[KV]RavelFox"), so a tag with brackets of its own showed two.
void TestNaviro::builtInClanTagsCarryNoBrackets()
{
    QStringList tags;
    for (const char* pUser : {"Admin", "Goldie"}) {
        CIMRecorder im;
        IIMNetwork* pIM = GetINetwork()->CreateIIMNetwork(pUser, "pw", KAVORIA_CLIENT_ID, KAVORIA_VERSION, "127.0.0.1",
                                                          14700, &im);
        NaviroControl::Advance(1000);
        pIM->Poll();
        pIM->Release();
        // Each user's own messenger list must include a record under the user's own name.
        QVERIFY(im.infos.contains(QString::fromLatin1(pUser)));
        for (const CIMPlayerInfo& info : std::as_const(im.infos))
            tags << FieldText::Read(info.clanTag);
    }
    CListRecorder list;
    ILobbyListNetwork* pList = Open(list, "Admin", "pw", 1);
    NaviroControl::Advance(1000);
    pList->Poll();
    pList->Release();
    for (const LobbyDescriptor& d : std::as_const(list.lobbies)) {
        QStringList log;
        CLobbyRecorder gui(log);
        ILobbyNetwork* pLobby = GetINetwork()->CreateILobbyNetwork("Admin", "pw", KAVORIA_CLIENT_ID, KAVORIA_VERSION, 1,
                                                                   &d, &gui);
        NaviroControl::Advance(1000);
        pLobby->Poll();
        pLobby->Release();
        for (const PlayerRecord& r : std::as_const(gui.records))
            tags << FieldText::Read(r.clanTag);
    }
    // Players without a clan give empty tags, which are dropped before checking.
    tags.removeAll(QString());
    // Any kind of bracket or brace in a tag fails the check.
    const QRegularExpression bracket(QStringLiteral("[\\[\\]<>(){}~]"));
    for (const QString& sTag : std::as_const(tags))
        QVERIFY2(!sTag.contains(bracket), qPrintable(sTag));
    QVERIFY(tags.contains(QStringLiteral("KV")) && tags.contains(QStringLiteral("RX")) && tags.contains(QStringLiteral("NT")));
}

namespace {

// What a name is told by: lower case, as written and bare of a clan tag in front.
QStringList Keys(const QString& sName)
{
    // The lower-case name is always a key. If the name starts with "[" and a "]" follows, the
    // lower-case rest after "]" is a second key: "[KV]RavelFox" gives "[kv]ravelfox" and
    // "ravelfox".
    QStringList aKeys{sName.toLower()};
    const qsizetype iClose = sName.startsWith(u'[') ? sName.indexOf(u']') : -1;
    if (iClose > 0)
        aKeys << sName.toLower().mid(iClose + 1);
    return aKeys;
}

bool SameName(const QString& sA, const QString& sB)
{
    const QStringList aA = Keys(sA), aB = Keys(sB);
    // Two names match when any key of one equals any key of the other, so "[KV]RavelFox" and
    // "ravelfox" match.
    return std::any_of(aA.begin(), aA.end(), [&aB](const QString& s) { return aB.contains(s); });
}

// The names of a lobby's players as a user who joins it gets them.
QStringList LobbyNames(const LobbyDescriptor& d, const char* pUser = "me")
{
    QStringList log;
    CLobbyRecorder gui(log);
    ILobbyNetwork* pLobby = GetINetwork()->CreateILobbyNetwork(pUser, "pw", KAVORIA_CLIENT_ID, KAVORIA_VERSION, 1, &d, &gui);
    NaviroControl::Advance(1000);
    pLobby->Poll();
    pLobby->Release();
    QStringList aNames;
    for (const PlayerRecord& r : std::as_const(gui.records))
        if (!r.isLocal)
            aNames << FieldText::Read(r.name);
    return aNames;
}

LobbyDescriptor Named(const QString& sLobby)
{
    LobbyDescriptor d;
    // The descriptor is zeroed and only its name is set; the lobby is picked by name alone.
    std::memset(&d, 0, sizeof d);
    FieldText::Write(d.name, sLobby);
    return d;
}

} // namespace

// Names on a service are unique: a crowd's made-up players never take a name somebody
// has, a friend, a player of another lobby, a user, an account, written before the crowd
// or after it; "[KV]RavelFox" takes "RavelFox" too, as the lists show both alike. A crowd
// of the grid's 200 names meets every one of them.
void TestNaviro::crowdTakesNobodysName_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("name");
    QTest::newRow("friend written after the crowd") << "" << "friend name=MiraStone" << "MiraStone";
    QTest::newRow("friend written before the crowd") << "friend name=FennFlint" << "" << "FennFlint";
    QTest::newRow("friend in another case") << "" << "friend name=quillREED" << "quillREED";
    QTest::newRow("friend with a clan tag in front") << "" << "friend name=[KV]RavelFox" << "[KV]RavelFox";
    QTest::newRow("player of another lobby") << "" << "lobby name=B\nplayer name=SableVane" << "SableVane";
    QTest::newRow("player of the same lobby") << "" << "player name=TobinAsh" << "TobinAsh";
    QTest::newRow("user of the messenger") << "" << "user OrrinMoss" << "OrrinMoss";
    QTest::newRow("account") << "" << "account name=JunoCrow" << "JunoCrow";
    QTest::newRow("non-ASCII clan tag") << "" << "friend name=[\u00dcb]LarkBrook" << "[\u00dcb]LarkBrook";
    QTest::newRow("hostile clan tag") << "" << "friend name=\"[<b>%1&\u202e</b>]PellThorn\"" << "[<b>%1&\u202e</b>]PellThorn";
}

void TestNaviro::crowdTakesNobodysName()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, name);
    QString sError;
    // The before text comes ahead of lobby A and its crowd, the after text behind them; rooms=0
    // and max=0 apply to A only.
    QVERIFY2(NaviroControl::LoadScenario("logindelay 0\nsimulate 0\n" + before + "\nlobby name=A max=0 rooms=0\ncrowd count=200\n"
                                         + after, &sError),
             qPrintable(sError));
    const QStringList aNames = LobbyNames(Named(QStringLiteral("A")));
    // One extra name only when the after text adds a player to lobby A. The "player of another
    // lobby" row starts with "lobby", so it adds none.
    QCOMPARE(aNames.size(), 200 + (after.startsWith(QLatin1String("player")) ? 1 : 0));
    // Only the player written into the lobby has the name there.
    QStringList aTaken;
    for (const QString& sName : aNames)
        if (SameName(sName, name))
            aTaken << sName;
    // The matching name must be exactly the written player; for the other rows, no name in A may
    // match at all.
    QCOMPARE(aTaken, after.startsWith(QLatin1String("player")) ? QStringList{name} : QStringList());
    // No two of them alike either.
    QSet<QString> keys;
    for (const QString& sName : aNames)
        keys.insert(sName.toLower());
    QCOMPARE(keys.size(), aNames.size());
}

// The built-in world: the lobbies' crowds hold none of the user's friends, and no name
// is in two lobbies.
void TestNaviro::builtInCrowdTakesNoFriendsName()
{
    const QStringList aFriends = {"RavelFox", "MiraStone", "TobinAsh", "QuillReed", "SableVane",
                                  "OrrinMoss", "JunoCrow", "FennFlint", "LarkBrook"};
    CListRecorder list;
    ILobbyListNetwork* pList = Open(list, "Admin", "pw", 1);
    NaviroControl::Advance(1000);
    pList->Poll();
    pList->Release();
    QVERIFY(list.lobbies.size() > 5);
    QHash<QString, QString> seen;
    for (const LobbyDescriptor& d : std::as_const(list.lobbies)) {
        const QString sLobby = FieldText::Read(d.name);
        for (const QString& sName : LobbyNames(d, "Admin")) {
            for (const QString& sFriend : aFriends)
                QVERIFY2(!SameName(sName, sFriend), qPrintable(sLobby + ": " + sName));
            // Names must be unique across all lobbies, ignoring case; on failure the message names
            // both lobbies.
            QVERIFY2(!seen.contains(sName.toLower()), qPrintable(sName + " in " + sLobby + " and " + seen.value(sName.toLower())));
            // Remembers the lobby of each lower-case name for the message of a later clash.
            seen.insert(sName.toLower(), sLobby);
        }
    }
}

QTEST_GUILESS_MAIN(TestNaviro)
#include "tst_naviro.moc"
