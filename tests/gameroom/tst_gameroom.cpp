// The game room window driven by the embedded service: hosting and joining, the room's
// errors with their boxes, what typed lines send, received lines and members, the
// host's stored room defaults, and every way out releasing the room connection once.
#include "ActiveWindow.h"
#include "CChatWindow.h"
#include "CClock.h"
#include "CGUI.h"
#include "CGameRoom.h"
#include "CLobby.h"
#include "CPlayerList.h"
#include "CSmileyBrowser.h"
#include "SmileyPickerPlace.h"
#include "CLobbySuite.h"
#include "CTestEnvironment.h"
#include "CUrlRecorder.h"
#include "CWarningRecorder.h"
#include "FieldText.h"
#include "LinkKeys.h"
#include "IFactory.h"
#include "IPlatform.h"
#include "LobbyTestWorld.h"
#include "TestBoxes.h"
#include "TextCuts.h"
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollArea>
#include <QStyleFactory>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QTreeWidgetItem>
#include <memory>

using namespace LobbyTest;

namespace {

// The service's scenario: one lobby "Room 1" in group Cards with 8 rooms of 4, and players who
// stay quiet. The local user is "bob", which is not in the list. Room 0 has markup, & and a link
// in its title and description; rooms 1 to 5 each refuse a join in their own way (password, full,
// clan only, started, bob kicked). Room 6 is free, and the tests host there.
const QString ROOM_WORLD = QStringLiteral(
    "logindelay 100\n"
    "simulate 0\n"
    "lobby name=\"Room 1\" group=\"Cards\" host=h port=99 rooms=8 perroom=4 gid=lobbygame mode=1\n"
    "player name=Ann rating=1700 quiet=1\n"
    "player name=Bob quiet=1\n"
    "player name=Cid quiet=1\n"
    "player name=Dee quiet=1\n"
    "player name=Fay quiet=1\n"
    "player name=Gus quiet=1\n"
    "player name=Hal quiet=1\n"
    "player name=Ivy clan=Y quiet=1\n"
    "player name=Hid hidden=1 quiet=1\n"
    "player name=<b>Eve</b> quiet=1\n"
    "room number=0 title=\"Ann's <table> & co\" description=\"Bring <b>snacks</b> & read http://example.com/rules\" "
    "members=Ann,Bob\n"
    "room number=1 title=Locked password=Zq9pass members=Cid\n"
    "room number=2 title=Full max=1 members=Dee\n"
    "room number=3 title=Clan clanonly=1 members=Ivy\n"
    "room number=4 title=Started state=1 members=Fay\n"
    "room number=5 title=Strict kicked=bob members=Gus\n");

// The settings store the tests write the sound setting and the room defaults into.
IPlatform* Platform()
{
    return CGUI::Instance()->GetFactory()->GetPlatform();
}

// Each file the sound hook reports, in order; init clears it for every test.
QStringList g_aSounds;
void NoteSound(const QString& sFile)
{
    g_aSounds << sFile;
}

// Counts the times a widget is shown.
class CShowCounter : public QObject {
public:
    int m_iShown = 0;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Show)
            ++m_iShown;
        // The filter only counts; it passes every event on unchanged.
        return QObject::eventFilter(pWatched, pEvent);
    }
};

int Count(const QStringList& aLines, const QString& sPart)
{
    // Counts the lines that contain sPart anywhere, so "Room.Release" also matches "Room.Release
    // game=0".
    return int(aLines.filter(sPart).size());
}

// The names under a group row of a player list, in order.
// The names under a group; in a flat list (a plug-in lobby's room) the top-level rows,
// where the host is the row marked " [Host]".
QStringList Group(CPlayerList* pList, const QString& sGroup)
{
    QStringList aNames;
    if (QTreeWidgetItem* pGroup = pList->GetGroup(sGroup)) {
        for (int i = 0; i < pGroup->childCount(); ++i)
            aNames << pGroup->child(i)->text(1);
        return aNames;
    }
    // A flat list marks its host with this suffix: "bob [Host]" is returned as "bob" for "Host".
    const QString sMark = QStringLiteral(" [Host]");
    const bool bHost = sGroup == QLatin1String("Host");
    for (int i = 0; i < pList->topLevelItemCount(); ++i) {
        const QString sText = pList->topLevelItem(i)->text(1);
        // Any group name other than "Host" picks the rows without the mark.
        if (sText.endsWith(sMark) == bHost)
            aNames << (bHost ? sText.chopped(sMark.size()) : sText);
    }
    return aNames;
}

// A label's text laid out as the label lays it out, the width of its contents.
void LayOutAs(QTextDocument& doc, const QLabel* pLabel)
{
    ::LayOutAs(doc, pLabel, pLabel->contentsRect().width());
    // Asking for the size makes the document lay itself out, so the blocks' layouts hold their
    // lines afterwards.
    doc.size();
}

// The lines of a label as it shows them, without the empty ones.
QStringList ShownLines(const QLabel* pLabel)
{
    QTextDocument doc;
    LayOutAs(doc, pLabel);
    QStringList aLines;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* pLayout = block.layout();
        for (int i = 0; i < pLayout->lineCount(); ++i) {
            const QTextLine line = pLayout->lineAt(i);
            // Line separators are removed and the text is trimmed, so a line that ends at a break
            // compares by its words alone.
            aLines << block.text().mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator).trimmed();
        }
    }
    aLines.removeAll(QString());
    return aLines;
}

// What a label's text needs beyond the label's contents: empty when it has room.
QString Overflow(const QLabel* pLabel)
{
    QTextDocument doc;
    LayOutAs(doc, pLabel);
    const QRect contents = pLabel->contentsRect();
    // Fits when both the ideal width and the height are within the contents; otherwise the text
    // names the label and both sizes for the failure output.
    if (doc.idealWidth() <= contents.width() && doc.size().height() <= contents.height())
        return QString();
    return QStringLiteral("%1 needs %2 x %3 in %4 x %5")
        .arg(pLabel->objectName())
        .arg(doc.idealWidth())
        .arg(doc.size().height())
        .arg(contents.width())
        .arg(contents.height());
}

// The header as it reads: the title (over as many lines as it takes), the state word
// and the players.
QStringList Header(const QLabel* pTitle)
{
    QTextDocument doc;
    doc.setHtml(pTitle->text());
    const QStringList aLines = doc.toPlainText().split(QLatin1Char('\n'));
    // With fewer than three lines there is no title above the state word and the player count, so
    // the lines come back as they are.
    if (aLines.size() < 3)
        return aLines;
    // Everything above the last two lines is joined with spaces, so a title that wraps compares as
    // one string.
    return {aLines.mid(0, aLines.size() - 2).join(QLatin1Char(' ')), aLines.at(aLines.size() - 2), aLines.last()};
}

} // namespace

class tst_gameroom : public CLobbySuite {
    Q_OBJECT
public:
    // Every test runs against ROOM_WORLD unless it starts another world itself.
    tst_gameroom() : CLobbySuite(ROOM_WORLD) {}

private:
    CLobby* OpenConnected()
    {
        // Joins the Cards lobby record and gives the service 200 on the clock to answer before the
        // test goes on.
        CLobby* pLobby = Join(Cards());
        Tick(200);
        return pLobby;
    }
    // Joins or hosts a game and lets the service answer.
    CGameRoom* Enter(CLobby* pLobby, int iGame)
    {
        // Game indexes start at 0, while titles count from 1: index 6 is "Game 7".
        pLobby->glLaunchGame(iGame);
        Tick();
        // Null when the service turned the join down and the room is already gone.
        return pLobby->GetGameRoom();
    }
    int Id(CLobby* pLobby, const char* pName) { return pLobby->FindPlayerId(QString::fromUtf8(pName)); }
    // The word joiners that keep a link whole show nothing.
    static QString Plain(QTextEdit* pView) { return pView->toPlainText().remove(QChar(0x2060)); }
    // LogMark notes how long the log is now; LogSince returns only what was written after that
    // mark.
    int LogMark() { return int(m_env.ReadLog().size()); }
    QString LogSince(int iMark) { return m_env.ReadLog().mid(iMark); }

private slots:
    void initTestCase()
    {
        StartSuite();
        CGUI::Instance()->LoadSounds();
        // Every sound played is sent to NoteSound, so tests can count sounds without any audio.
        CGUI::Instance()->SetSoundHook(&NoteSound);
    }
    void cleanupTestCase()
    {
        // Clears the sound hook and the clock source, so neither outlives the suite.
        CGUI::Instance()->SetSoundHook(nullptr);
        CClock::SetSource(nullptr);
    }
    void init()
    {
        g_aSounds.clear();
        StartTest();
    }
    void cleanup()
    {
        CloseWindows();
        // Runs the deferred deletions, so rooms that were closed are really gone before the checks
        // below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(CGUI::Instance()->GetLobbies().isEmpty());
        // Every test has to leave no room connection open.
        QCOMPARE(NaviroControl::OpenConnections(QStringLiteral("room")), 0);
    }

    void hostingOpensTheRoom()
    {
        CLobby* pLobby = OpenConnected();
        CGameRoom* pRoom = Enter(pLobby, 6);
        QVERIFY(pRoom);
        QVERIFY(pRoom->isVisible());
        QVERIFY(pRoom->IsJoined());
        QVERIFY(pRoom->IsHost());
        QCOMPARE(pRoom->GetHostId(), pLobby->GetLocalPlayerId());
        // Hosting game 6 titles the room "Game 7" with the local user's own game title.
        QCOMPARE(pRoom->windowTitle(), QStringLiteral("Game 7: bob's game"));
        // Players 1/4: the host alone, in a room of four (perroom=4).
        QCOMPARE(Header(pRoom->lblTitle), QStringList({"bob's game", "Waiting", "Players 1/4"}));
        QCOMPARE(Group(pRoom->PlayerList, QStringLiteral("Host")), QStringList({QStringLiteral("bob")}));
        // The host is listed under Host and not again under Players.
        QVERIFY(Group(pRoom->PlayerList, QStringLiteral("Players")).isEmpty());
        QCOMPARE(Plain(pRoom->Chat), QStringLiteral("<bob has entered the Game>"));
        QVERIFY(!pRoom->qpbSettings->isHidden());
        QCOMPARE(pRoom->qpbLaunch->text(), QStringLiteral("Launch"));
        QVERIFY(pRoom->qpbLaunch->isEnabled());
        // The invitation entry names the lobby and the game as the user counts it.
        QCOMPARE(pRoom->GetInviteAction()->text(), QStringLiteral("Cards: Room 1 - Game 7"));
    }

    // The room is titled before it shows: a window manager may keep the title a window
    // maps with, and a title set just after stays unseen in its frame and the task bar.
    void shownWithItsTitle_data()
    {
        QTest::addColumn<int>("game");
        // An empty room column either hosts game 6 or joins a room the world already has.
        QTest::addColumn<QString>("room");      // a room of the world's to join; none: hosted
        QTest::newRow("hosting") << 6 << QString();
        QTest::newRow("joining, markup and &") << 0 << QString();
        QTest::newRow("joining, non-ASCII and %1")
            << 6 << QStringLiteral("room lobby=\"Room 1\" number=6 title=\"Zo\u00eb's %1 \u00fcber %2\" members=Hal");
    }
    void shownWithItsTitle()
    {
        QFETCH(int, game);
        QFETCH(QString, room);
        QVERIFY(room.isEmpty() || NaviroControl::ExtendScenario(room));
        CLobby* pLobby = OpenConnected();
        // Each room window's title as it is shown.
        struct CShowTitles : QObject {
            QStringList aTitles;
            bool eventFilter(QObject* pObject, QEvent* pEvent) override
            {
                // Records the title at each Show of a room window; returning false lets the event
                // go on.
                if (pEvent->type() == QEvent::Show && qobject_cast<CGameRoom*>(pObject))
                    aTitles << static_cast<CGameRoom*>(pObject)->windowTitle();
                return false;
            }
        } shown;
        // Installed on the application only while entering, so only this room's Show is caught.
        qApp->installEventFilter(&shown);
        CGameRoom* pRoom = Enter(pLobby, game);
        qApp->removeEventFilter(&shown);
        QVERIFY(pRoom && pRoom->isVisible());
        QVERIFY(pRoom->windowTitle().startsWith(QStringLiteral("Game %1: ").arg(game + 1)));
        // Exactly one Show, and it already carried the final title.
        QCOMPARE(shown.aTitles, QStringList{pRoom->windowTitle()});
    }

    void joiningOpensTheRoom()
    {
        CLobby* pLobby = OpenConnected();
        CGameRoom* pRoom = Enter(pLobby, 0);
        QVERIFY(pRoom && pRoom->isVisible());
        QVERIFY(!pRoom->IsHost());
        QCOMPARE(pRoom->GetHostId(), Id(pLobby, "Ann"));
        // The window title shows the title as it is; the header shows it as text.
        QCOMPARE(pRoom->windowTitle(), QStringLiteral("Game 1: Ann's <table> & co"));
        // Players 3/4: Ann, Bob and the joining bob.
        QCOMPARE(Header(pRoom->lblTitle), QStringList({"Ann's <table> & co", "Waiting", "Players 3/4"}));
        QCOMPARE(Group(pRoom->PlayerList, QStringLiteral("Host")), QStringList({QStringLiteral("Ann")}));
        // Bob and bob are two different players; the local user is the lowercase one.
        QCOMPARE(Group(pRoom->PlayerList, QStringLiteral("Players")),
                 QStringList({QStringLiteral("Bob"), QStringLiteral("bob")}));
        // Only the user's own arrival is written when the room opens.
        QCOMPARE(Plain(pRoom->Chat), QStringLiteral("<bob has entered the Game>"));
        // The description is the host's text: shown as text, its web address a link.
        QCOMPARE(Plain(pRoom->lblDescription), QStringLiteral("Bring <b>snacks</b> & read http://example.com/rules"));
        // The address in the description has been turned into a link.
        QVERIFY(pRoom->lblDescription->toHtml().contains(QStringLiteral("href=\"http://example.com/rules\"")));
        QTextDocument settings;
        settings.setHtml(pRoom->lblSettings->text());
        QCOMPARE(settings.toPlainText().trimmed(),
                 QStringLiteral("Settings\nRated: No\nLocked: No\nClan Only: No\nAnti-Cheat: No"));
        // A member neither sets the room up nor launches it while it waits.
        QVERIFY(pRoom->qpbSettings->isHidden());
        QCOMPARE(pRoom->qpbLaunch->text(), QStringLiteral("Launch Again"));
        // The game is waiting, so a member cannot ask to launch again.
        QVERIFY(!pRoom->qpbLaunch->isEnabled());
        // A non-host sends no room record.
        QCOMPARE(Count(NaviroControl::Journal(), QStringLiteral("Lobby.UpdateGame")), 0);
    }

    void closingAndJoiningAgain()
    {
        CLobby* pLobby = OpenConnected();
        QPointer<CGameRoom> pRoom = Enter(pLobby, 0);
        QVERIFY(pRoom);
        // Exit clears the lobby's room at once; the window itself is deleted later.
        pRoom->qpbExit->click();
        QVERIFY(!pLobby->GetGameRoom());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The QPointer turns null only after the deferred deletion has run.
        QVERIFY(!pRoom);
        Tick();
        // Only after Tick has the service taken the local user out of game 0.
        QVERIFY(!pLobby->IsPlayerInGame(0, pLobby->GetLocalPlayerId()));
        QCOMPARE(Count(NaviroControl::Journal(), QStringLiteral("Room.Release game=0")), 1);

        pRoom = Enter(pLobby, 0);
        QVERIFY(pRoom && pRoom->isVisible());
        QCOMPARE(Group(pRoom->PlayerList, QStringLiteral("Players")),
                 QStringList({QStringLiteral("Bob"), QStringLiteral("bob")}));
        QCOMPARE(Plain(pRoom->Chat), QStringLiteral("<bob has entered the Game>"));
        // Joining again opens one room connection, not two.
        QCOMPARE(NaviroControl::OpenConnections(QStringLiteral("room")), 1);
    }

    void everyWayOutReleasesTheConnectionOnce_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("exit button") << "exit";
        QTest::newRow("window closed") << "close";
        QTest::newRow("kicked") << "kick";
        QTest::newRow("dropped by a refresh") << "refresh";
        QTest::newRow("lobby window closed") << "lobby";
        QTest::newRow("error, then exit in the same poll") << "error";
    }
    void everyWayOutReleasesTheConnectionOnce()
    {
        QFETCH(QString, way);
        QPointer<CLobby> pLobby = OpenConnected();
        QPointer<CGameRoom> pRoom = Enter(pLobby, 0);
        QVERIFY(pRoom);
        // Cleared after entering, so only the release made on the way out is counted.
        NaviroControl::ClearJournal();
        if (way == QLatin1String("exit")) {
            pRoom->qpbExit->click();
        } else if (way == QLatin1String("close")) {
            pRoom->close();
        } else if (way == QLatin1String("kick")) {
            QVERIFY(NaviroControl::Inject(QStringLiteral("room kick")));
            Tick();
        } else if (way == QLatin1String("refresh")) {
            // Game 0 with no players, followed by the end of a refresh, drops the game and so the
            // room.
            const PlayerIdList noPlayers = {0, {0}};
            pLobby->GamePlayers(0, &noPlayers);
            pLobby->NetworkEvent(LNE_RefreshLobbyStateEnd, 0);
        } else if (way == QLatin1String("lobby")) {
            pLobby->close();
        } else {
            // Both errors are queued before one Tick, so they arrive in the same poll.
            QVERIFY(NaviroControl::Inject(QStringLiteral("room error 6")));
            QVERIFY(NaviroControl::Inject(QStringLiteral("room error 1")));
            Tick();
            // The first error may already have closed the room, so procExit runs only on a room
            // that still exists.
            if (pRoom)
                pRoom->procExit();
        }
        // A lobby window going takes its room with it, one deletion later.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!pRoom);
        QCOMPARE(Count(NaviroControl::Journal(), QStringLiteral("Room.Release")), 1);
        // In the lobby row the lobby itself is gone.
        QVERIFY(!pLobby || !pLobby->GetGameRoom());
        // At most one box, over the lobby window.
        QVERIFY(VisibleBoxes().size() <= 1);
    }

    // Escape leaves nothing: pressed once too often after a picker or a menu over the
    // room closed, it would have left the room and its game without a word. The room, its
    // connection and the line being typed stay.
    void escapeKeepsTheRoom_data()
    {
        QTest::addColumn<QString>("from");
        QTest::newRow("chat line") << "ChatSend";
        QTest::newRow("player list") << "PlayerList";
        QTest::newRow("chat view") << "Chat";
        // An empty name means the room window itself.
        QTest::newRow("window") << QString();
    }
    void escapeKeepsTheRoom()
    {
        QFETCH(QString, from);
        CLobby* pLobby = OpenConnected();
        QPointer<CGameRoom> pRoom = Enter(pLobby, 0);
        QVERIFY(pRoom);
        QVERIFY(ShowActive(pRoom));
        // Markup, quotes, %1 and a right-to-left override, to show the typed line is kept exactly
        // as it was.
        const QString sTyped = QStringLiteral("gl <b>\"hf\"</b> & %1 \u202e\u00fcber");
        pRoom->ChatSend->setText(sTyped);
        QWidget* pFrom = from.isEmpty() ? pRoom.data() : pRoom->findChild<QWidget*>(from);
        QVERIFY(pFrom);
        // Focus is set so the Escape key goes to that widget.
        pFrom->setFocus(Qt::TabFocusReason);
        NaviroControl::ClearJournal();
        QTest::keyClick(pFrom, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Deferred deletions and one Tick have run, so any release caused by Escape would show up
        // below.
        Tick();
        QVERIFY(pRoom);
        QVERIFY(pRoom->isVisible());
        QCOMPARE(pLobby->GetGameRoom(), pRoom.data());
        QCOMPARE(Count(NaviroControl::Journal(), QStringLiteral("Room.Release")), 0);
        QCOMPARE(pRoom->ChatSend->text(), sTyped);
    }

    void errorBoxes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // "join N" joins room N of the world, which refuses it; the other rows inject into a room
        // that is open.
        QTest::newRow("0 wrong password") << "join 1" << "Unable to join room" << "Access Denied! Your password was incorrect.";
        QTest::newRow("1 full") << "join 2" << "Unable to join room" << "Access Denied! Game is full.";
        QTest::newRow("2 clan only") << "join 3" << "Unable to join room" << "Access Denied! Clan members only in this room.";
        QTest::newRow("3 kicked before") << "join 5" << "Lobby Message" << "You were kicked from the room";
        QTest::newRow("5 started") << "join 4" << "Lobby Message" << "The game has already started.";
        QTest::newRow("3 kicked while in") << "room kick" << "Lobby Message" << "You were kicked from the room";
        // Unknown codes are written in hex, right-aligned in eight columns after one space: 4
        // shows as seven spaces and then 4, 0x40000001 as 40000001.
        QTest::newRow("4") << "room error 4" << "System Error" << "Unknown Error.\n\nError Code:        4";
        QTest::newRow("6") << "room error 6" << "System Error" << "Unknown Error.\n\nError Code:        6";
        QTest::newRow("40000001") << "room error 0x40000001" << "System Error" << "Unknown Error.\n\nError Code: 40000001";
        QTest::newRow("ffffffff") << "room error 0xffffffff" << "System Error" << "Unknown Error.\n\nError Code: ffffffff";
    }
    void errorBoxes()
    {
        QFETCH(QString, how);
        QFETCH(QString, title);
        QFETCH(QString, text);
        CLobby* pLobby = OpenConnected();
        QPointer<CGameRoom> pRoom;
        CShowCounter shown;
        const bool bRefusal = how.startsWith(QLatin1String("join "));
        if (bRefusal) {
            // Drops "join " to get the room number.
            const int iGame = how.mid(5).toInt();
            // The locked room asks for its password: a wrong one.
            QTimer::singleShot(0, pLobby, [pLobby] {
                if (QDialog* pPrompt = pLobby->findChild<QDialog*>(QStringLiteral("Password"))) {
                    pPrompt->findChild<QLineEdit*>(QStringLiteral("lePassword"))->setText(QStringLiteral("nope"));
                    pPrompt->findChild<QPushButton*>(QStringLiteral("pbEnter"))->click();
                }
            });
            pLobby->glLaunchGame(iGame);
            // The room exists before the service answers, so Show events can be counted from this
            // point.
            pRoom = pLobby->GetGameRoom();
            QVERIFY(pRoom);
            pRoom->installEventFilter(&shown);
            Tick();
        } else {
            pRoom = Enter(pLobby, 0);
            QVERIFY(pRoom && pRoom->isVisible());
            QVERIFY(NaviroControl::Inject(how));
            Tick();
        }
        const QList<QMessageBox*> aBoxes = VisibleBoxes();
        QCOMPARE(aBoxes.size(), 1);
        QCOMPARE(aBoxes.first()->windowTitle(), title);
        QCOMPARE(aBoxes.first()->text(), text);
        QCOMPARE(aBoxes.first()->icon(), QMessageBox::Critical);
        // The box belongs to the lobby, not to the room, so it can outlive the room.
        QCOMPARE(aBoxes.first()->parentWidget(), pLobby);
        QVERIFY(!pLobby->GetGameRoom());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!pRoom);
        // The box outlives the room; a refused room never showed.
        QCOMPARE(VisibleBoxes().size(), 1);
        if (bRefusal)
            QCOMPARE(shown.m_iShown, 0);
        QCOMPARE(NaviroControl::OpenConnections(QStringLiteral("room")), 0);
        // The lobby may join again at once.
        CloseBoxes();
        // Once the box is closed, hosting works at once, with no stale state from the refused
        // join.
        QVERIFY(Enter(pLobby, 6));
    }

    void passwordsStayOutOfTheLog()
    {
        CLobby* pLobby = OpenConnected();
        // Enters the right password for locked room 1 if the prompt is open.
        QTimer::singleShot(0, pLobby, [pLobby] {
            if (QDialog* pPrompt = pLobby->findChild<QDialog*>(QStringLiteral("Password"))) {
                pPrompt->findChild<QLineEdit*>(QStringLiteral("lePassword"))->setText(QStringLiteral("Zq9pass"));
                pPrompt->findChild<QPushButton*>(QStringLiteral("pbEnter"))->click();
            }
        });
        const int iMark = LogMark();
        CGameRoom* pRoom = Enter(pLobby, 1);
        QVERIFY(pRoom && pRoom->isVisible());
        // The room knows its password; the log never shows it.
        QCOMPARE(FieldText::Read(pRoom->GetGameDesc().password), QStringLiteral("Zq9pass"));
        QVERIFY(pRoom->lblSettings->text().contains(QStringLiteral("Locked: Yes")));
        const QString sLog = LogSince(iMark);
        // The log shows the field in masked form, never the password itself.
        QVERIFY(sLog.contains(QStringLiteral("pword=*******")));
        QVERIFY2(!sLog.contains(QStringLiteral("Zq9pass")), qPrintable(sLog));
    }

    void typedLines_data()
    {
        QTest::addColumn<int>("access");
        QTest::addColumn<bool>("gold");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("sent");
        const auto Chat = [](int iChannel, const QString& sText) {
            QString sQuoted = sText;
            sQuoted.replace(QLatin1Char('"'), QLatin1String("\\\""));
            // Builds the journal line a row expects, with quotes escaped the way the journal
            // writes them.
            return QStringList{QStringLiteral("Room.SendChat game=0 channel=%1 text=\"%2\"").arg(iChannel).arg(sQuoted)};
        };
        QTest::newRow("plain") << 0 << false << "hi all" << Chat(0, "hi all");
        QTest::newRow("non-ASCII") << 0 << false << QString::fromUtf8("Grüße ✓ 😀") << Chat(0, QString::fromUtf8("Grüße ✓ 😀"));
        QTest::newRow("hostile") << 0 << false << "<b>%1 & \"q\"</b>" << Chat(0, "<b>%1 & \"q\"</b>");
        // A leading @ sends to channel 1 without the @.
        QTest::newRow("clan") << 0 << false << "@ours" << Chat(1, "ours");
        // @ is checked before *, so the star stays in the text.
        QTest::newRow("clan keeps star") << 1 << false << "@*x" << Chat(1, "*x");
        QTest::newRow("clan alone") << 0 << false << "@" << Chat(1, "");
        // Access 0 without gold keeps the star and sends on channel 0.
        QTest::newRow("star, plain player") << 0 << false << "*hey" << Chat(0, "*hey");
        // A gold member, or access 1 or 3, sends *text on channel 2 without the star.
        QTest::newRow("star, gold member") << 0 << true << "*hey" << Chat(2, "hey");
        QTest::newRow("star, administrator") << 1 << false << "*hey" << Chat(2, "hey");
        QTest::newRow("star, plus moderator") << 3 << false << "*hey" << Chat(2, "hey");
        QTest::newRow("star inside") << 1 << false << "a*b" << Chat(0, "a*b");
        QTest::newRow("command the lobby runs") << 0 << false << "/kick Ann" << QStringList{"Lobby.Kick player=Ann reason=\"\""};
        // The lobby takes this command and nothing is sent.
        QTest::newRow("command the lobby takes") << 0 << false << "/dance" << QStringList();
        QTest::newRow("slash inside") << 0 << false << "a/b" << Chat(0, "a/b");
        // 500 characters are sent as 449.
        QTest::newRow("too long") << 0 << false << QString(500, QLatin1Char('x')) << Chat(0, QString(449, QLatin1Char('x')));
        // 448 x and a surrogate pair make 450 UTF-16 units; a cut at 449 would split the pair, so
        // the whole pair is dropped and 448 are sent.
        QTest::newRow("pair at the end") << 0 << false << QString(448, QLatin1Char('x')) + QString::fromUtf8("😀")
                                         << Chat(0, QString(448, QLatin1Char('x')));
    }
    void typedLines()
    {
        QFETCH(int, access);
        QFETCH(bool, gold);
        QFETCH(QString, typed);
        QFETCH(QStringList, sent);
        CLobby* pLobby = OpenConnected();
        CGameRoom* pRoom = Enter(pLobby, 0);
        QVERIFY(pRoom);
        // Set after entering, so the room reads them when it sends.
        pLobby->GetLocalPlayer()->access = access;
        pLobby->GetLocalPlayer()->goldMember = gold;
        NaviroControl::ClearJournal();
        pRoom->ChatSend->setText(typed);
        QTest::keyClick(pRoom->ChatSend, Qt::Key_Return);
        QVERIFY(pRoom->ChatSend->text().isEmpty());
        // Keeps only the chat and kick lines.
        QStringList aSent = NaviroControl::Journal().filter(QRegularExpression(QStringLiteral("^(Room\\.SendChat|Lobby\\.Kick)")));
        // Ann's numeric id is replaced by her name, so the rows need not know her id.
        aSent.replaceInStrings(QStringLiteral("player=%1 ").arg(Id(pLobby, "Ann")), QStringLiteral("player=Ann "));
        QCOMPARE(aSent, sent);
    }

    void emptyLineSendsNothing()
    {
        CLobby* pLobby = OpenConnected();
        CGameRoom* pRoom = Enter(pLobby, 0);
        NaviroControl::ClearJournal();
        // An empty line sends nothing.
        pRoom->qpbSend->click();
        QCOMPARE(Count(NaviroControl::Journal(), QStringLiteral("Room.SendChat")), 0);
    }

    // The smiley button opens the picker beside it, wholly on the screen; the code chosen by keys
    // is appended at the end of the line, wherever the cursor is, and the keys go back to the line.
    void smileyButtonAppends()
    {
        CGUI::Instance()->LoadSmileys();
        const QStringList aCodes = CGUI::Instance()->GetSmileyCodes();
        QVERIFY(!aCodes.isEmpty());
        CLobby* pLobby = OpenConnected();
        CGameRoom* pRoom = Enter(pLobby, 0);
        pRoom->ChatSend->setText(QStringLiteral("good game"));
        // The cursor is at the start, to show that the code is still appended at the end.
        pRoom->ChatSend->setCursorPosition(0);
        QPushButton* pSmiley = pRoom->tbSmiley;
        // Return chooses the first code; Escape afterwards adds nothing, so the expected text
        // stays the same on both passes.
        for (bool bChoose : {true, false}) {
            // Taken by keys: beside its button, on the screen; Return picks, Escape closes.
            const QString sMisplaced = PickSmileyByKeys(pSmiley, {bChoose ? Qt::Key_Return : Qt::Key_Escape});
            QVERIFY2(sMisplaced.isEmpty(), qPrintable(sMisplaced));
            QCOMPARE(pRoom->ChatSend->text(), QStringLiteral("good game") + aCodes.first());
            QCOMPARE(pRoom->ChatSend->window()->focusWidget(), pRoom->ChatSend);
        }
        // Nothing is sent until the user sends it.
        QCOMPARE(Count(NaviroControl::Journal(), QStringLiteral("Room.SendChat")), 0);
    }

    void sentLineComesBack()
    {
        CLobby* pLobby = OpenConnected();
        CGameRoom* pRoom = Enter(pLobby, 0);
        pRoom->ChatSend->setText(QStringLiteral("<i>hello</i> & %1"));
        pRoom->qpbSend->click();
        // Nothing is written locally; the line appears only once the service sends it back.
        QCOMPARE(Plain(pRoom->Chat), QStringLiteral("<bob has entered the Game>"));
        Tick();
        // Markup and %1 show as plain text.
        QCOMPARE(Plain(pRoom->Chat), QStringLiteral("<bob has entered the Game>\n<bob> <i>hello</i> & %1"));
    }

    void receivedLines()
    {
        CLobby* pLobby = OpenConnected();
        QPointer<CGameRoom> pRoom = Enter(pLobby, 0);
        QVERIFY(NaviroControl::Inject(QStringLiteral("room chat Ann 0 Grüße <u>all</u>")));
        // A sender of -1 is shown as <Server Message>.
        QVERIFY(NaviroControl::Inject(QStringLiteral("room chat -1 0 from the server")));
        // A sender the lobby has never heard of: logged and dropped.
        QVERIFY(NaviroControl::Inject(QStringLiteral("room rawchat 9999 0 ghost line")));
        QVERIFY(NaviroControl::Inject(QStringLiteral("room rawchat -7 0 another ghost")));
        const int iMark = LogMark();
        Tick();
        QVERIFY(pRoom);
        QCOMPARE(Plain(pRoom->Chat), QString::fromUtf8("<bob has entered the Game>\n<Ann> Grüße <u>all</u>\n"
                                                       "<Server Message> from the server"));
        QVERIFY(LogSince(iMark).contains(QStringLiteral("from unknown player 9999; dropped")));
        QVERIFY(LogSince(iMark).contains(QStringLiteral("from unknown player -7; dropped")));
        // An ignored sender is not shown.
        pLobby->FindPlayerInfo(Id(pLobby, "Bob"))->ignored = true;
        QVERIFY(NaviroControl::Inject(QStringLiteral("room chat Bob 0 unseen")));
        Tick();
        QVERIFY(!Plain(pRoom->Chat).contains(QStringLiteral("unseen")));
    }

    void markupInANameIsText()
    {
        CLobby* pLobby = OpenConnected();
        CGameRoom* pRoom = Enter(pLobby, 0);
        QVERIFY(NaviroControl::Inject(QStringLiteral("lobby enter <b>Eve</b> 0")));
        Tick();
        QVERIFY(NaviroControl::Inject(QStringLiteral("room chat <b>Eve</b> 0 hi")));
        Tick();
        // The name's markup is shown as text in the join line and in the chat line.
        QCOMPARE(Plain(pRoom->Chat), QStringLiteral("<bob has entered the Game>\n<<b>Eve</b> has entered the Game>\n"
                                                    "<<b>Eve</b>> hi"));
        // The HTML holds the escaped name, so no bold tag was made from it.
        QVERIFY(!pRoom->Chat->toHtml().contains(QStringLiteral("<b>Eve")));
        QVERIFY(Group(pRoom->PlayerList, QStringLiteral("Players")).contains(QStringLiteral("<b>Eve</b>")));
    }

    void membersComeAndGo()
    {
        CLobby* pLobby = OpenConnected();
        CGameRoom* pRoom = Enter(pLobby, 0);
        QVERIFY(NaviroControl::Inject(QStringLiteral("lobby enter Hal 0")));
        Tick();
        QCOMPARE(Group(pRoom->PlayerList, QStringLiteral("Players")),
                 QStringList({QStringLiteral("Bob"), QStringLiteral("bob"), QStringLiteral("Hal")}));
        // Hal fills the room to 4/4.
        QVERIFY(pRoom->lblTitle->text().contains(QStringLiteral("Players 4/4")));
        // The host goes: the next in the game's list becomes the host.
        QVERIFY(NaviroControl::Inject(QStringLiteral("lobby exit Ann")));
        Tick();
        QCOMPARE(Group(pRoom->PlayerList, QStringLiteral("Host")), QStringList({QStringLiteral("Bob")}));
        QCOMPARE(Group(pRoom->PlayerList, QStringLiteral("Players")), QStringList({QStringLiteral("bob"), QStringLiteral("Hal")}));
        QCOMPARE(Plain(pRoom->Chat), QStringLiteral("<bob has entered the Game>\n<Hal has entered the Game>\n"
                                                    "<Ann has deserted the Game>"));
        QVERIFY(pRoom->lblTitle->text().contains(QStringLiteral("Players 3/4")));
        // A hidden player comes and goes without a line.
        QVERIFY(NaviroControl::Inject(QStringLiteral("lobby exit Hal")));
        Tick();
        QVERIFY(NaviroControl::Inject(QStringLiteral("lobby enter Hid 0")));
        Tick();
        // The service has Hid in the game, yet the chat shows no line for a hidden player either
        // way.
        QVERIFY(pLobby->IsPlayerInGame(0, Id(pLobby, "Hid")));
        QVERIFY(NaviroControl::Inject(QStringLiteral("lobby exit Hid")));
        Tick();
        QVERIFY(!Plain(pRoom->Chat).contains(QStringLiteral("Hid")));
        // The user becomes the host when the last one before him goes.
        QVERIFY(NaviroControl::Inject(QStringLiteral("lobby exit Bob")));
        Tick();
        // With Bob gone the local user is host, and gets the settings button and Launch.
        QVERIFY(pRoom->IsHost());
        QCOMPARE(Group(pRoom->PlayerList, QStringLiteral("Host")), QStringList({QStringLiteral("bob")}));
        QVERIFY(!pRoom->qpbSettings->isHidden());
        QCOMPARE(pRoom->qpbLaunch->text(), QStringLiteral("Launch"));
    }

    void hostKicksAMember()
    {
        CLobby* pLobby = OpenConnected();
        CGameRoom* pRoom = Enter(pLobby, 6);
        QVERIFY(NaviroControl::Inject(QStringLiteral("lobby enter Hal 6")));
        Tick();
        QVERIFY(Group(pRoom->PlayerList, QStringLiteral("Players")).contains(QStringLiteral("Hal")));
        pRoom->KickPlayer(Id(pLobby, "Hal"));
        // Kicking sends exactly one kick for game 6.
        QCOMPARE(Count(NaviroControl::Journal(), QStringLiteral("Room.Kick game=6 player=%1").arg(Id(pLobby, "Hal"))), 1);
        Tick();
        QVERIFY(Group(pRoom->PlayerList, QStringLiteral("Players")).isEmpty());
        QVERIFY(Plain(pRoom->Chat).endsWith(QStringLiteral("<Hal has deserted the Game>")));
        // Kicked is kicked: he cannot come back.
        QVERIFY(NaviroControl::Inject(QStringLiteral("lobby enter Hal 6")));
        Tick();
        // The service remembers the kick and refuses Hal when he tries again.
        QVERIFY(!pLobby->IsPlayerInGame(6, Id(pLobby, "Hal")));
    }

    void fullRoomSound_data()
    {
        QTest::addColumn<bool>("setting");
        QTest::addColumn<int>("sounds");
        QTest::newRow("on") << true << 1;
        QTest::newRow("off") << false << 0;
    }
    void fullRoomSound()
    {
        QFETCH(bool, setting);
        QFETCH(int, sounds);
        // The user setting decides whether a room that has just become full plays a sound.
        Platform()->SetBool("User", "SoundFull", setting);
        CLobby* pLobby = OpenConnected();
        CGameRoom* pRoom = Enter(pLobby, 0);
        QVERIFY(pRoom);
        // Three of four: nothing yet.
        QVERIFY(g_aSounds.isEmpty());
        QVERIFY(NaviroControl::Inject(QStringLiteral("lobby enter Hal 0")));
        Tick();
        // Hal makes room 0 four of four, so soundgame.wav plays once with the setting on, and no
        // other sound plays.
        QCOMPARE(g_aSounds.filter(QStringLiteral("soundgame.wav")).size(), sounds);
        QCOMPARE(g_aSounds.size(), sounds);
        // Below the population again: nothing.
        QVERIFY(NaviroControl::Inject(QStringLiteral("lobby exit Hal")));
        Tick();
        // Dropping below full and back does not play it again.
        QCOMPARE(g_aSounds.size(), sounds);
    }

    void storedDefaults_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("sentTitle");
        QTest::addColumn<QString>("sentPassword");
        QTest::newRow("plain") << "Evening game" << "pw" << "Evening game" << "pw";
        // A 32-character title is sent as 31 and a 20-character password as 19.
        QTest::newRow("32 and 20 characters") << QString(32, QLatin1Char('T')) << QString(20, QLatin1Char('p'))
                                              << QString(31, QLatin1Char('T')) << QString(19, QLatin1Char('p'));
        QTest::newRow("non-ASCII") << QString::fromUtf8("Grüße ✓") << QString::fromUtf8("pässwört")
                                   << QString::fromUtf8("Grüße ✓") << QString::fromUtf8("pässwört");
        // Only the quotes are escaped in the journal; %1, & and markup go through unchanged.
        QTest::newRow("hostile") << "<b>%1 & \"q\"</b>" << "%s&<" << "<b>%1 & \\\"q\\\"</b>" << "%s&<";
        QTest::newRow("no password") << "Open" << "" << "Open" << "";
    }
    void storedDefaults()
    {
        QFETCH(QString, title);
        QFETCH(QString, password);
        QFETCH(QString, sentTitle);
        QFETCH(QString, sentPassword);
        CLobby* pLobby = OpenConnected();
        // The key names come from the lobby, so each lobby keeps its own defaults.
        auto key = [pLobby](const char* pField) { return pLobby->RoomSettingKey(QLatin1String(pField)).toLocal8Bit(); };
        IPlatform* pPlatform = Platform();
        // This flag marks the defaults as saved; hostWithoutDefaultsSendsNothing shows that
        // without it nothing is sent.
        pPlatform->SetBool("Room", key("GameSettings").constData(), true);
        pPlatform->SetString("Room", key("GameTitle").constData(), title);
        pPlatform->SetString("Room", key("GameDescription").constData(), QStringLiteral("line one\nline <two>"));
        pPlatform->SetString("Room", key("GamePassword").constData(), password);
        // A population of 3 goes out as max=3 and later shows as Players 1/3.
        pPlatform->SetInt("Room", key("GamePop").constData(), 3);
        pPlatform->SetBool("Room", key("GameClanOnly").constData(), true);
        const int iMark = LogMark();
        CGameRoom* pRoom = Enter(pLobby, 6);
        QVERIFY(pRoom);
        const QStringList aSent = NaviroControl::Journal().filter(QStringLiteral("Lobby.UpdateGame"));
        QCOMPARE(aSent.size(), 1);
        // Exactly one record goes out when the room is hosted, carrying every stored field.
        QCOMPARE(aSent.first(),
                 QStringLiteral("Lobby.UpdateGame game=6 title=\"%1\" description=\"line one\\nline <two>\" password=\"%2\" "
                                "max=3 clanonly=1 state=0 anticheat=0 rated=0").arg(sentTitle, sentPassword));
        // The stored default stays where it is, whole.
        QString sStored;
        pPlatform->GetString("Room", key("GamePassword").constData(), &sStored);
        // The cut applies only to what is sent; the stored password keeps its full length.
        QCOMPARE(sStored, password);
        QVERIFY(!LogSince(iMark).contains(QStringLiteral("password: 1(") + password));
        // The service answers with the new record: the room shows it.
        Tick();
        QCOMPARE(Plain(pRoom->lblDescription), QStringLiteral("line one\nline <two>"));
        // The journal's escaping is undone so the compare is against what the room holds.
        QCOMPARE(FieldText::Read(pRoom->GetGameDesc().password), sentPassword.replace(QLatin1String("\\\""), QLatin1String("\"")));
        QVERIFY(pRoom->lblTitle->text().contains(QStringLiteral("Players 1/3")));
        QVERIFY(pRoom->lblSettings->text().contains(QStringLiteral("Clan Only: Yes")));
    }

    void hostWithoutDefaultsSendsNothing()
    {
        CLobby* pLobby = OpenConnected();
        Platform()->SetString("Room", pLobby->RoomSettingKey(QStringLiteral("GameTitle")).toLocal8Bit().constData(),
                              QStringLiteral("not marked as saved"));
        QVERIFY(Enter(pLobby, 6));
        Tick();
        QCOMPARE(Count(NaviroControl::Journal(), QStringLiteral("Lobby.UpdateGame")), 0);
    }

    void descriptionLinksOpenOnlyWebPages()
    {
        CLobby* pLobby = OpenConnected();
        CGameRoom* pRoom = Enter(pLobby, 0);
        CUrlRecorder recorder;
        const char* apSchemes[] = {"http", "https", "file", "javascript", "kavo", "mailto"};
        // A handler for every scheme tried, so any link that gets opened is recorded instead of
        // launched.
        for (const char* pScheme : apSchemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(pScheme), &recorder, "open");
        for (const char* pLink : {"http://example.com/rules", "HTTPS://example.com/a?b=1", "file:///etc/passwd",
                                  "javascript:alert(1)", "kavo://h:99/?game=1", "mailto:x@example.com", "rules.html"})
            emit pRoom->lblDescription->anchorClicked(QUrl(QString::fromLatin1(pLink)));
        for (const char* pScheme : apSchemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(pScheme));
        // Only http and https are opened, and the scheme comes out in lower case; file,
        // javascript, the program's link, mailto and a relative link are not.
        QCOMPARE(recorder.m_aOpened, QStringList({QStringLiteral("http://example.com/rules"),
                                                  QStringLiteral("https://example.com/a?b=1")}));
    }

    // A keyboard user passes over the description with one Tab either way; Ctrl+Down
    // selects its first link and Return opens what a click on it opens, and only that.
    void descriptionByKeys_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("opened"); // empty: nothing
        // Only the first link counts; the second is there to show that Ctrl+Down selects the
        // first.
        QTest::newRow("web page") << "Bring snacks & read http://example.com/rules or http://example.com/more"
                                  << "http://example.com/rules";
        QTest::newRow("non-ASCII") << QStringLiteral("Zo\u00eb: http://example.com/gr\u00fc\u00df/\u5f20 und http://example.com/b")
                                   << "http://example.com/gr%C3%BC%C3%9F/%E5%BC%A0";
        QTest::newRow("hostile") << QStringLiteral("<b>%1</b> & \"q\" \u202e http://x.example/a/%1/<b>&\"q\"/\u202e/c end")
                                 << "http://x.example/a/%251/%3Cb%3E&%22q%22/%E2%80%AE/c";
        // A program link gets selected but not opened, even though a kavo handler is recording.
        QTest::newRow("program link") << "join kavo://h:99/?game=1 now" << QString();
    }
    void descriptionByKeys()
    {
        QFETCH(QString, description);
        QFETCH(QString, opened);
        CLobby* pLobby = OpenConnected();
        CGameRoom* pRoom = Enter(pLobby, 0);
        GameDesc desc = pRoom->GetGameDesc();
        FieldText::Write(desc.description, description);
        // The new description is applied as a fresh game record would be.
        pRoom->GameDescription(&desc);
        // Key events reach the view only once its window is active.
        QApplication::setActiveWindow(pRoom);
        QVERIFY(QTest::qWaitForWindowActive(pRoom));
        QTextBrowser* pView = pRoom->lblDescription;
        const int iLink = LinkKeys::FirstLink(pView->document());
        QVERIFY(iLink >= 0);
        const QString sWrong = LinkKeys::TabPassesOver(pView);
        QVERIFY2(sWrong.isEmpty(), qPrintable(sWrong));
        CUrlRecorder recorder{"http", "https", "kavo"};
        QTest::keyClick(pView, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(pView->textCursor().selectionStart(), iLink);
        QTest::keyClick(pView, Qt::Key_Return);
        // The link is expected to be opened once by Return and once more by the click, or never at
        // all.
        const QStringList aOnce = opened.isEmpty() ? QStringList() : QStringList({opened});
        QCOMPARE(recorder.m_aOpened, aOnce);
        // A click on the link's second character has to open the same thing once more.
        LinkKeys::ClickAt(pView, iLink + 1);
        QCOMPARE(recorder.m_aOpened, aOnce + aOnce);
        QVERIFY(pRoom->isVisible());
    }

    void gameRecordTexts_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("word");
        QTest::newRow("waiting") << 0 << "Waiting";
        QTest::newRow("playing") << 1 << "Playing";
        QTest::newRow("other") << 2 << "Playing";
        // Only state 0 reads "Waiting"; every other state, -1 included, reads "Playing".
        QTest::newRow("negative") << -1 << "Playing";
    }
    void gameRecordTexts()
    {
        QFETCH(int, state);
        QFETCH(QString, word);
        CLobby* pLobby = OpenConnected();
        CGameRoom* pRoom = Enter(pLobby, 0);
        pLobby->GameField(0, 0, state);
        QCOMPARE(Header(pRoom->lblTitle), QStringList({"Ann's <table> & co", word, "Players 3/4"}));
        // A member may ask to launch again only while the game is played.
        QCOMPARE(pRoom->qpbLaunch->isEnabled(), state == 1);
    }

    void lookUpsSurviveAGameThatIsGone()
    {
        CLobby* pLobby = OpenConnected();
        CGameRoom* pRoom = Enter(pLobby, 6);
        QVERIFY(pRoom);
        // The lobby drops the game (as a refresh does) while the room is still open.
        const PlayerIdList noPlayers = {0, {0}};
        // Taking every player out of game 6 makes the lobby drop the game while the room stays
        // open.
        pLobby->GamePlayers(6, &noPlayers);
        QVERIFY(!pLobby->HasGame(6));
        // With no game record the host id is -1, and nobody, the local user included, counts as
        // host.
        QCOMPARE(pRoom->GetHostId(), -1);
        QVERIFY(!pRoom->IsHost());
        QVERIFY(!pRoom->IsHostPlayer(-1));
        pRoom->UpdateTitle();
        QVERIFY(pRoom->lblTitle->text().contains(QStringLiteral("Players 0/4")));
        // A join confirmation for a game the lobby does not hold shows the room, empty.
        pRoom->NetworkEvent(0);
        pRoom->PlayerField(pLobby->GetLocalPlayerId());
        pRoom->PlayerConnect(12345);
        pRoom->PlayerDisconnect(12345, true);
    }

    void boardTakesTheDescriptionsPlace()
    {
        // Qt has nothing to say about the board's layout.
        CWarningRecorder warnings;
        QString sError;
        // Adds a lobby whose game id is testgame, a module whose factory says it has a board.
        QVERIFY2(StartWorld(ROOM_WORLD + QStringLiteral("lobby name=Board group=Cards host=h port=97 rooms=4 perroom=4 "
                                                        "gid=testgame mode=1\n"), &sError), qPrintable(sError));
        CLobby* pLobby = Join(Record(QStringLiteral("Board"), QStringLiteral("Cards"), QStringLiteral("h"), 97,
                                     QStringLiteral("testgame"), 1, 4));
        Tick(200);
        CGameRoom* pRoom = Enter(pLobby, 0);
        QVERIFY(pRoom && pRoom->isVisible());
        QVERIFY(pRoom->GetGame());
        // A plug-in game's room lists its players flat, the host marked.
        QVERIFY(!pRoom->PlayerList->GetGroup(QStringLiteral("Host")));
        QCOMPARE(pRoom->PlayerList->topLevelItemCount(), 1);
        QCOMPARE(pRoom->PlayerList->topLevelItem(0)->text(1), QStringLiteral("bob [Host]"));
        // A room with a board switches to the "vbox" layout, with the board in a scroll area where
        // the description was.
        QCOMPARE(pRoom->layout()->objectName(), QStringLiteral("vbox"));
        QScrollArea* pArea = pRoom->findChild<QScrollArea*>(QStringLiteral("BoardGameArea"));
        QVERIFY(pArea && pArea->widget());
        QVERIFY(pRoom->groupBox->isHidden());
        QVERIFY(pRoom->lblSettings->isHidden());
        // Chat and player list are capped at 60 high, leaving the height to the board.
        QCOMPARE(pRoom->Chat->sizeHint().height(), 60);
        QCOMPARE(pRoom->PlayerList->sizeHint().height(), 60);
        // A lobby whose game has no board keeps the description.
        CloseLobbies();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(StartWorld(ROOM_WORLD, &sError), qPrintable(sError));
        pRoom = Enter(OpenConnected(), 0);
        QVERIFY(pRoom);
        QVERIFY(!pRoom->GetGame());
        QVERIFY(!pRoom->findChild<QScrollArea*>(QStringLiteral("BoardGameArea")));
        // Without a board the room keeps its hboxLayout and the description group.
        QCOMPARE(pRoom->layout(), pRoom->hboxLayout);
        QVERIFY(!pRoom->groupBox->isHidden());
        QCOMPARE(warnings.Matching(QStringLiteral("QLayout")), QStringList());
    }

    // The left column in the program's skin: one setting a line, and a title broken only
    // between its words (a word too wide for the column elided, the whole title then in
    // the header's tool tip, as text).
    void leftColumnReadsOneValueALine_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("elided");
        QTest::newRow("plain") << "Evening game" << false << false;
        QTest::newRow("non-ASCII") << QString::fromUtf8("Café <i>x</i> für Grüße") << true << false;
        QTest::newRow("hostile") << "<b>%1 & \"q\"</b> a&amp;b" << false << false;
        // One word too wide for the column, so it is elided.
        QTest::newRow("hostile, one long word") << "<b>Donaudampfschiffahrt&%1</b>" << true << true;
        QTest::newRow("many words") << "WWWW WWWW WWWW WWWW WWWW WWWW" << false << false;
    }
    void leftColumnReadsOneValueALine()
    {
        QFETCH(QString, title);
        QFETCH(bool, on);
        QFETCH(bool, elided);
        // Kept for the whole test, so the labels are laid out in the program's skin.
        CProgramSkin skin;
        CLobby* pLobby = OpenConnected();
        CGameRoom* pRoom = Enter(pLobby, 6);
        QVERIFY(pRoom && pRoom->isVisible());
        GameDesc desc = pRoom->GetGameDesc();
        FieldText::Write(desc.title, title);
        // All four flags are set together, so every settings line reads the same value.
        desc.rated = desc.hasPassword = desc.clanOnly = desc.antiCheat = on ? 1 : 0;
        pRoom->GameDescription(&desc);
        // Activating the layout gives the labels their final sizes before anything is measured.
        pRoom->layout()->activate();

        const QString sValue = QLatin1String(on ? "Yes" : "No");
        QCOMPARE(Overflow(pRoom->lblSettings), QString());
        QCOMPARE(Overflow(pRoom->lblTitle), QString());
        QCOMPARE(ShownLines(pRoom->lblSettings),
                 QStringList({"Settings", "Rated: " + sValue, "Locked: " + sValue, "Clan Only: " + sValue,
                              "Anti-Cheat: " + sValue}));

        const QStringList aShown = ShownLines(pRoom->lblTitle);
        QVERIFY(aShown.size() >= 3);
        QCOMPARE(aShown.mid(aShown.size() - 2), QStringList({"Waiting", "Players 1/4"}));
        // Every title line holds whole words of the title, in order, up to an elided one.
        const QStringList aWords = title.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        int iWord = 0;
        bool bElided = false;
        for (const QString& sLine : aShown.mid(0, aShown.size() - 2)) {
            QVERIFY2(!bElided, qPrintable(aShown.join(u'|')));
            for (const QString& sPart : sLine.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                QVERIFY2(!bElided, qPrintable(aShown.join(u'|')));
                // An elided word ends in an ellipsis and must start like the title's word at that
                // place; nothing may follow it.
                if (sPart.endsWith(QChar(0x2026))) {
                    QVERIFY2(aWords.value(iWord).startsWith(sPart.chopped(1)), qPrintable(aShown.join(u'|')));
                    bElided = true;
                } else {
                    QCOMPARE(sPart, aWords.value(iWord));
                }
                ++iWord;
            }
        }
        QCOMPARE(bElided, elided);
        if (!elided)
            QCOMPARE(iWord, aWords.size());
        QTextDocument tip;
        tip.setHtml(pRoom->lblTitle->toolTip());
        // The tool tip carries the title as plain text only when a word was elided; otherwise it
        // stays empty.
        QCOMPARE(tip.toPlainText(), elided ? title : QString());
        const QString sShots = qEnvironmentVariable("KAVORIA_SCREENSHOT_DIR");
        if (!sShots.isEmpty()) {
            // Runs of non-word characters in the row's tag become "-", to name the picture file.
            const QString sTag = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("-"));
            QVERIFY(pRoom->grab().save(sShots + QStringLiteral("/roomcolumn-%1.png").arg(sTag)));
        }
        // A larger font (another skin) lays the header out again.
        QFont larger = pRoom->lblTitle->font();
        // A font one and a half times larger must still fit once the layout runs again.
        larger.setPointSizeF(larger.pointSizeF() * 1.5);
        pRoom->lblTitle->setFont(larger);
        pRoom->layout()->activate();
        QCOMPARE(Overflow(pRoom->lblTitle), QString());
    }

    void lobbyResetClearsTheChat()
    {
        CLobby* pLobby = OpenConnected();
        CGameRoom* pRoom = Enter(pLobby, 0);
        QVERIFY(NaviroControl::Inject(QStringLiteral("lobby refresh")));
        Tick();
        // A lobby refresh keeps the same room open.
        QCOMPARE(pLobby->GetGameRoom(), pRoom);
        // During the refresh the members come again without lines.
        QVERIFY(Plain(pRoom->Chat).isEmpty());
        QCOMPARE(Group(pRoom->PlayerList, QStringLiteral("Players")),
                 QStringList({QStringLiteral("Bob"), QStringLiteral("bob")}));
    }

    void sizeIsKept()
    {
        CLobby* pLobby = OpenConnected();
        QPointer<CGameRoom> pRoom = Enter(pLobby, 0);
        pRoom->resize(640, 480);
        pRoom->qpbExit->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Leaving stores the room's size under GRDLG; the next room opens at that size.
        QCOMPARE(Platform()->GetInt("GRDLG", "size.x", 0), 640);
        QCOMPARE(Platform()->GetInt("GRDLG", "size.y", 0), 480);
        pRoom = Enter(pLobby, 0);
        QCOMPARE(pRoom->size(), QSize(640, 480));
    }

    // A picture of a room with members chatting, for a look by eye: set
    // KAVORIA_SCREENSHOT_DIR (under a real display or Xvfb).
    void screenshot()
    {
        const QString sDir = ScreenshotDir();
        // Runs only when a folder for pictures is set.
        if (sDir.isEmpty())
            QSKIP("KAVORIA_SCREENSHOT_DIR not set");
        CLobby* pLobby = OpenConnected();
        pLobby->show();
        CGameRoom* pRoom = Enter(pLobby, 0);
        QVERIFY(pRoom);
        for (const char* pLine : {"lobby enter Hal 0", "room chat Ann 0 Welcome, bob! We play to 10 :)",
                                  "room chat Bob 0 Rules are at http://example.com/rules",
                                  "room chat Hal 0 Grüße aus Köln ✓", "room chat Ann 0 <b>not bold</b> & fine"}) {
            QVERIFY(NaviroControl::Inject(QString::fromUtf8(pLine)));
            Tick(500);
        }
        pRoom->ChatSend->setText(QStringLiteral("ready when you are"));
        pRoom->qpbSend->click();
        Tick(500);
        pRoom->resize(620, 460);
        pRoom->raise();
        QCoreApplication::processEvents();
        const bool bSaved = pRoom->grab().save(sDir + QStringLiteral("/gameroom.png"));
        // The application's style sheet is cleared before the check, so a failed save still leaves
        // it empty for later tests.
        qApp->setStyleSheet(QString());
        QVERIFY(bSaved);
    }
};

QTEST_MAIN(tst_gameroom)
#include "tst_gameroom.moc"
