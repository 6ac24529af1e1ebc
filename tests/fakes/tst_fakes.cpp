// The shared scripted fakes keep the promises other suites build on: nothing arrives outside
// Poll, lobby and room events keep one order, a release inside Poll ends the delivery, and
// every text is recorded as it came.
#include "CFakeLaunch.h"
#include "CFakeNetwork.h"
#include "CFakePlatform.h"
#include "CQuietLobbyGUI.h"
#include "FieldText.h"
#include <QtTest>
#include <cstring>

namespace {

// Records every lobby callback as one line of text, so a test can compare the whole sequence at
// once. m_onError lets a test act from inside an error callback while Poll is still delivering.
class CLobbyLog final : public CQuietLobbyGUI {
public:
    // Shared by reference with CRoomLog, so lobby and room callbacks land in this one list and
    // their relative order can be compared.
    QStringList m_aLines;
    // Runs after the error line is recorded, so the line is kept even when the callback releases
    // the connection. Left empty, it does nothing.
    std::function<void()> m_onError;
    void NetworkEvent(int iCode, int iValue) override { m_aLines << QStringLiteral("lobby event %1 %2").arg(iCode).arg(iValue); }
    void NetworkError(unsigned uCode) override
    {
        // The code goes through FormatServiceCode, so expectations compare against its text (for
        // example "lobby error 40000003"). Room errors below are printed as the plain number.
        m_aLines << QStringLiteral("lobby error %1").arg(FormatServiceCode(uCode));
        if (m_onError)
            m_onError();
    }
};

// Logs only room errors and events. Chat, launch, game data and anti-cheat callbacks are ignored,
// so they never add lines to the compared order.
class CRoomLog final : public IGameRoomGUI {
public:
    explicit CRoomLog(QStringList& aLines) : m_aLines(aLines) {}
    void NetworkError(unsigned uCode) override { m_aLines << QStringLiteral("room error %1").arg(uCode); }
    void NetworkEvent(unsigned uCode) override { m_aLines << QStringLiteral("room event %1").arg(uCode); }
    void ChatMessage(int, const ChatRecord*) override {}
    void Launch(const LaunchInfo*) override {}
    void* AntiCheatQuery(void*) override { return nullptr; }
    void GameDataIn(int, CPayload*) override {}
private:
    // Not owned: the list must outlive this object, which the tests ensure by declaring the lobby
    // log first.
    QStringList& m_aLines;
};

// Keeps launcher event codes in arrival order, so a test can prove that nothing came before Poll
// and that both events came in the order queued.
class CListenerLog final : public ILauncherListener {
public:
    QList<int> m_aEvents;
    void LauncherEvent(int iCode) override { m_aEvents << iCode; }
};

// Opens a lobby through the shared fake network and returns the connection it recorded. The caller
// must Release it. The creation shows in the journal as "CreateILobbyNetwork user=me lobby=Euchre
// installed=1".
CFakeLobbyConnection* OpenLobby(ILobbyGUI* pGUI)
{
    const LobbyDescriptor lobby = MakeLobby(QStringLiteral("Cards"), QStringLiteral("Euchre"), 1, 10);
    FakeNetwork().CreateILobbyNetwork("me", "pw", KAVORIA_CLIENT_ID, KAVORIA_VERSION, 1, &lobby, pGUI);
    return FakeNetwork().LastLobby();
}

} // namespace

// QtTest runs the slots in declaration order, each one after init.
class TestFakes : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs init before every test function, so each test's journal and lobby list start
    // empty whatever the previous test left.
    void init() { FakeNetwork().ClearRecords(); }

    void lobbyAndRoomEventsArriveInPollInOneOrder()
    {
        CLobbyLog lobbyGUI;
        CRoomLog roomGUI(lobbyGUI.m_aLines);
        CFakeLobbyConnection* pLobby = OpenLobby(&lobbyGUI);
        // Creating the room through the lobby ties it to that lobby's Poll.
        IGRNetwork* pRoomNetwork = pLobby->CreateIGRNetwork(7, "secret", &roomGUI);
        CFakeRoomConnection* pRoom = pLobby->LastRoom();
        // The interface pointer handed back and the fake's own record must be one object, or
        // queuing on pRoom would not reach roomGUI.
        QCOMPARE(static_cast<IGRNetwork*>(pRoom), pRoomNetwork);

        // Queued across two connections in the order lobby, room, lobby.
        pLobby->QueueEvent(LNE_RefreshLobbyStateStart);
        pRoom->QueueEvent(GRNE_Joined);
        pLobby->QueueError(ERR_LobbyFull);
        // Queuing alone delivers nothing; callbacks fire only inside Poll.
        QVERIFY(lobbyGUI.m_aLines.isEmpty());
        // One Poll on the lobby also delivers its room's queue, interleaved in the order
        // everything was queued.
        pLobby->Poll();
        QCOMPARE(lobbyGUI.m_aLines, QStringList({"lobby event 1 0", "room event 0", "lobby error 40000003"}));
        // The queues were drained, so a second Poll adds no lines.
        pLobby->Poll();
        QCOMPARE(lobbyGUI.m_aLines.size(), 3);

        pRoomNetwork->Release();
        pLobby->Release();
        // Only creation and release calls are journaled, not Poll, and the room is released before
        // its lobby.
        QCOMPARE(FakeNetwork().m_aJournal,
                 QStringList({"CreateILobbyNetwork user=me lobby=Euchre installed=1",
                              "Lobby.CreateIGRNetwork game=7 password=secret", "Room.Release game=7", "Lobby.Release"}));
        // A released lobby leaves the fake's list of open lobbies.
        QVERIFY(FakeNetwork().m_aLobbies.isEmpty());
    }

    void releaseInsidePollEndsTheDelivery()
    {
        CLobbyLog lobbyGUI;
        CFakeLobbyConnection* pLobby = OpenLobby(&lobbyGUI);
        // The error callback releases the lobby in the middle of delivery.
        lobbyGUI.m_onError = [pLobby] { pLobby->Release(); };
        pLobby->QueueError(ERR_ConnectionLost);
        // Queued after the error, this event must never arrive, because the lobby is gone by the
        // time its turn comes.
        pLobby->QueueEvent(LNE_Connected);
        pLobby->Poll();
        QCOMPARE(lobbyGUI.m_aLines, QStringList({"lobby error 50000000"}));
        QVERIFY(FakeNetwork().m_aLobbies.isEmpty());
    }

    void eventsOfAReleasedRoomAreDropped()
    {
        CLobbyLog lobbyGUI;
        CRoomLog roomGUI(lobbyGUI.m_aLines);
        CFakeLobbyConnection* pLobby = OpenLobby(&lobbyGUI);
        IGRNetwork* pRoom = pLobby->CreateIGRNetwork(2, "", &roomGUI);
        // The room's error is queued first, then the room is released before any Poll.
        pLobby->LastRoom()->QueueError(GRE_Kicked);
        pLobby->QueueEvent(LNE_RefreshLobbyStateEnd);
        pRoom->Release();
        pLobby->Poll();
        // Only the lobby's own event comes through; the released room's queued kick is dropped
        // rather than delivered.
        QCOMPARE(lobbyGUI.m_aLines, QStringList({"lobby event 2 0"}));
        pLobby->Release();
    }

    // Texts are recorded as they came, whatever they hold.
    void textsAreRecordedAsTheyCame_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("go away");
        QTest::newRow("other script") << QStringLiteral("Привет, 世界 ✓");
        QTest::newRow("hostile") << QStringLiteral("<b>%1 & %2</b> \"q\" &amp;");
    }
    void textsAreRecordedAsTheyCame()
    {
        QFETCH(QString, text);
        CLobbyLog lobbyGUI;
        CFakeLobbyConnection* pLobby = OpenLobby(&lobbyGUI);
        // The byte form is kept in a local so its buffer outlives every char* call below that
        // reads it.
        const QByteArray aText = text.toLocal8Bit();
        pLobby->Mute(3, 1, aText.constData(), 60);
        ChatRecord chat;
        // Zeroing first leaves every unused field, and the rest of the text field, zero, so the
        // written text is terminated.
        std::memset(&chat, 0, sizeof chat);
        chat.channel = 1;
        FieldText::Write(chat.text, text);
        pLobby->SendChat(&chat);
        QCOMPARE(pLobby->m_aCalls, QStringList({QStringLiteral("Lobby.Mute player=3 on=1 reason=%1 seconds=60").arg(text),
                                                QStringLiteral("Lobby.SendChat channel=1 text=") + text}));
        pLobby->Release();

        // An IM connection is opened with no GUI. Its calls are recorded on its own m_aCalls list.
        FakeNetwork().CreateIIMNetwork("me", "pw", KAVORIA_CLIENT_ID, KAVORIA_VERSION, "im", 1, nullptr);
        CFakeIMConnection* pIM = FakeNetwork().LastIM();
        // The recipient goes in as bytes and the text as UTF-16 units taken straight from the
        // QString's zero-terminated buffer.
        pIM->SendMessage(aText.constData(), reinterpret_cast<const char16_t*>(text.utf16()));
        pIM->AddFriend(aText.constData(), "Group");
        // The two-argument arg fills %1 and %2 in one pass, so a "%1" inside the hostile text is
        // not substituted a second time, as it would be by chained arg calls.
        QCOMPARE(pIM->m_aCalls, QStringList({QStringLiteral("IM.SendMessage to=%1 text=%2").arg(text, text),
                                             QStringLiteral("IM.AddFriend player=%1 group=Group").arg(text)}));
        pIM->Release();
    }

    void launcherRecordsAndDeliversInPoll()
    {
        CFakeLaunch launch;
        CListenerLog listener;
        int iError = -1;
        // A create error set on the fake makes CreateLauncher fail with that code.
        launch.m_iCreateError = LAUNCH_ERR_NOT_INSTALLED;
        // Failure returns null and reports the code through iError.
        QVERIFY(!launch.CreateLauncher("demogame", &iError, &listener));
        QCOMPARE(iError, int(LAUNCH_ERR_NOT_INSTALLED));

        // -1 clears the forced error, so the next create succeeds.
        launch.m_iCreateError = -1;
        ILauncher* pLauncher = launch.CreateLauncher("demogame", &iError, &listener);
        QVERIFY(pLauncher);
        HostLaunchRequest request;
        // Zeroed so that every field not written below is zero.
        std::memset(&request, 0, sizeof request);
        FieldText::Write(request.playerName, QStringLiteral("me"));
        request.players.count = 2;
        FieldText::Write(request.players.names[0], QStringLiteral("me"));
        FieldText::Write(request.players.names[1], QStringLiteral("Ann"));
        // The fake reports success as 1.
        QCOMPARE(pLauncher->HostLaunch(request), 1);
        launch.Last()->QueueEvent(LE_GameRunning);
        launch.Last()->QueueEvent(LE_GameTerminated);
        // Events queued on the launcher created last stay queued until Poll.
        QVERIFY(listener.m_aEvents.isEmpty());
        pLauncher->Poll();
        QCOMPARE(listener.m_aEvents, QList<int>({LE_GameRunning, LE_GameTerminated}));

        launch.Last()->m_aResult = QByteArray("abc");
        launch.Last()->m_iResultValue1 = 4;
        const void* pData = nullptr;
        // iValue2 starts at -1, so the check below proves that GetResult wrote it.
        int iSize = 0, iValue1 = 0, iValue2 = -1;
        pLauncher->GetResult(&pData, &iSize, &iValue1, &iValue2);
        QCOMPARE(QByteArray(static_cast<const char*>(pData), iSize), QByteArray("abc"));
        QCOMPARE(iValue1, 4);
        QCOMPARE(iValue2, 0);
        pLauncher->Release();
        // The failed create is journaled too, so CreateLauncher appears twice. The HostLaunch line
        // lists the names in the order they were written.
        QCOMPARE(launch.m_aJournal, QStringList({"Launch.CreateLauncher game=demogame", "Launch.CreateLauncher game=demogame",
                                                 "Launcher.HostLaunch player=me players=me,Ann local=0",
                                                 "Launcher.GetResult", "Launcher.Release"}));
        // Release removes the launcher from the fake's open list.
        QVERIFY(launch.m_aOpen.isEmpty());
    }

    void platformKeepsSettingsInMemory_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << QStringLiteral("bob");
        QTest::newRow("other script") << QStringLiteral("Ærøskøbing");
        QTest::newRow("hostile") << QStringLiteral("<a href='x'>%1&</a>");
    }
    void platformKeepsSettingsInMemory()
    {
        QFETCH(QString, value);
        CFakePlatform platform;
        // A fresh platform holds no settings; everything it keeps lives in memory.
        QVERIFY(!platform.Contains("User", "username"));
        platform.SetString("User", "username", value);
        QString sRead;
        platform.GetString("User", "username", &sRead);
        QCOMPARE(sRead, value);
        // Into a caller's buffer: bounded, zero-terminated, no character cut in two.
        char aSmall[6];
        // Filling with 'x' first means that memchr finding a zero proves a terminator was written
        // within the six bytes.
        std::memset(aSmall, 'x', sizeof aSmall);
        platform.GetString("User", "username", aSmall, int(sizeof aSmall), "");
        QVERIFY(std::memchr(aSmall, 0, sizeof aSmall));
        // What was read back must be a prefix of the stored value, so the cut never lands inside a
        // character.
        QVERIFY(value.startsWith(QString::fromLocal8Bit(aSmall)));

        platform.SetBool("User", "AutoLogin", true);
        QVERIFY(platform.GetBool("User", "AutoLogin", false));
        // A missing key returns the caller's default, here 7.
        QCOMPARE(platform.GetInt("User", "Missing", 7), 7);
        // Log formats printf-style, so the "%1" passed as an argument is printed literally rather
        // than read as a format.
        platform.Log("line %d %s", 1, "%1");
        QCOMPARE(platform.m_aLog, QStringList({"line 1 %1"}));
    }
};

QTEST_MAIN(TestFakes)
#include "tst_fakes.moc"
