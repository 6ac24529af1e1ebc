// The room as its game plug-in's host: the plug-in's board in the room, its log and chat
// lines, game data both ways between the plug-in and the room connection (with a second
// member of the room on the service's relay), a board room's chat kept readable, rooms
// whose plug-in makes no game or whose board answer and game disagree, and the
// invitation action and text.
#include "BrokenLibraries.h"
#include "CClock.h"
#include "CProgramSkin.h"
#include "ColourContrast.h"
#include "CGUI.h"
#include "CGameRoom.h"
#include "CLobby.h"
#include "CPayload.h"
#include "CQuietLobbyGUI.h"
#include "CTestEnvironment.h"
#include "CWarningRecorder.h"
#include "IFactory.h"
#include "IGame.h"
#include "IPlatform.h"
#include "INetwork.h"
#include "CLobbySuite.h"
#include "LobbyTestWorld.h"
#include "TestBoxes.h"
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QFileInfo>
#include <QLibrary>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>
#include <cstring>

using namespace LobbyTest;

namespace {

constexpr int32_t ECHO = 0x7E57;   // the test game answers it with ECHO + 1

const QString HOST_WORLD = QStringLiteral(
    "logindelay 100\n"
    "simulate 0\n"
    "lobby name=\"Board\" group=\"Cards\" host=h port=99 rooms=8 perroom=4 gid=testgame mode=1\n"
    "player name=Ann quiet=1\n"
    "lobby name=\"Hall\" group=\"Cards\" host=h port=98 rooms=8 perroom=4 gid=lobbygame mode=1\n"
    "player name=Dee quiet=1\n"
    "lobby name=\"Tom & Jerry\" group=\"Cards\" host=h port=99 rooms=8 perroom=4 gid=testgame mode=1\n"
    "lobby name=\"Odd\" group=\"Cards\" host=h port=96 rooms=8 perroom=4 gid=oddboard mode=1\n"
    "lobby name=\"Broken\" group=\"Cards\" host=h port=95 rooms=8 perroom=4 gid=broken mode=1\n"
    "lobby name=\"Notes\" group=\"Cards\" host=h port=94 rooms=8 perroom=4 gid=notepass mode=1\n");

LobbyDescriptor Board(const QString& sGroup = QStringLiteral("Cards"), const QString& sName = QStringLiteral("Board"))
{
    return Record(sName, sGroup, QStringLiteral("h"), 99, QStringLiteral("testgame"), 1);
}

LobbyDescriptor Odd()
{
    return Record(QStringLiteral("Odd"), QStringLiteral("Cards"), QStringLiteral("h"), 96, QStringLiteral("oddboard"), 1);
}

LobbyDescriptor Hall()
{
    return Record(QStringLiteral("Hall"), QStringLiteral("Cards"), QStringLiteral("h"), 98, QStringLiteral("lobbygame"), 1);
}

// The odd board module's switches and counts, through its exports; its defaults again
// when the test is over.
class COddBoard {
public:
    COddBoard() : m_module(QDir(qEnvironmentVariable("KAVORIA_PROGRAM_DIR")).filePath(QStringLiteral("Games/oddboard/oddboard.so")))
    {
        m_pfnSet = reinterpret_cast<void (*)(bool, bool)>(m_module.resolve("SetOddBoard"));
        m_pfnSize = reinterpret_cast<void (*)(int, int)>(m_module.resolve("SetOddBoardSize"));
        m_pfnLive = reinterpret_cast<int (*)()>(m_module.resolve("OddBoardLive"));
        m_pfnMessages = reinterpret_cast<int (*)()>(m_module.resolve("OddBoardMessages"));
    }
    ~COddBoard()
    {
        if (IsLoaded()) {
            m_pfnSet(false, true);
            m_pfnSize(-1, -1);
        }
    }
    COddBoard(const COddBoard&) = delete;
    COddBoard& operator=(const COddBoard&) = delete;

    bool IsLoaded() const { return m_pfnSet && m_pfnSize && m_pfnLive && m_pfnMessages; }
    QString Error() const { return m_module.errorString(); }
    void Set(bool bHasBoard, bool bWidget) { m_pfnSet(bHasBoard, bWidget); }
    void SetSize(const QSize& size) { m_pfnSize(size.width(), size.height()); }
    int Live() const { return m_pfnLive(); }
    int Messages() const { return m_pfnMessages(); }

private:
    QLibrary m_module;
    void (*m_pfnSet)(bool, bool) = nullptr;
    void (*m_pfnSize)(int, int) = nullptr;
    int (*m_pfnLive)() = nullptr;
    int (*m_pfnMessages)() = nullptr;
};

// A second member of a room, straight on the service: what its room is given.
class CMember final : public IGameRoomGUI {
public:
    struct SIn {
        int iType;
        QByteArray body;
    };
    explicit CMember(const char* pLobby)
    {
        LobbyDescriptor d = {};
        FieldText::Write(d.name, QString::fromLatin1(pLobby));
        m_pLobby = GetINetwork()->CreateILobbyNetwork("ann2", "pw", KAVORIA_CLIENT_ID, KAVORIA_VERSION, 1, &d, &m_lobby);
    }
    ~CMember()
    {
        if (m_pRoom)
            m_pRoom->Release();
        m_pLobby->Release();
    }
    void Enter(int iGame) { m_pRoom = m_pLobby->CreateIGRNetwork(iGame, "", this); }
    // Into the room the user hosts; the member is in the lobby before he enters it.
    void EnterAfterTheUser(int iGame)
    {
        LobbyTest::Tick();
        Poll();
        Enter(iGame);
        LobbyTest::Tick();
    }
    void Poll() { m_pLobby->Poll(); }
    IGRNetwork* Room() const { return m_pRoom; }

    void NetworkError(unsigned int uCode) override { m_aErrors << uCode; }
    void NetworkEvent(unsigned int) override {}
    void ChatMessage(int, const ChatRecord*) override {}
    void Launch(const LaunchInfo*) override {}
    void* AntiCheatQuery(void*) override { return nullptr; }
    void GameDataIn(int iType, CPayload* pPayload) override
    {
        m_aIn << SIn{iType, pPayload ? QByteArray(pPayload->Data(), pPayload->Length()) : QByteArray()};
    }
    QList<SIn> m_aIn;
    QList<unsigned> m_aErrors;

private:
    // The lobby side of the member: nothing of it matters here.
    CQuietLobbyGUI m_lobby;
    ILobbyNetwork* m_pLobby = nullptr;
    IGRNetwork* m_pRoom = nullptr;
};

// An echo request for the test game: a nested payload (markup and non-ASCII bytes in it)
// of which the game reads the first integer before it answers.
void FillEcho(CPayload& payload, const QByteArray& aText)
{
    CPayload nested;
    nested.WriteInt(42);
    nested.WriteBytes(aText.constData(), int32_t(aText.size()));
    payload.WritePayload(nested);
}

} // namespace

class tst_gameroomhost : public CLobbySuite {
    Q_OBJECT
public:
    tst_gameroomhost() : CLobbySuite(HOST_WORLD) {}

private:
    QStringList SentData() const
    {
        return NaviroControl::Journal().filter(QRegularExpression(QStringLiteral("^Room\\.SendData")));
    }

    // The test's own games folder in place of the link to the program's: the program's
    // games linked one by one, and room for one of the test's own.
    void OwnGamesFolder()
    {
        const QString sGames = m_env.Folder() + QStringLiteral("/Games");
        if (!QFileInfo(sGames).isSymLink())
            return;
        QVERIFY(QFile::remove(sGames));
        QVERIFY(QDir().mkpath(sGames));
        const QDir program(qEnvironmentVariable("KAVORIA_PROGRAM_DIR") + QStringLiteral("/Games"));
        for (const QString& sName : program.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QVERIFY(QFile::link(program.filePath(sName), sGames + QLatin1Char('/') + sName));
    }

private slots:
    // A lobby whose game module cannot be loaded whole opens without its game, the
    // module named in the log before it is loaded and again with the loader's reason.
    void brokenGameModule_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("cut short") << int(BrokenLibraries::CutShort) << QStringLiteral("[Failed to load] *cut short?");
        QTest::newRow("another machine") << int(BrokenLibraries::AArch64) << QStringLiteral("[Failed to load] *built for AArch64");
        QTest::newRow("unresolved symbol") << int(BrokenLibraries::Unresolved)
                                           << QStringLiteral("[Failed to load] *undefined symbol: KavoriaNoSuchFunction");
        // Last: a module that loads stays loaded for the run.
        QTest::newRow("factory answers null") << int(BrokenLibraries::NullEntry) << QStringLiteral("*made no factory");
    }
    void brokenGameModule()
    {
        QFETCH(int, kind);
        QFETCH(QString, reason);
        OwnGamesFolder();
        const QString sModule = m_env.Folder() + QStringLiteral("/Games/broken/broken.so");
        QVERIFY(QDir().mkpath(QFileInfo(sModule).path()));
        QFile::remove(sModule);
        QVERIFY(BrokenLibraries::Make(kind, qEnvironmentVariable("KAVORIA_PROGRAM_DIR") + QStringLiteral("/Games/euchre/euchre.so"),
                                      sModule));
        const qsizetype iMark = m_env.ReadLog().size();
        CLobby* pLobby = Join(Record(QStringLiteral("Broken"), QStringLiteral("Cards"), QStringLiteral("h"), 95,
                                     QStringLiteral("broken"), 1));
        QVERIFY(pLobby);
        QVERIFY(!pLobby->GetGameFactory());
        const QString sLog = m_env.ReadLog().mid(iMark);
        const QString sPath = QDir(QDir::currentPath()).filePath(QStringLiteral("Games/broken/broken.so"));
        const qsizetype iLoading = sLog.indexOf(QStringLiteral(" Loading %1...\n").arg(sPath));
        QVERIFY2(iLoading >= 0, qPrintable(sLog));
        const QRegularExpression why(QRegularExpression::escape(reason).replace(QStringLiteral("\\*"), QStringLiteral(".*")));
        QVERIFY2(sLog.indexOf(why, iLoading) > iLoading, qPrintable(sLog));
    }


    // The plug-in's game is in the room, its board at the top, and its first line in
    // the room chat.
    void boardInTheRoom()
    {
        CLobby* pLobby = Join(Board());
        CGameRoom* pRoom = HostRoom(pLobby, 0);
        QVERIFY(pRoom);
        QVERIFY(pRoom->GetGame());
        QScrollArea* pArea = pRoom->findChild<QScrollArea*>(QStringLiteral("BoardGameArea"));
        QVERIFY(pArea);
        QCOMPARE(pArea->widget(), pRoom->GetGame()->GetWidget());
        QVERIFY(pRoom->Chat->toHtml().contains(QStringLiteral("&lt;Library 'euchre.so' version 1.0 loaded&gt;")));
        QVERIFY(m_env.ReadLog().contains(QStringLiteral("IGame: Library 'euchre.so' version 1.0 loaded\n")));
    }

    // A second member sends the game an echo request through the service; the game
    // answers through its room, and the answer comes back to the member as it was sent.
    void gameDataBothWays_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("plain") << QByteArray("hello");
        QTest::newRow("non-ASCII") << QString::fromUtf8("Grüße ✓ 😀").toUtf8();
        QTest::newRow("hostile") << QByteArray("<b>%1 & \"%s%n\"</b>");
        QTest::newRow("empty") << QByteArray();
    }
    void gameDataBothWays()
    {
        QFETCH(QByteArray, text);
        CLobby* pLobby = Join(Board());
        CGameRoom* pRoom = HostRoom(pLobby, 0);
        QVERIFY(pRoom);
        CMember member("Board");
        member.EnterAfterTheUser(0);
        QVERIFY(member.m_aErrors.isEmpty());
        QCOMPARE(pLobby->GetGamePlayers(0).size(), 2);

        CPayload request;
        FillEcho(request, text);
        NaviroControl::ClearJournal();
        member.Room()->SendData(ECHO, &request);
        Tick();
        member.Poll();

        // The game read the nested payload whole from the start: its answer holds it,
        // with nothing of it unread.
        CPayload nested;
        nested.WriteInt(42);
        nested.WriteBytes(text.constData(), int32_t(text.size()));
        CPayload expected;
        expected.WritePayload(nested);
        expected.WriteInt(nested.Length());
        QCOMPARE(member.m_aIn.size(), 1);
        QCOMPARE(member.m_aIn.first().iType, ECHO + 1);
        QCOMPARE(member.m_aIn.first().body, QByteArray(expected.Data(), expected.Length()));
        QCOMPARE(SentData(), QStringList({"Room.SendData game=0 type=32343 payload=yes",
                                          "Room.SendData game=0 type=32344 payload=yes"}));
    }

    // What the plug-in hands its host reaches the room connection as it was given.
    void sendDataPassesThePayload()
    {
        CLobby* pLobby = Join(Board());
        CGameRoom* pRoom = HostRoom(pLobby, 0);
        QVERIFY(pRoom);
        CMember member("Board");
        member.EnterAfterTheUser(0);
        CPayload payload;
        payload.WriteInt(1);
        payload.WriteInt(2);
        payload.ReadInt();
        IGameHost* pHost = pRoom;
        pHost->SendData(-7, &payload);
        QCOMPARE(payload.ReadOffset(), 4);
        QCOMPARE(payload.Length(), 8);
        Tick();
        member.Poll();
        QCOMPARE(member.m_aIn.size(), 1);
        QCOMPARE(member.m_aIn.first().iType, -7);
        QCOMPARE(member.m_aIn.first().body, QByteArray(payload.Data(), payload.Length()));
    }

    // A lobby whose plug-in makes no game: the room works without one, and game data for
    // it is logged and dropped.
    void roomWithoutGame()
    {
        CLobby* pLobby = Join(Hall());
        QVERIFY(pLobby->GetGameFactory());
        CGameRoom* pRoom = HostRoom(pLobby, 1);
        QVERIFY(pRoom);
        QVERIFY(!pRoom->GetGame());
        QVERIFY(pRoom->isVisible());
        QVERIFY(!pRoom->findChild<QScrollArea*>(QStringLiteral("BoardGameArea")));

        CMember member("Hall");
        member.EnterAfterTheUser(1);
        CPayload payload;
        payload.WriteInt(5);
        member.Room()->SendData(ECHO, &payload);
        Tick();
        QVERIFY(m_env.ReadLog().contains(QStringLiteral("CGameRoom::GameDataIn type 32343 for a room without a game; dropped")));
        // The room goes on: its chat still works.
        NaviroControl::ClearJournal();
        pRoom->ChatSend->setText(QStringLiteral("still here"));
        pRoom->qpbSend->click();
        QVERIFY(NaviroControl::Journal().contains(QStringLiteral("Room.SendChat game=1 channel=0 text=\"still here\"")));
    }

    // A factory whose board answer and game disagree: the room is laid out by the answer,
    // without a word from Qt, and the game lives as long as the room, gets its messages
    // and goes with it (a game on the card table is its widget).
    void boardAnswerAndGameDisagree_data()
    {
        QTest::addColumn<bool>("hasBoard");
        QTest::addColumn<bool>("widget");
        QTest::newRow("a widget, no board announced") << false << true;
        QTest::newRow("a board announced, no widget") << true << false;
    }
    void boardAnswerAndGameDisagree()
    {
        QFETCH(bool, hasBoard);
        QFETCH(bool, widget);
        COddBoard odd;
        QVERIFY2(odd.IsLoaded(), qPrintable(odd.Error()));
        odd.Set(hasBoard, widget);
        CWarningRecorder warnings;

        CLobby* pLobby = Join(Odd());
        QPointer<CGameRoom> pRoom = HostRoom(pLobby, 0);
        QVERIFY(pRoom);
        QVERIFY(pRoom->GetGame());
        QCOMPARE(odd.Live(), 1);
        QCOMPARE(pRoom->layout()->objectName(), QLatin1String(hasBoard ? "vbox" : "hboxLayout"));
        QVERIFY(!pRoom->findChild<QScrollArea*>(QStringLiteral("BoardGameArea")));
        // Without a board the description keeps its place.
        QVERIFY(pRoom->groupBox->isVisible());
        QVERIFY(pRoom->Chat->isVisible());
        if (QWidget* pWidget = pRoom->GetGame()->GetWidget())
            QVERIFY(!pWidget->isVisible());

        CMember member("Odd");
        member.EnterAfterTheUser(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const int iMessages = odd.Messages();
        CPayload payload;
        payload.WriteInt(5);
        member.Room()->SendData(ECHO, &payload);
        Tick();
        QCOMPARE(odd.Messages(), iMessages + 1);

        pRoom->qpbExit->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!pRoom);
        QCOMPARE(odd.Live(), 0);
        QCOMPARE(warnings.Matching(QStringLiteral("QLayout")), QStringList());
    }

    // The chat carries the game's own lines (the deal, each trick, the scores): whatever
    // size an earlier room stored (one without a board stores one too small for a board
    // as large as the card table's), a board room in the program's skin keeps its chat
    // several lines tall, its member list several rows, and the whole board.
    void boardRoomKeepsItsChatLines_data()
    {
        QTest::addColumn<QSize>("stored");
        QTest::newRow("nothing stored") << QSize();
        QTest::newRow("stored by a room without a board") << QSize(550, 456);
        QTest::newRow("small") << QSize(200, 120);
    }
    void boardRoomKeepsItsChatLines()
    {
        QFETCH(QSize, stored);
        COddBoard odd;
        QVERIFY2(odd.IsLoaded(), qPrintable(odd.Error()));
        odd.Set(true, true);
        odd.SetSize(QSize(578, 429));
        CProgramSkin skin;
        if (stored.isValid()) {
            IPlatform* pPlatform = CGUI::Instance()->GetFactory()->GetPlatform();
            pPlatform->SetInt("GRDLG", "size.x", stored.width());
            pPlatform->SetInt("GRDLG", "size.y", stored.height());
        }
        CLobby* pLobby = Join(Odd());
        CGameRoom* pRoom = HostRoom(pLobby, 0);
        QVERIFY(pRoom && pRoom->isVisible());
        CMember member("Odd");
        member.EnterAfterTheUser(0);
        QCOMPARE(pRoom->PlayerList->topLevelItemCount(), 2);

        const int iLine = pRoom->Chat->fontMetrics().lineSpacing();
        QVERIFY2(pRoom->Chat->viewport()->height() >= 4 * iLine,
                 qPrintable(QStringLiteral("chat %1 px for lines of %2").arg(pRoom->Chat->viewport()->height()).arg(iLine)));
        const int iRow = pRoom->PlayerList->sizeHintForRow(0);
        QVERIFY(iRow > 0);
        QVERIFY2(pRoom->PlayerList->viewport()->height() >= 3 * iRow,
                 qPrintable(QStringLiteral("list %1 px for rows of %2").arg(pRoom->PlayerList->viewport()->height()).arg(iRow)));
        QScrollArea* pArea = pRoom->findChild<QScrollArea*>(QStringLiteral("BoardGameArea"));
        QVERIFY(pArea);
        QVERIFY(pArea->viewport()->height() >= 429);
        QVERIFY(pArea->viewport()->width() >= 578);
        const QString sShots = qEnvironmentVariable("KAVORIA_SCREENSHOT_DIR");
        if (!sShots.isEmpty()) {
            const QString sTag = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
            QVERIFY(pRoom->grab().save(sShots + QStringLiteral("/boardroom-%1.png").arg(sTag)));
        }
    }

    // The example game plug-in, from the examples' own folder, in a room with a second
    // member: a note he passes shows on the board, and one passed on the board reaches him.
    void exampleGameInTheRoom_data()
    {
        QTest::addColumn<QString>("note");
        QTest::newRow("plain") << QStringLiteral("hello");
        QTest::newRow("non-ASCII") << QString::fromUtf8("Grüße ✓ 😀");
        QTest::newRow("hostile") << QString::fromUtf8("<b>\"%1\" & %s%n</b>\u202e");
    }
    void exampleGameInTheRoom()
    {
        QFETCH(QString, note);
        OwnGamesFolder();
        const QString sGame = m_env.Folder() + QStringLiteral("/Games/notepass");
        if (!QFileInfo::exists(sGame))
            QVERIFY(QFile::link(QStringLiteral(KAVORIA_EXAMPLES_DIR "/Games/notepass"), sGame));
        CLobby* pLobby = Join(Record(QStringLiteral("Notes"), QStringLiteral("Cards"), QStringLiteral("h"), 94,
                                     QStringLiteral("notepass"), 1));
        QVERIFY(pLobby && pLobby->GetGameFactory());
        CGameRoom* pRoom = HostRoom(pLobby, 0);
        QVERIFY(pRoom);
        QScrollArea* pArea = pRoom->findChild<QScrollArea*>(QStringLiteral("BoardGameArea"));
        QVERIFY(pArea && pArea->widget() && pArea->widget()->objectName() == QLatin1String("NotePassBoard"));
        QLabel* pReceived = pArea->widget()->findChild<QLabel*>(QStringLiteral("ReceivedNote"));
        QLineEdit* pNote = pArea->widget()->findChild<QLineEdit*>(QStringLiteral("Note"));
        QPushButton* pPass = pArea->widget()->findChild<QPushButton*>(QStringLiteral("PassNote"));
        QVERIFY(pReceived && pNote && pPass);
        CMember member("Notes");
        member.EnterAfterTheUser(0);
        QVERIFY(member.m_aErrors.isEmpty());

        const QByteArray aNote = note.toUtf8();
        CPayload payload;
        payload.WriteInt(int32_t(aNote.size()));
        payload.WriteBytes(aNote.constData(), int32_t(aNote.size()));
        member.Room()->SendData(0x4E50, &payload);
        Tick();
        QCOMPARE(pReceived->text(), QStringLiteral("Last note: ") + note);

        pNote->setText(note);
        pPass->click();
        Tick();
        member.Poll();
        QCOMPARE(member.m_aIn.size(), 1);
        QCOMPARE(member.m_aIn.first().iType, 0x4E50);
        QCOMPARE(member.m_aIn.first().body, QByteArray(payload.Data(), payload.Length()));
    }

    // A plug-in's plain board reads in the skin: the board area, and the board where it
    // fills its own ground, take the room's ground, on which the skin's text colour reads.
    void boardReadsOnTheSkin_data()
    {
        QTest::addColumn<bool>("fills");
        QTest::newRow("plain widget") << false;
        QTest::newRow("widget that fills its ground") << true;
    }
    void boardReadsOnTheSkin()
    {
        QFETCH(bool, fills);
        COddBoard odd;
        QVERIFY2(odd.IsLoaded(), qPrintable(odd.Error()));
        odd.Set(true, true);
        CProgramSkin skin;
        CLobby* pLobby = Join(Odd());
        CGameRoom* pRoom = HostRoom(pLobby, 0);
        QVERIFY(pRoom && pRoom->isVisible());
        QScrollArea* pArea = pRoom->findChild<QScrollArea*>(QStringLiteral("BoardGameArea"));
        QVERIFY(pArea && pArea->widget());
        QWidget* pBoard = pArea->widget();
        pBoard->setAutoFillBackground(fills);

        // The area as the room draws it.
        const QColor ground = Ground(pRoom->grab(QRect(pArea->mapTo(pRoom, QPoint()), pArea->size())).toImage());
        const QString sSkin = CGUI::Instance()->GetStyle(QStringLiteral("QDialog"), QStringLiteral("background-color"));
        QCOMPARE(ground.name(), QColor::fromString(sSkin).name());
        const QColor text = pBoard->palette().color(QPalette::WindowText);
        QVERIFY2(ContrastRatio(text, ground) >= 4.5,
                 qPrintable(QStringLiteral("%1 on %2").arg(text.name(), ground.name())));
    }

    // The plug-in's chat line is its own markup in the skin's system colour; its log line
    // is text, never a format.
    void messagesAndLogLines()
    {
        CLobby* pLobby = Join(Board());
        CGameRoom* pRoom = HostRoom(pLobby, 0);
        QVERIFY(pRoom);
        IGameHost* pHost = pRoom;
        const QString sColor = CGUI::Instance()->GetStyle(QStringLiteral("ChatMessages"), QStringLiteral("sys-text-color"));
        pHost->ShowMessage("<i>Round</i> started");
        const QString sHtml = pRoom->Chat->toHtml();
        QVERIFY2(sHtml.contains(QStringLiteral("<span style=\" font-style:italic;")), qPrintable(sHtml.right(600)));
        QVERIFY(pRoom->Chat->toPlainText().contains(QStringLiteral("<Round started>")));
        QVERIFY(sHtml.contains(QColor(sColor).name()));
        pHost->ShowMessage(nullptr);
        pHost->Log("100%s %n %d done");
        pHost->Log(QString::fromUtf8("Grüße").toLocal8Bit().constData());
        pHost->Log(nullptr);
        const QString sLog = m_env.ReadLog();
        QVERIFY(sLog.contains(QStringLiteral("IGame: 100%s %n %d done\n")));
        QVERIFY(sLog.contains(QString::fromUtf8("IGame: Grüße\n")));
    }

    // Game number n is invited to as game n + 1 of the lobby's address; the title goes in
    // as it stands.
    void inviteText_data()
    {
        QTest::addColumn<int>("game");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("name");
        QTest::newRow("room 0") << 0 << "Ann's table" << "Cards" << "Board";
        QTest::newRow("room 7") << 7 << "x" << "Cards" << "Board";
        QTest::newRow("non-ASCII") << 2 << QString::fromUtf8("Tisch für vier ✓") << QString::fromUtf8("Kärten")
                                   << "Board";
        QTest::newRow("hostile") << 1 << "<b>%1 & \"%2\"</b>" << "R&D %3" << "Board";
    }
    void inviteText()
    {
        QFETCH(int, game);
        QFETCH(QString, title);
        QFETCH(QString, group);
        QFETCH(QString, name);
        CLobby* pLobby = Join(Board(group, name));
        CGameRoom* pRoom = HostRoom(pLobby, game);
        QVERIFY(pRoom);
        GameDesc desc = pRoom->GetGameDesc();
        FieldText::Write(desc.title, title);
        pRoom->GameDescription(&desc);
        QCOMPARE(pRoom->GetInviteText(),
                 QStringLiteral("You have been invited to join game %1: %2 in %3: %4. The game is located at "
                                "kavo://h:99/?game=%1")
                     .arg(QString::number(game + 1), title, group, name));
    }

    // The invitation entry names the lobby and the room as typed, also in a menu; a "%"
    // in a name is text.
    void inviteAction_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Cards" << "Board";
        QTest::newRow("ampersands") << "Cards & Co && R&D" << "Tom & Jerry";
        QTest::newRow("non-ASCII and markup") << QString::fromUtf8("Kärten <b>%1</b> %3 %2") << "Board";
    }
    void inviteAction()
    {
        QFETCH(QString, group);
        QFETCH(QString, name);
        CLobby* pLobby = Join(Board(group, name));
        CGameRoom* pRoom = HostRoom(pLobby, 0);
        QVERIFY(pRoom);
        QAction* pAction = pRoom->GetInviteAction();
        QVERIFY(pAction);
        QCOMPARE(pAction->parent(), pRoom);
        const QString sTyped = group + QStringLiteral(": ") + name + QStringLiteral(" - Game 1");
        // What a menu shows of the entry, and no shortcut key taken from the names.
        QCOMPARE(pAction->iconText(), sTyped);
        QVERIFY(QKeySequence::mnemonic(pAction->text()).isEmpty());
        QMenu menu;
        menu.addAction(pAction);
        QCOMPARE(menu.actions().first()->iconText(), sTyped);
    }
};

QTEST_MAIN(tst_gameroomhost)
#include "tst_gameroomhost.moc"
