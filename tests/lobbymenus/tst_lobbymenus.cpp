// The lobby window's menus and tool bar by lobby mode, the entries' slots (views and
// their setting, quick join and host, go to game, tech support, log out), and the
// about and help boxes with where their links go, and the colour links read in.
#include "ActiveWindow.h"
#include "CClock.h"
#include "CGUI.h"
#include "CChatWindow.h"
#include "CGameInfo.h"
#include "CGameRoom.h"
#include "LinkKeys.h"
#include "CLobby.h"
#include "CLobbyLauncher.h"
#include "CListViewItem.h"
#include "CPlayerList.h"
#include "CLinkOpener.h"
#include "CLogin.h"
#include "CTestEnvironment.h"
#include "CUrlRecorder.h"
#include "FieldText.h"
#include "IsolatedText.h"
#include "OwnedAnswer.h"
#include "WithSkinLinkColor.h"
#include "IPlatform.h"
#include "CLobbySuite.h"
#include "LobbyTestWorld.h"
#include "TestBoxes.h"
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSet>
#include <QTabWidget>
#include <QTextDocument>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <functional>

using namespace LobbyTest;

namespace {

// Room 1 has four rooms of four seats and four quiet players to host in them. The other three
// lobbies give one lobby for each mode ByMode picks; the first has no mode given. OpenConnected
// ticks 200, past the login delay of 100, before it uses a window.
const QString MENU_WORLD = QStringLiteral(
    "logindelay 100\n"
    "simulate 0\n"
    "lobby name=\"Room 1\" group=\"Cards\" host=h port=99 rooms=4 perroom=4 gid=lobbygame mode=1\n"
    "player name=Ann quiet=1\n"
    "player name=Ben quiet=1\n"
    "player name=Cid quiet=1\n"
    "player name=Dee quiet=1\n"
    "lobby name=\"Fortress Front\" group=\"Strategy\" host=h port=97 rooms=4 gid=demogame\n"
    "lobby name=\"Kavo Lounge\" group=\"Community\" host=h port=96 rooms=4 gid=lounge mode=2\n"
    "lobby name=\"Web Arcade\" group=\"Web Games\" host=h port=95 rooms=4 gid=webarc mode=3 "
    "url=\"http://www.kavoria.example/arcade\"\n");

LobbyDescriptor CardsOf(int iRooms)
{
    // The Room 1 record with a chosen number of rooms; every test here passes 4, matching the
    // scenario.
    return Record(QStringLiteral("Room 1"), QStringLiteral("Cards"), QStringLiteral("h"), 99,
                  QStringLiteral("lobbygame"), 1, iRooms);
}

LobbyDescriptor ByMode(int iMode)
{
    // Mode 0 is the strategy lobby, 1 the card lobby, 2 the lounge, and any other value the web
    // lobby, each on its own port of host h as in MENU_WORLD.
    switch (iMode) {
    case 0:
        return Record(QStringLiteral("Fortress Front"), QStringLiteral("Strategy"), QStringLiteral("h"), 97,
                      QStringLiteral("demogame"), 0, 4);
    case 1:
        return CardsOf(4);
    case 2:
        return Record(QStringLiteral("Kavo Lounge"), QStringLiteral("Community"), QStringLiteral("h"), 96,
                      QStringLiteral("lounge"), 2, 4);
    default:
        return Record(QStringLiteral("Web Arcade"), QStringLiteral("Web Games"), QStringLiteral("h"), 95,
                      QStringLiteral("webarc"), 3, 4);
    }
}

// A menu as "text|shortcut" entries, "-" for a separator.
QStringList Entries(QMenu* pMenu)
{
    // Mnemonic ampersands stay in the text, and an entry without a shortcut ends in a bare bar, as
    // "&Tech Support|".
    QStringList aEntries;
    for (QAction* pAction : pMenu->actions())
        aEntries << (pAction->isSeparator() ? QStringLiteral("-")
                                            : pAction->text() + QLatin1Char('|') + pAction->shortcut().toString());
    return aEntries;
}

QAction* Entry(QMenu* pMenu, const QString& sText)
{
    // Returns the first action whose text matches exactly, ampersand included; null when none
    // matches.
    for (QAction* pAction : pMenu->actions()) {
        if (pAction->text() == sText)
            return pAction;
    }
    return nullptr;
}

QStringList ToolBar(CLobby* pLobby)
{
    QStringList aItems;
    // Separators show as "|" and other actions by object name, in the tool bar's own order.
    for (QAction* pAction : pLobby->toolBar->actions())
        aItems << (pAction->isSeparator() ? QStringLiteral("|") : pAction->objectName());
    return aItems;
}

// What a modal box showed while it was up; it is closed at once.
struct SBox {
    // The box's properties are copied out while it is up, because it is accepted and closed before
    // RunBox returns.
    QString sTitle;
    QString sText;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool bParent = false;
    bool bModal = false;
};

SBox RunBox(const std::function<void()>& trigger, const std::function<void(QMessageBox*)>& inside = {})
{
    // Arms an answer on qApp, then runs trigger, which opens a modal box and blocks until the box
    // ends. The answer acts only when exactly one message box is visible. Otherwise nothing is
    // recorded, the box is not accepted, and the returned SBox keeps its defaults. inside runs
    // before the accept, while the box is still shown, so it can grab the box or drive its links.
    SBox box;
    COwnedAnswer answer(qApp, [&] {
        const QList<QMessageBox*> aBoxes = VisibleBoxes();
        if (aBoxes.size() != 1)
            return;
        QMessageBox* pBox = aBoxes.first();
        box.sTitle = pBox->windowTitle();
        box.sText = pBox->text();
        box.format = pBox->textFormat();
        box.icon = pBox->icon();
        box.bParent = pBox->parentWidget() != nullptr;
        box.bModal = pBox->isModal();
        if (inside)
            inside(pBox);
        pBox->accept();
    });
    trigger();
    return box;
}

// The schemes RecordLinks routes to m_urls and cleanupTestCase hands back to the desktop.
const char* const SCHEMES[] = {"http", "https", "file", "ftp"};

} // namespace

class tst_lobbymenus : public CLobbySuite {
    Q_OBJECT
public:
    tst_lobbymenus() : CLobbySuite(MENU_WORLD) {}

private:
    // Collects every address that reaches the desktop services in place of a browser; init empties
    // it for each test.
    CUrlRecorder m_urls;

    IPlatform* Platform() { return m_env.GetPlatform(); }
    CLobby* OpenConnected(const LobbyDescriptor& record)
    {
        // Joins, lets 200 ms of manual time pass so the window is logged in, and closes any
        // message box that came up on the way.
        CLobby* pLobby = Join(record);
        Tick(200);
        CloseBoxes();
        return pLobby;
    }
    static void Inject(const QString& sCommand)
    {
        // Sends a command to the simulated server, then ticks 100 ms so the window has taken it in
        // before the caller looks.
        QString sError;
        QVERIFY2(NaviroControl::Inject(sCommand, &sError), qPrintable(sError));
        Tick(100);
    }
    // Nothing leaves for a real browser.
    void RecordLinks()
    {
        // Each scheme in SCHEMES goes to m_urls' open slot, so tests read the addresses instead of
        // starting a program.
        for (const char* pScheme : SCHEMES)
            QDesktopServices::setUrlHandler(QString::fromLatin1(pScheme), &m_urls, "open");
    }
    static int OpenRoom(CLobby* pLobby)
    {
        // Returns the id of the window's open room, or -1 when none is open; the quick join, quick
        // host and go-to-game tests compare against it.
        return pLobby->GetGameRoom() ? pLobby->GetGameRoom()->GetGameId() : -1;
    }

private slots:
    void initTestCase()
    {
        StartSuite();
        // Links are recorded from the suite's first test onwards.
        RecordLinks();
    }
    void cleanupTestCase()
    {
        for (const char* pScheme : SCHEMES)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(pScheme));
        CClock::SetSource(nullptr);
    }
    void init()
    {
        // Each test starts with no recorded addresses and no known lobbies, so the Tech Support
        // entry sees only what the test itself sets.
        m_urls.m_aOpened.clear();
        CGUI::Instance()->SetKnownLobbies({});
        StartTest();
    }

    void menusAndToolBarByMode_data()
    {
        // Modes 0 and 1 add the game entries to the Options menu and the tool bar; modes 2 and 3
        // show only the common ones.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("gameEntries");
        QTest::newRow("launcher") << 0 << true;
        QTest::newRow("game plug-in") << 1 << true;
        QTest::newRow("no local game") << 2 << false;
        QTest::newRow("web game") << 3 << false;
    }
    void menusAndToolBarByMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, gameEntries);
        CLobby* pLobby = Join(ByMode(mode));
        QVERIFY(pLobby);
        QList<QAction*> aMenus = pLobby->menuBar()->actions();
        // Exactly three menus in File, Options, Help order; with the mnemonic marks removed their
        // titles spell "FileOptionsHelp".
        QCOMPARE(aMenus.size(), 3);
        QCOMPARE(aMenus[0]->menu(), pLobby->menuFile);
        QCOMPARE(aMenus[1]->menu(), pLobby->menuOptions);
        QCOMPARE(aMenus[2]->menu(), pLobby->menuHelp);
        QCOMPARE(QString(pLobby->menuFile->title() + pLobby->menuOptions->title() + pLobby->menuHelp->title())
                     .remove(QLatin1Char('&')),
                 QStringLiteral("FileOptionsHelp"));

        QCOMPARE(Entries(pLobby->menuFile), QStringList({"Log &Out|Ctrl+O", "-", "E&xit|Ctrl+Q"}));
        QStringList aOptions({"&Settings|Ctrl+S", "-", "&Lobby Launcher|Ctrl+L", "&Friends|Ctrl+F"});
        // The view entries and their separator come last, and only for modes with a local game.
        if (gameEntries)
            aOptions << "-" << "List &View|Ctrl+V" << "&Table View|Ctrl+T";
        QCOMPARE(Entries(pLobby->menuOptions), aOptions);
        QCOMPARE(Entries(pLobby->menuHelp),
                 QStringList({"&Help Contents|Ctrl+H", "&Tech Support|", "-", "&About Kavo|Ctrl+N"}));

        QStringList aBar({"actionLobby_Launcher", "|", "actionFriends", "|", "actionSettings"});
        // The game buttons follow a separator: quick host before quick join, then go to game and
        // the two views.
        if (gameEntries)
            aBar << "|" << "actionQuick_Host" << "actionQuick_Join" << "|" << "actionGo_To_Game" << "actionList_View"
                 << "actionTable_View";
        QCOMPARE(ToolBar(pLobby), aBar);
        QCOMPARE(pLobby->toolBar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        // Every button shows its icon from the skin.
        for (QAction* pAction : pLobby->toolBar->actions()) {
            if (!pAction->isSeparator())
                QVERIFY2(!pAction->icon().availableSizes().isEmpty(), qPrintable(pAction->objectName()));
        }
        // The tool bar's view actions read without mnemonic marks, while the Options entries read
        // "List &View" and "&Table View", so the menu entries are actions of their own.
        QCOMPARE(pLobby->actionList_View->text(), QStringLiteral("List View"));
        QCOMPARE(pLobby->actionTable_View->text(), QStringLiteral("Table View"));
    }

    // The tool bar's game buttons reach their slots.
    // Alt and a menu's marked letter open it from anywhere in the window; the bar shows the
    // titles as before, the letter marked only while Alt is held.
    void menusByAlt_data()
    {
        // Each row names the menu's object name, the letter pressed with Alt, and the title as
        // shown without its mark.
        QTest::addColumn<QString>("menu");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("shown");
        QTest::newRow("File") << "menuFile" << int(Qt::Key_F) << "File";
        QTest::newRow("Options") << "menuOptions" << int(Qt::Key_O) << "Options";
        QTest::newRow("Help") << "menuHelp" << int(Qt::Key_H) << "Help";
    }
    void menusByAlt()
    {
        QFETCH(QString, menu);
        QFETCH(int, key);
        QFETCH(QString, shown);
        CLobby* pLobby = OpenConnected(CardsOf(4));
        // The window must be shown and active for the key presses to reach it.
        QVERIFY(ShowActive(pLobby));
        QMenu* pMenu = pLobby->findChild<QMenu*>(menu);
        QCOMPARE(QString(pMenu->title()).remove(QLatin1Char('&')), shown);
        // The marked letter of the title is the key the row presses with Alt, e.g. "&File" gives
        // Alt+F.
        QCOMPARE(QKeySequence::mnemonic(pMenu->title()), QKeySequence(Qt::ALT | Qt::Key(key)));
        // The same Alt key must open the menu from the chat line and from the game list, each time
        // as the active popup; the menu is closed before the next try.
        for (QWidget* pFrom : {static_cast<QWidget*>(pLobby->ChatSend_All), static_cast<QWidget*>(pLobby->GameList)}) {
            pFrom->setFocus(Qt::TabFocusReason);
            QTest::keyClick(pFrom, Qt::Key(key), Qt::AltModifier);
            QCOMPARE(QApplication::activePopupWidget(), pMenu);
            pMenu->close();
        }
    }

    // By keys alone: every entry of a menu has a marked letter of its own there.
    void menuEntriesByLetter()
    {
        // Letters are collected per menu, so two menus may share a letter but two entries of one
        // menu may not; an entry with no marked letter fails too.
        CLobby* pLobby = OpenConnected(CardsOf(4));
        for (QMenu* pMenu : {pLobby->menuFile, pLobby->menuOptions, pLobby->menuHelp}) {
            QList<QKeySequence> aLetters;
            for (QAction* pAction : pMenu->actions()) {
                if (pAction->isSeparator())
                    continue;
                const QKeySequence letter = QKeySequence::mnemonic(pAction->text());
                QVERIFY2(!letter.isEmpty(), qPrintable(pAction->text()));
                QVERIFY2(!aLetters.contains(letter), qPrintable(pAction->text()));
                aLetters << letter;
            }
        }
    }

    void toolBarButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("room");
        // Ann hosts room 0 first, so quick join opens room 0 and quick host opens the first free
        // room, 1.
        QTest::newRow("quick join") << "actionQuick_Join" << 0;
        QTest::newRow("quick host") << "actionQuick_Host" << 1;
    }
    void toolBarButtons()
    {
        QFETCH(QString, button);
        QFETCH(int, room);
        CLobby* pLobby = OpenConnected(CardsOf(4));
        Inject(QStringLiteral("lobby host Ann 0 title=First"));
        // The button is found by its action's object name and triggered as a click would trigger
        // it.
        pLobby->findChild<QAction*>(button)->trigger();
        QCOMPARE(OpenRoom(pLobby), room);
    }

    void quickJoin_data()
    {
        // Hosts are injected as "name room" with an optional password. Locked rooms are passed
        // over: with room 0 locked and rooms 2 and 3 open, quick join opens 2. With only locked
        // rooms, or none hosted, nothing opens.
        QTest::addColumn<QStringList>("hosts");
        QTest::addColumn<int>("room");
        QTest::newRow("first open game") << QStringList({"Ann 0 password=pw", "Ben 2", "Cid 3"}) << 2;
        QTest::newRow("only passwords") << QStringList({"Ann 0 password=pw", "Ben 1 password=x"}) << -1;
        QTest::newRow("no game") << QStringList() << -1;
    }
    void quickJoin()
    {
        QFETCH(QStringList, hosts);
        QFETCH(int, room);
        CLobby* pLobby = OpenConnected(CardsOf(4));
        for (const QString& sHost : hosts)
            Inject(QStringLiteral("lobby host ") + sHost);
        pLobby->mQuickJoin();
        QCOMPARE(OpenRoom(pLobby), room);
        // A message box comes up exactly when nothing was joined, and it carries the text for that
        // case.
        QCOMPARE(VisibleBoxes().size(), room == -1 ? 1 : 0);
        if (room == -1)
            QCOMPARE(VisibleBoxes().first()->text(), QStringLiteral("There is no open game to join."));
        CloseBoxes();
        // No prompt for a password came up.
        QVERIFY(!ShownPasswordPrompt(pLobby));
    }

    void quickHost_data()
    {
        // A hosted room counts as taken whether locked or not. With 0, 1 and 3 hosted, quick host
        // opens 2; with all four hosted it opens none and says so; an empty lobby gets room 0.
        QTest::addColumn<QStringList>("hosts");
        QTest::addColumn<int>("room");
        QTest::newRow("empty lobby") << QStringList() << 0;
        QTest::newRow("first free") << QStringList({"Ann 0", "Ben 1 password=pw", "Cid 3"}) << 2;
        QTest::newRow("every room taken") << QStringList({"Ann 0", "Ben 1", "Cid 2", "Dee 3"}) << -1;
    }
    void quickHost()
    {
        QFETCH(QStringList, hosts);
        QFETCH(int, room);
        CLobby* pLobby = OpenConnected(CardsOf(4));
        for (const QString& sHost : hosts)
            Inject(QStringLiteral("lobby host ") + sHost);
        pLobby->mQuickHost();
        QCOMPARE(OpenRoom(pLobby), room);
        QCOMPARE(VisibleBoxes().size(), room == -1 ? 1 : 0);
        if (room == -1)
            QCOMPARE(VisibleBoxes().first()->text(), QStringLiteral("There is no free room to host a game."));
        CloseBoxes();
    }

    // The number typed is the room joined, exactly as the box shows it; the box takes
    // 1 to the lobby's count of rooms only, and a text that names no room joins nothing.
    void goToGame_data()
    {
        // A typed key is kept only if the box accepts it. Typing "30" stops at "Game 3", since 30
        // is past the four rooms, and joins room 2. Of "<b>%1&\"" only the 1 is kept, joining room
        // 0. "0" stays in the box but leaves Join disabled, and text with no ASCII digit leaves
        // the bare "Game " prefix.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enter"); // Return in the box, else a click on Join
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("room");
        QTest::newRow("first") << "1" << false << "Game 1" << 0;
        QTest::newRow("last room") << "4" << false << "Game 4" << 3;
        QTest::newRow("last room by Return") << "4" << true << "Game 4" << 3;
        QTest::newRow("zero") << "0" << false << "Game 0" << -1;
        QTest::newRow("zero by Return") << "0" << true << "Game 0" << -1;
        QTest::newRow("past the count") << "30" << false << "Game 3" << 2;
        QTest::newRow("nothing") << "" << false << "Game " << -1;
        QTest::newRow("nothing by Return") << "" << true << "Game " << -1;
        QTest::newRow("non-ASCII digits") << QStringLiteral("\u0662\u00b2") << false << "Game " << -1;
        QTest::newRow("hostile") << "<b>%1&\"" << false << "Game 1" << 0;
    }
    void goToGame()
    {
        QFETCH(QString, typed);
        QFETCH(bool, enter);
        QFETCH(QString, shown);
        QFETCH(int, room);
        CLobby* pLobby = OpenConnected(CardsOf(4));
        pLobby->actionGo_To_Game->trigger();
        // The dialog is a child of the window found by object name, and it is shown as a tool
        // window.
        QDialog* pDialog = pLobby->findChild<QDialog*>(QStringLiteral("GoToGame"));
        QVERIFY(pDialog && pDialog->isVisible());
        QCOMPARE(pDialog->windowTitle(), QStringLiteral("Go To Game"));
        QVERIFY(pDialog->windowFlags() & Qt::Tool);
        QVERIFY(Activate(pDialog));
        QSpinBox* pNumber = pDialog->findChild<QSpinBox*>(QStringLiteral("GameNum"));
        QPushButton* pJoin = pDialog->findChild<QPushButton*>(QStringLiteral("qpbJoin"));
        pNumber->setFocus();
        // The current value is selected and erased first, so only the typed characters follow the
        // "Game " prefix.
        pNumber->selectAll();
        QTest::keyClick(pNumber, Qt::Key_Backspace);
        for (QChar c : typed) {
            // ASCII characters go as key clicks. Other characters go as an unknown key carrying
            // the character as text, since no Qt key code stands for them.
            if (c.unicode() < 0x80)
                QTest::keyClick(pNumber, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, pNumber, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        QCOMPARE(pNumber->text(), shown);
        // Join is enabled exactly when the text names a room.
        QCOMPARE(pJoin->isEnabled(), room >= 0);
        if (enter)
            QTest::keyClick(pNumber, Qt::Key_Return);
        else
            QTest::mouseClick(pJoin, Qt::LeftButton);
        QCOMPARE(OpenRoom(pLobby), room);
        // The box never says one room while another is joined.
        if (room >= 0)
            QCOMPARE(pNumber->text(), QStringLiteral("Game %1").arg(room + 1));
        // A join hides the dialog; a number that names no room leaves it up for another try.
        QCOMPARE(pDialog->isVisible(), room < 0);
        // Hidden, not gone: the next jump uses the same dialog.
        pLobby->mGoToGame();
        QCOMPARE(pLobby->findChild<QDialog*>(QStringLiteral("GoToGame")), pDialog);
    }

    void viewChoice_data()
    {
        // The View setting holds 1 after the table view and 2 after the list view. Choosing the
        // list with nothing stored writes 0, while the list after a stored table writes 2. With
        // DisableTV set, no choice writes anything and a stored value is kept.
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<int>("stored");    // -1: no setting before
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("after");     // -1: still no setting
        QTest::newRow("never chosen, table") << false << -1 << "&Table View" << 1;
        QTest::newRow("never chosen, list") << false << -1 << "List &View" << 0;
        QTest::newRow("table to list") << false << 1 << "List &View" << 2;
        QTest::newRow("list again") << false << 2 << "List &View" << 2;
        QTest::newRow("list to table") << false << 2 << "&Table View" << 1;
        QTest::newRow("table again") << false << 1 << "&Table View" << 1;
        QTest::newRow("disabled, never chosen") << true << -1 << "&Table View" << -1;
        QTest::newRow("disabled, list kept") << true << 2 << "&Table View" << 2;
    }
    void viewChoice()
    {
        QFETCH(bool, disabled);
        QFETCH(int, stored);
        QFETCH(QString, entry);
        QFETCH(int, after);
        // Both settings are written before the window opens, so it starts from them.
        if (disabled)
            Platform()->SetBool("User", "DisableTV", true);
        if (stored >= 0)
            Platform()->SetInt("User", "View", stored);
        CLobby* pLobby = Join(CardsOf(4));
        QAction* pEntry = Entry(pLobby->menuOptions, entry);
        QVERIFY(pEntry);
        pEntry->trigger();
        // Reading with -1 as the default tells "never written" apart from every stored value.
        QCOMPARE(Platform()->GetInt("User", "View", -1), after);
    }

    // The view chosen in one window is the view of the next, also after a restart.
    void viewChoiceSurvivesARestart()
    {
        CLobby* pLobby = Join(CardsOf(4));
        Entry(pLobby->menuOptions, QStringLiteral("&Table View"))->trigger();
        CloseLobbies();
        QCOMPARE(Platform()->GetInt("User", "View", -1), 1);
        // The new window starts in the table view: "List View" turns it to the list.
        pLobby = Join(CardsOf(4));
        Entry(pLobby->menuOptions, QStringLiteral("List &View"))->trigger();
        QCOMPARE(Platform()->GetInt("User", "View", -1), 2);
        // After a second restart the window starts in the list view, and choosing the list again
        // keeps 2.
        CloseLobbies();
        pLobby = Join(CardsOf(4));
        Entry(pLobby->menuOptions, QStringLiteral("List &View"))->trigger();
        QCOMPARE(Platform()->GetInt("User", "View", -1), 2);
    }

    void techSupport_data()
    {
        // Only a known lobby named exactly "Tech Support" counts. Lower case, a trailing blank, a
        // double blank, a no-break space, or anything around the name all miss. Each match gets
        // its own join request, so two lobbies of that name give two.
        QTest::addColumn<QStringList>("known");
        QTest::addColumn<int>("joined");
        QTest::newRow("one") << QStringList({"Cards", "Tech Support"}) << 1;
        QTest::newRow("two of that name") << QStringList({"Tech Support", "Cards", "Tech Support"}) << 2;
        QTest::newRow("none") << QStringList({"Cards"}) << 0;
        QTest::newRow("nearly") << QStringList({"tech support", "Tech Support ", "Tech  Support"}) << 0;
        QTest::newRow("nothing known") << QStringList() << 0;
        QTest::newRow("non-ASCII") << QStringList({QStringLiteral("Tech Supp\u00f6rt"), QStringLiteral("Tech\u00a0Support")})
                                   << 0;
        QTest::newRow("hostile") << QStringList({"<b>Tech Support</b>", "Tech Support%1", QStringLiteral("Tech Support\u202E")})
                                 << 0;
    }
    void techSupport()
    {
        QFETCH(QStringList, known);
        QFETCH(int, joined);
        QVector<LobbyDescriptor> aKnown;
        for (int i = 0; i < known.size(); ++i)
            aKnown << Record(known.at(i), QStringLiteral("Help"), QStringLiteral("support"), 500 + i, QString(), 2);
        CGUI::Instance()->SetKnownLobbies(aKnown);
        CLobby* pLobby = Join(CardsOf(4));
        // Requests made before the entry is triggered are cleared, so only the entry's requests
        // are counted.
        CGUI::Instance()->ClearJoinRequests();
        Entry(pLobby->menuHelp, QStringLiteral("&Tech Support"))->trigger();
        const auto aJoins = CGUI::Instance()->GetJoinRequests();
        QCOMPARE(int(aJoins.size()), joined);
        for (const auto& join : aJoins) {
            QCOMPARE(FieldText::Read(join.first.name), QStringLiteral("Tech Support"));
            QCOMPARE(join.second, -1);
        }
        // A missing lobby is told, not passed over in silence.
        const QList<QMessageBox*> aBoxes = VisibleBoxes();
        // With no match, exactly one box, parented to the window and titled "Lobby Message", says
        // so; with a match, no box comes up.
        QCOMPARE(aBoxes.size(), joined == 0 ? 1 : 0);
        if (joined == 0) {
            QCOMPARE(aBoxes.first()->text(), QStringLiteral("The lobby list holds no Tech Support lobby just now."));
            QCOMPARE(aBoxes.first()->windowTitle(), QStringLiteral("Lobby Message"));
            QCOMPARE(aBoxes.first()->parentWidget(), pLobby);
        }
        CloseBoxes();
    }

    void aboutBox()
    {
        CLobby* pLobby = Join(CardsOf(4));
        // The About entry opens a modal rich-text box parented to the window and starting with a
        // version paragraph, and the window stays shown under it.
        const SBox box = RunBox([&] { Entry(pLobby->menuHelp, QStringLiteral("&About Kavo"))->trigger(); });
        QCOMPARE(box.sTitle, QStringLiteral("About the Kavorium"));
        QVERIFY2(box.sText.startsWith(QLatin1String("<p>Version: Kavoria-GUI v0.106.</p><p>")), qPrintable(box.sText));
        QCOMPARE(box.format, Qt::RichText);
        QVERIFY(box.bParent);
        QVERIFY(box.bModal);
        QVERIFY(pLobby->isVisible());
    }

    void helpBox()
    {
        CLobby* pLobby = Join(CardsOf(4));
        // The Help box has no parent and no icon. Each guide's anchor carries an inline colour
        // style of the skin's link colour, and the ampersand in one title is escaped as "&amp;"
        // for the rich text.
        const SBox box = RunBox([&] { Entry(pLobby->menuHelp, QStringLiteral("&Help Contents"))->trigger(); });
        QCOMPARE(box.sTitle, QStringLiteral("Help"));
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QVERIFY(!box.bParent);
        QVERIFY(box.bModal);
        QCOMPARE(box.format, Qt::RichText);
        // The same anchor opening is put before every guide through the %1 of the expected text.
        const QString sAnchor = QStringLiteral("<a style=\"color: %1\" href=").arg(SkinLinkColor().name());
        QCOMPARE(box.sText,
                 QStringLiteral("<b>List of Helpful Guides:</b><br>"
                                "%1\"http://www.kavoria.net/faq\">Frequently Asked Questions</a><br>"
                                "%1\"http://www.kavoria.net/clans-guide\">Clans Guide</a><br>"
                                "%1\"http://www.kavoria.net/forum\">Forums &amp; Community</a><br>"
                                "%1\"http://www.kavoria.net/taxonomy_menu/2\">Support</a><br>").arg(sAnchor));
    }

    // The links of the boxes, the login dialog, a room's information popup, the launcher's
    // news and a game room's description are drawn in the skin's link colour, as the chat
    // views' are, not in the platform's blue, which hardly reads on the skin's dark ground.
    void linksInTheSkinsColour_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("about") << "about";
        QTest::newRow("help") << "help";
        QTest::newRow("login") << "login";
        QTest::newRow("game info") << "game info";
        QTest::newRow("launcher news") << "launcher news";
        QTest::newRow("game room description") << "game room description";
    }
    void linksInTheSkinsColour()
    {
        QFETCH(QString, window);
        // For each window two grabs are kept: picture, the whole window, saved only when a
        // screenshot folder is set; and shown, the part that holds the links, whose pixels are
        // counted.
        CProgramSkin skin;
        CLobby* pLobby = OpenConnected(CardsOf(4));
        QImage shown;
        QPixmap picture;
        if (window == QLatin1String("login")) {
            CLogin login;
            login.show();
            QCoreApplication::processEvents();
            picture = login.grab();
            shown = login.createaccount->grab().toImage();
        } else if (window == QLatin1String("launcher news")) {
            CLobbyLauncher launcher(false);
            launcher.show();
            // The news line holds an address as plain text, so any link colour in the grab comes
            // from how the launcher turns it into a link.
            launcher.News("src", "Cup", 0, "Sign up at http://www.kavoria.net/cup today");
            QCoreApplication::processEvents();
            picture = launcher.grab();
            shown = launcher.lblNews->viewport()->grab().toImage();
        } else if (window == QLatin1String("game room description")) {
            // Room 0 is hosted with an address in its description; the window launches it, and
            // after a tick it must be joined.
            Inject(QStringLiteral("lobby host Ann 0 title=First description=\"Rules at http://www.kavoria.net/rules\""));
            pLobby->glLaunchGame(0);
            Tick();
            CGameRoom* pRoom = pLobby->GetGameRoom();
            QVERIFY(pRoom && pRoom->IsJoined());
            QCoreApplication::processEvents();
            picture = pRoom->grab();
            shown = pRoom->lblDescription->viewport()->grab().toImage();
        } else if (window == QLatin1String("game info")) {
            Inject(QStringLiteral("lobby host Ann 0 title=First description=\"Rules at http://www.kavoria.net/rules\""));
            pLobby->glInfoGame(0);
            CGameInfo* pInfo = pLobby->GetGameInfo();
            QVERIFY(pInfo && pInfo->isVisible());
            QCoreApplication::processEvents();
            picture = pInfo->grab();
            shown = pInfo->GameInfoDesc->grab().toImage();
        } else {
            // About and Help are grabbed from inside RunBox while the box is up; the text label is
            // found by the object name Qt gives it in a message box.
            RunBox([&] { window == QLatin1String("about") ? pLobby->mAbout() : pLobby->mHelp(); },
                   [&](QMessageBox* pBox) {
                       QCoreApplication::processEvents();
                       picture = pBox->grab();
                       if (QLabel* pLabel = pBox->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
                           shown = pLabel->grab().toImage();
                   });
        }
        // A null image means the part with the links was not found or not grabbed.
        QVERIFY(!shown.isNull());
        // A fixed format, so pixelColor reads every pixel the same way whatever format the grab
        // produced.
        shown = shown.convertToFormat(QImage::Format_RGB32);
        const QColor link = SkinLinkColor();
        int iLink = 0;
        int iBlue = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QColor pixel = shown.pixelColor(x, y);
                // A pixel counts as link colour when its red, green and blue differences from the
                // skin colour sum to under 60. Against a link colour of (200,150,50), a pixel of
                // (210,140,55) differs by 25 and counts. A pixel counts as blue when its blue
                // exceeds both red and green by more than 80, as (20,40,200) does.
                iLink += qAbs(pixel.red() - link.red()) + qAbs(pixel.green() - link.green())
                                 + qAbs(pixel.blue() - link.blue()) < 60 ? 1 : 0;
                iBlue += pixel.blue() > pixel.red() + 80 && pixel.blue() > pixel.green() + 80 ? 1 : 0;
            }
        }
        const QString sShots = qEnvironmentVariable("KAVORIA_SCREENSHOT_DIR");
        if (!sShots.isEmpty()) {
            // replace changes window itself; nothing reads it afterwards except this file name.
            const QString sName = QStringLiteral("links-%1.png").arg(window.replace(QLatin1Char(' '), QLatin1Char('-')));
            QVERIFY(picture.save(QDir(sShots).filePath(sName)));
        }
        // At least 20 pixels must be in the link colour and none blue; the message gives both
        // counts.
        QVERIFY2(iLink >= 20 && iBlue == 0, qPrintable(QStringLiteral("%1 pixels in the link colour, %2 blue").arg(iLink).arg(iBlue)));
    }

    void helpLinks_data()
    {
        // With keys 0, the row's link is sent through the label's linkActivated as a click would
        // send it. Otherwise Ctrl+Down is pressed that many times and Return opens the chosen
        // guide: 1 for the first, 3 for the third. Only the guide addresses get through; the file
        // and ftp rows open nothing.
        QTest::addColumn<QString>("link");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<int>("keys"); // presses of Ctrl+Down before Return; none: a click
        QTest::newRow("guide") << "http://www.kavoria.net/faq" << QStringList({"http://www.kavoria.net/faq"}) << 0;
        QTest::newRow("file") << "file:///etc/passwd" << QStringList() << 0;
        QTest::newRow("other scheme") << "ftp://example.org/" << QStringList() << 0;
        QTest::newRow("first guide by the keys") << QString() << QStringList({"http://www.kavoria.net/faq"}) << 1;
        QTest::newRow("third guide by the keys") << QString() << QStringList({"http://www.kavoria.net/forum"}) << 3;
    }
    void helpLinks()
    {
        QFETCH(QString, link);
        QFETCH(QStringList, opened);
        QFETCH(int, keys);
        CLobby* pLobby = Join(CardsOf(4));
        bool bRouted = false;
        QString sTab;
        RunBox([&] { pLobby->mHelp(); },
               [&](QMessageBox* pBox) {
                   QLabel* pLabel = pBox->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                   // The label must not open links itself, so every link it activates passes
                   // through the window's own handling.
                   bRouted = pLabel && !pLabel->openExternalLinks();
                   if (pLabel && keys == 0)
                       emit pLabel->linkActivated(link);
                   if (!pLabel || keys == 0)
                       return;
                   // Key presses need the box active. If it cannot be activated, no keys are sent
                   // and the comparison of opened addresses fails.
                   if (!Activate(pBox))
                       return;
                   sTab = LinkKeys::TabPassesOver(pLabel);
                   for (int i = 0; i < keys; ++i)
                       QTest::keyClick(pLabel, Qt::Key_Down, Qt::ControlModifier);
                   QTest::keyClick(pLabel, Qt::Key_Return);
               });
        // The text from LinkKeys::TabPassesOver must be empty; when it is not, it becomes the
        // failure message.
        QVERIFY2(sTab.isEmpty(), qPrintable(sTab));
        QVERIFY(bRouted);
        QCOMPARE(m_urls.m_aOpened, opened);
    }

    // An address the desktop cannot open (no opener, or no program for it) is told,
    // whichever window's link it was, with the address to copy; one it opens is not.
    void linksNobodyOpensAreTold_data()
    {
        // program is what the opener is given to run. "true" ends well and nothing is told, while
        // "false" or a path that does not exist brings up a box with the address. A file address
        // is shown as a local path with %20 decoded to a space. A non-ASCII address is shown
        // percent-encoded in UTF-8, with ü as %C3%BC and ß as %C3%9F.
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("via");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("shown"); // empty: opened, nothing told
        const QString sFaq = QStringLiteral("http://www.kavoria.net/faq");
        QTest::newRow("opened") << "true" << "desktop" << sFaq << QString();
        QTest::newRow("no program for it") << "false" << "desktop" << sFaq << sFaq;
        QTest::newRow("no opener") << "/nonexistent/xdg-open" << "desktop" << sFaq << sFaq;
        QTest::newRow("help contents") << "false" << "help" << sFaq << sFaq;
        QTest::newRow("forgot password") << "false" << "login" << QString()
                                         << "https://www.kavoria.net/user/password";
        QTest::newRow("forgot password by the keys") << "false" << "login by the keys" << QString()
                                                     << "https://www.kavoria.net/user/password";
        QTest::newRow("a document") << "false" << "desktop" << "file:///tmp/no%20such%20doc.txt"
                                    << "/tmp/no such doc.txt";
        QTest::newRow("non-ASCII") << "false" << "desktop" << QStringLiteral("http://www.kavoria.example/gr\u00fc\u00dfe")
                                   << "http://www.kavoria.example/gr%C3%BC%C3%9Fe";
        QTest::newRow("hostile") << "false" << "desktop"
                                 << QStringLiteral("http://x.example/%251?a=<b>&q=\"'\u202E")
                                 << "http://x.example/%251?a=%3Cb%3E&q=%22'%E2%80%AE";
    }
    void linksNobodyOpensAreTold()
    {
        QFETCH(QString, program);
        QFETCH(QString, via);
        QFETCH(QString, link);
        QFETCH(QString, shown);
        // Whatever the outcome, the scheme handlers are routed back to m_urls when the test ends,
        // for the tests after it.
        const auto restore = qScopeGuard([this] { RecordLinks(); });
        CLinkOpener opener(program);
        opener.Install();
        // The test waits up to 20 s for the opener's settled signal before it looks for a box.
        QSignalSpy settled(&opener, &CLinkOpener::settled);
        if (via == QLatin1String("help")) {
            CLobby* pLobby = Join(CardsOf(4));
            RunBox([&] { pLobby->mHelp(); }, [&](QMessageBox* pBox) {
                emit pBox->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->linkActivated(link);
            });
        } else if (via == QLatin1String("login")) {
            CLogin login;
            login.show();
            QVERIFY(QTest::qWaitForWindowExposed(&login));
            const QRect text = login.lostpass->contentsRect();
            // Clicks 6 pixels in from the left edge of the lost-password label's text, at its
            // vertical centre.
            QTest::mouseClick(login.lostpass, Qt::LeftButton, {}, QPoint(text.left() + 6, text.center().y()));
        } else if (via == QLatin1String("login by the keys")) {
            // Tab from the last box reaches the link, and Return opens it.
            CLogin login;
            login.show();
            QVERIFY(Activate(&login));
            login.Autologin->setFocus();
            QTest::keyClick(login.Autologin, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(login.lostpass));
            QCoreApplication::processEvents();
            QTest::keyClick(login.lostpass, Qt::Key_Return);
        } else {
            // openUrl must report success even when the program then fails; the failure is told
            // afterwards, by the box.
            QVERIFY(QDesktopServices::openUrl(QUrl(link)));
        }
        QVERIFY(settled.wait(20000));
        // Nothing reached the recorder, because the installed opener took the address.
        QVERIFY(m_urls.m_aOpened.isEmpty());
        const QList<QMessageBox*> aBoxes = VisibleBoxes();
        QCOMPARE(aBoxes.size(), shown.isEmpty() ? 0 : 1);
        if (!shown.isEmpty()) {
            QMessageBox* pBox = aBoxes.first();
            QCOMPARE(pBox->windowTitle(), QStringLiteral("Link Not Opened"));
            // The address stands alone between blank lines in plain text, selectable by mouse and
            // keys so it can be copied, and the log records the failure.
            QCOMPARE(pBox->text(), QStringLiteral("No program on this computer could open this address:\n\n%1\n\n"
                                                  "Copy it into a web browser to open it.").arg(shown));
            QCOMPARE(pBox->textFormat(), Qt::PlainText);
            QVERIFY(pBox->textInteractionFlags() & Qt::TextSelectableByMouse);
            QVERIFY(pBox->textInteractionFlags() & Qt::TextSelectableByKeyboard);
            // Tab reaches the text, to select it by the keys.
            QVERIFY(pBox->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->focusPolicy() & Qt::TabFocus);
            QVERIFY(m_env.ReadLog().contains(QStringLiteral("Link not opened: no program took ")));
        }
        CloseBoxes();
        opener.WaitForAnswers(); // nothing left to wait for
    }

    // An address Qt cannot read is never handed to the desktop's opener (it would get an
    // empty argument): the user is told it is not valid and sees it as written, whole.
    void invalidLinksAreTold_data()
    {
        // "platform" rows pass the address to Platform()->Open as local 8-bit bytes and expect it
        // shown whole. The "desktop" row goes through QUrl, and its box then has no address to
        // show. Port 99999 lies past the 16-bit port range.
        QTest::addColumn<QString>("via");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("shown"); // empty: the box has no address to show
        const QString sLong = QStringLiteral("http://") + QString(440, QLatin1Char('a')) + QStringLiteral(".example/faq");
        QTest::newRow("a host label of 440 letters") << "platform" << sLong << sLong;
        QTest::newRow("non-ASCII") << "platform" << QStringLiteral("http://gr\u00fc\u00dfe.example:99999/\u00e9t\u00e9")
                                   << QStringLiteral("http://gr\u00fc\u00dfe.example:99999/\u00e9t\u00e9");
        QTest::newRow("hostile") << "platform" << QStringLiteral("http://<b>%1</b>&\"q\"\u202e.example/")
                                 << QStringLiteral("http://<b>%1</b>&\"q\"\u202e.example/");
        QTest::newRow("a URL only, through the desktop") << "desktop" << sLong << QString();
    }
    void invalidLinksAreTold()
    {
        QFETCH(QString, via);
        QFETCH(QString, link);
        QFETCH(QString, shown);
        const auto restore = qScopeGuard([this] { RecordLinks(); });
        CLinkOpener opener(QStringLiteral("true"));
        opener.Install();
        if (via == QLatin1String("platform"))
            Platform()->Open(link.toLocal8Bit().constData());
        else
            QDesktopServices::openUrl(QUrl(link));
        // Any QProcess child of the opener would mean it was asked to run a program for the
        // address.
        const bool bAsked = !opener.findChildren<QProcess*>().isEmpty();
        const QList<QMessageBox*> aBoxes = VisibleBoxes();
        QStringList aTexts;
        bool bFits = true;
        for (QMessageBox* pBox : aBoxes) {
            // A line may break inside a word that no line holds.
            aTexts << pBox->windowTitle() + QLatin1Char('|') + pBox->text().remove(QChar(0x200B));
            // Each box must fit the screen's available width, even with the 440-letter host.
            bFits = bFits && pBox->sizeHint().width() <= pBox->screen()->availableGeometry().width();
        }
        // The format is read before CloseBoxes takes the boxes away.
        const bool bPlain = !aBoxes.isEmpty() && aBoxes.first()->textFormat() == Qt::PlainText;
        CloseBoxes();
        opener.WaitForAnswers();
        QVERIFY(!bAsked);
        QVERIFY(bFits);
        QVERIFY(m_urls.m_aOpened.isEmpty());
        const QString sText = shown.isEmpty() ? QStringLiteral("This is not a valid address, so it was not opened.")
                                              : QStringLiteral("This is not a valid address, so it was not opened:\n\n%1")
                                                    .arg(IsolatedText(shown));
        QCOMPARE(aTexts, QStringList{QStringLiteral("Link Not Opened|") + sText});
        QVERIFY(bPlain);
        QVERIFY(m_env.ReadLog().contains(QStringLiteral("Link not opened: not a valid address")));
    }

    // A window closed while its about box is up goes once the box is done.
    void closedUnderItsAboutBox()
    {
        CLobby* pLobby = Join(CardsOf(4));
        QPointer<CLobby> pWindow = pLobby;
        bool bAliveUnderTheBox = false;
        RunBox([&] { pLobby->mAbout(); },
               [&](QMessageBox*) {
                   // Closing the window while its box runs, even with deferred deletes flushed,
                   // must not delete it under the box.
                   pWindow->close();
                   QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                   bAliveUnderTheBox = !pWindow.isNull();
               });
        QVERIFY(bAliveUnderTheBox);
        // Once the box has returned, the pending deletion goes through and the QPointer turns
        // null.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!pWindow);
    }

    void logOut()
    {
        CLobby* pLobby = Join(CardsOf(4));
        QPointer<CLobby> pWindow = pLobby;
        Entry(pLobby->menuFile, QStringLiteral("Log &Out"))->trigger();
        // The window goes by deferred deletion, so the posted deletes are flushed before the
        // QPointer is checked; a restart must then be requested.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!pWindow);
        QVERIFY(CGUI::Instance()->IsRestartRequested());
        // Back at the log-in dialog nobody is logged in automatically.
        QVERIFY(!CGUI::Instance()->IsAutoLoginAllowed());
        CGUI::Instance()->Logout(true);
    }

    void settingsOpenOnce()
    {
        CLobby* pLobby = Join(CardsOf(4));
        QAction* pSettings = Entry(pLobby->menuOptions, QStringLiteral("&Settings"));
        // The menu entry and the tool bar button both open the settings, and the second trigger
        // must not add a second window.
        pSettings->trigger();
        pLobby->actionSettings->trigger();
        int iOpen = 0;
        QWidget* pOptions = nullptr;
        for (QWidget* pWidget : QApplication::topLevelWidgets()) {
            // Visible top-level widgets are counted by their class name, COptions.
            if (QByteArray(pWidget->metaObject()->className()) == "COptions" && pWidget->isVisible()) {
                ++iOpen;
                pOptions = pWidget;
            }
        }
        QCOMPARE(iOpen, 1);
        // The single settings window is closed and deleted, so it does not carry over into the
        // next test.
        pOptions->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The keys go to the chat line of the current tab when the window opens, and back to
    // it when the user left the window from there.
    void chatLineTakesTheKeys_data()
    {
        // Tab 0 and tab 1 each have their own chat line; comeBack first sends activation to
        // another window and then back.
        QTest::addColumn<bool>("comeBack");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("typed");
        QTest::newRow("opened") << false << 0 << "hello";
        QTest::newRow("opened, Lobby tab, non-ASCII") << false << 1 << QString::fromUtf8("Zo\u00eb sagt gr\u00fc\u00df dich");
        QTest::newRow("back from another window") << true << 0 << "hello";
        QTest::newRow("back, Lobby tab, hostile") << true << 1 << "<b>%1</b> & \"q\" \u202eevil";
    }
    void chatLineTakesTheKeys()
    {
        QFETCH(bool, comeBack);
        QFETCH(int, tab);
        QFETCH(QString, typed);
        CLobby* pLobby = OpenConnected(CardsOf(4));
        QVERIFY(ShowActive(pLobby));
        pLobby->ChatTab->setCurrentIndex(tab);
        // The chat line of the chosen tab is the first QLineEdit among its children.
        QLineEdit* pLine = pLobby->ChatTab->currentWidget()->findChild<QLineEdit*>();
        if (comeBack) {
            QWidget other;
            other.show();
            QVERIFY(Activate(&other));
            QVERIFY(Activate(pLobby));
        }
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(pLine));
        // Typing goes to whichever widget has focus: ASCII as key clicks, other characters as
        // unknown keys carrying their text.
        for (QChar c : typed) {
            if (c.unicode() < 0x80)
                QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        QCOMPARE(pLine->text(), typed);
    }

    // Back in the window by the keys (from another window, or from the password prompt
    // of a room chosen by Return and cancelled), the keys are where the user left them.
    void keysGoBackWhereTheyWere_data()
    {
        // left is the object name of the widget focused before leaving; the password row leaves
        // through a cancelled prompt instead of another window.
        QTest::addColumn<QString>("left");
        QTest::addColumn<bool>("passwordPrompt"); // else another window
        QTest::newRow("game list, another window") << "GameList" << false;
        QTest::newRow("player list, another window") << "UserList" << false;
        QTest::newRow("Send, another window") << "Send_All" << false;
        QTest::newRow("game list, password prompt cancelled") << "GameList" << true;
    }
    void keysGoBackWhereTheyWere()
    {
        QFETCH(QString, left);
        QFETCH(bool, passwordPrompt);
        CLobby* pLobby = OpenConnected(CardsOf(4));
        // Room 0 is locked, so Return on its row asks for a password.
        Inject(QStringLiteral("lobby host Ann 0 title=First password=pw"));
        QVERIFY(ShowActive(pLobby));
        QWidget* pLeft = pLobby->findChild<QWidget*>(left);
        pLeft->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), pLeft);
        if (passwordPrompt) {
            // Room 0's row is found through its game row, since rows need not follow room ids.
            pLobby->GameList->setCurrentCell(pLobby->GetGameRow(0)->GetRow(), 1);
            bool bAsked = false;
            // The answer keeps running until stop(), pressing Escape on whatever modal widget is
            // active, so the prompt is cancelled whenever it comes up.
            COwnedAnswer answer(qApp, [&bAsked] {
                if (QWidget* pPrompt = QApplication::activeModalWidget()) {
                    bAsked = true;
                    QTest::keyClick(pPrompt, Qt::Key_Escape);
                }
            }, COwnedAnswer::UntilStopped);
            QTest::keyClick(pLobby->GameList, Qt::Key_Return);
            answer.stop();
            QVERIFY(bAsked);
            // The cancelled prompt leaves the window with no room open.
            QCOMPARE(OpenRoom(pLobby), -1);
        } else {
            QWidget other;
            other.show();
            QVERIFY(Activate(&other));
        }
        QVERIFY(Activate(pLobby));
        // Back in the window, focus is on the widget that had it before leaving.
        QCOMPARE(QApplication::focusWidget(), pLeft);
    }

    // Tab goes round the whole window and out of every list: from anywhere it comes back
    // where it started, past the chat line, the lists and every button of the tool bar.
    void tabGoesRoundTheWindow_data()
    {
        // links is the number of anchors put into the view where Tab starts; Tab must leave that
        // view at once instead of stepping through each anchor.
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("links"); // in the view where Tab starts
        QTest::newRow("chat line") << "ChatSend_All" << 0;
        QTest::newRow("game list") << "GameList" << 0;
        QTest::newRow("player list") << "UserList" << 0;
        QTest::newRow("chat view full of links") << "Chat_All" << 150;
        // Hidden as the window is built; were it shown, it would be passed over as well.
        QTest::newRow("advertisement full of links") << "advertisement" << 40;
    }
    void tabGoesRoundTheWindow()
    {
        QFETCH(QString, start);
        QFETCH(int, links);
        CLobby* pLobby = OpenConnected(CardsOf(4));
        QString sLine;
        // Builds one line of numbered anchors: 150 for the chat view, 40 for the advertisement.
        for (int i = 0; i < links; ++i)
            sLine += QStringLiteral("<a href=\"http://www.kavoria.example/%1\">%1</a> ").arg(i);
        if (links > 0 && start == QLatin1String("Chat_All"))
            AppendChat(pLobby->Chat_All, sLine);
        if (links > 0 && start == QLatin1String("advertisement")) {
            pLobby->advertisement->insertHtml(sLine);
            pLobby->advertisement->show();
        }
        QVERIFY(ShowActive(pLobby));
        QWidget* pStart = pLobby->findChild<QWidget*>(start);
        pStart->setFocus(Qt::TabFocusReason);
        QSet<QWidget*> visited;
        // At most 100 Tabs, stopping once focus is back at the start after at least one press; a
        // cycle that never returns ends at 100 and fails the next check.
        for (int i = 0; i < 100 && !(i > 0 && QApplication::focusWidget() == pStart); ++i) {
            visited.insert(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(QApplication::focusWidget(), pStart);
        QList<QWidget*> aWanted = {pLobby->ChatSend_All, pLobby->GameList, pLobby->UserList, pLobby->Send_All};
        // Besides the chat line, both lists and Send, the buttons of six tool bar actions must be
        // reached; the two view buttons are not required.
        for (QAction* pAction : {pLobby->actionLobby_Launcher, pLobby->actionFriends, pLobby->actionSettings,
                                 pLobby->actionQuick_Host, pLobby->actionQuick_Join, pLobby->actionGo_To_Game})
            aWanted << pLobby->toolBar->widgetForAction(pAction);
        for (QWidget* pWanted : aWanted)
            QVERIFY2(visited.contains(pWanted), qPrintable(pWanted->objectName() + pWanted->metaObject()->className()));
    }

    // Return on a row of the game list presses its Host or Join; Space on a tool bar
    // button reached by Tab presses it.
    void hostAndJoinByKeys_data()
    {
        // Room 0 is hosted by Ann and room 2 is free, so Return joins the one and hosts the other;
        // either way that room opens.
        QTest::addColumn<int>("room");
        QTest::newRow("join a hosted room") << 0;
        QTest::newRow("host a free room") << 2;
    }
    void hostAndJoinByKeys()
    {
        QFETCH(int, room);
        CLobby* pLobby = OpenConnected(CardsOf(4));
        Inject(QStringLiteral("lobby host Ann 0 title=First"));
        QVERIFY(ShowActive(pLobby));
        pLobby->GameList->setFocus(Qt::TabFocusReason);
        // The row is looked up from the room through GetGameRow, since the list may show rooms in
        // another order.
        pLobby->GameList->setCurrentCell(pLobby->GetGameRow(room)->GetRow(), 1);
        QTest::keyClick(pLobby->GameList, Qt::Key_Return);
        Tick();
        QCOMPARE(OpenRoom(pLobby), room);
    }

    // The room on a row of the game list as it shows, -1 for none.
    static int RoomOnRow(CLobby* pLobby, int iRow)
    {
        // Searches every room of the window for the one displayed on that row; -1 when none is.
        for (int iGame = 0; iGame < pLobby->GetGameRooms(); ++iGame) {
            if (pLobby->GetGameRow(iGame)->GetRow() == iRow)
                return iGame;
        }
        return -1;
    }

    // Tab into the game list finds a row current and chosen, the first or the one last
    // current, so the arrows move from it at once and Return hosts or joins that row's room.
    void gameListByKeys_data()
    {
        // Four rooms give rows 0 to 3: End reaches 3; End, Up, Home comes back to 0; two Downs,
        // then Tab out and Shift+Tab back, stay on 2.
        QTest::addColumn<QList<int>>("keys"); // pressed in the list after Tab reaches it
        QTest::addColumn<bool>("leaveAndComeBack"); // then Tab on and Shift+Tab back
        QTest::addColumn<int>("row");
        QTest::newRow("arrival") << QList<int>() << false << 0;
        QTest::newRow("Down") << QList<int>({Qt::Key_Down}) << false << 1;
        QTest::newRow("End") << QList<int>({Qt::Key_End}) << false << 3;
        QTest::newRow("End, Up, Home") << QList<int>({Qt::Key_End, Qt::Key_Up, Qt::Key_Home}) << false << 0;
        QTest::newRow("back to the row last current") << QList<int>({Qt::Key_Down, Qt::Key_Down}) << true << 2;
    }
    void gameListByKeys()
    {
        QFETCH(QList<int>, keys);
        QFETCH(bool, leaveAndComeBack);
        QFETCH(int, row);
        CLobby* pLobby = OpenConnected(CardsOf(4));
        Inject(QStringLiteral("lobby host Ann 0 title=First"));
        QVERIFY(ShowActive(pLobby));
        QTableWidget* pList = pLobby->GameList;
        pList->setFocus(Qt::TabFocusReason);
        for (int iKey : keys)
            QTest::keyClick(pList, Qt::Key(iKey));
        if (leaveAndComeBack) {
            QTest::keyClick(pList, Qt::Key_Tab);
            QVERIFY(!pList->hasFocus());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
            QVERIFY(pList->hasFocus());
        }
        QCOMPARE(pList->currentRow(), row);
        // Seen: the whole row is chosen.
        const QModelIndexList aChosen = pList->selectionModel()->selectedRows();
        // Exactly one row is selected, and it is the current one.
        QCOMPARE(aChosen.size(), 1);
        QCOMPARE(aChosen.first().row(), row);
        // The room on that row is read before Return, so Return must open that very room, hosted
        // or free.
        const int iRoom = RoomOnRow(pLobby, row);
        QTest::keyClick(pList, Qt::Key_Return);
        Tick();
        QCOMPARE(OpenRoom(pLobby), iRoom);
    }

    // The Menu key on a hosted room's row opens its Info under that row, far from the
    // mouse; on a free room, whose Info is off, nothing opens.
    void gameInfoByTheMenuKey_data()
    {
        // Only room 0 is hosted, so only its Info opens; Shift+F10 must act like the Menu key.
        QTest::addColumn<int>("room");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("shiftF10"); // in place of the Menu key
        QTest::newRow("hosted room") << 0 << true << false;
        QTest::newRow("free room") << 2 << false << false;
        QTest::newRow("hosted room, Shift+F10") << 0 << true << true;
        QTest::newRow("free room, Shift+F10") << 2 << false << true;
    }
    void gameInfoByTheMenuKey()
    {
        QFETCH(int, room);
        QFETCH(bool, opens);
        QFETCH(bool, shiftF10);
        CLobby* pLobby = OpenConnected(CardsOf(4));
        Inject(QStringLiteral("lobby host Ann 0 title=First"));
        QVERIFY(ShowActive(pLobby));
        QTableWidget* pList = pLobby->GameList;
        pList->setFocus(Qt::TabFocusReason);
        const int iRow = pLobby->GetGameRow(room)->GetRow();
        pList->setCurrentCell(iRow, 1);
        // The pointer is put 300 px right of and below the window, so where the Info appears tells
        // whether it followed the row or the mouse.
        QCursor::setPos(pLobby->geometry().bottomRight() + QPoint(300, 300));
        const QRect cell = pList->visualRect(pList->model()->index(iRow, 1));
        if (shiftF10) {
            QTest::keyClick(pList, Qt::Key_F10, Qt::ShiftModifier);
        } else {
            // A keyboard context-menu event at the centre of the current cell, as the Menu key
            // delivers it.
            QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, cell.center(), pList->viewport()->mapToGlobal(cell.center()));
            QApplication::sendEvent(pList, &menuKey);
        }
        QPointer<CGameInfo> pInfo = pLobby->GetGameInfo();
        QCOMPARE(pInfo != nullptr, opens);
        if (!pInfo)
            return;
        QVERIFY(pInfo->isVisible());
        const QPoint under = pList->viewport()->mapToGlobal(cell.bottomLeft());
        // The Info's top-left must lie nearer the cell's bottom-left than the pointer, by
        // Manhattan distance.
        QVERIFY((pInfo->geometry().topLeft() - under).manhattanLength()
                < (pInfo->geometry().topLeft() - QCursor::pos()).manhattanLength());
        // The Info is closed and deleted so it does not carry into the next row.
        pInfo->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The Menu key, or Shift+F10, opens the player menu of the list's current row, under
    // that row, far from the mouse.
    void playerMenuByTheMenuKey_data()
    {
        QTest::addColumn<bool>("shiftF10");
        QTest::newRow("Menu key") << false;
        QTest::newRow("Shift+F10") << true;
    }
    void playerMenuByTheMenuKey()
    {
        QFETCH(bool, shiftF10);
        CLobby* pLobby = OpenConnected(CardsOf(4));
        QVERIFY(ShowActive(pLobby));
        // Flushing the player list before and after 3 s of manual time lets the quiet players show
        // up as rows.
        pLobby->UserList->FlushUpdateBuffer();
        Tick(3000);
        pLobby->UserList->FlushUpdateBuffer();
        QTreeWidgetItem* pRow = pLobby->UserList->GetRow(pLobby->FindPlayerId(QStringLiteral("Ben")));
        QVERIFY(pRow);
        pLobby->UserList->setFocus(Qt::TabFocusReason);
        pLobby->UserList->setCurrentItem(pRow);
        QCursor::setPos(pLobby->geometry().bottomRight() + QPoint(300, 300));
        QRect shown;
        // Records the popup's geometry and closes it, so the key press that opened it can return.
        COwnedAnswer answer(qApp, [&] {
            if (QMenu* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                shown = pMenu->geometry();
                pMenu->close();
            }
        });
        if (shiftF10) {
            QTest::keyClick(pLobby->UserList, Qt::Key_F10, Qt::ShiftModifier);
        } else {
            // As the window system gives the Menu key to the focus widget.
            const QPoint at = pLobby->UserList->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
            QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, at, pLobby->UserList->mapToGlobal(at));
            QApplication::sendEvent(pLobby->UserList, &menuKey);
        }
        QVERIFY(shown.isValid());
        const QRect row = pLobby->UserList->visualItemRect(pRow);
        const QRect rowOnScreen(pLobby->UserList->viewport()->mapToGlobal(row.topLeft()), row.size());
        // The menu's top must be within 2 px of the row's bottom, and its left edge within the
        // row's span.
        QVERIFY2(qAbs(shown.top() - rowOnScreen.bottom()) <= 2 && shown.left() >= rowOnScreen.left()
                     && shown.left() <= rowOnScreen.right(),
                 qPrintable(QStringLiteral("menu at %1,%2, row at %3,%4").arg(shown.left()).arg(shown.top())
                                .arg(rowOnScreen.left()).arg(rowOnScreen.top())));
    }

    // A player's menu acts on the player it was opened for, by the mouse or the keys, and a
    // right click below the rows opens none (not the current row's player's, at the pointer).
    // A player who leaves while his menu is up is not acted on.
    void playerMenuActsOnItsRow_data()
    {
        // road is how the menu is opened: a right click on the row, the Menu key, Shift+F10, or a
        // right click below every row.
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("right click") << "click" << "Ben" << false;
        QTest::newRow("right click, non-ASCII") << "click" << QStringLiteral("J\u00fcrgen") << false;
        QTest::newRow("right click, hostile") << "click" << QStringLiteral("<b>&%1\u202e</b>") << false;
        QTest::newRow("Menu key") << "key" << "Ben" << false;
        QTest::newRow("Shift+F10") << "shiftF10" << "Ben" << false;
        QTest::newRow("right click below the rows") << "below" << "Ben" << false;
        QTest::newRow("the player leaves meanwhile") << "click" << "Ben" << true;
    }
    void playerMenuActsOnItsRow()
    {
        QFETCH(QString, road);
        QFETCH(QString, name);
        QFETCH(bool, leaves);
        // Two more players are added to Room 1 before the window connects: one with a non-ASCII
        // name, and one whose name holds markup, a %1 and U+202E.
        for (const QString& sMore : {QStringLiteral("J\u00fcrgen"), QStringLiteral("\"<b>&%1\u202e</b>\"")})
            QVERIFY(NaviroControl::ExtendScenario(QStringLiteral("player lobby=\"Room 1\" name=%1 quiet=1").arg(sMore)));
        CLobby* pLobby = OpenConnected(CardsOf(4));
        QVERIFY(ShowActive(pLobby));
        CPlayerList* pList = pLobby->UserList;
        pList->FlushUpdateBuffer();
        Tick(3000);
        pList->FlushUpdateBuffer();
        const int iPlayer = pLobby->FindPlayerId(name);
        QTreeWidgetItem* pRow = pList->GetRow(iPlayer);
        QVERIFY(pRow);
        // Another player's row is current, as the keys left it.
        QTreeWidgetItem* pOther = pList->GetRow(pLobby->FindPlayerId(QStringLiteral("Ann")));
        QVERIFY(pOther && pOther != pRow);
        pList->setFocus(Qt::TabFocusReason);
        // For clicks, Ann's row is current, so the menu must follow the clicked row and not the
        // current one; for keys, the target row is made current.
        if (road == QLatin1String("click") || road == QLatin1String("below"))
            pList->setCurrentItem(pOther);
        else
            pList->setCurrentItem(pRow);
        QString sHeader;
        bool bShown = false;
        // While a menu is up, this notes it, reads its header as plain text, makes Ben leave when
        // the row asks, then picks Ignore and presses Return.
        COwnedAnswer answer(qApp, [&] {
            QMenu* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!pMenu)
                return;
            bShown = true;
            if (QLabel* pLabel = pMenu->findChild<QLabel*>(QStringLiteral("PlayerContextMenuLabel"))) {
                QTextDocument header;
                header.setHtml(pLabel->text());
                sHeader = header.toPlainText();
            }
            if (leaves) {
                Inject(QStringLiteral("lobby leave Ben"));
                pList->FlushUpdateBuffer();
                // Ben is already gone from the window when Ignore is chosen.
                QVERIFY(!pLobby->HasPlayer(iPlayer));
            }
            for (QAction* pAction : pMenu->actions())
                if (pAction->text() == QLatin1String("Ignore"))
                    pMenu->setActiveAction(pAction);
            QTest::keyClick(pMenu, Qt::Key_Return);
        });
        if (road == QLatin1String("click") || road == QLatin1String("below")) {
            QPoint at = pList->visualItemRect(pRow).center();
            if (road == QLatin1String("below")) {
                // A point 2 px above the viewport's bottom at mid-width, where no row lies.
                at = QPoint(pList->viewport()->width() / 2, pList->viewport()->height() - 2);
                QVERIFY(!pList->itemAt(at));
            }
            // The click is sent to the window handle at the mapped point, the way a real right
            // click arrives.
            QTest::mouseClick(pLobby->windowHandle(), Qt::RightButton, Qt::NoModifier, pList->viewport()->mapTo(pLobby, at));
        } else if (road == QLatin1String("shiftF10")) {
            QTest::keyClick(pList, Qt::Key_F10, Qt::ShiftModifier);
        } else {
            const QPoint at = pList->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
            QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, at, pList->mapToGlobal(at));
            QApplication::sendEvent(pList, &menuKey);
        }
        const int iOther = pLobby->FindPlayerId(QStringLiteral("Ann"));
        // Ann is never ignored, whichever way the menu was opened.
        QVERIFY(!pLobby->FindPlayerInfo(iOther)->ignored);
        if (road == QLatin1String("below")) {
            QVERIFY(!bShown);
            return;
        }
        QVERIFY(bShown);
        // The header names the player the menu was opened for; that player is ignored unless he
        // left while it was up.
        QVERIFY2(sHeader.contains(name), qPrintable(sHeader));
        if (!leaves)
            QVERIFY(pLobby->FindPlayerInfo(iPlayer)->ignored);
    }

    // The window's menus are its own: no right-click on its bars and no Menu key on a
    // tool bar button opens a menu that would hide the tool bar for good.
    void noMenuHidesTheToolBar_data()
    {
        // Each target gets either a keyboard or a mouse context-menu event.
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("key");
        QTest::newRow("Menu key on a tool bar button") << "button" << true;
        QTest::newRow("right-click on a tool bar button") << "button" << false;
        QTest::newRow("right-click on the tool bar") << "toolBar" << false;
        QTest::newRow("right-click on the menu bar") << "menubar" << false;
    }
    void noMenuHidesTheToolBar()
    {
        QFETCH(QString, target);
        QFETCH(bool, key);
        CLobby* pLobby = OpenConnected(CardsOf(4));
        QVERIFY(ShowActive(pLobby));
        QWidget* pTarget = target == QLatin1String("button") ? pLobby->toolBar->widgetForAction(pLobby->actionSettings)
                                                             : pLobby->findChild<QWidget*>(target);
        QVERIFY(pTarget && pTarget->isVisible());
        // On the bars, a place of their own, past their buttons and entries.
        QPoint at = pTarget->rect().center();
        if (target != QLatin1String("button")) {
            // Starting 2 px from the right edge at mid-height and stepping 4 px left past child
            // widgets finds a spot on the bar itself.
            at = QPoint(pTarget->width() - 2, pTarget->height() / 2);
            while (at.x() > 0 && pTarget->childAt(at))
                at.rx() -= 4;
            QVERIFY(!pTarget->childAt(at));
        }
        if (key)
            pTarget->setFocus(Qt::TabFocusReason);
        QContextMenuEvent event(key ? QContextMenuEvent::Keyboard : QContextMenuEvent::Mouse, at, pTarget->mapToGlobal(at));
        QApplication::sendEvent(pTarget, &event);
        QPointer<QWidget> pPopup = QApplication::activePopupWidget();
        // Any popup is closed on exit, so a failed check leaves none open for the next row.
        const auto closePopup = qScopeGuard([&pPopup] {
            if (pPopup)
                pPopup->close();
        });
        // On failure, the message lists the entries of the popup that opened.
        QVERIFY2(!pPopup, pPopup ? qPrintable(Entries(qobject_cast<QMenu*>(pPopup.data())).join(u',')) : "");
        QVERIFY(pLobby->toolBar->isVisible());
    }

    // Pictures of the open menus and the tool bar, for a look by eye:
    // set KAVORIA_SCREENSHOT_DIR (under a real display or Xvfb).
    void screenshot()
    {
        // Skipped unless a screenshot folder is set.
        const QString sDir = ScreenshotDir();
        if (sDir.isEmpty())
            QSKIP("KAVORIA_SCREENSHOT_DIR not set");
        CLobby* pLobby = Join(CardsOf(4));
        pLobby->resize(900, 600);
        pLobby->show();
        QCoreApplication::processEvents();
        QVERIFY(pLobby->grab().save(QDir(sDir).filePath(QStringLiteral("lobbymenus-window.png"))));
        for (QMenu* pMenu : {pLobby->menuFile, pLobby->menuOptions, pLobby->menuHelp}) {
            // Each menu pops up at 10,30 in window coordinates, is grabbed once events settle, is
            // saved under its object name, and is hidden before the next.
            pMenu->popup(pLobby->mapToGlobal(QPoint(10, 30)));
            QCoreApplication::processEvents();
            QVERIFY(pMenu->grab().save(QDir(sDir).filePath(QStringLiteral("lobbymenus-%1.png").arg(pMenu->objectName()))));
            pMenu->hide();
        }
        qApp->setStyleSheet(QString());
    }
};

QTEST_MAIN(tst_lobbymenus)
#include "tst_lobbymenus.moc"
