// The room service relays game data between the members of a room: what one member's
// game sends reaches every other member's room unchanged, and nobody else.
#include "CPayload.h"
#include "CRecorder.h"
#include "NaviroControl.h"
#include <QtTest>
#include <cstring>

namespace {

const char* const s_world =
    "simulate 0\n"
    "logindelay 0\n"
    "lobby name=Hall group=G rooms=8 perroom=4 mode=1\n"
    "player name=Ann\n"
    "player name=Bea\n"
    "room number=0 title=\"Ann's room\" members=Ann\n"
    "room number=1 title=Locked password=pw members=Bea\n"
    "lobby name=Cards group=G rooms=4 perroom=4 gid=euchre mode=1\n";

LobbyDescriptor Lobby(const char* pName)
{
    LobbyDescriptor d;
    std::memset(&d, 0, sizeof d);
    FieldText::Write(d.name, QString::fromLatin1(pName));
    return d;
}

// A room as its member sees it: the game messages it is given, with their whole bodies.
class CDataRecorder final : public IGameRoomGUI {
public:
    struct SIn {
        int iType;
        QByteArray body;
        int iReadOffset;
    };
    void NetworkError(unsigned uCode) override { errors << uCode; }
    void NetworkEvent(unsigned) override {}
    void ChatMessage(int, const ChatRecord*) override {}
    void Launch(const LaunchInfo*) override {}
    void* AntiCheatQuery(void*) override { return nullptr; }
    void GameDataIn(int iType, CPayload* pPayload) override
    {
        data << SIn{iType, pPayload ? QByteArray(pPayload->Data(), pPayload->Length()) : QByteArray(),
                    pPayload ? pPayload->ReadOffset() : -1};
    }
    QList<SIn> data;
    QList<unsigned> errors;
};

// One user of the service: his lobby connection and his room in it.
struct SMember {
    QStringList log;
    CLobbyRecorder lobbyGui;
    CDataRecorder roomGui;
    ILobbyNetwork* pLobby = nullptr;
    IGRNetwork* pRoom = nullptr;
    SMember() : lobbyGui(log) {}
    ~SMember()
    {
        if (pRoom)
            pRoom->Release();
        if (pLobby)
            pLobby->Release();
    }
    void Open(const char* pUser, const char* pLobbyName = "Hall")
    {
        const LobbyDescriptor d = Lobby(pLobbyName);
        pLobby = GetINetwork()->CreateILobbyNetwork(pUser, "pw", KAVORIA_CLIENT_ID, 106, 1, &d, &lobbyGui);
        pLobby->Poll();
    }
    void Enter(int iGame) { pRoom = pLobby->CreateIGRNetwork(iGame, "", &roomGui); }
    void Poll() { pLobby->Poll(); }
};

// A message as a game builds it: an integer, a string with markup and non-ASCII text,
// a nested payload; partly read already when it is sent.
void FillMessage(CPayload& payload)
{
    CPayload nested;
    nested.WriteInt(7);
    const QByteArray aText = QString::fromUtf8("<b>Grüße</b> & \"%1\"").toUtf8();
    payload.WriteInt(0x11223344);
    payload.WriteInt(int32_t(aText.size()));
    payload.WriteBytes(aText.constData(), int32_t(aText.size()));
    payload.WritePayload(nested);
    payload.ReadInt();
}

} // namespace

class TestNaviroRelay : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        NaviroControl::Reset();
        NaviroControl::UseManualClock();
        QString sError;
        QVERIFY2(NaviroControl::LoadScenario(QString::fromLatin1(s_world), &sError), qPrintable(sError));
    }

    void otherMembersGetTheMessage()
    {
        SMember me, you, third, elsewhere;
        me.Open("me");
        you.Open("you");
        third.Open("third");
        elsewhere.Open("elsewhere");
        me.Enter(0);
        you.Enter(0);
        third.Enter(0);
        elsewhere.Enter(3);
        for (SMember* p : {&me, &you, &third, &elsewhere})
            p->Poll();
        QVERIFY(you.roomGui.errors.isEmpty());
        QVERIFY(third.roomGui.errors.isEmpty());

        CPayload message;
        FillMessage(message);
        const QByteArray sent(message.Data(), message.Length());
        me.pRoom->SendData(0x7E57, &message);
        // The sender's payload is left as it was.
        QCOMPARE(QByteArray(message.Data(), message.Length()), sent);
        QCOMPARE(message.ReadOffset(), 4);
        for (SMember* p : {&me, &you, &third, &elsewhere})
            p->Poll();
        QVERIFY(me.roomGui.data.isEmpty());
        QVERIFY(elsewhere.roomGui.data.isEmpty());
        for (SMember* p : {&you, &third}) {
            QCOMPARE(p->roomGui.data.size(), 1);
            QCOMPARE(p->roomGui.data.first().iType, 0x7E57);
            QCOMPARE(p->roomGui.data.first().body, sent);
            // Each member reads it from the start.
            QCOMPARE(p->roomGui.data.first().iReadOffset, 0);
        }
        QVERIFY(NaviroControl::Journal().contains(QStringLiteral("Room.SendData game=0 type=32343 payload=yes")));

        // Back the other way, with an empty body.
        CPayload empty;
        you.pRoom->SendData(-3, &empty);
        for (SMember* p : {&me, &you, &third})
            p->Poll();
        QCOMPARE(me.roomGui.data.size(), 1);
        QCOMPARE(me.roomGui.data.first().iType, -3);
        QVERIFY(me.roomGui.data.first().body.isEmpty());
        QCOMPARE(third.roomGui.data.size(), 2);
        QCOMPARE(you.roomGui.data.size(), 1);
    }

    // A member who left hears nothing more; one who never got in sends nothing.
    void onlyMembers()
    {
        SMember me, you, refused;
        me.Open("me");
        you.Open("you");
        refused.Open("refused");
        me.Enter(0);
        you.Enter(0);
        refused.Enter(1);
        for (SMember* p : {&me, &you, &refused})
            p->Poll();
        QCOMPARE(refused.roomGui.errors, QList<unsigned>{0});
        you.pRoom->Release();
        you.pRoom = nullptr;

        CPayload message;
        FillMessage(message);
        me.pRoom->SendData(1, &message);
        CPayload other;
        FillMessage(other);
        refused.pRoom->SendData(2, &other);
        for (SMember* p : {&me, &you, &refused})
            p->Poll();
        QVERIFY(me.roomGui.data.isEmpty());
        QVERIFY(you.roomGui.data.isEmpty());
        QVERIFY(refused.roomGui.data.isEmpty());
    }

    void nullPayloadIsNotRelayed()
    {
        SMember me, you;
        me.Open("me");
        you.Open("you");
        me.Enter(0);
        you.Enter(0);
        me.Poll();
        you.Poll();
        me.pRoom->SendData(9, nullptr);
        me.Poll();
        you.Poll();
        QVERIFY(you.roomGui.data.isEmpty());
        QVERIFY(NaviroControl::Journal().contains(QStringLiteral("Room.SendData game=0 type=9 payload=null")));
    }

    // A scenario's command sends a game message to the user's room, as a game server would:
    // a game plug-in can be tried in any lobby with it.
    void commandSendsGameData_data()
    {
        QTest::addColumn<QString>("lobby");
        QTest::addColumn<QString>("bytes");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("expectedType");
        QTest::addColumn<QByteArray>("expectedBody");
        const QByteArray aHostile = QString::fromUtf8("<b>Grüße</b> & \"%1\" \u202e").toUtf8();
        QByteArray aMessage("\x02\0\0\0\x05\0\0\0hello", 13);
        QTest::newRow("an integer and a string") << "Hall" << "020000000500000068656c6c6f" << "7" << 7 << aMessage;
        QTest::newRow("no body") << "Hall" << "" << "-3" << -3 << QByteArray();
        QTest::newRow("hex type, upper-case bytes") << "Hall" << "FF00aB" << "0x7E57" << 0x7E57
                                                    << QByteArray("\xff\x00\xab", 3);
        QTest::newRow("type from the upper half") << "Hall" << "00" << "0xffffffff" << -1 << QByteArray(1, '\0');
        QTest::newRow("non-ASCII and hostile text") << "Hall" << QString::fromLatin1(aHostile.toHex()) << "1" << 1
                                                    << aHostile;
        QTest::newRow("a euchre lobby's room too") << "Cards" << "2a000000" << "12" << 12
                                                   << QByteArray("\x2a\0\0\0", 4);
    }

    void commandSendsGameData()
    {
        QFETCH(QString, lobby);
        QFETCH(QString, bytes);
        QFETCH(QString, type);
        QFETCH(int, expectedType);
        QFETCH(QByteArray, expectedBody);
        SMember me, left;
        me.Open("me", qPrintable(lobby));
        left.Open("left", qPrintable(lobby));
        me.Enter(2);
        left.Enter(2);
        me.Poll();
        left.Poll();
        // A room left behind hears nothing: its user has gone back to the lobby and in again.
        left.pLobby->Release();
        left.pLobby = nullptr;
        left.Open("left", qPrintable(lobby));
        me.roomGui.data.clear();
        left.roomGui.data.clear();

        QString sError;
        QVERIFY2(NaviroControl::Inject(QStringLiteral("room data %1 %2").arg(type, bytes), &sError),
                 qPrintable(sError));
        QVERIFY(me.roomGui.data.isEmpty()); // delivered at the Poll, as every room event
        me.Poll();
        left.Poll();
        QCOMPARE(me.roomGui.data.size(), 1);
        QCOMPARE(me.roomGui.data.first().iType, expectedType);
        QCOMPARE(me.roomGui.data.first().body, expectedBody);
        QCOMPARE(me.roomGui.data.first().iReadOffset, 0);
        QVERIFY(left.roomGui.data.isEmpty());
    }

    // The same command at a time of the scenario's.
    void timedCommandSendsGameData()
    {
        QString sError;
        QVERIFY2(NaviroControl::LoadScenario(QString::fromLatin1(s_world)
                                                 + "at 1000 room data 9 0100000002000000\n",
                                             &sError),
                 qPrintable(sError));
        SMember me;
        me.Open("me");
        me.Enter(2);
        me.Poll();
        NaviroControl::Advance(1000);
        me.Poll();
        QCOMPARE(me.roomGui.data.size(), 1);
        QCOMPARE(me.roomGui.data.first().iType, 9);
        QCOMPARE(me.roomGui.data.first().body, QByteArray("\x01\0\0\0\x02\0\0\0", 8));
    }

    void badDataCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("fault");
        const QString sShape = QStringLiteral("room data takes a number, bytes in hex (optional)");
        QTest::newRow("no type") << "room data" << sShape;
        QTest::newRow("type not a number") << "room data seven 00" << "room data: \"seven\" is not a number";
        QTest::newRow("odd digits") << "room data 7 abc" << "room data: \"abc\" is not bytes in hex";
        QTest::newRow("not hex") << "room data 7 zz" << "room data: \"zz\" is not bytes in hex";
        QTest::newRow("prefixed") << "room data 7 0x00" << "room data: \"0x00\" is not bytes in hex";
        QTest::newRow("non-ASCII digits") << "room data 7 \u0661\u0662" << "room data: \"\u0661\u0662\" is not bytes in hex";
        QTest::newRow("two bodies") << "room data 7 00 11" << sShape;
    }

    // A bad command is refused whole, with its fault, at once and in a scenario; nothing is sent.
    void badDataCommands()
    {
        QFETCH(QString, command);
        QFETCH(QString, fault);
        SMember me;
        me.Open("me");
        me.Enter(2);
        me.Poll();
        QString sError;
        QVERIFY(!NaviroControl::Inject(command, &sError));
        QCOMPARE(sError, fault);
        QVERIFY(!NaviroControl::LoadScenario(QString::fromLatin1(s_world) + "at 10 " + command + "\n", &sError));
        QVERIFY2(sError.endsWith(fault), qPrintable(sError));
        me.Poll();
        QVERIFY(me.roomGui.data.isEmpty());
    }

    // A euchre room has its dealer: a member's seat click goes to the dealer, not to the
    // other members' tables.
    void euchreRoomsAreTheDealers()
    {
        SMember me, you;
        me.Open("me", "Cards");
        you.Open("you", "Cards");
        me.Enter(0);
        you.Enter(0);
        me.Poll();
        you.Poll();
        const int iBefore = int(you.roomGui.data.size());
        CPayload message;
        message.WriteInt(99);
        me.pRoom->SendData(0x7E57, &message);
        me.Poll();
        you.Poll();
        QCOMPARE(int(you.roomGui.data.size()), iBefore);
    }
};

QTEST_GUILESS_MAIN(TestNaviroRelay)
#include "tst_naviro_relay.moc"
