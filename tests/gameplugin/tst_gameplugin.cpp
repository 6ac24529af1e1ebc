/*
 * Loads game modules from "Games/<id>/<id>.so" under the folder named by KAVORIA_PROGRAM_DIR and
 * checks the common game base CBaseGame without any lobby. CRecordingHost plays the room a game
 * talks to: it keeps every log line, shown message and sent payload so each test can compare them
 * whole. FactoryPtr gives each loaded factory back through its own Release. The tests cover what
 * the loader refuses and why (bad ids, modules without the export, broken files), how long a game
 * lives once its widget has a parent, payloads passed both ways, and the base's logging and
 * player-name handling.
 */
#include "BrokenLibraries.h"
#include "CBaseGame.h"
#include "CPayload.h"
#include "LoadGameFactory.h"
#include "IGameFactory.h"

#include <QLibrary>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>
#include <QWidget>

#include <memory>

namespace {

// The one message a new game shows its host, for both rows of loadsGame; the tests compare it as a
// whole line.
const QString kLoaded = QStringLiteral("Library 'euchre.so' version 1.0 loaded");
// Must equal kEchoType in TestGame.cpp: that game answers this type with type + 1.
constexpr int32_t kEchoType = 0x7E57;

// Empty when the variable is unset; initTestCase stops the run in that case, since every path
// below is built from it.
QString ProgramDir()
{
    return qEnvironmentVariable("KAVORIA_PROGRAM_DIR");
}

// For "testgame" this gives "<program dir>/Games/testgame/testgame.so"; loadsGame requires
// GameModulePath to build the same path.
QString ModulePath(const QString& id)
{
    return QDir(ProgramDir()).filePath(QStringLiteral("Games/%1/%1.so").arg(id));
}

// A game room as far as a game sees it: records what the game does.
class CRecordingHost : public IGameHost
{
public:
    // A copy of one SendData call, taken while the game's payload still exists.
    struct Sent
    {
        int32_t iType;
        QByteArray nested;
        // -1 when the payload held no readable nested payload.
        int iNestedReadOffset;
        // 0 when no payload came at all.
        int32_t iTrailer;
    };

    void Log(const char* pszText) override { m_logs << QString::fromLocal8Bit(pszText); }
    void ShowMessage(const char* pszText) override { m_messages << QString::fromLocal8Bit(pszText); }
    // Reads in the order TestGame writes: the nested payload first, then the int after it.
    void SendData(int32_t iType, CPayload* pPayload) override
    {
        // The payload is the game's and goes away after this call: take what we need now.
        CPayload nested;
        // The defaults -1 and 0 stay in place when there is no payload, so a test can tell that
        // case apart.
        Sent sent{iType, {}, -1, 0};
        if (pPayload && pPayload->ReadPayload(nested)) {
            // The nested bytes are copied into a QByteArray, so the record does not point into the
            // game's payload.
            sent.nested = QByteArray(nested.Data(), nested.Length());
            // Kept so a test can see that a payload's read position crosses the boundary along
            // with its bytes.
            sent.iNestedReadOffset = nested.ReadOffset();
        }
        if (pPayload)
            sent.iTrailer = pPayload->ReadInt();
        m_sent << sent;
    }

    QStringList m_logs;
    QStringList m_messages;
    QList<Sent> m_sent;
};

// The common base on its own, without a widget.
class CProbeGame : public CBaseGame
{
public:
    // CProbeGame gives no widget, so Init, Log and HandleData of the base can be tested with no
    // QWidget at all.
    void Reserved() override {}
    QWidget* GetWidget() override { return nullptr; }
};

// A factory is handed back through Release and never deleted here, so unique_ptr gets this deleter
// instead of delete.
struct FactoryReleaser
{
    void operator()(IGameFactory* p) const { p->Release(); }
};
using FactoryPtr = std::unique_ptr<IGameFactory, FactoryReleaser>;

// On failure it returns null and prints the loader's reason, so a failed QVERIFY(factory) has the
// cause in the output.
FactoryPtr Load(const QString& id)
{
    QString sError;
    FactoryPtr factory(LoadGameFactory(ProgramDir(), id, &sError));
    if (!factory)
        qWarning("%s", qPrintable(sError));
    return factory;
}

int LiveTestGames()
{
    // Resolves the counter exported by the testgame module, through a QLibrary for the same path
    // the loader opened, so the count covers the games its factory made.
    auto pfn = reinterpret_cast<int (*)()>(QLibrary(ModulePath(QStringLiteral("testgame"))).resolve("TestGameLiveCount"));
    // -1 when the symbol is missing; gameLivesWithItsWidget checks for this before it relies on
    // the count.
    return pfn ? pfn() : -1;
}

} // namespace

class tst_GamePlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loadsGame_data();
    void loadsGame();
    void factoriesAreIndependent();
    void gameLivesWithItsWidget();
    void payloadsCrossTheBoundary();
    void euchreLogsEveryMessage();
    void refusesBadIds_data();
    void refusesBadIds();
    void refusesModules_data();
    void refusesModules();
    void refusesBrokenModules_data();
    void refusesBrokenModules();
    void logSplitsLines_data();
    void logSplitsLines();
    void logFormats();
    void playerName_data();
    void playerName();
    void initNeedsAHost();
};

void tst_GamePlugin::initTestCase()
{
    // Every path in these tests comes from ProgramDir, so without it each later failure would only
    // mislead.
    QVERIFY2(!ProgramDir().isEmpty(), "KAVORIA_PROGRAM_DIR is not set");
}

void tst_GamePlugin::loadsGame_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("version");
    // 0x10001 is what TestGame.cpp returns from GetIGameVersion.
    QTest::newRow("testgame") << QStringLiteral("testgame") << 0x10001;
    QTest::newRow("euchre") << QStringLiteral("euchre") << 0x30002;
}

void tst_GamePlugin::loadsGame()
{
    QFETCH(QString, id);
    QFETCH(int, version);

    // The loader must build the path the tests expect, so the module checked is the one in the
    // game's own folder.
    QCOMPARE(GameModulePath(ProgramDir(), id), ModulePath(id));
    // Starts out non-empty, so the check below proves that a successful load clears the error
    // text.
    QString sError = QStringLiteral("stale");
    FactoryPtr factory(LoadGameFactory(ProgramDir(), id, &sError));
    QVERIFY2(factory, qPrintable(sError));
    QVERIFY(sError.isEmpty());
    QVERIFY(factory->IsReady());
    QCOMPARE(factory->GetVersion(), version);
    QVERIFY(factory->HasBoard());

    // Each game announces itself once in its own room.
    CRecordingHost host1, host2;
    // Two games from one factory, each bound to its own host, must be two distinct objects.
    IGame* game1 = factory->CreateGame(&host1);
    IGame* game2 = factory->CreateGame(&host2);
    QVERIFY(game1 && game2);
    QVERIFY(game1 != game2);
    QCOMPARE(host1.m_messages, QStringList{kLoaded});
    // The card table then logs its first state; the announcement comes first, once.
    QCOMPARE(host1.m_logs.value(0), kLoaded);
    // The announcement is logged exactly once, even though more log lines follow it.
    QCOMPARE(host1.m_logs.count(kLoaded), 1);
    QCOMPARE(host2.m_messages, QStringList{kLoaded});

    QWidget* widget1 = game1->GetWidget();
    QWidget* widget2 = game2->GetWidget();
    QVERIFY(widget1 && widget2);
    // Both widgets get one parent, so the board owns them from here on.
    auto* board = new QWidget;
    widget1->setParent(board);
    widget2->setParent(board);
    int iDestroyed = 0;
    // Only widget1 is watched, so the count after the board is deleted is exactly 1.
    connect(widget1, &QObject::destroyed, this, [&] { ++iDestroyed; });
    game1->Release();
    game2->Release();
    // Release leaves a game that has a widget alive: its parent owns it now.
    QCOMPARE(iDestroyed, 0);
    delete board;
    QCOMPARE(iDestroyed, 1);
}

void tst_GamePlugin::factoriesAreIndependent()
{
    // Resolves the export directly, without LoadGameFactory, so each call to it makes its own
    // factory.
    QLibrary library(ModulePath(QStringLiteral("euchre")));
    auto pfnCreate = reinterpret_cast<PFN_CreateIGameFactory>(library.resolve(KAVORIA_GAME_FACTORY_EXPORT));
    QVERIFY2(pfnCreate, qPrintable(library.errorString()));
    IGameFactory* first = pfnCreate();
    IGameFactory* second = pfnCreate();
    QVERIFY(first && second);
    QVERIFY(first != second);
    // Releasing the first factory must leave the second one usable.
    first->Release();

    CRecordingHost host;
    IGame* game = second->CreateGame(&host);
    QVERIFY(game);
    QCOMPARE(host.m_messages.size(), 1);
    // The test owns the widget from here; it is deleted when board goes out of scope, after the
    // game's Release.
    std::unique_ptr<QWidget> board(game->GetWidget());
    game->Release();
    second->Release();
}

void tst_GamePlugin::gameLivesWithItsWidget()
{
    FactoryPtr factory = Load(QStringLiteral("testgame"));
    QVERIFY(factory);
    const int iBefore = LiveTestGames();
    QVERIFY(iBefore >= 0);

    // A game that cannot bind to a room is not handed out, and not left behind.
    QVERIFY(factory->CreateGame(nullptr) == nullptr);
    QCOMPARE(LiveTestGames(), iBefore);

    CRecordingHost host;
    IGame* game = factory->CreateGame(&host);
    QVERIFY(game);
    QCOMPARE(LiveTestGames(), iBefore + 1);
    auto* board = new QWidget;
    game->GetWidget()->setParent(board);
    game->Release();
    // The count stays one higher after Release, because the board still owns the widget.
    QCOMPARE(LiveTestGames(), iBefore + 1);
    delete board;
    // Deleting the board destroys the game, and the count is back where it started.
    QCOMPARE(LiveTestGames(), iBefore);
}

void tst_GamePlugin::payloadsCrossTheBoundary()
{
    FactoryPtr factory = Load(QStringLiteral("testgame"));
    QVERIFY(factory);
    CRecordingHost host;
    IGame* game = factory->CreateGame(&host);
    QVERIFY(game);
    std::unique_ptr<QWidget> board(game->GetWidget());

    // Made here, read in the module; made there, read here.
    CPayload inner;
    // inner holds 0x0A0B0C0D and -2; after one ReadInt its read offset is 4, so 4 bytes remain.
    inner.WriteInt(0x0A0B0C0D);
    inner.WriteInt(-2);
    inner.ReadInt();
    CPayload message;
    message.WritePayload(inner);
    // TestGame reads the nested payload, writes it back, and adds how much of it was unread.
    game->HandleData(kEchoType, &message);

    // The game's ReadPayload used up the whole outer message.
    QCOMPARE(message.Remaining(), 0);
    QCOMPARE(host.m_sent.size(), 1);
    const CRecordingHost::Sent& sent = host.m_sent.first();
    QCOMPARE(sent.iType, kEchoType + 1);
    // The two ints in little-endian order: 0x0A0B0C0D as 0d0c0b0a and -2 as feffffff.
    QCOMPARE(sent.nested, QByteArray::fromHex("0d0c0b0afeffffff"));
    // The read offset of 4 came through the module and back, not just the bytes.
    QCOMPARE(sent.iNestedReadOffset, 4);
    // The trailer is the module's nested.Remaining(): 8 bytes minus the 4 already read.
    QCOMPARE(sent.iTrailer, 4);

    // A message too short for a nested payload is dropped by the game.
    CPayload shortMessage;
    // Holds only four bytes, so ReadPayload fails and the game sends nothing; m_sent stays at one.
    shortMessage.WriteInt(8);
    game->HandleData(kEchoType, &shortMessage);
    QCOMPARE(host.m_sent.size(), 1);
    game->Release();
}

void tst_GamePlugin::euchreLogsEveryMessage()
{
    FactoryPtr factory = Load(QStringLiteral("euchre"));
    QVERIFY(factory);
    CRecordingHost host;
    IGame* game = factory->CreateGame(&host);
    QVERIFY(game);
    std::unique_ptr<QWidget> board(game->GetWidget());
    // Drops the lines logged at creation, so only the HandleData lines below are compared.
    host.m_logs.clear();

    CPayload name;
    // A length of 3 and then "Bob" makes 7 bytes, which is the "len = 7" in the first expected
    // line.
    name.WriteInt(3);
    name.WriteBytes("Bob", 3);
    game->HandleData(PLT_GAME_PLAYER_NAME, &name);
    CPayload other;
    // An empty payload is still logged, with len = 0.
    game->HandleData(0x20005, &other);
    QCOMPARE(host.m_logs, (QStringList{QStringLiteral("CEuchre::HandleData. type = 0x10000 len = 7"),
                                       QStringLiteral("Local player name = Bob"),
                                       QStringLiteral("CEuchre::HandleData. type = 0x20005 len = 0")}));
    // HandleData shows nothing; the only message is the one from creation.
    QVERIFY(host.m_messages.size() == 1);
    game->Release();
}

void tst_GamePlugin::refusesBadIds_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("empty") << QString();
    QTest::newRow("dot") << QStringLiteral(".");
    QTest::newRow("dot dot") << QStringLiteral("..");
    QTest::newRow("parent") << QStringLiteral("../testgame");
    QTest::newRow("through parent") << QStringLiteral("testgame/../testgame");
    QTest::newRow("sub folder") << QStringLiteral("Games/testgame");
    QTest::newRow("absolute") << QStringLiteral("/tmp/testgame");
    QTest::newRow("backslash") << QStringLiteral("..\\testgame");
    QTest::newRow("hidden") << QStringLiteral(".testgame");
    QTest::newRow("inner dots") << QStringLiteral("test..game");
    QTest::newRow("space") << QStringLiteral("test game");
    QTest::newRow("line break") << QStringLiteral("testgame\n");
    QTest::newRow("nul") << QStringLiteral("testgame") + QChar(0);
    QTest::newRow("non-ascii") << QStringLiteral("t\u00e9stgame");
    // 65 characters: an id of this length is refused.
    QTest::newRow("too long") << QString(65, QLatin1Char('a'));
}

void tst_GamePlugin::refusesBadIds()
{
    QFETCH(QString, id);
    // Each bad id is turned down at three levels: the id check, the path builder (empty path) and
    // the loader.
    QVERIFY(!IsPlainGameId(id));
    QVERIFY(GameModulePath(ProgramDir(), id).isEmpty());
    QString sError;
    QVERIFY(LoadGameFactory(ProgramDir(), id, &sError) == nullptr);
    // The reason has to say the id is invalid, not that a file was not found.
    QVERIFY2(sError.startsWith(QStringLiteral("Invalid game id")), qPrintable(sError));
    // No error text wanted: still refused, still no crash.
    QVERIFY(LoadGameFactory(ProgramDir(), id, nullptr) == nullptr);
}

void tst_GamePlugin::refusesModules_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("errorPart");
    // "noexport" is the module from NoExport.cpp; the error must name the missing export, quoted.
    QTest::newRow("no export") << QStringLiteral("noexport") << QStringLiteral("\"CreateIGameFactory\"");
    QTest::newRow("no module") << QStringLiteral("nosuchgame") << QStringLiteral("not found");
}

void tst_GamePlugin::refusesModules()
{
    QFETCH(QString, id);
    QFETCH(QString, errorPart);
    // These ids are plain, so the refusal has to come from the module itself and not from the id
    // check.
    QVERIFY(IsPlainGameId(id));
    QString sError;
    QVERIFY(LoadGameFactory(ProgramDir(), id, &sError) == nullptr);
    QVERIFY2(sError.contains(errorPart), qPrintable(sError));
}

// A game module that cannot be loaded whole is refused with the loader's reason; the
// process goes on.
void tst_GamePlugin::refusesBrokenModules_data()
{
    // Adds the rows from BrokenLibraries and then one more; each row pairs a kind of broken file
    // with text the loader's error must contain.
    BrokenLibraries::AddRows();
    QTest::newRow("factory answers null") << int(BrokenLibraries::NullEntry) << QStringLiteral("made no factory");
}

void tst_GamePlugin::refusesBrokenModules()
{
    QFETCH(int, kind);
    QFETCH(QString, reason);
    QTemporaryDir program;
    // A temporary program folder, so the real Games folder is never touched; it is removed when
    // program goes out of scope.
    QVERIFY(QDir(program.path()).mkpath(QStringLiteral("Games/broken")));
    // The broken file is built from the euchre module and placed where the loader looks for id
    // "broken".
    QVERIFY(BrokenLibraries::Make(kind, ModulePath(QStringLiteral("euchre")),
                                  program.filePath(QStringLiteral("Games/broken/broken.so"))));
    QString sError;
    QVERIFY(LoadGameFactory(program.path(), QStringLiteral("broken"), &sError) == nullptr);
    QVERIFY2(sError.contains(reason), qPrintable(sError));
    // The error must also name the full path of the file it refused.
    QVERIFY2(sError.contains(program.filePath(QStringLiteral("Games/broken/broken.so"))), qPrintable(sError));
}

void tst_GamePlugin::logSplitsLines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("two lines") << QByteArray("a\nb") << QStringList{"a", "b"};
    // A trailing break gives a trailing empty line: empty parts are kept.
    QTest::newRow("trailing break") << QByteArray("a\n") << QStringList{"a", ""};
    QTest::newRow("empty") << QByteArray() << QStringList{""};
    QTest::newRow("only breaks") << QByteArray("\n\n") << QStringList{"", "", ""};
    // 600 characters come out as a single line of 511; the rest is dropped.
    QTest::newRow("600 characters") << QByteArray(600, 'x') << QStringList{QString(511, QLatin1Char('x'))};
    // The cut counts the whole text, break included: 505 x, the break and 5 y make 511, so only 5
    // of the 20 y remain.
    QTest::newRow("cut inside the second line")
        << QByteArray(505, 'x') + "\n" + QByteArray(20, 'y')
        << QStringList{QString(505, QLatin1Char('x')), QString(5, QLatin1Char('y'))};
}

void tst_GamePlugin::logSplitsLines()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, lines);
    CRecordingHost host;
    CProbeGame game;
    QVERIFY(game.Init(&host));
    // Init may log on its own, so those lines are cleared before the line under test.
    host.m_logs.clear();
    // The text goes in as a %s argument, so its bytes are never read as a format.
    game.Log("%s", text.constData());
    QCOMPARE(host.m_logs, lines);
}

void tst_GamePlugin::logFormats()
{
    CRecordingHost host;
    CProbeGame game;
    // Nothing to log to before Init.
    game.Log("lost %d", 1);
    QVERIFY(game.Init(&host));
    QCOMPARE(game.GetHost(), &host);
    host.m_logs.clear();
    // Text from outside is an argument, never a format.
    game.Log("type = 0x%x len = %d name = %s", 0x20001u, 12, "%s%n");
    QCOMPARE(host.m_logs, QStringList{QStringLiteral("type = 0x20001 len = 12 name = %s%n")});
}

void tst_GamePlugin::playerName_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("logs");
    // A 4-byte little-endian length followed by that many bytes; 03000000 426f62 is 3 and "Bob".
    QTest::newRow("Bob") << PLT_GAME_PLAYER_NAME << QByteArray::fromHex("03000000426f62") << QStringLiteral("Bob")
                         << QStringList{QStringLiteral("Local player name = Bob")};
    QTest::newRow("empty name") << PLT_GAME_PLAYER_NAME << QByteArray::fromHex("00000000") << QString()
                                << QStringList{QStringLiteral("Local player name = ")};
    // e9 41 is read as Latin-1, giving "éA".
    QTest::newRow("latin-1") << PLT_GAME_PLAYER_NAME << QByteArray::fromHex("02000000e941")
                             << QStringLiteral("\u00e9A") << QStringList{QStringLiteral("Local player name = \u00e9A")};
    // The length claims 5 bytes but only 1 follows: the name becomes empty and is still logged.
    QTest::newRow("short message") << PLT_GAME_PLAYER_NAME << QByteArray::fromHex("0500000041") << QString()
                                   << QStringList{QStringLiteral("Local player name = ")};
    // Any other type leaves the earlier name "Old" and logs nothing.
    QTest::newRow("other type") << 0x20000 << QByteArray::fromHex("03000000426f62") << QStringLiteral("Old")
                                << QStringList{};
}

void tst_GamePlugin::playerName()
{
    QFETCH(int, type);
    QFETCH(QByteArray, body);
    QFETCH(QString, name);
    QFETCH(QStringList, logs);
    CRecordingHost host;
    CProbeGame game;
    QVERIFY(game.Init(&host));
    CPayload old;
    old.WriteInt(3);
    old.WriteBytes("Old", 3);
    // Sets "Old" first, so each row shows whether its message replaced the name or left it.
    game.HandleData(PLT_GAME_PLAYER_NAME, &old);
    host.m_logs.clear();

    CPayload payload;
    // The body is written raw, so a row can choose every byte, including a length that is wrong.
    payload.WriteBytes(body.constData(), int32_t(body.size()));
    game.HandleData(type, &payload);
    QCOMPARE(game.GetLocalPlayerName(), name);
    QCOMPARE(host.m_logs, logs);

    // No payload at all: nothing happens.
    game.HandleData(PLT_GAME_PLAYER_NAME, nullptr);
    QCOMPARE(game.GetLocalPlayerName(), name);
}

void tst_GamePlugin::initNeedsAHost()
{
    CProbeGame game;
    // Init refuses a null host, and GetHost stays null afterwards.
    QVERIFY(!game.Init(nullptr));
    QVERIFY(game.GetHost() == nullptr);
}

QTEST_MAIN(tst_GamePlugin)
#include "tst_gameplugin.moc"
