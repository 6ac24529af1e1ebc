// The lobby, room and messenger connections of the embedded service, on the manual clock.
#include "CRecorder.h"
#include "CWarningRecorder.h"
#include "NaviroControl.h"
#include "ServiceCodes.h"
#include <QtTest>
#include <climits>
#include <cstring>

namespace {

// A quiet lobby: nobody acts unless told to.
const char* const s_world =
    "simulate 0\n"
    "logindelay 0\n"
    "launchdelay 1000\n"
    "account name=Boss access=1\n"
    "account name=Clanny clan=\"[X]\"\n"
    "lobby name=Hall group=G max=10 rooms=8 perroom=3\n"
    "player name=Ann clan=\"[X]\"\n"
    "player name=Bob\n"
    "player name=Cid access=2\n"
    "room number=0 title=\"Ann's room\" members=Ann\n"
    "room number=1 title=Locked password=pw members=Bob\n"
    "room number=2 title=Clan clanonly=1 members=Ann\n"
    "room number=3 title=Running state=1 members=Cid\n"
    "lobby name=Tiny group=G max=1\n"
    "player name=Solo\n"
    "lobby name=Other group=G\n"
    "player name=Dee\n"
    "lobby name=Guarded group=G anticheat=1\n"
    "player name=Dee\n"
    "friend name=Fay group=Pals presence=0\n"
    "friend name=Gus group=Pals presence=3\n"
    "friend name=Hal group=Work presence=1 answers=0\n"
    "user Ivy\n";

// Builds a lobby descriptor that names the lobby only: the zero fill leaves host empty and port 0,
// as the journal test later records ("host=\"\" port=0"), so the service has to find the lobby by
// name alone.
LobbyDescriptor Lobby(const char* pName)
{
    LobbyDescriptor d;
    std::memset(&d, 0, sizeof d);
    FieldText::Write(d.name, QString::fromLatin1(pName));
    return d;
}

// Zero-filled chat record with just a channel and a text, so every other field of what the service
// receives is 0.
ChatRecord Chat(int iChannel, const QString& sText)
{
    ChatRecord r;
    std::memset(&r, 0, sizeof r);
    r.channel = iChannel;
    FieldText::Write(r.text, sText);
    return r;
}

} // namespace

// Every test starts from the world that init loads, on a manual clock, and funnels lobby and room
// callbacks into m_log, so the order across both connections can be compared. The assertions
// expect callbacks only inside Poll, so most tests call the operation, then Poll, then compare.
class TestNaviroLobby : public QObject {
    Q_OBJECT
private slots:
    void init();
    void joinDeliversTheLobby();
    void linkNamesLobbyByAddress();
    void lobbyConnectionLost();
    void longTextsAreCut();
    void playerRecordTimes();
    void lobbyRefusals_data();
    void lobbyRefusals();
    void chatEchoAndChannels_data();
    void chatEchoAndChannels();
    void namedPlayerAnswers_data();
    void namedPlayerAnswers();
    void moderation();
    void moderationNeedsStaff();
    void hostRoomOrderAndUpdate();
    void roomRefusals_data();
    void roomRefusals();
    void roomChatEcho();
    void scriptedChatAsWritten_data();
    void scriptedChatAsWritten();
    void kickedFromRoom();
    void hostKicksAMember();
    void antiCheatRoomAsksTheQuery();
    void lobbyChangeEndsTheRoom();
    void roomLeftBehindActsNowhere();
    void unknownPlayersAreRefused_data();
    void unknownPlayersAreRefused();
    void timedCommandsNameKnownPlayers();
    void launchHandshakeAsHost();
    void hostThatNeverStarts();
    void launchAsMember();
    void launchHandshakeOnlyForOutsideGames_data();
    void launchHandshakeOnlyForOutsideGames();
    void simulationLeavesTheUsersGame_data();
    void simulationLeavesTheUsersGame();
    void releaseRoomInsideItsEvent();
    void releaseLobbyInsidePoll();
    void userKickedFromLobby();
    void changeLobby();
    void journalOfLobbyCalls();
    void journalKeepsTextsAsTheyStand();
    void sameScenarioSameEvents();
    void extremeNumbersHold_data();
    void extremeNumbersHold();
    void messengerSync();
    void messengerOperations();
    void messengerLost();
    void messengerOperationsFailAfterLoss_data();
    void messengerOperationsFailAfterLoss();
    void messengerMovesAndStrangers();
    void answersWaitOutDoNotDisturb_data();
    void answersWaitOutDoNotDisturb();
    void friendsWriteFirstOutsideDoNotDisturb_data();
    void friendsWriteFirstOutsideDoNotDisturb();
    void emptyWordsInCommands();

private:
    // Joins with password "pw", install flag 1 and version 106, which the scenario accepts;
    // lobbyRefusals shows 105 refused. Nothing reaches the recorder until the first Poll.
    ILobbyNetwork* Open(CLobbyRecorder& gui, const char* pUser = "me", const char* pLobby = "Hall", int iVersion = 106)
    {
        const LobbyDescriptor d = Lobby(pLobby);
        return GetINetwork()->CreateILobbyNetwork(pUser, "pw", KAVORIA_CLIENT_ID, iVersion, 1, &d, &gui);
    }
    // In the lobby and in its room for the game, with the log emptied of their arrival.
    IGRNetwork* EnterRoom(ILobbyNetwork* pLobby, CRoomRecorder& room, int iGame)
    {
        // This first Poll delivers the lobby's arrival events and the second delivers the room
        // join, so clearing the log afterwards leaves only what the test itself provokes.
        pLobby->Poll();
        IGRNetwork* pRoom = pLobby->CreateIGRNetwork(iGame, "", &room);
        pLobby->Poll();
        m_log.clear();
        return pRoom;
    }
    // Shared by every recorder of a test, so a single list keeps the relative order of lobby and
    // room events.
    QStringList m_log;
};

void TestNaviroLobby::init()
{
    // Reset before loading, so no connection, journal entry or injected command leaks from the
    // previous test; with the manual clock, time moves only through Advance, which makes
    // boundaries like 999 versus 1000 ms exact.
    NaviroControl::Reset();
    NaviroControl::UseManualClock();
    QString sError;
    // A load failure fails the test with the loader's own message.
    QVERIFY2(NaviroControl::LoadScenario(QString::fromLatin1(s_world), &sError), qPrintable(sError));
    m_log.clear();
}

void TestNaviroLobby::joinDeliversTheLobby()
{
    CLobbyRecorder gui(m_log);
    ILobbyNetwork* pLobby = Open(gui);
    QVERIFY(m_log.isEmpty());   // nothing outside Poll
    pLobby->Poll();
    // The user arrives with id 4, after Hall's three declared players, and is marked local. Each
    // declared room becomes a game whose brackets hold its members' ids: room 0 has Ann [1], room
    // 3 has Cid [3]. The silence state and event 2 close the arrival.
    QCOMPARE(m_log, QStringList({"lobby event 0 0", "lobby event 1 0", "connect 4 me local", "connect 1 Ann",
                                 "connect 2 Bob", "connect 3 Cid", "game 0 [1] Ann's room", "game 1 [2] Locked",
                                 "game 2 [1] Clan", "game 3 [3] Running", "silenced 0", "lobby event 2 0"}));
    // Set from password=pw in the scenario line for room 1.
    QVERIFY(gui.games[1].hasPassword);
    QCOMPARE(gui.games[1].password[0], u'\0');   // the password stays with the service
    QVERIFY(gui.games[2].clanOnly);
    QCOMPARE(gui.games[3].state, 1);
    // The clan tag arrives without the quotes it was written with in the scenario.
    QCOMPARE(FieldText::Read(gui.records[1].clanTag), QStringLiteral("[X]"));
    QCOMPARE(gui.records[3].access, 2);
    pLobby->Release();
}

void TestNaviroLobby::linkNamesLobbyByAddress()
{
    // A lobby opened from a link: only host and port are known.
    LobbyDescriptor d;
    std::memset(&d, 0, sizeof d);
    FieldText::Write(d.host, QStringLiteral("127.0.0.1"));
    d.port = 14612;   // the third lobby of the scenario
    CLobbyRecorder gui(m_log);
    // The descriptor carries no name, so only host and port can select the lobby.
    ILobbyNetwork* pLobby = GetINetwork()->CreateILobbyNetwork("me", "pw", KAVORIA_CLIENT_ID, 106, 1, &d, &gui);
    pLobby->Poll();
    QVERIFY(m_log.contains("connect 1 Dee"));
    pLobby->Release();
}

void TestNaviroLobby::lobbyConnectionLost()
{
    // A lobby that loses the connection 1000 ms in, with one player so the join has something to
    // report.
    QVERIFY(NaviroControl::ExtendScenario("lobby name=Shaky group=G lose=1000\nplayer name=Eve"));
    CLobbyRecorder gui(m_log);
    ILobbyNetwork* pLobby = Open(gui, "me", "Shaky");
    pLobby->Poll();
    m_log.clear();
    // One millisecond short of the loss: the next Poll must report nothing.
    NaviroControl::Advance(999);
    pLobby->Poll();
    QVERIFY(m_log.isEmpty());
    // The 1000th millisecond is reached, and the loss arrives as lobby event 3 with nothing else.
    NaviroControl::Advance(1);
    pLobby->Poll();
    QCOMPARE(m_log, QStringList({"lobby event 3 0"}));
    pLobby->Release();
}

void TestNaviroLobby::longTextsAreCut()
{
    // Names fit their fields whole (longer ones are refused at load); other texts are cut to theirs.
    const QString sLong(600, u'x');
    // The name of 254 and the clan tag of 27 characters must come through whole; the 600-character
    // note, nation and flag must be cut.
    QVERIFY(NaviroControl::ExtendScenario("player lobby=Hall name=" + QString(254, u'x') + " clan=" + QString(27, u'x')
                                          + " note=" + sLong + " nation=" + sLong + " flag=" + sLong));
    CLobbyRecorder gui(m_log);
    CRoomRecorder room(m_log);
    ILobbyNetwork* pLobby = Open(gui);
    pLobby->Poll();
    // The added player follows Ann, Bob and Cid and takes id 4, which moves the user to id 5.
    const PlayerRecord& r = gui.records[4];
    QCOMPARE(FieldText::Read(r.name), QString(254, u'x'));
    QCOMPARE(FieldText::Read(r.clanTag), QString(27, u'x'));
    // Cut to the length of each field: 34 characters for the note, 24 for nation and flag.
    QCOMPARE(FieldText::Read(r.note), QString(34, u'x'));
    QCOMPARE(FieldText::Read(r.nation), QString(24, u'x'));
    QCOMPARE(FieldText::Read(r.flagCode), QString(24, u'x'));
    m_log.clear();
    // The injected line is queued before the room is requested, so Bob's chat is the first log
    // entry even though the room events follow it in the same Poll.
    QVERIFY(NaviroControl::Inject("lobby chat Bob 0 " + sLong));
    IGRNetwork* pRoom = pLobby->CreateIGRNetwork(6, "", &room);
    GameDesc desc;
    std::memset(&desc, 0, sizeof desc);
    FieldText::Write(desc.title, sLong);
    FieldText::Write(desc.description, sLong);
    desc.maxPlayers = 2;
    pLobby->Poll();
    // Updated only after a Poll, once the user hosts game 6. Title and description are cut to 31
    // and 255 characters.
    pLobby->UpdateGame(6, &desc);
    pLobby->Poll();
    // Of Bob's 600 characters, 449 arrive.
    QCOMPARE(m_log.first(), "chat 2 0 " + QString(449, u'x'));
    QCOMPARE(FieldText::Read(gui.games[6].title), QString(31, u'x'));
    QCOMPARE(FieldText::Read(gui.games[6].description), QString(255, u'x'));
    pRoom->Release();
    pLobby->Release();
}

void TestNaviroLobby::playerRecordTimes()
{
    // Zed has played for ten minutes when the service starts; his clock is two hours east of UTC.
    QVERIFY(NaviroControl::ExtendScenario("player lobby=Hall name=Zed state=1 since=-600 zone=120"));
    // The real wall clock is read before the manual clock moves; the clock fields checked below
    // follow the real time plus the manual advance.
    const qint64 iStart = QDateTime::currentSecsSinceEpoch();
    // The service has run 30 s when the user joins, so Zed's stateSince is -600 - 30 = -630, while
    // the user's own state starts now at 0.
    NaviroControl::Advance(30000);
    CLobbyRecorder gui(m_log);
    ILobbyNetwork* pLobby = Open(gui);
    pLobby->Poll();
    const PlayerRecord zed = gui.records.value(4), me = gui.records.value(5);
    QCOMPARE(FieldText::Read(zed.name), QStringLiteral("Zed"));
    QCOMPARE(zed.stateSince, -630);
    QCOMPARE(me.stateSince, 0);
    // Wall clocks in seconds since 1970, read as UTC: generous bounds, the real clock moves meanwhile.
    QVERIFY2(qAbs(zed.clock - (iStart + 30 + 7200)) <= 60, qPrintable(QString::number(zed.clock)));
    // Without a zone of its own, the user's record uses the local offset from UTC.
    const int iLocal = QDateTime::currentDateTime().offsetFromUtc();
    QVERIFY2(qAbs(me.clock - (iStart + 30 + iLocal)) <= 60, qPrintable(QString::number(me.clock)));
    // Bob starts playing; a newcomer fifteen seconds later hears when, and sees the clocks run on.
    QVERIFY(NaviroControl::Inject("lobby field Bob 1 1"));
    NaviroControl::Advance(15000);
    QStringList later;
    CLobbyRecorder newcomer(later);
    ILobbyNetwork* pOther = Open(newcomer, "Newcomer");
    pOther->Poll();
    QCOMPARE(newcomer.records.value(2).stateSince, -15);
    // Zed's count runs on: -630 - 15 = -645. His clock has moved the same 15 s.
    QCOMPARE(newcomer.records.value(4).stateSince, -645);
    QCOMPARE(newcomer.records.value(4).clock - zed.clock, 15);
    pOther->Release();
    pLobby->Release();
}

void TestNaviroLobby::lobbyRefusals_data()
{
    // Each refused join yields a lobby error code. The version and full refusals come after event
    // 0, while an unknown lobby is refused before any event. Tiny has max=1 and Solo already fills
    // it.
    QTest::addColumn<QByteArray>("lobby");
    QTest::addColumn<int>("version");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("bad version") << QByteArray("Hall") << 105 << QStringList({"lobby event 0 0", "lobby error 40000002"});
    QTest::newRow("full") << QByteArray("Tiny") << 106 << QStringList({"lobby event 0 0", "lobby error 40000003"});
    QTest::newRow("unknown lobby") << QByteArray("Nowhere") << 106 << QStringList({"lobby error 10000404"});
}

void TestNaviroLobby::lobbyRefusals()
{
    QFETCH(QByteArray, lobby);
    QFETCH(int, version);
    QFETCH(QStringList, expected);
    CLobbyRecorder gui(m_log);
    ILobbyNetwork* pLobby = Open(gui, "me", lobby.constData(), version);
    pLobby->Poll();
    QCOMPARE(m_log, expected);
    pLobby->Release();
}

void TestNaviroLobby::chatEchoAndChannels_data()
{
    // Channels 0, 1 and 2 are lobby, clan and broadcast. The service's own replies arrive as chat
    // from id -1 on channel 0, and an accepted line echoes with the user's id 4. Clanny's account
    // carries a clan, and Boss's access=1 passes the staff checks.
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<bool>("silenced");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("expected");
    QTest::newRow("lobby line echoed") << QByteArray("me") << false << 0 << "chat 4 0 hello :) www.x.example";
    QTest::newRow("clan without clan") << QByteArray("me") << false << 1 << "chat -1 0 You are not in a clan.";
    QTest::newRow("clan line") << QByteArray("Clanny") << false << 1 << "chat 4 1 hello :) www.x.example";
    QTest::newRow("broadcast refused") << QByteArray("me") << false << 2
                                       << "chat -1 0 Only staff and Gold Members may broadcast.";
    QTest::newRow("broadcast by staff") << QByteArray("Boss") << false << 2 << "chat 4 2 hello :) www.x.example";
    QTest::newRow("silenced") << QByteArray("me") << true << 0
                              << "chat -1 0 Lobby chat is silenced: only staff may speak.";
    QTest::newRow("staff speak when silenced") << QByteArray("Boss") << true << 0 << "chat 4 0 hello :) www.x.example";
}

void TestNaviroLobby::chatEchoAndChannels()
{
    QFETCH(QByteArray, user);
    QFETCH(bool, silenced);
    QFETCH(int, channel);
    QFETCH(QString, expected);
    CLobbyRecorder gui(m_log);
    ILobbyNetwork* pLobby = Open(gui, user.constData());
    pLobby->Poll();
    // The silence is injected, then a Poll delivers its notice, so the clear below leaves only the
    // reply to the chat.
    if (silenced)
        QVERIFY(NaviroControl::Inject("lobby silence 1"));
    pLobby->Poll();
    m_log.clear();
    const ChatRecord r = Chat(channel, "hello :) www.x.example");
    pLobby->SendChat(&r);
    // Sending is only queued; echo or refusal comes with the next Poll.
    QVERIFY(m_log.isEmpty());
    pLobby->Poll();
    QCOMPARE(m_log, QStringList({expected}));
    pLobby->Release();
}

void TestNaviroLobby::namedPlayerAnswers_data()
{
    // The names are handed over as bytes and read back as UTF-8; the hostile one holds markup,
    // percent placeholders and quotes, so the answer must carry any name exactly as written.
    QTest::addColumn<QByteArray>("user");
    QTest::newRow("plain name") << QByteArray("me");
    QTest::newRow("non-ASCII name") << QByteArray("Zo\xc3\xab \xc3\x86r\xc3\xb8");
    QTest::newRow("hostile name") << QByteArray("<b>%1 & \"%2\"</b>");
}

void TestNaviroLobby::namedPlayerAnswers()
{
    QFETCH(QByteArray, user);
    const QString sUser = QString::fromUtf8(user);
    // Nobody acts of his own accord meanwhile: the answers are all that is said.
    QVERIFY(NaviroControl::ExtendScenario(QStringLiteral("pace 3600000")));
    CLobbyRecorder gui(m_log);
    ILobbyNetwork* pLobby = Open(gui, user.constData());
    pLobby->Poll();
    // Turned on only after the join, so the arrival itself happens without simulated activity.
    NaviroControl::SetSimulation(true);
    const QStringList plain{"yes?", "not now, sorry", "sure, host one ;)"};
    // Built by plain replacement, which scans the template once, so a "%1" inside the hostile name
    // stays literal in the expected answer.
    const QString sNamed = QStringLiteral("hi %1 :D").replace(QLatin1String("%1"), sUser);
    // Collects warnings raised while the answers are produced; the check after the loop expects it
    // to hold none.
    CWarningRecorder warnings;
    bool bNamedSeen = false, bPlainSeen = false;
    // Bob answers every line that names him, in any case, after a moment; the line picks the answer.
    for (const char* pLine : {"hi Bob", "bob?", "BOB, a game?", "Bob :)", "where is bob", "bob bob", "yo Bob!", "bob, %1"}) {
        m_log.clear();
        const ChatRecord r = Chat(0, QString::fromLatin1(pLine));
        pLobby->SendChat(&r);
        // 1500 ms is enough for Bob's answer, so each Poll brings the echo and then exactly one
        // answer.
        NaviroControl::Advance(1500);
        pLobby->Poll();
        QCOMPARE(m_log.size(), 2);
        QCOMPARE(m_log.at(0), QStringLiteral("chat 4 0 ") + QLatin1String(pLine));
        QVERIFY2(m_log.at(1).startsWith(QLatin1String("chat 2 0 ")), qPrintable(m_log.at(1)));
        // Strips "chat 2 0 ", which is 9 characters, leaving Bob's words.
        const QString sAnswer = m_log.at(1).mid(9);
        bNamedSeen |= sAnswer == sNamed;
        bPlainSeen |= plain.contains(sAnswer);
        QVERIFY2(sAnswer == sNamed || plain.contains(sAnswer), qPrintable(sAnswer));
    }
    // Across the eight lines, both the named answer and some plain answer must have turned up.
    QVERIFY(bNamedSeen && bPlainSeen);
    QCOMPARE(warnings.Matching(QString()), QStringList());
    pLobby->Release();
}

void TestNaviroLobby::moderation()
{
    CLobbyRecorder gui(m_log);
    // Boss's account has access=1, so every moderation call below is allowed.
    ILobbyNetwork* pLobby = Open(gui, "Boss");
    pLobby->Poll();
    m_log.clear();
    // Bob (id 2) is first removed from room 1 ("players 1 []") and then disconnected with kind=2
    // by the user, id 4. The ban empties Ann's rooms 0 and 2 before her kind=3 disconnect with its
    // 30 minutes.
    pLobby->Kick(2, "spam");
    pLobby->Ban(1, "cheating", 30);   // Ann also leaves her rooms
    // Cid's field 7 becomes 1 for 60 seconds; the lobby-wide silence then follows as "silenced 1".
    pLobby->Mute(3, 1, "flood", 60);
    pLobby->MuteLobby(1);
    pLobby->Poll();
    QCOMPARE(m_log, QStringList({"players 1 []", "disconnect 2 kind=2 by=4 minutes=0 reason=spam", "players 0 []",
                                 "players 2 []", "disconnect 1 kind=3 by=4 minutes=30 reason=cheating", "field 3 7 1",
                                 "silenced 1"}));
    m_log.clear();
    // At 60 s the mute runs out and field 7 returns to 0, so Mute counts seconds where Ban counts
    // minutes.
    NaviroControl::Advance(60000);   // the mute runs out
    pLobby->Poll();
    QCOMPARE(m_log, QStringList({"field 3 7 0"}));
    pLobby->Release();
}

void TestNaviroLobby::moderationNeedsStaff()
{
    CLobbyRecorder gui(m_log);
    // "me" has no account line and so no access: both calls are refused with a chat line from id
    // -1 and change nothing.
    ILobbyNetwork* pLobby = Open(gui);
    pLobby->Poll();
    m_log.clear();
    pLobby->Kick(2, "x");
    pLobby->MuteLobby(1);
    pLobby->Poll();
    QCOMPARE(m_log, QStringList({"chat -1 0 You may not kick players.", "chat -1 0 Only staff may silence the lobby."}));
    pLobby->Release();
}

void TestNaviroLobby::hostRoomOrderAndUpdate()
{
    CLobbyRecorder gui(m_log);
    CRoomRecorder room(m_log);
    ILobbyNetwork* pLobby = Open(gui);
    pLobby->Poll();
    m_log.clear();
    // Rooms 0 to 3 are taken and the lobby has rooms=8, so game 5 is free and the user becomes its
    // host.
    IGRNetwork* pRoom = pLobby->CreateIGRNetwork(5, "", &room);
    QVERIFY(pRoom);
    pLobby->Poll();
    // The lobby hears of the game before the room's join is confirmed.
    QCOMPARE(m_log, QStringList({"game 5 [4] me's game", "room event 0"}));
    m_log.clear();
    // Starts from the game's own record, so only title and size differ in the update.
    GameDesc d = gui.games[5];
    FieldText::Write(d.title, QString(100, u't'));
    d.maxPlayers = 99;
    pLobby->UpdateGame(5, &d);
    pLobby->UpdateGame(0, &d);   // not the host there
    pLobby->Poll();
    // The title is cut to 31 characters. The refusal text names game 0 as "game 1", one above its
    // index.
    QCOMPARE(m_log, QStringList({"description 5 " + QString(31, u't'), "chat -1 0 Only the host may change game 1."}));
    QCOMPARE(gui.games[5].maxPlayers, 3);   // bounded by the lobby's room size
    m_log.clear();
    // When the host releases the room it empties, and the lobby hears "players 5 []".
    pRoom->Release();
    pLobby->Poll();
    QCOMPARE(m_log, QStringList({"players 5 []"}));
    pLobby->Release();
}

void TestNaviroLobby::roomRefusals_data()
{
    // Room 1 has password pw, room 2 is clan-only, and room 3 has state=1, meaning already
    // started. The lobby has rooms=8, so 8 lies past the last index, 7. Each refusal is a room
    // error code.
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<int>("game");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QString>("expected");
    QTest::newRow("wrong password") << QByteArray("me") << 1 << QByteArray("nope") << "room error 0";
    QTest::newRow("right password") << QByteArray("me") << 1 << QByteArray("pw") << "room event 0";
    QTest::newRow("clan only") << QByteArray("me") << 2 << QByteArray() << "room error 2";
    QTest::newRow("clan member") << QByteArray("Clanny") << 2 << QByteArray() << "room event 0";
    QTest::newRow("started") << QByteArray("me") << 3 << QByteArray() << "room error 5";
    QTest::newRow("out of range") << QByteArray("me") << 8 << QByteArray() << "room error 4";
}

void TestNaviroLobby::roomRefusals()
{
    QFETCH(QByteArray, user);
    QFETCH(int, game);
    QFETCH(QByteArray, password);
    QFETCH(QString, expected);
    CLobbyRecorder gui(m_log);
    CRoomRecorder room(m_log);
    ILobbyNetwork* pLobby = Open(gui, user.constData());
    pLobby->Poll();
    m_log.clear();
    IGRNetwork* pRoom = pLobby->CreateIGRNetwork(game, password.constData(), &room);
    pLobby->Poll();
    // Only the last entry is compared, since the lobby may report the game or its members before
    // the room event.
    QCOMPARE(m_log.last(), expected);
    pRoom->Release();
    pLobby->Release();
}

void TestNaviroLobby::roomChatEcho()
{
    CLobbyRecorder gui(m_log);
    CRoomRecorder room(m_log);
    ILobbyNetwork* pLobby = Open(gui);
    pLobby->Poll();
    IGRNetwork* pRoom = pLobby->CreateIGRNetwork(0, "", &room);
    pLobby->Poll();
    // Joining Ann's room lists both members, ids 1 and 4, before the join is confirmed.
    QCOMPARE(m_log.mid(m_log.size() - 2), QStringList({"players 0 [1,4]", "room event 0"}));
    m_log.clear();
    const ChatRecord r = Chat(0, "ready?");
    // The user's own line is echoed with id 4, and both lines keep the order in which they were
    // issued.
    pRoom->SendChat(&r);
    QVERIFY(NaviroControl::Inject("room chat Ann 0 yes go"));
    pLobby->Poll();
    QCOMPARE(m_log, QStringList({"room chat 4 0 ready?", "room chat 1 0 yes go"}));
    pRoom->Release();
    pLobby->Release();
}

// A scripted chat line carries what the network can: blanks, tabs, line and paragraph
// separators as written, so a client's handling of them can be scripted.
void TestNaviroLobby::scriptedChatAsWritten_data()
{
    QTest::addColumn<QString>("text");     // as written after the channel
    QTest::addColumn<QString>("expected"); // the record's text
    QTest::newRow("paragraph separator") << "a\u2029<Admin> b" << "a\u2029<Admin> b";
    QTest::newRow("line separator and next line") << "a\u2028b\u0085c" << "a\u2028b\u0085c";
    QTest::newRow("blanks and tabs inside") << "a  b\t\tc" << "a  b\t\tc";
    QTest::newRow("separators at the ends") << "\u2028a\u2029" << "\u2028a\u2029";
    QTest::newRow("vertical tab and form feed") << "a\vb\fc" << "a\vb\fc";
    QTest::newRow("non-ASCII") << "Gr\u00fc\u00dfe  aus K\u00f6ln \u2713" << "Gr\u00fc\u00dfe  aus K\u00f6ln \u2713";
    QTest::newRow("hostile") << "<b>%1</b> & \"q\" \u202eevil\u2069 end" << "<b>%1</b> & \"q\" \u202eevil\u2069 end";
    // Inside quotes, the escape becomes a real newline and the quotes are dropped.
    QTest::newRow("one word in quotes") << "\"two\\nlines\"" << "two\nlines";
    // Everything from # on is dropped, along with the blank before it.
    QTest::newRow("a comment after it") << "hello # not said" << "hello";
}

void TestNaviroLobby::scriptedChatAsWritten()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    CLobbyRecorder gui(m_log);
    CRoomRecorder room(m_log);
    ILobbyNetwork* pLobby = Open(gui);
    IGRNetwork* pRoom = EnterRoom(pLobby, room, 0);
    // The same text travels three ways: an injected lobby line, an injected room line, and a timed
    // scenario line at time 0.
    QVERIFY(NaviroControl::Inject("lobby chat Bob 0 " + text));
    QVERIFY(NaviroControl::Inject("room chat Ann 0 " + text));
    // The line ends in a carriage return, and the expected text shows it is not kept.
    QVERIFY(NaviroControl::ExtendScenario("at 0 lobby chat Cid 0 " + text + "\r"));
    // Lets the timed line run. The injected lines come first, then the timed one, in the order the
    // comparison lists.
    NaviroControl::Advance(10);
    pLobby->Poll();
    QCOMPARE(m_log, QStringList({"chat 2 0 " + expected, "room chat 1 0 " + expected, "chat 3 0 " + expected}));
    pRoom->Release();
    pLobby->Release();
}

void TestNaviroLobby::kickedFromRoom()
{
    CLobbyRecorder gui(m_log);
    CRoomRecorder room(m_log);
    ILobbyNetwork* pLobby = Open(gui);
    IGRNetwork* pRoom = EnterRoom(pLobby, room, 0);
    // The host's kick ends the user's room with error 3, and the lobby then shows room 0 with Ann
    // alone.
    QVERIFY(NaviroControl::Inject("room kick"));
    pLobby->Poll();
    QCOMPARE(m_log, QStringList({"room error 3", "players 0 [1]"}));
    pRoom->Release();
    m_log.clear();
    CRoomRecorder again(m_log);
    pRoom = pLobby->CreateIGRNetwork(0, "", &again);
    pLobby->Poll();
    QCOMPARE(m_log, QStringList({"room error 3"}));   // the host's kick holds
    pRoom->Release();
    pLobby->Release();
}

void TestNaviroLobby::hostKicksAMember()
{
    CLobbyRecorder gui(m_log);
    CRoomRecorder room(m_log);
    ILobbyNetwork* pLobby = Open(gui);
    pLobby->Poll();
    IGRNetwork* pRoom = pLobby->CreateIGRNetwork(5, "", &room);
    QVERIFY(NaviroControl::Inject("lobby enter Bob 5"));
    pLobby->Poll();
    m_log.clear();
    pRoom->Kick(4);     // not itself
    // Bob (id 2) leaves the user's game; his own id 4 stays.
    pRoom->Kick(2);
    pLobby->Poll();
    QCOMPARE(m_log, QStringList({"players 5 [4]"}));
    QVERIFY(NaviroControl::Inject("lobby enter Bob 5"));   // the kick holds for him too
    pLobby->Poll();
    // The log was not cleared, so an unchanged list means Bob's second try added nothing.
    QCOMPARE(m_log, QStringList({"players 5 [4]"}));
    QVERIFY(NaviroControl::Inject("lobby enter Ann 5"));
    pLobby->Poll();
    // The first entry is the earlier "players 5 [4]". Ann is taken out of both rooms 0 and 2
    // before she joins game 5.
    QCOMPARE(m_log.mid(1), QStringList({"players 0 []", "players 2 []", "players 5 [4,1]"}));
    pRoom->Release();
    pLobby->Release();
}

void TestNaviroLobby::antiCheatRoomAsksTheQuery()
{
    CLobbyRecorder gui(m_log);
    CRoomRecorder room(m_log);
    // Guarded has anticheat=1; Dee is id 1 there and the user id 2.
    ILobbyNetwork* pLobby = Open(gui, "me", "Guarded");
    pLobby->Poll();
    m_log.clear();
    IGRNetwork* pRoom = pLobby->CreateIGRNetwork(0, "", &room);
    pLobby->Poll();
    // The query arrives on the room after its join is confirmed, and the journal notes that it was
    // answered.
    QCOMPARE(m_log, QStringList({"game 0 [2] me's game", "room event 0", "room query kavoria anti-cheat check"}));
    QVERIFY(NaviroControl::Journal().contains("Room.AntiCheatQuery game=0 answered=1"));
    pRoom->Release();
    pLobby->Release();
}

void TestNaviroLobby::lobbyChangeEndsTheRoom()
{
    CLobbyRecorder gui(m_log);
    CRoomRecorder room(m_log);
    ILobbyNetwork* pLobby = Open(gui);
    pLobby->Poll();
    IGRNetwork* pRoom = pLobby->CreateIGRNetwork(0, "", &room);
    pLobby->Poll();
    // Queued and acted on at the next Poll. The old room is ended with room error 3 as the first
    // entry.
    pLobby->ChangeLobby("Other");
    m_log.clear();
    pLobby->Poll();
    QCOMPARE(m_log.first(), QStringLiteral("room error 3"));
    m_log.clear();
    // The old room is out of the world: nothing it does reaches the new lobby.
    const ChatRecord r = Chat(0, "still here?");
    pRoom->SendChat(&r);
    const int iStatus = 0;
    pRoom->SetStatus(&iStatus);
    pLobby->Poll();
    QCOMPARE(m_log, QStringList());
    pRoom->Release();
    pLobby->Release();
}

void TestNaviroLobby::roomLeftBehindActsNowhere()
{
    // In the new lobby the user's id is 2, Bob's id in the old one: the room left behind
    // must not speak, launch or kick as Bob there.
    QStringList spyLog;
    CLobbyRecorder gui(m_log), spyGui(spyLog);
    CRoomRecorder room(m_log), spyRoom(spyLog);
    ILobbyNetwork* pLobby = Open(gui);
    // A second client, "Spy", in the same lobby gets id 5; the left-behind room's Kick(5) below
    // aims at it.
    ILobbyNetwork* pSpy = Open(spyGui, "Spy");
    // Both connections join Bob's locked room 1 with its password.
    IGRNetwork* pRoom = pLobby->CreateIGRNetwork(1, "pw", &room);
    IGRNetwork* pSpyRoom = pSpy->CreateIGRNetwork(1, "pw", &spyRoom);
    pLobby->Poll();
    pSpy->Poll();
    QCOMPARE(spyLog.last(), QStringLiteral("room event 0"));
    pLobby->ChangeLobby("Other");
    pLobby->Poll();
    // In Other the user takes id 2 after Dee, the id Bob had in Hall.
    QVERIFY(m_log.contains("connect 2 me local"));
    pSpy->Poll();
    spyLog.clear();
    const ChatRecord r = Chat(0, "who speaks?");
    pRoom->SendChat(&r);
    const int iStatus = 0;
    pRoom->SetStatus(&iStatus);
    pRoom->Kick(5);
    // Ten seconds are well past the 5 s within which a requested launch fails
    // (hostThatNeverStarts), so any launch the old room could still start would have reported by
    // now.
    NaviroControl::Advance(10000);
    pLobby->Poll();
    pSpy->Poll();
    QCOMPARE(spyLog, QStringList());
    pRoom->Release();
    pSpyRoom->Release();
    pSpy->Release();
    pLobby->Release();
}

void TestNaviroLobby::unknownPlayersAreRefused_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("fault");
    // The Hall has no player with id 99 or named Ghost; the fault text names the missing player
    // and the lobby.
    const QString sNoId = "no player \"99\" in lobby \"Hall\"", sNoName = "no player \"Ghost\" in lobby \"Hall\"";
    QTest::newRow("host by id") << "lobby host 99 5 clanonly=1" << sNoId;
    QTest::newRow("enter") << "lobby enter Ghost 0" << sNoName;
    QTest::newRow("exit") << "lobby exit 99" << sNoId;
    QTest::newRow("chat") << "lobby chat 99 0 boo" << sNoId;
    QTest::newRow("leave") << "lobby leave Ghost kind=1" << sNoName;
    QTest::newRow("field") << "lobby field 99 0 100" << sNoId;
    QTest::newRow("muted") << "lobby muted 1 player=Ghost" << sNoName;
    QTest::newRow("room chat") << "room chat 99 0 boo" << sNoId;
}

void TestNaviroLobby::unknownPlayersAreRefused()
{
    QFETCH(QString, command);
    QFETCH(QString, fault);
    CLobbyRecorder gui(m_log);
    CRoomRecorder room(m_log);
    // Clanny can host a clan-only room, so if the "host by id" command had taken effect, game 5
    // would no longer be free for her below.
    ILobbyNetwork* pLobby = Open(gui, "Clanny");
    IGRNetwork* pRoom = pLobby->CreateIGRNetwork(0, "", &room);
    pLobby->Poll();
    m_log.clear();
    QString sError;
    // The command is refused at once, with its fault, and nothing is queued.
    QVERIFY(!NaviroControl::Inject(command, &sError));
    QCOMPARE(sError, fault);
    pLobby->Poll();
    QCOMPARE(m_log, QStringList());
    // Nothing of it reached the world: the clan member hosts game 5 herself.
    CRoomRecorder other(m_log);
    // Game 5 is still free, which proves the refused command left no trace.
    IGRNetwork* pOther = pLobby->CreateIGRNetwork(5, "", &other);
    pLobby->Poll();
    QCOMPARE(m_log.last(), QStringLiteral("room event 0"));
    pOther->Release();
    pRoom->Release();
    pLobby->Release();
}

void TestNaviroLobby::timedCommandsNameKnownPlayers()
{
    QString sError;
    // A player nobody declared, by name or by id, is refused at load with the line that names him.
    QVERIFY(!NaviroControl::ExtendScenario("at 100 lobby chat Ann 0 hi\nat 200 lobby host Ghost 5", &sError));
    QCOMPARE(sError, QStringLiteral("scenario:2: no player \"Ghost\" in any lobby"));
    // The leading newline makes the room chat the second line, which the fault then names.
    QVERIFY(!NaviroControl::ExtendScenario("\nat 100 room chat 42 0 hi", &sError));
    QCOMPARE(sError, QStringLiteral("scenario:2: no player \"42\" in any lobby"));
    // One who arrives by an earlier command may be named after it.
    QVERIFY(!NaviroControl::ExtendScenario("at 100 lobby chat Late 0 hi\nat 200 lobby join name=Late", &sError));
    QCOMPARE(sError, QStringLiteral("scenario:1: no player \"Late\" in any lobby"));
    // Once the join comes first, Late may be named after it. The chat at 400, after his leave at
    // 300, is accepted at load and fails only when it runs.
    QVERIFY2(NaviroControl::ExtendScenario("at 100 lobby join name=Late\nat 200 lobby chat Late 0 hi\n"
                                           "at 300 lobby leave Late\nat 400 lobby chat Late 0 still here?", &sError),
             qPrintable(sError));
    // One who has gone by the time his command runs: the command is dropped and the fault told.
    CLobbyRecorder gui(m_log);
    ILobbyNetwork* pLobby = Open(gui);
    NaviroControl::Advance(400);
    pLobby->Poll();
    // Late joins after the user and takes id 5.
    QVERIFY(m_log.contains("connect 5 Late"));
    QVERIFY(m_log.contains("chat 5 0 hi"));
    QVERIFY(m_log.filter("still here").isEmpty());
    // The dropped command is journaled with its scenario line, 4.
    QVERIFY(NaviroControl::Journal().contains("Timeline scenario:4: no player \"Late\" in lobby \"Hall\""));
    pLobby->Release();
}

void TestNaviroLobby::launchHandshakeAsHost()
{
    CLobbyRecorder gui(m_log);
    CRoomRecorder room(m_log);
    ILobbyNetwork* pLobby = Open(gui);
    // Game 4 is free, so the user hosts it.
    IGRNetwork* pRoom = EnterRoom(pLobby, room, 4);
    int iStatus = 0;
    // Status 0 asks for a launch: "launch 0" with an empty address.
    pRoom->SetStatus(&iStatus);
    pLobby->Poll();
    QCOMPARE(m_log, QStringList({"launch 0 "}));
    m_log.clear();
    iStatus = 1;
    pRoom->SetStatus(&iStatus);
    // With status 1 and the start reported, the user's field 1, the game's field 0 and the launch
    // address follow in that order.
    pRoom->LaunchStarted();
    pLobby->Poll();
    QCOMPARE(m_log, QStringList({"field 4 1 1", "gamefield 4 0 1", "launch 1 127.0.0.1:27019"}));
    m_log.clear();
    iStatus = 2;
    pRoom->SetStatus(&iStatus);
    const char aData[] = "won";
    // Three bytes of data and two values; the journal writes the data as hex.
    const LaunchResult result{aData, 3, 1, 2};
    pRoom->SendResult(&result);
    pLobby->Poll();
    QCOMPARE(m_log, QStringList({"field 4 1 0", "gamefield 4 0 0"}));
    QVERIFY(NaviroControl::Journal().contains("Room.SendResult game=4 size=3 value1=1 value2=2 data=776f6e"));
    NaviroControl::Advance(60000);   // no failure comes after a launch that worked
    m_log.clear();
    pLobby->Poll();
    QCOMPARE(m_log, QStringList());
    pRoom->Release();
    pLobby->Release();
}

void TestNaviroLobby::hostThatNeverStarts()
{
    CLobbyRecorder gui(m_log);
    CRoomRecorder room(m_log);
    ILobbyNetwork* pLobby = Open(gui);
    IGRNetwork* pRoom = EnterRoom(pLobby, room, 4);
    const int iStatus = 0;
    pRoom->SetStatus(&iStatus);
    // At 4999 ms the launch is still waiting; at 5000 ms without LaunchStarted it fails with
    // "launch 2".
    NaviroControl::Advance(4999);
    pLobby->Poll();
    QCOMPARE(m_log, QStringList({"launch 0 "}));
    NaviroControl::Advance(1);
    pLobby->Poll();
    QCOMPARE(m_log, QStringList({"launch 0 ", "launch 2 "}));
    pRoom->Release();
    pLobby->Release();
}

void TestNaviroLobby::launchAsMember()
{
    CLobbyRecorder gui(m_log);
    CRoomRecorder room(m_log);
    ILobbyNetwork* pLobby = Open(gui);
    IGRNetwork* pRoom = EnterRoom(pLobby, room, 0);
    // Ann, who hosts room 0, launches: the user hears "launch 0" at once.
    QVERIFY(NaviroControl::Inject("lobby launch 0"));
    pLobby->Poll();
    QCOMPARE(m_log, QStringList({"launch 0 "}));
    // launchdelay 1000 in the scenario: after a second, the game and Ann's fields are set and the
    // address is given.
    NaviroControl::Advance(1000);
    pLobby->Poll();
    QCOMPARE(m_log, QStringList({"launch 0 ", "gamefield 0 0 1", "field 1 1 1", "launch 1 10.0.0.10:27015"}));
    m_log.clear();
    // Launch Again while the game runs hears the address again.
    const int iStatus = 3;
    pRoom->SetStatus(&iStatus);
    // 500 ms is enough for Launch Again to give the address again.
    NaviroControl::Advance(500);
    pLobby->Poll();
    QCOMPARE(m_log, QStringList({"launch 0 ", "launch 1 10.0.0.10:27015"}));
    pRoom->Release();
    pLobby->Release();
}

void TestNaviroLobby::launchHandshakeOnlyForOutsideGames_data()
{
    // Only mode 0 and an unlisted value such as 7 get the launch handshake; modes 1 to 3 only set
    // the game's field.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("handshake");
    QTest::newRow("launch library") << 0 << true;
    QTest::newRow("plug-in in the client") << 1 << false;
    QTest::newRow("no game here") << 2 << false;
    QTest::newRow("web game") << 3 << false;
    QTest::newRow("other value: launch library") << 7 << true;
}

void TestNaviroLobby::launchHandshakeOnlyForOutsideGames()
{
    QFETCH(int, mode);
    QFETCH(bool, handshake);
    // Host and Pal share room 1; the user, id 3, hosts game 0.
    QVERIFY(NaviroControl::ExtendScenario(QStringLiteral("lobby name=Games group=G mode=%1\nplayer name=Host\n"
                                                         "player name=Pal\nroom number=1 members=Host,Pal").arg(mode)));
    CLobbyRecorder gui(m_log);
    CRoomRecorder room(m_log), joined(m_log);
    ILobbyNetwork* pLobby = Open(gui, "me", "Games");
    IGRNetwork* pHosted = pLobby->CreateIGRNetwork(0, "", &room);
    pLobby->Poll();
    m_log.clear();
    // The user's room: the host's countdown ends.
    int iStatus = 0;
    pHosted->SetStatus(&iStatus);
    // A minute is well past any countdown, so the launch or the field change has happened.
    NaviroControl::Advance(60000);
    pLobby->Poll();
    // With a handshake the first entry is "launch 0"; without one it is the game's field change.
    QCOMPARE(m_log.first(), handshake ? QStringLiteral("launch 0 ") : QStringLiteral("gamefield 0 0 1"));
    QCOMPARE(!m_log.filter(QRegularExpression("^launch ")).isEmpty(), handshake);
    pHosted->Release();
    // A simulated host's room with the user in it.
    IGRNetwork* pJoined = pLobby->CreateIGRNetwork(1, "", &joined);
    pLobby->Poll();
    m_log.clear();
    QVERIFY(NaviroControl::Inject("lobby launch 1"));
    NaviroControl::Advance(60000);
    pLobby->Poll();
    QCOMPARE(!m_log.filter(QRegularExpression("^launch ")).isEmpty(), handshake);
    QVERIFY(m_log.contains("gamefield 1 0 1"));
    iStatus = 3;   // Launch Again has nothing to launch either
    pJoined->SetStatus(&iStatus);
    NaviroControl::Advance(1000);
    m_log.clear();
    pLobby->Poll();
    QCOMPARE(!m_log.filter(QRegularExpression("^launch ")).isEmpty(), handshake);
    pJoined->Release();
    pLobby->Release();
}

void TestNaviroLobby::simulationLeavesTheUsersGame_data()
{
    QTest::addColumn<QString>("lobby");
    QTest::addColumn<QString>("room");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QStringList>("launches");
    QTest::addColumn<QStringList>("states");
    QTest::newRow("game running") << "mode=0" << "" << true
                                  << QStringList({"launch 0 ", "launch 1 10.1.1.1:27015"})
                                  << QStringList({"gamefield 0 0 1"});
    // The launch dialog says the host failed; the user is in the launch until he closes it.
    QTest::newRow("host failed to launch") << "mode=0" << "hostfails=1" << false
                                           << QStringList({"launch 0 ", "launch 2 "}) << QStringList();
    QTest::newRow("game played in the room") << "mode=1" << "" << false << QStringList()
                                             << QStringList({"gamefield 0 0 1"});
}

void TestNaviroLobby::simulationLeavesTheUsersGame()
{
    QFETCH(QString, lobby);
    QFETCH(QString, room);
    QFETCH(bool, running);
    QFETCH(QStringList, launches);
    QFETCH(QStringList, states);
    // A busy lobby whose simulated host has the user in his room, full with him: nobody can join.
    QVERIFY(NaviroControl::ExtendScenario("simulate 1\npace 200\nlobby name=Arena group=G rooms=4 perroom=4 " + lobby
                                          + "\nplayer name=Hoster ip=10.1.1.1\nplayer name=Mate\nplayer name=Pal\n"
                                            "player name=Sid\nplayer name=Ted\n"
                                            "room number=0 title=Busy max=3 members=Hoster,Mate " + room));
    CLobbyRecorder gui(m_log);
    CRoomRecorder recorder(m_log);
    ILobbyNetwork* pLobby = Open(gui, "me", "Arena");
    pLobby->Poll();
    IGRNetwork* pRoom = pLobby->CreateIGRNetwork(0, "", &recorder);
    pLobby->Poll();
    QVERIFY(m_log.contains("room event 0"));
    m_log.clear();
    // Hoster launches; a second covers the launch delay.
    QVERIFY(NaviroControl::Inject("lobby launch 0"));
    NaviroControl::Advance(1000);
    pLobby->Poll();
    if (running) {
        const int iRunning = 1;
        // Only in the running row does the client report its game as up.
        pRoom->SetStatus(&iRunning);   // the user's game is up
    }
    // Ten minutes in the game: the simulation neither ends it nor launches it again, and its
    // members stay.
    for (int i = 0; i < 2400; ++i) {
        NaviroControl::Advance(250);
        pLobby->Poll();
    }
    QCOMPARE(m_log.filter(QRegularExpression("^launch ")), launches);
    QCOMPARE(m_log.filter(QRegularExpression("^gamefield 0 0 ")), states);
    // No change in room 0's members is allowed while the user is in the game.
    QCOMPARE(m_log.filter(QRegularExpression("^players 0 ")), QStringList());
    // Back in the room (or out of it), the game is the simulation's again: before long it ends,
    // launches again or loses a member.
    m_log.clear();
    // Rows without a handshake leave the room; the others report with status 2 that the user is
    // back.
    if (launches.isEmpty()) {
        pRoom->Release();
        pRoom = nullptr;
    } else {
        const int iBack = 2;
        pRoom->SetStatus(&iBack);
    }
    // Any of these lines shows the simulation acting on room 0 again.
    const QRegularExpression touched("^(gamefield 0 0 0|launch 0 |players 0 )");
    // Stops at the first sign, and gives up after ten minutes at most.
    for (int i = 0; i < 2400 && m_log.filter(touched).isEmpty(); ++i) {
        NaviroControl::Advance(250);
        pLobby->Poll();
    }
    QVERIFY(!m_log.filter(touched).isEmpty());
    if (pRoom)
        pRoom->Release();
    pLobby->Release();
}

void TestNaviroLobby::releaseRoomInsideItsEvent()
{
    // Counts open room connections before the test, so the one made here must be gone by the end.
    const int iRooms = NaviroControl::OpenConnections("room");
    CLobbyRecorder gui(m_log);
    CRoomRecorder room(m_log);
    ILobbyNetwork* pLobby = Open(gui);
    pLobby->Poll();
    IGRNetwork* pRoom = pLobby->CreateIGRNetwork(0, "", &room);
    QVERIFY(NaviroControl::Inject("room chat Ann 0 after"));
    // Releases the room from inside its own callback, at the join confirmation.
    room.onEvent = [&] { pRoom->Release(); };
    m_log.clear();
    pLobby->Poll();
    // Released at its join confirmation: the line queued behind it never comes.
    QCOMPARE(m_log, QStringList({"players 0 [1,4]", "room event 0", "players 0 [1]"}));
    // Back to the starting count: the release inside the callback freed the connection.
    QCOMPARE(NaviroControl::OpenConnections("room"), iRooms);
    pLobby->Release();
}

void TestNaviroLobby::releaseLobbyInsidePoll()
{
    // Counts open lobby connections before the test.
    const int iLobbies = NaviroControl::OpenConnections("lobby");
    CLobbyRecorder gui(m_log);
    ILobbyNetwork* pLobby = Open(gui);
    // Releases the lobby at event 1, from inside Poll. Nothing after that may be delivered, and no
    // later Release is called.
    gui.onEvent = [&](int iCode) {
        if (iCode == 1)
            pLobby->Release();
    };
    pLobby->Poll();
    QCOMPARE(m_log, QStringList({"lobby event 0 0", "lobby event 1 0"}));
    // Back to the starting count.
    QCOMPARE(NaviroControl::OpenConnections("lobby"), iLobbies);
}

void TestNaviroLobby::userKickedFromLobby()
{
    CLobbyRecorder gui(m_log);
    ILobbyNetwork* pLobby = Open(gui);
    pLobby->Poll();
    m_log.clear();
    // A 120-second mute from Cid, id 3; it arrives as "muted 1 flood 120 3" and sets the user's
    // field 7 to 1.
    QVERIFY(NaviroControl::Inject("lobby muted 1 by=Cid seconds=120 reason=flood"));
    // The quoted reason arrives without its quotes, and the disconnect is followed by lobby error
    // 50000000.
    QVERIFY(NaviroControl::Inject("lobby leave me kind=3 by=Cid minutes=30 reason=\"bad words\""));
    pLobby->Poll();
    QCOMPARE(m_log, QStringList({"muted 1 flood 120 3", "field 4 7 1",
                                 "disconnect 4 kind=3 by=3 minutes=30 reason=bad words", "lobby error 50000000"}));
    pLobby->Release();
}

void TestNaviroLobby::changeLobby()
{
    CLobbyRecorder gui(m_log);
    ILobbyNetwork* pLobby = Open(gui);
    pLobby->Poll();
    m_log.clear();
    // The unknown name is refused with a chat line and leaves the lobby as it was; the second
    // change goes through.
    pLobby->ChangeLobby("Nowhere");
    pLobby->ChangeLobby("Other");
    pLobby->Poll();
    // After the change, event 0 is not sent again: event 1 opens the join, and the user is id 2 in
    // Other.
    QCOMPARE(m_log, QStringList({"chat -1 0 There is no lobby named \"Nowhere\".", "lobby event 1 0",
                                 "connect 2 me local", "connect 1 Dee", "silenced 0", "lobby event 2 0"}));
    pLobby->Release();
}

void TestNaviroLobby::journalOfLobbyCalls()
{
    CLobbyRecorder gui(m_log);
    CRoomRecorder room(m_log);
    ILobbyNetwork* pLobby = Open(gui);
    pLobby->Poll();
    // Cleared after the join, so only the calls below are journaled.
    NaviroControl::ClearJournal();
    const ChatRecord r = Chat(0, "hi");
    pLobby->SendChat(&r);
    pLobby->Test(0);
    IGRNetwork* pRoom = pLobby->CreateIGRNetwork(6, "pw", &room);
    // Each call is journaled when it is made, without any Poll.
    pRoom->Kick(1);
    pRoom->Release();
    pLobby->Release();
    QCOMPARE(NaviroControl::Journal(),
             QStringList({"Lobby.SendChat channel=0 text=\"hi\"", "Lobby.Test value=0",
                          "Lobby.CreateIGRNetwork game=6 password=\"pw\"", "Room.Kick game=6 player=1",
                          "Room.Release game=6", "Lobby.Release lobby=\"Hall\""}));
}

void TestNaviroLobby::journalKeepsTextsAsTheyStand()
{
    const QString sText = QStringLiteral("<b>%1 %3 & \"Grüße\"</b>");
    // Converted to the local 8-bit encoding for the char* parameters.
    const QByteArray aText = sText.toLocal8Bit();
    CLobbyRecorder gui(m_log);
    const LobbyDescriptor d = Lobby("Hall");
    ILobbyNetwork* pLobby = GetINetwork()->CreateILobbyNetwork(aText.constData(), "pw", KAVORIA_CLIENT_ID, 106, 1, &d,
                                                               &gui);
    pLobby->Poll();
    pLobby->Ban(2, aText.constData(), 5);
    pLobby->Mute(3, 1, aText.constData(), 9);
    GameDesc desc;
    std::memset(&desc, 0, sizeof desc);
    FieldText::Write(desc.title, QStringLiteral("%2"));
    FieldText::Write(desc.description, sText);
    pLobby->UpdateGame(7, &desc);
    pLobby->Release();
    // The journal quotes each text and puts a backslash before every quote inside it.
    const QString sQuoted = QStringLiteral("\"<b>%1 %3 & \\\"Grüße\\\"</b>\"");
    const QStringList journal = NaviroControl::Journal();
    QCOMPARE(journal.value(0), QStringLiteral("CreateILobbyNetwork user=%1 password=\"pw\" client=\"Kavoria-GUI\" "
                                              "version=106 installed=1 lobby=\"Hall\" host=\"\" port=0").arg(sQuoted));
    QCOMPARE(journal.value(1), QStringLiteral("Lobby.Ban player=2 reason=%1 minutes=5").arg(sQuoted));
    QCOMPARE(journal.value(2), QStringLiteral("Lobby.Mute player=3 on=1 reason=%1 seconds=9").arg(sQuoted));
    // arg fills only the lowest placeholder, %1, without rereading what it inserts, so the literal
    // title "%2" stays and the %1 and %3 inside sQuoted are not replaced. A zeroed GameDesc gives
    // max=0 and all flags 0.
    QCOMPARE(journal.value(3), QStringLiteral("Lobby.UpdateGame game=7 title=\"%2\" description=%1 password=\"\" "
                                              "max=0 clanonly=0 state=0 anticheat=0 rated=0").arg(sQuoted));
}

void TestNaviroLobby::sameScenarioSameEvents()
{
    // The built-in world, simulation on: two runs with the same steps hear the same.
    QStringList runs[2];
    for (QStringList& run : runs) {
        // Reset and manual clock on each run, so both runs start alike. No scenario is loaded, so
        // the built-in world supplies the lobby named here.
        NaviroControl::Reset();
        NaviroControl::UseManualClock();
        CLobbyRecorder gui(run);
        ILobbyNetwork* pLobby = Open(gui, "me", "Dust Circuit");
        CRoomRecorder room(run);
        IGRNetwork* pRoom = nullptr;
        // 600 steps of 500 ms give 300 s; room 19 is requested after step 20.
        for (int i = 0; i < 600; ++i) {
            NaviroControl::Advance(500);
            pLobby->Poll();
            if (i == 20)
                pRoom = pLobby->CreateIGRNetwork(19, "", &room);
        }
        pRoom->Release();
        pLobby->Release();
    }
    // A long log with chat, disconnects and games keeps the equality from passing on near-empty
    // runs.
    QVERIFY(runs[0].size() > 100);
    QCOMPARE(runs[0], runs[1]);
    QVERIFY(!runs[0].filter(QRegularExpression("^chat \\d+ 0 ")).isEmpty());
    QVERIFY(!runs[0].filter(QRegularExpression("^disconnect ")).isEmpty());
    QVERIFY(!runs[0].filter(QRegularExpression("^game ")).isEmpty());
}

void TestNaviroLobby::extremeNumbersHold_data()
{
    // The player's numbers as the scenario gives them, and the range of every value the
    // simulation then sends for the field: a moved ping is one a player could have, a count
    // at the top stays there, a rating moves by a dozen at a time without wrapping.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::newRow("ping at the bottom") << "ping=-2147483648" << int(PF_Ping) << 15 << 900;
    QTest::newRow("ping at the top") << "ping=2147483647" << int(PF_Ping) << 15 << 900;
    // Written in hex, like the top and bottom values above.
    QTest::newRow("ping as 0xffffffff") << "ping=0xffffffff" << int(PF_Ping) << 15 << 900;
    QTest::newRow("wins at the top") << "wins=2147483647" << int(PF_Wins) << INT_MAX << INT_MAX;
    QTest::newRow("losses at the top") << "losses=2147483647" << int(PF_Losses) << INT_MAX << INT_MAX;
    QTest::newRow("wins at the bottom") << "wins=-2147483648" << int(PF_Wins) << INT_MIN << INT_MIN + 1000;
    QTest::newRow("rating at the top") << "rating=2147483647" << int(PF_Rating) << INT_MAX - 100000 << INT_MAX;
    QTest::newRow("rating at the bottom") << "rating=-2147483648" << int(PF_Rating) << INT_MIN << INT_MIN + 100000;
    QTest::newRow("playing since the oldest time") << "state=1 since=-2147483648" << int(PF_Ping) << 15 << 900;
    // All extremes at once; the losses must stay at INT_MAX.
    QTest::newRow("every number at an end") << "ping=2147483647 rating=-2147483648 wins=2147483647 "
                                               "losses=2147483647 incs=-2147483648 streak=2147483647 "
                                               "userid=0xffffffff zone=840 state=1 since=-2147483648"
                                            << int(PF_Losses) << INT_MAX << INT_MAX;
}

void TestNaviroLobby::extremeNumbersHold()
{
    QFETCH(QString, keys);
    QFETCH(int, field);
    QFETCH(int, low);
    QFETCH(int, high);
    // Ed and the user fill the lobby: nobody comes or goes, and every result is Ed's.
    QString sError;
    // Replaces the world: seed 5 fixes the simulation, and max=2 means Ed and the user fill the
    // lobby.
    QVERIFY2(NaviroControl::LoadScenario(QStringLiteral("seed 5\nlogindelay 0\npace 100\n"
                                                        "lobby name=Edge group=G rated=1 max=2\nplayer name=Ed %1\n")
                                             .arg(keys),
                                         &sError),
             qPrintable(sError));
    // The service runs 30 s before the join, so Ed's state began earlier.
    NaviroControl::Advance(30000);
    CLobbyRecorder gui(m_log);
    ILobbyNetwork* pLobby = Open(gui, "me", "Edge");
    pLobby->Poll();
    QCOMPARE(FieldText::Read(gui.records.value(1).name), QStringLiteral("Ed"));
    // A state that began before the service did began in the past, however long ago.
    QVERIFY2(gui.records.value(1).stateSince <= 0, qPrintable(QString::number(gui.records.value(1).stateSince)));
    // Five simulated minutes.
    for (int i = 0; i < 300; ++i) {
        NaviroControl::Advance(1000);
        pLobby->Poll();
    }
    // Ed has id 1; this keeps his changes to the field in question.
    const QStringList changes = m_log.filter(QRegularExpression(QStringLiteral("^field 1 %1 ").arg(field)));
    QVERIFY(!changes.isEmpty());
    for (const QString& sChange : changes) {
        // Takes everything from the fourth word on as a 64-bit number, so a value past int's range
        // would still be read and fail.
        const qint64 iValue = sChange.section(u' ', 3).toLongLong();
        QVERIFY2(iValue >= low && iValue <= high, qPrintable(sChange));
    }
    pLobby->Release();
}

void TestNaviroLobby::messengerSync()
{
    CIMRecorder gui;
    // The messenger on port 14700 lists the user first as local, then the friends in scenario
    // order, between events 0 and 1.
    IIMNetwork* pIM = GetINetwork()->CreateIIMNetwork("me", "pw", KAVORIA_CLIENT_ID, 106, "127.0.0.1", 14700, &gui);
    pIM->Poll();
    QCOMPARE(gui.lines, QStringList({"event 0 ", "add me local group= presence=0", "add Fay group=Pals presence=0",
                                     "add Gus group=Pals presence=3", "add Hal group=Work presence=1", "event 1 "}));
    pIM->Release();
    CIMRecorder wrong;
    // Port 1 has no listener: a single error and no event.
    pIM = GetINetwork()->CreateIIMNetwork("me", "pw", KAVORIA_CLIENT_ID, 106, "127.0.0.1", 1, &wrong);
    pIM->Poll();
    QCOMPARE(wrong.lines, QStringList({"error 0000274d"}));
    pIM->Release();
}

void TestNaviroLobby::messengerOperations()
{
    // friendlimit 4 caps the list; the simulation is then switched off so nobody answers.
    QVERIFY(NaviroControl::ExtendScenario("simulate 1\nfriendlimit 4"));
    NaviroControl::SetSimulation(false);
    CIMRecorder gui;
    IIMNetwork* pIM = GetINetwork()->CreateIIMNetwork("me", "pw", KAVORIA_CLIENT_ID, 106, "127.0.0.1", 14700, &gui);
    pIM->Poll();
    gui.lines.clear();
    pIM->AddFriend("Nobody", "Pals");
    pIM->AddFriend("Ann", "Pals");     // in a lobby: online
    pIM->AddFriend("Ivy", "Pals");     // the list holds four now
    pIM->RemoveFriend("Gus");
    pIM->AddFriend("Gus", "Work");     // back, moved
    pIM->AddFriend("Fay", "Work");     // moved
    pIM->SetStatus(1);
    pIM->SendMessage("Gus", u"are you there?");
    pIM->SendMessage("Ghost", u"hello");
    pIM->Poll();
    // Nobody is unknown (event 2). Ann makes four, so Ivy is refused (event 5). Gus's removal
    // frees a place for his re-adding, and moving Fay keeps the count at four. Both messages, to
    // Gus and to the unknown Ghost, come back as event 3.
    QCOMPARE(gui.lines, QStringList({"event 2 Nobody", "add Ann group=Pals presence=0", "event 5 Ivy", "remove Gus",
                                     "add Gus group=Work presence=3", "add Fay group=Work presence=0",
                                     "field me 0 1", "event 3 Gus", "event 3 Ghost"}));
    gui.lines.clear();
    NaviroControl::SetSimulation(true);
    pIM->SendMessage("Fay", u"hi");
    // Hal has answers=0, so within two seconds only Fay answers.
    pIM->SendMessage("Hal", u"hi");    // Hal does not answer
    NaviroControl::Advance(2000);
    pIM->Poll();
    QCOMPARE(gui.lines.filter("message").size(), 1);
    QVERIFY(gui.lines.filter("message").first().startsWith("message Fay "));
    pIM->Release();
}

void TestNaviroLobby::messengerLost()
{
    QVERIFY(NaviroControl::ExtendScenario("messengerlose 5000"));
    CIMRecorder gui;
    IIMNetwork* pIM = GetINetwork()->CreateIIMNetwork("me", "pw", KAVORIA_CLIENT_ID, 106, "127.0.0.1", 14700, &gui);
    pIM->Poll();
    gui.lines.clear();
    // messengerlose 5000: the loss is reported at 5000 ms as event 4.
    NaviroControl::Advance(5000);
    pIM->Poll();
    QCOMPARE(gui.lines, QStringList({"event 4 "}));
    pIM->SendMessage("Fay", u"hi");
    NaviroControl::InjectMessengerError(0x50000000);
    pIM->Poll();
    // After the loss, the message fails as event 3 and the injected error is passed on as it was
    // given.
    QCOMPARE(gui.lines, QStringList({"event 4 ", "event 3 Fay", "error 50000000"}));
    pIM->Release();
}

void TestNaviroLobby::messengerOperationsFailAfterLoss_data()
{
    // Each row takes the connection down a different way: by scenario, by injected event or error,
    // by an unused port, or by a missing password. The fault it was told of comes first.
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("wait");
    QTest::addColumn<QStringList>("told");
    QTest::newRow("lost after connecting") << "messengerlose 5000" << "" << QByteArray("pw") << 14700 << 5000
                                           << QStringList({"event 4 "});
    QTest::newRow("lost, told by event 4") << "" << "im event 4" << QByteArray("pw") << 14700 << 5000
                                           << QStringList({"event 4 "});
    QTest::newRow("connection error") << "" << "im error 0x50000000" << QByteArray("pw") << 14700 << 5000
                                      << QStringList({"error 50000000"});
    QTest::newRow("nobody listening") << "" << "" << QByteArray("pw") << 1 << 5000 << QStringList({"error 0000274d"});
    // Asked before the refusal has come: the answers follow it.
    QTest::newRow("nobody listening, asked at once") << "logindelay 300" << "" << QByteArray("pw") << 1 << 0
                                                     << QStringList({"error 0000274d"});
    // An empty password is refused with error 40000001.
    QTest::newRow("bad password, asked at once") << "logindelay 300" << "" << QByteArray() << 14700 << 0
                                                 << QStringList({"error 40000001"});
}

void TestNaviroLobby::messengerOperationsFailAfterLoss()
{
    QFETCH(QString, scenario);
    QFETCH(QString, command);
    QFETCH(QByteArray, password);
    QFETCH(int, port);
    QFETCH(int, wait);
    QFETCH(QStringList, told);
    QVERIFY(scenario.isEmpty() || NaviroControl::ExtendScenario(scenario));
    CIMRecorder gui;
    IIMNetwork* pIM = GetINetwork()->CreateIIMNetwork("me", password.constData(), KAVORIA_CLIENT_ID, 106, "127.0.0.1",
                                                      port, &gui);
    pIM->Poll();
    // Keeps only errors from the first Poll: the connection events drop out and an immediate
    // refusal stays.
    gui.lines = gui.lines.filter(QRegularExpression("^error"));
    QVERIFY(command.isEmpty() || NaviroControl::Inject(command));
    NaviroControl::Advance(wait);
    pIM->Poll();
    // Nothing reaches the service: each operation fails as the connection that is gone.
    pIM->AddFriend("Ivy", "Pals");
    pIM->AddFriend("Hal", "Pals");
    pIM->RemoveFriend("Fay");
    pIM->SetStatus(1);
    pIM->SendMessage("Fay", u"still there?");
    NaviroControl::Advance(1000);
    pIM->Poll();
    // The two adds, the removal and the status each fail with 50000000; the message fails as event
    // 3.
    QCOMPARE(gui.lines, told + QStringList({"error 50000000", "error 50000000", "error 50000000", "error 50000000",
                                            "event 3 Fay"}));
    pIM->Release();
    // The list is as it was before the loss.
    CIMRecorder again;
    pIM = GetINetwork()->CreateIIMNetwork("me", "pw", KAVORIA_CLIENT_ID, 106, "127.0.0.1", 14700, &again);
    // A second covers logindelay 300 for the rows that set it.
    NaviroControl::Advance(1000);
    pIM->Poll();
    QCOMPARE(again.lines, QStringList({"event 0 ", "add me local group= presence=0", "add Fay group=Pals presence=0",
                                       "add Gus group=Pals presence=3", "add Hal group=Work presence=1", "event 1 "}));
    pIM->Release();
}

void TestNaviroLobby::messengerMovesAndStrangers()
{
    QVERIFY(NaviroControl::ExtendScenario("friend name=Kim group=Pals presence=1 clan=\"[K]\" flag=jp userid=4242\n"
                                          "friend name=Dot group=Pals presence=2"));
    NaviroControl::SetSimulation(true);
    CIMRecorder gui;
    IIMNetwork* pIM = GetINetwork()->CreateIIMNetwork("me", "pw", KAVORIA_CLIENT_ID, 106, "127.0.0.1", 14700, &gui);
    pIM->Poll();
    gui.lines.clear();
    // Moving Kim to another group is a remove and an add: the record stays his.
    pIM->RemoveFriend("Kim");
    pIM->AddFriend("Kim", "Work");
    // Ann is in a lobby but no friend: the message reaches her, and she answers.
    pIM->SendMessage("Ann", u"fancy a game?");
    // Dot is in Do Not Disturb: the message arrives, no answer comes.
    pIM->SendMessage("Dot", u"hello?");
    NaviroControl::Advance(2000);
    pIM->Poll();
    QCOMPARE(gui.lines.mid(0, 2), QStringList({"remove Kim", "add Kim group=Work presence=1"}));
    // The extra fields of Kim's friend line survive the removal and re-adding.
    const CIMPlayerInfo kim = gui.infos.value("Kim");
    QCOMPARE(kim.userId, 4242);
    QCOMPARE(FieldText::Read(kim.flagCode), QStringLiteral("jp"));
    QCOMPARE(FieldText::Read(kim.clanTag), QStringLiteral("[K]"));
    // No event 3: both messages were delivered, including the one to Dot in Do Not Disturb.
    QVERIFY(gui.lines.filter("event 3").isEmpty());
    QCOMPARE(gui.lines.filter(QRegularExpression("^message ")).size(), 1);
    QVERIFY(gui.lines.filter(QRegularExpression("^message ")).first().startsWith("message Ann "));
    pIM->Release();
}

void TestNaviroLobby::answersWaitOutDoNotDisturb_data()
{
    // The user's status as he writes to a friend and to a lobby player, the one he sets
    // later and when; the answers come two seconds after the messages.
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("later");
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("dueHeard");     // answers heard when they are due
    QTest::addColumn<int>("endHeard");     // answers heard in all once the status is changed
    QTest::newRow("online") << 0 << 1 << 3000 << 2 << 2;
    QTest::newRow("away") << 1 << 0 << 3000 << 2 << 2;
    QTest::newRow("do not disturb, then online") << 2 << 0 << 3000 << 0 << 2;
    QTest::newRow("do not disturb, then away") << 2 << 1 << 3000 << 0 << 2;
    // Do Not Disturb left at 1000 ms, before the answers are due at 2000, so both arrive on time.
    QTest::newRow("do not disturb, left before the answers are due") << 2 << 0 << 1000 << 2 << 2;
    QTest::newRow("do not disturb set before the answers are due") << 0 << 2 << 1000 << 0 << 0;
    QTest::newRow("do not disturb throughout") << 2 << 2 << 3000 << 0 << 0;
}

void TestNaviroLobby::answersWaitOutDoNotDisturb()
{
    QFETCH(int, status);
    QFETCH(int, later);
    QFETCH(int, at);
    QFETCH(int, dueHeard);
    QFETCH(int, endHeard);
    NaviroControl::SetSimulation(true);
    CIMRecorder gui;
    IIMNetwork* pIM = GetINetwork()->CreateIIMNetwork("me", "pw", KAVORIA_CLIENT_ID, 106, "127.0.0.1", 14700, &gui);
    pIM->Poll();
    pIM->SetStatus(status);
    // Fay is a friend and Ann a lobby player; each is answered.
    pIM->SendMessage("Fay", u"<b>%1</b> & \u202e there?");
    pIM->SendMessage("Ann", u"Gr\u00fc\u00dfe, a game?");
    // Polled and cleared, so only the answers are counted afterwards.
    pIM->Poll();
    gui.lines.clear();
    const QRegularExpression message("^message ");
    if (at < 2000) {
        NaviroControl::Advance(at);
        pIM->SetStatus(later);
    }
    // Two seconds in all either way: for at=1000, it is 1000 ms then 1000 ms more.
    NaviroControl::Advance(at < 2000 ? 2000 - at : 2000);
    pIM->Poll();
    QCOMPARE(gui.lines.filter(message).size(), dueHeard);
    if (at >= 2000) {
        // For at=3000, one more second passes before the status is set.
        NaviroControl::Advance(at - 2000);
        pIM->SetStatus(later);
    }
    pIM->Poll();
    const QStringList heard = gui.lines.filter(message);
    QCOMPARE(heard.size(), endHeard);
    // Each in the order written, and an answer that waited comes after the new status.
    for (int i = 0; i < heard.size(); ++i)
        QVERIFY2(heard.at(i).startsWith(i ? "message Ann " : "message Fay "), qPrintable(heard.at(i)));
    if (!dueHeard && endHeard)
        QVERIFY(gui.lines.indexOf(QStringLiteral("field me 0 %1").arg(later)) < gui.lines.indexOf(heard.first()));
    pIM->Release();
}

void TestNaviroLobby::friendsWriteFirstOutsideDoNotDisturb_data()
{
    QTest::addColumn<int>("status");
    // pace sets how often simulated players act; 300 is the busy case.
    QTest::addColumn<int>("pace");
    QTest::addColumn<bool>("written");
    QTest::newRow("online") << 0 << 4000 << true;
    QTest::newRow("online, busy") << 0 << 300 << true;
    QTest::newRow("away") << 1 << 4000 << true;
    QTest::newRow("do not disturb") << 2 << 4000 << false;
}

void TestNaviroLobby::friendsWriteFirstOutsideDoNotDisturb()
{
    QFETCH(int, status);
    QFETCH(int, pace);
    QFETCH(bool, written);
    // Ike is added online so that some friend can write first.
    QVERIFY(NaviroControl::ExtendScenario(QStringLiteral("pace %1\nfriend name=Ike presence=0").arg(pace)));
    NaviroControl::SetSimulation(true);
    const QRegularExpression message("^message ");
    QStringList heard;
    // Half an hour of the friends coming and going, then as long again on the connection
    // that follows a lost one: one friend writes first, once in the session.
    for (int iConnection = 0; iConnection < 2; ++iConnection) {
        CIMRecorder gui;
        IIMNetwork* pIM = GetINetwork()->CreateIIMNetwork("me", "pw", KAVORIA_CLIENT_ID, 106, "127.0.0.1", 14700, &gui);
        pIM->Poll();
        pIM->SetStatus(status);
        // 1800 steps of 1000 ms give half an hour per connection.
        for (int i = 0; i < 1800; ++i) {
            NaviroControl::Advance(1000);
            pIM->Poll();
        }
        // What they did not write is not kept for later.
        pIM->SetStatus(0);
        pIM->Poll();
        heard << gui.lines.filter(message);
        pIM->Release();
    }
    // Counted over both connections: one message at most even after reconnecting.
    QCOMPARE(heard.size(), written ? 1 : 0);
    if (written)
        QVERIFY2(heard.first().endsWith(QLatin1String(", want to play? :)")), qPrintable(heard.first()));
}

void TestNaviroLobby::emptyWordsInCommands()
{
    // An empty word is written "": the shorthand for a messenger event without a player uses it.
    CIMRecorder gui;
    IIMNetwork* pIM = GetINetwork()->CreateIIMNetwork("me", "pw", KAVORIA_CLIENT_ID, 106, "127.0.0.1", 14700, &gui);
    pIM->Poll();
    gui.lines.clear();
    // An event without a player arrives as "event 4 " with an empty name, before the add.
    NaviroControl::InjectMessengerEvent(IMNE_ConnectionLost);
    QString sError;
    // group="" is an empty word and arrives as an empty group.
    QVERIFY2(NaviroControl::Inject("im add name=Zoe group=\"\"", &sError), qPrintable(sError));
    // An empty name counts as no name and is refused.
    QVERIFY(!NaviroControl::Inject("im add name=\"\"", &sError));
    QCOMPARE(sError, QStringLiteral("im add needs name="));
    pIM->Poll();
    QCOMPARE(gui.lines, QStringList({"event 4 ", "add Zoe group= presence=0"}));
    pIM->Release();
}

// Runs the tests without a GUI application; the moc include provides the meta-object code for the
// class declared in this file.
QTEST_GUILESS_MAIN(TestNaviroLobby)
#include "tst_naviro_lobby.moc"
