// The lobby window against the embedded service on its manual clock: opening and
// closing, the bound objects, the connection's events and error boxes, the timer and
// its delete queue, and what comes from the network that must not end the program.
#include "CClock.h"
#include "CGUI.h"
#include "CGameRoom.h"
#include "CLobby.h"
#include "CLobbyLauncher.h"
#include "CLobbyRecorder.h"
#include "CPlayerList.h"
#include "CUrlRecorder.h"
#include "CWarningRecorder.h"
#include "FatalChild.h"
#include "IPlatform.h"
#include "LobbyTestWorld.h"
#include "OwnedAnswer.h"
#include "TestBoxes.h"
#include <QDesktopServices>
#include <QDir>
#include <QStyleFactory>
#include <QDialog>
#include <QLibrary>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QScreen>
#include <QTextEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItem>
#include <cstring>

using namespace LobbyTest;

namespace {

// A player row that notes when it is freed.
class CNotedItem : public QTreeWidgetItem {
public:
    // Keeps the name for the destructor's note and shows it in column 1, where the lobby's player
    // rows carry the name.
    explicit CNotedItem(const QString& sName) : m_sName(sName) { setText(1, sName); }
    // The note "Item.Delete <name>" goes to the recorder at the moment the row is freed. This lets
    // a test see when the lobby's delete queue frees a row, and in what order against the other
    // releases.
    ~CNotedItem() override { CLobbyRecorder::Note(QStringLiteral("Item.Delete %1").arg(m_sName)); }
private:
    QString m_sName;
};

// Counts the lines that begin with sPrefix, so an entry such as "Lobby.Poll" counts even when more
// text follows it. An empty list gives 0.
int Count(const QStringList& aLines, const QString& sPrefix)
{
    int iCount = 0;
    for (const QString& sLine : aLines)
        iCount += sLine.startsWith(sPrefix) ? 1 : 0;
    return iCount;
}

// Counts the times sPart occurs in sText, without overlaps. It is used on the log text after a
// mark, to check that a message appeared an exact number of times.
int CountIn(const QString& sText, const QString& sPart)
{
    return int(sText.count(sPart));
}

using LiveFn = int (*)();
using HookFn = void (*)(void (*)(const char*));

// The function-local static is built on the first call, so every caller shares one handle to the
// module. initTestCase loads it, and later calls only resolve symbols from it. The path is
// relative, so it depends on the working directory of the run.
QLibrary& GameModule()
{
    static QLibrary module(QStringLiteral("Games/lobbygame/lobbygame.so"));
    return module;
}

// This is the callback handed to the game module through SetLobbyGameHook. It reads the module's C
// string as Latin-1 and notes it in the recorder, so the module's lines land in the same list as
// the program's own notes.
void NoteFromModule(const char* pLine)
{
    CLobbyRecorder::Note(QString::fromLatin1(pLine));
}

} // namespace

// Notes whether every message box showed after the window it belongs to.
class CBoxShowWatch : public QObject {
public:
    // Installing itself on qApp makes the filter see the events of every object in the
    // application. The watch lives on a test's stack, and destroying a QObject also removes it as
    // an event filter.
    CBoxShowWatch() { qApp->installEventFilter(this); }
    // Starts true and can only fall. A single box that shows without a parent, or before its
    // owner's window is visible, leaves it false for the rest of the watch's life.
    bool m_bOwnerShownFirst = true;

protected:
    // Only observes: the base class returns false, so no event is swallowed.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        // The check runs at the box's Show event, so the owner's window must already be visible at
        // that moment, not merely later.
        if (pEvent->type() == QEvent::Show)
            if (QMessageBox* pBox = qobject_cast<QMessageBox*>(pWatched))
                m_bOwnerShownFirst = m_bOwnerShownFirst && pBox->parentWidget() && pBox->parentWidget()->window()->isVisible();
        return QObject::eventFilter(pWatched, pEvent);
    }
};

// Each test runs against the embedded service on the manual clock. init resets the service and the
// settings, and cleanup proves that no lobby window, lobby or room connection, or live game-module
// instance is left behind.
class tst_lobby : public QObject {
    Q_OBJECT
private:
    // The recorder supplies the platform settings, the log that the tests read back, and the
    // switch for recording calls into the lobby's parts.
    CLobbyRecorder m_env;
    IPlatform* Platform() { return m_env.GetPlatform(); }

    // A QVERIFY inside a void helper returns only from the helper. The failure is recorded, but
    // the calling test keeps running with whatever world was loaded before.
    void LoadWorld(const QString& sText)
    {
        QString sError;
        QVERIFY2(NaviroControl::LoadScenario(sText, &sError), qPrintable(sError));
    }
    // The window connected and its first refresh delivered.
    CLobby* OpenConnected(const LobbyDescriptor& record, int iGame = -1)
    {
        // The default iGame of -1 asks for no linked game. roomListOpensTheLinkedGame passes 6
        // here and gets the room of game 6.
        CLobby* pLobby = Join(record, iGame);
        // 200 ms on the manual clock lets the join finish, taking the title off "(Connecting...)",
        // and brings in the first refresh.
        Tick(200);
        return pLobby;
    }
    // What the log gained since a mark taken with LogMark().
    int LogMark() { return int(m_env.ReadLog().size()); }
    QString LogSince(int iMark) { return m_env.ReadLog().mid(iMark); }
    // The symbol is resolved again on each call. A missing export gives -1, which cannot be
    // confused with a count of 0 live instances that cleanup expects.
    static int GameModuleLive()
    {
        auto pfn = reinterpret_cast<LiveFn>(GameModule().resolve("LobbyGameLive"));
        return pfn ? pfn() : -1;
    }

private slots:
    // The order matters: the user name and password are set before any lobby exists, the skin and
    // plug-ins load before any window, and the manual clock is in place before the first join. If
    // the module fails to load, initTestCase fails, and the suite does not go on.
    void initTestCase()
    {
        CGUI::Instance()->SetUsername(QStringLiteral("bob"), false);
        CGUI::Instance()->SetPassword(QStringLiteral("secret"), false);
        // The skin as the program loads it before any window.
        CGUI::Instance()->GetStyle(QStringLiteral("QLabel"), QStringLiteral("color"));
        CGUI::Instance()->LoadPlugins();
        // With this source, CClock time moves only when the test advances it, so every interval
        // below is exact. cleanupTestCase puts the default source back.
        CClock::SetSource(&ManualClock);
        QVERIFY2(GameModule().load(), qPrintable(GameModule().errorString()));
        // From here on, whatever the game module reports lands in CLobbyRecorder::Lines() beside
        // the program's notes.
        reinterpret_cast<HookFn>(GameModule().resolve("SetLobbyGameHook"))(&NoteFromModule);
    }
    void cleanupTestCase()
    {
        CClock::SetSource(nullptr);
    }
    // Every test starts from the same state: settings cleared, recording off, the service reset
    // and then set to the manual clock, the base WORLD loaded, no join requests or known lobbies,
    // and an empty recorder. Reset runs first, so the clock choice and the world loaded after it
    // are what the test sees.
    void init()
    {
        m_env.ClearSettings();
        m_env.SetRecording(false);
        NaviroControl::Reset();
        NaviroControl::UseManualClock();
        LoadWorld(WORLD);
        CGUI::Instance()->ClearJoinRequests();
        CGUI::Instance()->SetKnownLobbies({});
        CLobbyRecorder::Clear();
    }
    // Boxes close before lobbies, because a box can own a pending close of its window. The checks
    // afterwards fail any test that leaves a lobby window, a lobby or room connection, or a
    // game-module instance alive.
    void cleanup()
    {
        CloseBoxes();
        CloseLobbies();
        QVERIFY(CGUI::Instance()->GetLobbies().isEmpty());
        QCOMPARE(NaviroControl::OpenConnections(QStringLiteral("lobby")), 0);
        QCOMPARE(NaviroControl::OpenConnections(QStringLiteral("room")), 0);
        QCOMPARE(GameModuleLive(), 0);
    }

    // Two lobbies stored as wanted make the launcher open both on its first timer pass. Until the
    // first refresh arrives, each title carries "(Connecting...)".
    void twoLobbiesFromTheLauncher()
    {
        const int iMark = LogMark();
        // The setting key is "<group>-<name>" under "User", matching the titles "Cards - Room 1"
        // and "Strategy - Front".
        Platform()->SetBool("User", "Cards-Room 1", true);
        Platform()->SetBool("User", "Strategy-Front", true);
        QPointer<CLobbyLauncher> pLauncher = new CLobbyLauncher(true);
        pLauncher->show();
        NaviroControl::Advance(1000);
        // The launcher's timer slot is called directly after a second on the manual clock, rather
        // than waiting for the real timer to fire.
        pLauncher->procTimer();
        const QList<CLobby*> aLobbies = CGUI::Instance()->GetLobbies();
        QCOMPARE(aLobbies.size(), 2);
        QCOMPARE(aLobbies[0]->windowTitle(), QStringLiteral("Cards - Room 1  (Connecting...)"));
        QCOMPARE(aLobbies[1]->windowTitle(), QStringLiteral("Strategy - Front  (Connecting...)"));
        QVERIFY(aLobbies[0]->isVisible() && aLobbies[1]->isVisible());
        QCOMPARE(GameModuleLive(), 1);   // only the mode-1 lobby has a game plug-in

        Tick(200);
        QCOMPARE(aLobbies[0]->windowTitle(), QStringLiteral("Cards - Room 1"));
        QCOMPARE(aLobbies[1]->windowTitle(), QStringLiteral("Strategy - Front"));
        QVERIFY(!aLobbies[0]->IsRefreshing());
        QCOMPARE(aLobbies[0]->GetPlayerCount(), 4);     // Ann, Bob, Cid and the user
        QCOMPARE(aLobbies[1]->GetPlayerCount(), 2);
        QVERIFY(aLobbies[0]->HasGame(0) && aLobbies[0]->HasGame(1));
        QCOMPARE(aLobbies[0]->GetGamePlayers(0).size(), 2);
        QVERIFY(aLobbies[0]->GetGameFactory());
        QVERIFY(!aLobbies[1]->GetGameFactory());
        // The journal keeps the order of the network creations: Room 1, which has the plug-in, was
        // created with installed=1, and Front with installed=0.
        QVERIFY(NaviroControl::Journal().filter(QStringLiteral("CreateILobbyNetwork")).first()
                    .contains(QStringLiteral("installed=1 lobby=\"Room 1\"")));
        QVERIFY(NaviroControl::Journal().filter(QStringLiteral("CreateILobbyNetwork")).last()
                    .contains(QStringLiteral("installed=0 lobby=\"Front\"")));
        QCOMPARE(CountIn(LogSince(iMark), QStringLiteral("TestLobbyPlugin: created")), 2);

        // Both lobbies must be closed, and the launcher deleted, before the releases are counted.
        // Each plug-in is released once, and the single game factory, Cards' one, goes once.
        CloseLobbies();
        delete pLauncher.data();
        QCOMPARE(CountIn(LogSince(iMark), QStringLiteral("TestLobbyPlugin: released")), 2);
        QCOMPARE(GameModuleLive(), 0);
        QCOMPARE(Count(CLobbyRecorder::Lines(), QStringLiteral("GameFactory.Release")), 1);
    }

    // Two joins of the same record give two separate windows. Each has its own lobby connection
    // and its own game-module instance, and closing one leaves the other untouched.
    void severalWindowsOfOneLobby()
    {
        CLobby* pFirst = Join(Cards());
        CLobby* pSecond = Join(Cards());
        QVERIFY(pFirst != pSecond);
        Tick(200);
        QCOMPARE(pFirst->windowTitle(), QStringLiteral("Cards - Room 1"));
        QCOMPARE(pSecond->windowTitle(), QStringLiteral("Cards - Room 1"));
        QCOMPARE(NaviroControl::OpenConnections(QStringLiteral("lobby")), 2);
        QCOMPARE(GameModuleLive(), 2);
        pFirst->close();
        // close() alone does not remove the window; it goes only when the posted deferred deletes
        // run here. Only then do the lobby list, the open connection count and the live module
        // count drop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(CGUI::Instance()->GetLobbies(), QList<CLobby*>({pSecond}));
        QCOMPARE(NaviroControl::OpenConnections(QStringLiteral("lobby")), 1);
        QCOMPARE(GameModuleLive(), 1);
    }

    // Each row gives the lobby's name, the game id in the record, the mode, the game id the lobby
    // should end up with, whether a factory is made, and the installed flag given to the network.
    // As the rows have it, "Cards Trial" and "Trial" with mode 2 gain "trial", while "trial room"
    // does not. Ids with a path, markup, non-ASCII text or ten characters end up empty.
    void gameBindingByMode_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("gameId");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("expectedId");
        QTest::addColumn<bool>("factory");
        QTest::addColumn<int>("installed");
        QTest::newRow("plug-in") << "Room 1" << "lobbygame" << 1 << "lobbygame" << true << 1;
        QTest::newRow("plug-in missing") << "Room 1" << "nogame" << 1 << "nogame" << false << 0;
        QTest::newRow("no export") << "Room 1" << "noexport" << 1 << "noexport" << false << 1;
        QTest::newRow("trial") << "Cards Trial" << "sg3" << 2 << "sg3trial" << false << 0;
        QTest::newRow("lower-case trial") << "trial room" << "sg3" << 2 << "sg3" << false << 0;
        QTest::newRow("nine characters and trial") << "Trial" << "abcdefghi" << 2 << "abcdefghitrial" << false << 0;
        QTest::newRow("path") << "Room 1" << "../x" << 1 << "" << false << 0;
        QTest::newRow("too long") << "Room 1" << "abcdefghij" << 1 << "" << false << 0;
        QTest::newRow("markup") << "Room 1" << "<b>&%1" << 1 << "" << false << 0;
        QTest::newRow("non-ASCII") << "Room 1" << QString::fromUtf8("jé") << 1 << "" << false << 0;
    }
    void gameBindingByMode()
    {
        QFETCH(QString, name);
        QFETCH(QString, gameId);
        QFETCH(int, mode);
        QFETCH(QString, expectedId);
        QFETCH(bool, factory);
        QFETCH(int, installed);
        // Room 1 is already in the base WORLD; any other name needs its own lobby line, in group G
        // at t port 7.
        if (name != QLatin1String("Room 1"))
            LoadWorld(WORLD + QStringLiteral("lobby name=\"%1\" group=G host=t port=7\n").arg(name));
        LobbyDescriptor record = Record(name, QStringLiteral("G"), QStringLiteral("t"), 7, gameId, mode);
        // For an id exactly as long as the field, memcpy fills every byte, so GID holds no
        // terminating zero. The read-back comparison below still expects the field as it was
        // written.
        if (gameId.size() == int(sizeof record.GID))   // the field full, without its zero
            std::memcpy(record.GID, gameId.toLatin1().constData(), sizeof record.GID);
        CLobby* pLobby = Join(record);
        QCOMPARE(pLobby->GetGameId(), expectedId);
        // Whatever id the lobby derives, the record it keeps holds the GID exactly as given.
        QCOMPARE(FieldText::Read(pLobby->GetLobbyRecord().GID), FieldText::Read(record.GID));
        QCOMPARE(pLobby->GetGameFactory() != nullptr, factory);
        // None of these rows gets a launcher, and none shows a box, even when the plug-in is
        // missing.
        QVERIFY(!pLobby->GetLauncher());
        QVERIFY(VisibleBoxes().isEmpty());
        QVERIFY(NaviroControl::Journal().filter(QStringLiteral("CreateILobbyNetwork")).last()
                    .contains(QStringLiteral("installed=%1").arg(installed)));
    }

    // A mode-0 lobby uses a launcher. A game id that is not installed, or that is not a plain id
    // such as "a/b", gives the same launch error box.
    void launcherFailureShowsItsBox_data()
    {
        QTest::addColumn<QString>("gameId");
        QTest::addColumn<QString>("text");
        QTest::newRow("not installed") << "nogame" << "Game Launch Error - Game not found!";
        QTest::newRow("not a plain id") << "a/b" << "Game Launch Error - Game not found!";
    }
    void launcherFailureShowsItsBox()
    {
        QFETCH(QString, gameId);
        QFETCH(QString, text);
        LoadWorld(WORLD + QStringLiteral("lobby name=Outside group=G host=t port=7\n"));
        // The watch has to exist before the join, so that it sees the Show event of the box the
        // join raises.
        CBoxShowWatch boxes;
        QPointer<CLobby> pLobby = Join(Record(QStringLiteral("Outside"), QStringLiteral("G"), QStringLiteral("t"), 7,
                                              gameId, 0));
        QCOMPARE(VisibleBoxes().size(), 1);
        QCOMPARE(VisibleBoxes().first()->text(), text);
        QCOMPARE(VisibleBoxes().first()->windowTitle(), QStringLiteral("Lobby Message"));
        // Shown once its lobby was, over the middle of the lobby as it was placed.
        QVERIFY(boxes.m_bOwnerShownFirst);
        // A margin of 4 in Manhattan length allows for rounding when the box is centred on the
        // lobby's frame.
        const QPoint off = VisibleBoxes().first()->frameGeometry().center() - pLobby->frameGeometry().center();
        QVERIFY2(off.manhattanLength() <= 4, qPrintable(QStringLiteral("%1,%2 off").arg(off.x()).arg(off.y())));
        QVERIFY(NaviroControl::Journal().filter(QStringLiteral("CreateILobbyNetwork")).last()
                    .contains(QStringLiteral("installed=0")));
        CloseBoxes();
        QVERIFY(pLobby);     // the window stays open without a launcher
        Tick(200);
        QCOMPARE(pLobby->windowTitle(), QStringLiteral("G - Outside"));
    }

    // The room count is kept as given when it is ordinary, capped at CLobby::MAX_GAME_ROOMS when
    // huge, and raised to 0 when negative. The game list's rows follow the kept count.
    void gameRoomsAreBounded_data()
    {
        QTest::addColumn<int>("rooms");
        QTest::addColumn<int>("kept");
        QTest::newRow("ordinary") << 75 << 75;
        QTest::newRow("huge") << 100000 << CLobby::MAX_GAME_ROOMS;
        QTest::newRow("negative") << -3 << 0;
    }
    void gameRoomsAreBounded()
    {
        QFETCH(int, rooms);
        QFETCH(int, kept);
        LobbyDescriptor record = Front();
        record.gameRooms = rooms;
        const int iMark = LogMark();
        CLobby* pLobby = Join(record);
        QCOMPARE(pLobby->GetGameRooms(), kept);
        QCOMPARE(pLobby->GameList->rowCount(), kept);
        // The log line names the count as reported, and appears only when that count was changed.
        // With 100000 it reads "Lobby reports 100000 game rooms"; with 75 it is absent.
        QCOMPARE(LogSince(iMark).contains(QStringLiteral("Lobby reports %1 game rooms").arg(rooms)), rooms != kept);
    }

    // Each row is a command for the service and the box text it must produce. The code is shown in
    // hex, padded with spaces to eight places, so 0x12345 reads "   12345". A lost connection,
    // injected as an event and not an error, still shows a code.
    void errorBoxes_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("text");
        QTest::newRow("bad version") << "lobby error 0x40000002" << "Bad client version.\n\nError Code: 40000002";
        QTest::newRow("lobby full") << "lobby error 0x40000003"
                                    << "The lobby is full. Please try another room.\n\nError Code: 40000003";
        QTest::newRow("connection lost") << "lobby event 3" << "Network Connection Error.\n\nError Code: 50000000";
        QTest::newRow("other") << "lobby error 0x12345" << "Network Connection Error.\n\nError Code:    12345";
        QTest::newRow("refused") << "lobby error 0x40000001" << "Network Connection Error.\n\nError Code: 40000001";
    }
    void errorBoxes()
    {
        QFETCH(QString, command);
        QFETCH(QString, text);
        QPointer<CLobby> pLobby = OpenConnected(Cards());
        QVERIFY(NaviroControl::Inject(command));
        Tick();
        // The loss puts the title straight back to "(Connecting...)", while the window itself
        // stays open under its box.
        QCOMPARE(pLobby->windowTitle(), QStringLiteral("Cards - Room 1  (Connecting...)"));
        const QList<QMessageBox*> aBoxes = VisibleBoxes();
        QCOMPARE(aBoxes.size(), 1);
        QCOMPARE(aBoxes.first()->text(), text);
        QCOMPARE(aBoxes.first()->windowTitle(), QStringLiteral("Lobby Error"));
        QCOMPARE(aBoxes.first()->icon(), QMessageBox::Critical);
        QVERIFY(pLobby);
        // Closing the error box is what closes the lobby window. It goes at the deferred delete,
        // and its lobby connection goes with it.
        aBoxes.first()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!pLobby);
        QVERIFY(CGUI::Instance()->GetLobbies().isEmpty());
        QCOMPARE(NaviroControl::OpenConnections(QStringLiteral("lobby")), 0);
        // The launcher, hidden after the join, comes back to pick another lobby.
        CLobbyLauncher* pLauncher = nullptr;
        // Looks for a visible launcher among the top-level windows; if there were more than one,
        // the last found would be the one closed.
        for (QWidget* pWindow : QApplication::topLevelWidgets())
            if (auto* pFound = qobject_cast<CLobbyLauncher*>(pWindow); pFound && pFound->isVisible())
                pLauncher = pFound;
        QVERIFY(pLauncher);
        pLauncher->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The world's refuse= option makes the service turn the join down with that code. The box
    // reads "The lobby is full.", and closing the box takes the window with it.
    void refusedJoinShowsItsBox()
    {
        LoadWorld(WORLD + QStringLiteral("lobby name=Busy group=G host=t port=7 refuse=0x40000003\n"));
        QPointer<CLobby> pLobby = Join(Record(QStringLiteral("Busy"), QStringLiteral("G"), QStringLiteral("t"), 7,
                                              QStringLiteral("x"), 2));
        Tick(200);
        QCOMPARE(VisibleBoxes().size(), 1);
        QVERIFY(VisibleBoxes().first()->text().startsWith(QStringLiteral("The lobby is full.")));
        CloseBoxes();
        QVERIFY(!pLobby);
    }

    // Two failures arrive back to back after the connection has run for twenty ticks. Only one box
    // shows, and its text is that of the first failure, the network error, not the bad version.
    void lostConnectionShowsOneBox()
    {
        LoadWorld(WORLD + QStringLiteral("lobby name=Shaky group=G host=t port=7 lose=500\n"));
        QPointer<CLobby> pLobby = Join(Record(QStringLiteral("Shaky"), QStringLiteral("G"), QStringLiteral("t"), 7,
                                              QStringLiteral("x"), 2));
        for (int i = 0; i < 20; ++i)
            Tick();
        QVERIFY(NaviroControl::Inject(QStringLiteral("lobby event 3")));
        QVERIFY(NaviroControl::Inject(QStringLiteral("lobby error 0x40000002")));
        Tick();
        Tick();
        QCOMPARE(VisibleBoxes().size(), 1);
        QVERIFY(VisibleBoxes().first()->text().startsWith(QStringLiteral("Network Connection Error.")));
        CloseBoxes();
        QVERIFY(!pLobby);
    }

    // A window that is not connected looks it, under its box too: nothing can be sent
    // from it or its room, and their player lists stand disabled; a reconnect brings
    // them back.
    void notConnectedLooksIt_data()
    {
        QTest::addColumn<QString>("loss");
        QTest::newRow("connection lost") << "lobby event 3";
        QTest::newRow("network error") << "lobby error 0x50000000";
        QTest::newRow("bad version") << "lobby error 0x40000002";
    }
    // After any of the three losses, every send button and both player lists stand disabled and
    // dimmed. An injected "lobby event 0" followed by "lobby refresh" brings them all back.
    void notConnectedLooksIt()
    {
        QFETCH(QString, loss);
        QPointer<CLobby> pLobby = OpenConnected(Cards());
        QPointer<CGameRoom> pRoom = HostRoom(pLobby, 4);
        QVERIFY(pRoom);
        // Each widget's own state: the Clan pane is off as a whole for a user without a clan.
        const auto live = [&] {
            QList<bool> aOn;
            for (QWidget* pWidget : std::initializer_list<QWidget*>{pLobby->Send_All, pLobby->Send_Lobby,
                                                                     pLobby->Send_Clan, pLobby->Send_Sys,
                                                                     pLobby->UserList, pRoom->qpbSend})
                aOn << !pWidget->testAttribute(Qt::WA_ForceDisabled);
            aOn << !pRoom->PlayerList->testAttribute(Qt::WA_ForceDisabled);
            // The lists are dimmed.
            aOn << !pLobby->UserList->graphicsEffect() << !pRoom->PlayerList->graphicsEffect();
            return aOn;
        };
        // The nine flags run in the order of the lambda: the six widgets, the room's player list,
        // then the two lists undimmed. The one false when connected is the fourth, Send_Sys, which
        // titleAndSendButtons also finds disabled.
        const QList<bool> connected = {true, true, true, false, true, true, true, true, true};
        QCOMPARE(live(), connected);
        QVERIFY(NaviroControl::Inject(loss));
        Tick();
        QCOMPARE(VisibleBoxes().size(), 1);
        QVERIFY(pLobby && pRoom);
        QCOMPARE(live(), QList<bool>(9, false));
        QVERIFY(NaviroControl::Inject(QStringLiteral("lobby event 0")));
        QVERIFY(NaviroControl::Inject(QStringLiteral("lobby refresh")));
        Tick();
        QVERIFY(pLobby && pRoom);
        QCOMPARE(live(), connected);
    }

    // Calling close() twice under the box must still free the window only once. When the window
    // goes, its box goes with it, and the connection closes.
    void windowClosedUnderItsBoxGoesOnce()
    {
        QPointer<CLobby> pLobby = OpenConnected(Cards());
        QVERIFY(NaviroControl::Inject(QStringLiteral("lobby event 3")));
        Tick();
        QCOMPARE(VisibleBoxes().size(), 1);
        pLobby->close();
        pLobby->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!pLobby);
        QVERIFY(VisibleBoxes().isEmpty());  // the box went with its window
        QCOMPARE(NaviroControl::OpenConnections(QStringLiteral("lobby")), 0);
    }

    // Joining with a linked game opens that game's room once the room list is in, with one network
    // request for it.
    void roomListOpensTheLinkedGame()
    {
        const int iMark = LogMark();
        CLobby* pLobby = OpenConnected(Cards(), 6);
        QCoreApplication::processEvents();
        QVERIFY2(pLobby->GetGameRoom(), qPrintable(LogSince(iMark)));
        QCOMPARE(pLobby->GetGameRoom()->GetGameId(), 6);
        QCOMPARE(NaviroControl::Journal().filter(QStringLiteral("Lobby.CreateIGRNetwork game=6")).size(), 1);
        // Every later connected event asks again once its room list is in; the open room
        // is the one kept.
        QVERIFY(NaviroControl::Inject(QStringLiteral("lobby event 0")));
        QVERIFY(NaviroControl::Inject(QStringLiteral("lobby refresh")));
        Tick();
        QCoreApplication::processEvents();
        // After the reconnect the lobby asks for the linked room again, but the room already open
        // is kept, so there is still just one CreateIGRNetwork.
        QCOMPARE(NaviroControl::Journal().filter(QStringLiteral("Lobby.CreateIGRNetwork")).size(), 1);
        QCOMPARE(pLobby->GetGameRoom()->GetGameId(), 6);
    }

    // Game 8 is one past the last room of a lobby of 8, so the link is refused and the refusal is
    // logged instead of opening a room.
    void linkedGameOutsideTheLobbyIsRefused()
    {
        CLobby* pLobby = OpenConnected(Cards(), 8);
        QCoreApplication::processEvents();
        QVERIFY(!pLobby->GetGameRoom());
        QVERIFY(m_env.ReadLog().contains(QStringLiteral("glLaunchGame(8): no such room in a lobby of 8; refused")));
    }

    // The prompts below are answered by a timer of the test's own, which goes with the
    // test when no prompt ever comes.
    void linkedPasswordPromptLetsTheLobbyGoOn()
    {
        // Room 1 has a password. Nothing here polls by hand: the window's own timer
        // brings the room list, and it keeps polling while the link's prompt is up.
        QPointer<CLobby> pLobby = Join(Cards(), 1);
        NaviroControl::Advance(200);
        bool bPrompted = false;
        bool bChatArrived = false;
        // With UntilStopped, the answer keeps firing and returns early until the lobby's password
        // prompt shows. It is stopped first, so the nested waits below, which run the event loop,
        // cannot enter it again.
        COwnedAnswer answer(this, [&] {
            QDialog* pPrompt = ShownPasswordPrompt(pLobby);
            if (!pPrompt)
                return;
            answer.stop();
            bPrompted = true;
            // The chat line reaching the lobby pane while the prompt is up proves that the lobby
            // timer kept polling under it. The trailing pLobby checks that the window did not
            // vanish during the wait.
            bChatArrived = NaviroControl::Inject(QStringLiteral("lobby chat Ann 0 still polled"))
                           && QTest::qWaitFor([&] {
                                  return !pLobby || pLobby->Chat_Lobby->toPlainText().contains(QStringLiteral("still polled"));
                              })
                           && pLobby;
            // Closing the window while the prompt is up waits for the prompt.
            if (pLobby)
                pLobby->close();
            // The deferred deletes are run while the prompt is still up, but the window must stay
            // until the prompt returns. The password is then typed and entered as a user would.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            pPrompt->findChild<QLineEdit*>(QStringLiteral("lePassword"))->setText(QStringLiteral("pw"));
            pPrompt->findChild<QPushButton*>(QStringLiteral("pbEnter"))->click();
        }, COwnedAnswer::UntilStopped);
        QVERIFY(QTest::qWaitFor([&] { return bPrompted; }));
        QVERIFY(bChatArrived);
        QVERIFY(pLobby);    // still here: the close waits for the event loop
        // Once the prompt has returned, the close that was put off takes effect at these deferred
        // deletes, and the connection closes with it.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!pLobby);
        QCOMPARE(NaviroControl::OpenConnections(QStringLiteral("lobby")), 0);
    }

    // A prompt opened by one of the connection's events runs its own event loop inside
    // the poll: the timer firing underneath does not poll again.
    void promptInsideAnEventDoesNotPollAgain()
    {
        // The single-shot connection makes the first chat line start the password prompt for room
        // 1 from inside the lobby's own event handling. JournalPolls(true) then records every
        // "Lobby.Poll", so polls made under the prompt can be counted.
        QPointer<CLobby> pLobby = OpenConnected(Cards());
        connect(pLobby->Chat_Lobby, &QTextEdit::textChanged, this, [&] { pLobby->glLaunchGame(1); },
                Qt::SingleShotConnection);
        QVERIFY(NaviroControl::Inject(QStringLiteral("lobby chat Ann 0 room 2 anyone?")));
        NaviroControl::JournalPolls(true);
        int iPollsUnderneath = -1;
        COwnedAnswer answer(this, [&] {
            QDialog* pPrompt = ShownPasswordPrompt(pLobby);
            if (!pPrompt)
                return;
            answer.stop();
            const int iBefore = Count(NaviroControl::Journal(), QStringLiteral("Lobby.Poll"));
            // Two direct timer calls stand for the timer firing underneath the prompt's event
            // loop. Neither may reach the service, so the count of polls made under the prompt
            // must stay 0.
            pLobby->procLobbyTimer();
            pLobby->procLobbyTimer();
            iPollsUnderneath = Count(NaviroControl::Journal(), QStringLiteral("Lobby.Poll")) - iBefore;
            // Rejecting the prompt ends the launch, which is why no game room exists afterwards.
            pPrompt->reject();
        }, COwnedAnswer::UntilStopped);
        Tick();
        NaviroControl::JournalPolls(false);
        QCOMPARE(iPollsUnderneath, 0);
        QVERIFY(pLobby);
        QVERIFY(!pLobby->GetGameRoom());
    }

    // The connection goes on under the link's prompt: a reconnect and its room list ask
    // for the game again, and the prompt already up stays, with what was typed in it.
    void reconnectUnderTheLinkedPromptKeepsIt()
    {
        // Any Qt warning mentioning QDialog, such as one about a dialog shown twice, fails the
        // test at the end.
        CWarningRecorder warnings;
        bool bPrompted = false;
        QString sKept;
        COwnedAnswer answer(this, [&] {
            // The answer is armed before the join, so it finds the window as the first lobby in
            // CGUI's list rather than through a captured pointer.
            CLobby* pLobby = CGUI::Instance()->GetLobbies().value(0);
            QDialog* pPrompt = ShownPasswordPrompt(pLobby);
            if (!pPrompt)
                return;
            answer.stop();
            bPrompted = true;
            QLineEdit* pEdit = pPrompt->findChild<QLineEdit*>(QStringLiteral("lePassword"));
            // The "p" typed before the reconnect must survive it. The "w" added afterwards shows
            // that the same field, in the same prompt, is the one entered, so the single request
            // carries "pw".
            pEdit->insert(QStringLiteral("p"));
            NaviroControl::Inject(QStringLiteral("lobby event 0"));
            NaviroControl::Inject(QStringLiteral("lobby refresh"));
            Tick();
            Tick();
            QCoreApplication::processEvents();
            sKept = pEdit->text();
            pEdit->insert(QStringLiteral("w"));
            pPrompt->findChild<QPushButton*>(QStringLiteral("pbEnter"))->click();
        }, COwnedAnswer::UntilStopped);
        // The linked prompt comes up inside the join's ticks, which is why the answer was set up
        // before this call.
        OpenConnected(Cards(), 1);
        QVERIFY(QTest::qWaitFor([&] { return bPrompted; }));
        QCOMPARE(sKept, QStringLiteral("p"));
        QCOMPARE(NaviroControl::Journal().filter(QStringLiteral("Lobby.CreateIGRNetwork")),
                 QStringList({QStringLiteral("Lobby.CreateIGRNetwork game=1 password=\"pw\"")}));
        QCOMPARE(warnings.Matching(QStringLiteral("QDialog")), QStringList());
    }

    // The prompt is found by its object name, "Password", and rejected. The launch then returns
    // with no room and no network request.
    void cancelledPasswordOpensNoRoom()
    {
        CLobby* pLobby = OpenConnected(Cards());
        COwnedAnswer answer(this, [&] {
            if (QDialog* pPrompt = pLobby->findChild<QDialog*>(QStringLiteral("Password")))
                pPrompt->reject();
        });
        pLobby->glLaunchGame(1);
        QVERIFY(!pLobby->GetGameRoom());
        QCOMPARE(NaviroControl::Journal().filter(QStringLiteral("Lobby.CreateIGRNetwork")).size(), 0);
    }

    // Taking part in game 3 opens its room. A refresh that still lists the player keeps the same
    // room object but empties its chat.
    void refreshEndClosesARoomThatLostThePlayer()
    {
        CLobby* pLobby = OpenConnected(Cards());
        pLobby->glLaunchGame(3);
        Tick();
        QPointer<CGameRoom> pRoom = pLobby->GetGameRoom();
        QVERIFY(pRoom);
        QVERIFY(pLobby->IsPlayerInGame(3, pLobby->GetLocalPlayerId()));
        // A refresh that keeps the player in the game keeps the room, its chat emptied.
        pRoom->AddChatLine(QStringLiteral("before the refresh"));
        QVERIFY(NaviroControl::Inject(QStringLiteral("lobby refresh")));
        Tick();
        QCOMPARE(pLobby->GetGameRoom(), pRoom.data());
        QVERIFY(pRoom->Chat->toPlainText().isEmpty());
        // One that does not: the room hears it was kicked and the window forgets it.
        const PlayerIdList noPlayers = {0, {0}};
        pLobby->GamePlayers(3, &noPlayers);
        pLobby->NetworkEvent(LNE_RefreshLobbyStateEnd, 0);
        QVERIFY(!pLobby->GetGameRoom());
        QVERIFY(m_env.ReadLog().contains(QStringLiteral("Network error 3")));
    }

    // The start of a refresh empties the players, every game and all four chat panes, and leaves
    // the window refreshing until the end of the refresh arrives.
    void resetEmptiesTheLobby()
    {
        CLobby* pLobby = OpenConnected(Cards());
        pLobby->AppendChatSys(QStringLiteral("a line"));
        QVERIFY(pLobby->GetPlayerCount() > 0);
        pLobby->NetworkEvent(LNE_RefreshLobbyStateStart, 0);
        QCOMPARE(pLobby->GetPlayerCount(), 0);
        QVERIFY(!pLobby->HasGame(0) && !pLobby->HasGame(1));
        QVERIFY(pLobby->IsRefreshing());
        for (CChatWindow* pView : {pLobby->Chat_All, pLobby->Chat_Lobby, pLobby->Chat_Clan, pLobby->Chat_Sys})
            QVERIFY(pView->toPlainText().isEmpty());
        QVERIFY(m_env.ReadLog().contains(QStringLiteral("CLobby::Reset IN. counter=0")));
    }

    // The record's rated flag decides whether the player list has a Rating column. The "Total
    // Players" group exists either way.
    void playerListColumnsFollowTheRating_data()
    {
        QTest::addColumn<int>("rated");
        QTest::addColumn<QStringList>("headers");
        QTest::newRow("rated") << 1 << QStringList({"P", "Player", "Rating"});
        QTest::newRow("unrated") << 0 << QStringList({"P", "Player"});
    }
    void playerListColumnsFollowTheRating()
    {
        QFETCH(int, rated);
        QFETCH(QStringList, headers);
        LobbyDescriptor record = Cards();
        record.rated = uint8_t(rated);
        CLobby* pLobby = Join(record);
        QStringList aHeaders;
        for (int i = 0; i < pLobby->UserList->columnCount(); ++i)
            aHeaders << pLobby->UserList->headerItem()->text(i);
        QCOMPARE(aHeaders, headers);
        QCOMPARE(pLobby->UserList->GetGroup(QStringLiteral("Total Players"))->text(0), QStringLiteral("Total Players"));
    }

    // Sending one field update about the local player marks it muted. The three chat sends then
    // read "Muted" and are disabled, while the System send stays disabled throughout.
    void titleAndSendButtons()
    {
        CLobby* pLobby = Join(Cards());
        QCOMPARE(pLobby->windowTitle(), QStringLiteral("Cards - Room 1  (Connecting...)"));
        Tick(200);
        QCOMPARE(pLobby->Send_All->text(), QStringLiteral("Send"));
        QVERIFY(pLobby->Send_All->isEnabled());
        QVERIFY(!pLobby->Send_Sys->isEnabled());
        pLobby->PlayerField(pLobby->GetLocalPlayerId(), 7, 5);
        QCOMPARE(pLobby->GetLocalPlayer()->muted, uint8_t(1));
        for (QPushButton* pSend : {pLobby->Send_All, pLobby->Send_Lobby, pLobby->Send_Clan}) {
            QCOMPARE(pSend->text(), QStringLiteral("Muted"));
            QVERIFY(!pSend->isEnabled());
        }
        QVERIFY(!pLobby->Send_Sys->isEnabled());
    }

    // The name and group carry markup, an entity, quotes and a "%1". The title must show them as
    // they are, neither expanded nor interpreted, both while connecting and after. In the world
    // line, the name's quotes are escaped with backslashes.
    void hostileLobbyTextsInTheTitle()
    {
        const QString sName = QString::fromUtf8("<b>Zürich</b> & \"%1\"");
        LoadWorld(WORLD + QStringLiteral("lobby name=\"<b>Zürich</b> & \\\"%1\\\"\" group=\"Ärger &amp;\" host=t port=7\n"));
        CLobby* pLobby = Join(Record(sName, QString::fromUtf8("Ärger &amp;"), QStringLiteral("t"), 7,
                                     QStringLiteral("x"), 2));
        QCOMPARE(pLobby->windowTitle(), QString::fromUtf8("Ärger &amp; - ") + sName + QStringLiteral("  (Connecting...)"));
        Tick(200);
        QCOMPARE(pLobby->windowTitle(), QString::fromUtf8("Ärger &amp; - ") + sName);
    }

    // The lobby timer runs every 50 ms, StartLobbyTimer(true) slows it to 3000 ms, and
    // StartLobbyTimer(false) brings back 50.
    void lobbyTimerIntervals()
    {
        CLobby* pLobby = Join(Cards());
        QCOMPARE(pLobby->GetLobbyTimerInterval(), 50);
        pLobby->StartLobbyTimer(true);
        QCOMPARE(pLobby->GetLobbyTimerInterval(), 3000);
        pLobby->StartLobbyTimer(false);
        QCOMPARE(pLobby->GetLobbyTimerInterval(), 50);
    }

    // With a launcher and anti-cheat both present, every tick polls in a fixed order: launcher,
    // anti-cheat, then the lobby connection.
    void pollOrderEachTick()
    {
        m_env.SetRecording(true);
        LoadWorld(WORLD + QStringLiteral("lobby name=Outside group=G host=t port=7 anticheat=1\n"));
        LobbyDescriptor record = Record(QStringLiteral("Outside"), QStringLiteral("G"), QStringLiteral("t"), 7,
                                        QStringLiteral("x"), 0);
        record.antiCheat = 1;
        CLobby* pLobby = Join(record);
        QVERIFY(pLobby->GetLauncher() && pLobby->GetAntiCheat());
        CLobbyRecorder::Clear();
        Tick();
        Tick();
        QCOMPARE(CLobbyRecorder::Lines(),
                 QStringList({QStringLiteral("Launcher.Poll"), QStringLiteral("AntiCheat.Poll"),
                              QStringLiteral("Lobby.Poll"), QStringLiteral("Launcher.Poll"),
                              QStringLiteral("AntiCheat.Poll"), QStringLiteral("Lobby.Poll")}));
    }

    // Worked through: the first row is queued at 0 s and the second at 10 s. At 45 s nothing is
    // freed; at 46 s the first goes and the second, only 36 s old, stays. Closing the window frees
    // the rest and logs the emptying once.
    void deleteQueueFreesAfterFortySixSeconds()
    {
        const int iMark = LogMark();
        CLobby* pLobby = OpenConnected(Front());
        QTreeWidgetItem* pGroup = pLobby->UserList->GetGroup(QStringLiteral("Looking"));
        CNotedItem* pFirst = new CNotedItem(QStringLiteral("first"));
        CNotedItem* pSecond = new CNotedItem(QStringLiteral("second"));
        pGroup->addChild(pFirst);
        pGroup->addChild(pSecond);
        pLobby->DeleteItem(pFirst);
        // DeleteItem takes the row out of its group at once, so it leaves the list while the
        // object itself waits in the queue.
        QVERIFY(!pFirst->parent());
        NaviroControl::Advance(10000);
        pLobby->DeleteItem(pSecond);
        QCOMPARE(pLobby->GetDeleteQueueSize(), 2);

        NaviroControl::Advance(35000);     // the first is 45 s old
        pLobby->procLobbyTimer();
        QVERIFY(CLobbyRecorder::Lines().isEmpty());
        NaviroControl::Advance(1000);      // 46 s
        pLobby->procLobbyTimer();
        QCOMPARE(CLobbyRecorder::Lines(), QStringList({QStringLiteral("Item.Delete first")}));
        QCOMPARE(pLobby->GetDeleteQueueSize(), 1);
        // Closing the window frees what is left at once.
        CloseLobbies();
        QCOMPARE(CLobbyRecorder::Lines().last(), QStringLiteral("Item.Delete second"));
        QCOMPARE(CountIn(LogSince(iMark), QStringLiteral("emptying delete queue")), 1);
    }

    void destructorOrder()
    {
        m_env.SetRecording(true);
        // The recording plug-in factory is added only for this one join and then removed, so later
        // joins in the suite do not get it.
        CGUI::Instance()->GetLobbyPluginFactories().append(&CLobbyRecorder::CreateRecordingPlugin);
        LoadWorld(WORLD + QStringLiteral("lobby name=Outside group=G host=t port=7 anticheat=1 rooms=4\n"));
        LobbyDescriptor record = Record(QStringLiteral("Outside"), QStringLiteral("G"), QStringLiteral("t"), 7,
                                        QStringLiteral("x"), 0, 4);
        record.antiCheat = 1;
        CLobby* pLobby = Join(record);
        CGUI::Instance()->GetLobbyPluginFactories().removeLast();
        Tick(200);
        pLobby->glLaunchGame(2);
        QVERIFY(pLobby->GetGameRoom());
        QTreeWidgetItem* pGroup = pLobby->UserList->GetGroup(QStringLiteral("Looking"));
        CNotedItem* pItem = new CNotedItem(QStringLiteral("queued"));
        pGroup->addChild(pItem);
        pLobby->DeleteItem(pItem);
        pLobby->move(31, 42);
        // Its least size, whatever the fonts make it: a size of the user's, not the default.
        const QSize put = pLobby->minimumSize().expandedTo(pLobby->minimumSizeHint());
        pLobby->resize(put);
        QCOMPARE(pLobby->size(), put);
        CLobbyRecorder::Clear();
        const int iMark = LogMark();

        // Closing releases the parts in a fixed order: plug-in, game room, launcher, lobby
        // connection, the queued rows, and anti-cheat last. The room hears of the lobby's close
        // before the queue is emptied.
        pLobby->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(CLobbyRecorder::Lines(),
                 QStringList({QStringLiteral("Plugin.Release"), QStringLiteral("Room.Release open=0"),
                              QStringLiteral("Launcher.Release"), QStringLiteral("Lobby.Release"),
                              QStringLiteral("Item.Delete queued"), QStringLiteral("AntiCheat.Release")}));
        // The size stored under "WM" is the one the user left, here the least size, not the
        // default.
        QCOMPARE(Platform()->GetInt("WM", "size.x", 0), put.width());
        QCOMPARE(Platform()->GetInt("WM", "size.y", 0), put.height());
        const QString sLog = LogSince(iMark);
        QVERIFY(sLog.indexOf(QStringLiteral("CGameRoom::LobbyClose")) >= 0);
        QVERIFY(sLog.indexOf(QStringLiteral("CGameRoom::LobbyClose")) < sLog.indexOf(QStringLiteral("emptying delete queue")));
    }

    // A factory that returns null is skipped and the next one still runs, so exactly one plug-in
    // is made and released. Resizing back to iLoaded removes both entries added here.
    void pluginEntryWithoutAPluginIsSkipped()
    {
        QList<CreateLobbyPluginFn>& aEntries = CGUI::Instance()->GetLobbyPluginFactories();
        const int iLoaded = aEntries.size();
        aEntries.append([](IPlLobby*) -> ILobbyPlugin* { return nullptr; });
        aEntries.append(&CLobbyRecorder::CreateRecordingPlugin);
        Join(Front());
        aEntries.resize(iLoaded);
        CloseLobbies();
        QCOMPARE(CLobbyRecorder::Lines(), QStringList({QStringLiteral("Plugin.Release")}));
    }

    void returnSendsTheLine_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }
    void returnSendsTheLine()
    {
        QFETCH(int, key);
        CLobby* pLobby = OpenConnected(Cards());
        // Making the lobby the active window lets the key click reach the focused line edit.
        QApplication::setActiveWindow(pLobby);
        NaviroControl::ClearJournal();
        pLobby->ChatTab->setCurrentIndex(1);
        pLobby->ChatSend_Lobby->setFocus();
        pLobby->ChatSend_Lobby->setText(QStringLiteral("by key"));
        // Return and Enter both send the lobby pane's line on channel 0.
        QTest::keyClick(pLobby->ChatSend_Lobby, Qt::Key(key));
        QCOMPARE(NaviroControl::Journal().filter(QStringLiteral("Lobby.SendChat")),
                 QStringList({QStringLiteral("Lobby.SendChat channel=0 text=\"by key\"")}));
        // The System pane has no key of its own.
        pLobby->ChatTab->setCurrentIndex(3);
        pLobby->ChatSend_Sys->setFocus();
        pLobby->ChatSend_Sys->setText(QStringLiteral("not sent"));
        QTest::keyClick(pLobby->ChatSend_Sys, Qt::Key(key));
        QCOMPARE(NaviroControl::Journal().filter(QStringLiteral("Lobby.SendChat")).size(), 1);
    }

    // The lobby connection is released before the game factory.
    void gameFactoryGoesAfterTheConnection()
    {
        m_env.SetRecording(true);
        CLobby* pLobby = OpenConnected(Cards());
        QVERIFY(pLobby->GetGameFactory());
        CLobbyRecorder::Clear();
        CloseLobbies();
        QCOMPARE(CLobbyRecorder::Lines(),
                 QStringList({QStringLiteral("Lobby.Release"), QStringLiteral("GameFactory.Release")}));
    }

    // The default of 807x629 is clamped to the screen's available room inside the frame, but never
    // below the window's least size. On a 1366x728 area with a 30-pixel title frame, the room is
    // 1366x698, so the window opens at 807x629.
    void geometryIsStoredAndRestored()
    {
        CLobby* pLobby = Join(Cards());
        // The stored default, as far as the window's contents and the screen's room inside
        // the frame allow.
        const QSize room = pLobby->screen()->availableGeometry().size() - (pLobby->frameGeometry().size() - pLobby->size());
        const QSize put = pLobby->minimumSize().expandedTo(pLobby->minimumSizeHint());
        QCOMPARE(pLobby->width(), qMax(qMin(807, room.width()), put.width()));
        QCOMPARE(pLobby->height(), qMax(qMin(629, room.height()), put.height()));
        // A place wholly on the screen, frame and all, comes back as it was; so does the
        // window's least size, whatever the fonts make it, which the default is not.
        QVERIFY(put != pLobby->size());
        pLobby->resize(put);
        const QSize spare = pLobby->screen()->availableGeometry().size() - pLobby->frameGeometry().size();
        // The offset of 30,50 is clamped by the spare room, so the frame stays wholly on the
        // screen. Reopening a different lobby, Front, shows that the size and place are stored for
        // all lobbies, not per lobby.
        pLobby->move(pLobby->screen()->availableGeometry().topLeft() + QPoint(qMin(30, spare.width()), qMin(50, spare.height())));
        const QPoint at = pLobby->pos();
        CloseLobbies();
        CLobby* pNext = Join(Front());
        QCOMPARE(pNext->size(), put);
        QCOMPARE(pNext->pos(), at);
    }

    // Each %nick% is replaced by the percent-encoded user name, in every place it occurs. Only
    // http and https pages are opened. For example, the name b&o="1"%1 é becomes
    // b%26o%3D%221%22%251%20%C3%A9.
    void webGameOpensOnlyAWebPage_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("twice") << "http://games.example/p?u=%nick%&v=%nick%" << "bob"
                               << QStringList({"http://games.example/p?u=bob&v=bob"});
        QTest::newRow("hostile name") << "https://games.example/p?u=%nick%" << QString::fromUtf8("b&o=\"1\"%1 é")
                                      << QStringList({"https://games.example/p?u=b%26o%3D%221%22%251%20%C3%A9"});
        QTest::newRow("not the web") << "file:///etc/passwd?%nick%" << "bob" << QStringList();
        QTest::newRow("script") << "javascript:alert(%nick%)" << "bob" << QStringList();
        QTest::newRow("no scheme") << "games.example/%nick%" << "bob" << QStringList();
    }
    void webGameOpensOnlyAWebPage()
    {
        QFETCH(QString, url);
        QFETCH(QString, user);
        QFETCH(QStringList, opened);
        CUrlRecorder recorder;
        // Handlers for all four schemes catch every open, so nothing real is launched. The file
        // and javascript rows can then show that they were never opened.
        for (const char* pScheme : {"http", "https", "file", "javascript"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(pScheme), &recorder, "open");
        const int iMark = LogMark();
        CGUI::Instance()->SetUsername(user, false);
        LobbyDescriptor record = Front();
        record.mode = 3;
        FieldText::Write(record.gameUrl, url);
        CLobby* pLobby = Join(record);
        // Two timer passes still open the page only once, and log "Game URL = " once.
        pLobby->procLobbyTimer();
        pLobby->procLobbyTimer();
        // The user name is put back before the comparisons, since a failing QCOMPARE returns at
        // once and would leave it changed for later tests.
        CGUI::Instance()->SetUsername(QStringLiteral("bob"), false);
        for (const char* pScheme : {"http", "https", "file", "javascript"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(pScheme));
        QCOMPARE(recorder.m_aOpened, opened);
        QCOMPARE(CountIn(LogSince(iMark), QStringLiteral("Game URL = ")), 1);
    }

    void pluginLogIsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("directives") << "100% %s %n %d%%";
        QTest::newRow("markup") << "<b>&amp; \"quoted\"</b>";
        QTest::newRow("non-ASCII") << QString::fromUtf8("Grüße ✓");
    }
    // The plug-in's log text goes through the local 8-bit encoding and must appear in the log
    // unchanged, with printf directives and markup taken as plain text.
    void pluginLogIsText()
    {
        QFETCH(QString, text);
        CLobby* pLobby = Join(Front());
        const QByteArray aText = text.toLocal8Bit();
        static_cast<IPlLobby*>(pLobby)->Log(aText.constData());
        QVERIFY(m_env.ReadLog().contains(text));
    }

    // Plug-in chat follows the same rules as typed chat. A leading "@" sends on channel 1 without
    // the "@", "/pltest2b" sends nothing to the service, and anything else goes out on channel 0
    // as it is.
    void pluginChatIsLobbyChat()
    {
        CLobby* pLobby = OpenConnected(Cards());
        NaviroControl::ClearJournal();
        static_cast<IPlLobby*>(pLobby)->SendChat(u"@clan line");
        static_cast<IPlLobby*>(pLobby)->SendChat(u"/pltest2b");
        static_cast<IPlLobby*>(pLobby)->SendChat(u"plain <b>%1</b>");
        const QStringList aSent = NaviroControl::Journal().filter(QStringLiteral("Lobby.SendChat"));
        QCOMPARE(aSent, QStringList({QStringLiteral("Lobby.SendChat channel=1 text=\"clan line\""),
                                     QStringLiteral("Lobby.SendChat channel=0 text=\"plain <b>%1</b>\"")}));
    }

    // Each row is one malformed event, by index, and the line its drop must log. "%1" stands for
    // the local player's id, which is only known once the window is connected.
    void networkCannotEndTheProgram_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("logged");
        const char* const aLogged[] = {
            "PlayerConnect(%1): already present; dropped", "PlayerDisconnect(4242): not present; dropped",
            "PlayerField(4242, 2): not present; dropped", "GameState(8): no such room; dropped",
            "GameState(-1): no such room; dropped", "GameDescription(5): no such game; dropped",
            "GamePlayers(5): no such game or list; dropped", "GameField(7): no such game; dropped",
            "Game 4 lists player 4242; dropped", "GameState(4): -5 players; dropped",
            "ChatMessage from player 4242: unknown sender; dropped", "PlayerConnect(-1): already present; dropped",
            "GameState(4): 100000 players; dropped"};
        for (int i = 0; i < int(std::size(aLogged)); ++i)
            QTest::newRow(aLogged[i]) << i << QString::fromLatin1(aLogged[i]);
    }
    // Whatever the step, the player count stays as it was, none of games 8, -1, 5, 4 or 7 comes
    // into being, the drop is logged, and a tick later the window is still connected under its
    // normal title.
    void networkCannotEndTheProgram()
    {
        QFETCH(int, step);
        QFETCH(QString, logged);
        CLobby* pLobby = OpenConnected(Cards());
        const int iMark = LogMark();
        const int iPlayers = pLobby->GetPlayerCount();
        PlayerRecord record = {};
        FieldText::Write(record.name, QStringLiteral("Eve"));
        const int iKnown = pLobby->GetLocalPlayerId();
        const PlayerIdList list = {1, {iKnown}};
        const PlayerIdList strangers = {1, {4242}};
        const PlayerIdList negative = {-5, {0}};
        const PlayerIdList huge = {100000, {0}};
        const GameDesc desc = {};
        const LeaveRecord leave = {};
        ChatRecord chat = {};
        switch (step) {
        case 0: pLobby->PlayerConnect(iKnown, &record); break;            // duplicate
        case 1: pLobby->PlayerDisconnect(4242, &leave); break;
        case 2: pLobby->PlayerField(4242, 2, 7); break;
        case 3: pLobby->GameState(8, &list, &desc); break;                // one past the last room
        case 4: pLobby->GameState(-1, &list, &desc); break;
        case 5: pLobby->GameDescription(5, &desc); break;                 // a room with no game
        case 6: pLobby->GamePlayers(5, &list); break;
        case 7: pLobby->GameField(7, 0, 1); break;
        case 8: pLobby->GameState(4, &strangers, &desc); break;           // unknown players only
        case 9: pLobby->GameState(4, &negative, &desc); break;
        case 10: pLobby->ChatMessage(4242, &chat); break;
        case 11: pLobby->PlayerConnect(-1, &record); break;
        case 12: pLobby->GameState(4, &huge, &desc); break;
        }
        QCOMPARE(pLobby->GetPlayerCount(), iPlayers);
        for (int iGame : {8, -1, 5, 4, 7})
            QVERIFY(!pLobby->HasGame(iGame));
        // Only the duplicate-connect row carries "%1"; arg() is applied just there, so other texts
        // pass through unchanged.
        const QString sLogged = logged.contains(QLatin1String("%1")) ? logged.arg(iKnown) : logged;
        QVERIFY2(LogSince(iMark).contains(sLogged), qPrintable(LogSince(iMark)));
        Tick();
        QCOMPARE(pLobby->windowTitle(), QStringLiteral("Cards - Room 1"));
    }

    // Before any refresh, id -1 is the "Server Message" record, and it also stands as the local
    // player. After the refresh the players are found by name, and a name not in the lobby gives
    // -1.
    void lookUps()
    {
        CLobby* pLobby = Join(Cards());
        QCOMPARE(FieldText::Read(pLobby->FindPlayerInfo(-1)->name), QStringLiteral("Server Message"));
        QCOMPARE(pLobby->GetLocalPlayer(), pLobby->FindPlayerInfo(-1));
        QVERIFY(!pLobby->IsLocalAdmin());
        Tick(200);
        const int iAnn = pLobby->FindPlayerId(QStringLiteral("Ann"));
        const int iBob = pLobby->FindPlayerId(QStringLiteral("Bob"));
        QVERIFY(iAnn != -1 && iBob != -1);
        QCOMPARE(FieldText::Read(pLobby->FindPlayerInfo(iAnn)->name), QStringLiteral("Ann"));
        QCOMPARE(FieldText::Read(pLobby->FindPlayerInfo(iBob)->name), QStringLiteral("Bob"));
        QCOMPARE(FieldText::Read(pLobby->FindPlayerInfo(iAnn)->name), QStringLiteral("Ann"));
        QCOMPARE(pLobby->FindPlayerId(QStringLiteral("Nobody")), -1);
        QCOMPARE(pLobby->GetGamePlayers(0).first(), iAnn);
        QVERIFY(pLobby->IsPlayerInGame(0, iBob));
        QVERIFY(!pLobby->IsPlayerInGame(5, iBob));
        // A player who leaves and comes back under the same id is the new record.
        const LeaveRecord leave = {};
        pLobby->PlayerDisconnect(iBob, &leave);
        PlayerRecord record = {};
        FieldText::Write(record.name, QStringLiteral("Bobby"));
        // The record that comes back with Bob's old id is the new one, so the lookup must find
        // "Bobby", not the record that was left.
        pLobby->PlayerConnect(iBob, &record);
        QCOMPARE(FieldText::Read(pLobby->FindPlayerInfo(iBob)->name), QStringLiteral("Bobby"));
        // A room setting's key joins the user's uid, "<group>-<name>" and the field name.
        QCOMPARE(pLobby->RoomSettingKey(QStringLiteral("GameTitle")),
                 QStringLiteral("uid:777,lobby:Cards-Room 1,field:GameTitle"));
    }

    // Marking Ann puts her in the Friends group at the next redraw. Turning the messenger status
    // off clears every friend mark, and after the next redraw the group is empty.
    void friendMarks()
    {
        CLobby* pLobby = OpenConnected(Cards());
        const int iAnn = pLobby->FindPlayerId(QStringLiteral("Ann"));
        const int iMark = LogMark();
        pLobby->MarkAsFriend(QStringLiteral("Ann"), true);
        QVERIFY(pLobby->FindPlayerInfo(iAnn)->isFriend);
        Tick(1300); // the lobby's list redraws once per interval
        QVERIFY(pLobby->UserList->GetGroup(QStringLiteral("Friends"))->childCount() == 1);
        // A name that is not in the lobby only logs; its text is an argument, never a format.
        pLobby->MarkAsFriend(QStringLiteral("%s%n <b>Zoë</b>"), true);
        QVERIFY(LogSince(iMark).contains(QString::fromUtf8("CLobby::marking %s%n <b>Zoë</b>(ID #-1) as friend(1)")));
        pLobby->SetIMStatus(false);
        QVERIFY(!pLobby->GetIMStatus());
        QVERIFY(!pLobby->FindPlayerInfo(iAnn)->isFriend);
        Tick(1300);
        QCOMPARE(pLobby->UserList->GetGroup(QStringLiteral("Friends"))->childCount(), 0);
    }

    void goToGameJoinsTheShownRoom()
    {
        CLobby* pLobby = OpenConnected(Cards());
        pLobby->mGoToGame();
        QDialog* pDialog = pLobby->findChild<QDialog*>(QStringLiteral("GoToGame"));
        QVERIFY(pDialog && pDialog->isVisible());
        // The dialog takes the game number as the user sees it, so 3 joins the game with id 2.
        pDialog->findChild<QSpinBox*>(QStringLiteral("GameNum"))->setValue(3);
        pDialog->findChild<QPushButton*>(QStringLiteral("qpbJoin"))->click();
        QVERIFY(!pDialog->isVisible());
        QCOMPARE(pLobby->GetGameRoom()->GetGameId(), 2);
    }

    // The journal escapes quotes in the sent text. A line of 500 characters goes out cut to 449,
    // and an "@" at the start moves the line to channel 1 without the "@".
    void typedLinesAreSent_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("plain") << "hello all" << "Lobby.SendChat channel=0 text=\"hello all\"";
        QTest::newRow("non-ASCII") << QString::fromUtf8("Grüße ✓ 😀")
                                   << QString::fromUtf8("Lobby.SendChat channel=0 text=\"Grüße ✓ 😀\"");
        QTest::newRow("hostile") << "<b>%1 & \"q\"</b>" << "Lobby.SendChat channel=0 text=\"<b>%1 & \\\"q\\\"</b>\"";
        QTest::newRow("clan") << "@ours" << "Lobby.SendChat channel=1 text=\"ours\"";
        QTest::newRow("too long") << QString(500, QLatin1Char('x'))
                                  << QStringLiteral("Lobby.SendChat channel=0 text=\"%1\"").arg(QString(449, QLatin1Char('x')));
    }
    void typedLinesAreSent()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        CLobby* pLobby = OpenConnected(Cards());
        NaviroControl::ClearJournal();
        pLobby->ChatSend_Lobby->setText(typed);
        pLobby->Send_Lobby->click();
        // Sending empties the edit, which is why the second click has nothing to send.
        QVERIFY(pLobby->ChatSend_Lobby->text().isEmpty());
        QCOMPARE(NaviroControl::Journal().filter(QStringLiteral("Lobby.SendChat")), QStringList({sent}));
        // An empty line sends nothing.
        pLobby->Send_Lobby->click();
        QCOMPARE(NaviroControl::Journal().filter(QStringLiteral("Lobby.SendChat")).size(), 1);
    }

    // A launcher event with no room open does nothing. Once room 0 is open, its termination
    // reaches the room and is logged once, and no running event is logged.
    void launcherEventsReachTheRoom()
    {
        m_env.SetRecording(true);
        LoadWorld(WORLD + QStringLiteral("lobby name=Outside group=G host=t port=7 rooms=4\n"));
        CLobby* pLobby = Join(Record(QStringLiteral("Outside"), QStringLiteral("G"), QStringLiteral("t"), 7,
                                     QStringLiteral("x"), 0, 4));
        Tick(200);
        pLobby->LauncherEvent(LE_GameRunning);     // no room: nothing
        pLobby->glLaunchGame(0);
        const int iMark = LogMark();
        pLobby->LauncherEvent(LE_GameTerminated);
        QCOMPARE(CountIn(LogSince(iMark), QStringLiteral("LE_GameTerminated")), 1);
        QCOMPARE(CountIn(LogSince(iMark), QStringLiteral("LE_GameRunning")), 0);
    }

    // A picture of a lobby window over the built-in world, for a look by eye:
    // set KAVORIA_SCREENSHOT_DIR (under a real display or Xvfb).
    void screenshot()
    {
        // Skipped unless the directory is set. The service is reset, and 300 ticks of 100 ms fill
        // the 24 rooms of the Euchre Parlor before the window is grabbed to "lobby.png". The style
        // sheet is cleared afterwards.
        const QString sDir = ScreenshotDir();
        if (sDir.isEmpty())
            QSKIP("KAVORIA_SCREENSHOT_DIR not set");
        NaviroControl::Reset();
        NaviroControl::UseManualClock();
        CLobby* pLobby = Join(Record(QStringLiteral("Euchre Parlor"), QStringLiteral("Card Games"), QString(), 0,
                                     QStringLiteral("euchre"), 1, 24));
        pLobby->resize(1100, 760);
        for (int i = 0; i < 300; ++i)
            Tick(100);
        QCoreApplication::processEvents();
        QVERIFY(pLobby->grab().save(QDir(sDir).filePath(QStringLiteral("lobby.png"))));
        qApp->setStyleSheet(QString());
    }

    // The child's log must hold the lobby's debug assert. The child is RunFatalChild below, built
    // with no network.
    void fatalWithoutConnection()
    {
        const QString sLog = FatalChildLog();
        QVERIFY2(sLog.contains(QStringLiteral("Debug assert failed on line 244 of lobby/CLobby.")), qPrintable(sLog));
    }
};

// The child of fatalWithoutConnection: no network library to make the lobby connection.
class CNoNetwork : public CTestEnvironment {
public:
    // With no network returned, the lobby cannot make its connection.
    INetwork* GetNetwork() override { return nullptr; }
};

// The lobby is built on the stack from the Cards record, with no linked game and no parent. The
// parent test looks only for the assert in the child's log, not at this return value.
static int RunFatalChild()
{
    CNoNetwork env;
    AnnounceChildFolder(env.Folder());
    const LobbyDescriptor record = Cards();
    CLobby lobby(&record, -1, nullptr);
    return 0;
}

// The application must exist before either path. A fatal child returns before any test runs, and
// otherwise the suite runs with its source path set for Qt Test's file lookups.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (IsFatalChild())
        return RunFatalChild();
    tst_lobby test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lobby.moc"
