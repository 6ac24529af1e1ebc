// The game-information popup over the embedded service: its description through the
// text pipeline and where its links go, its players with the host first while they
// come and go, and its life beside the lobby window that opened it.
#include "CClock.h"
#include "CGUI.h"
#include "CGameInfo.h"
#include "CLobby.h"
#include "CPlayerList.h"
#include "CTestEnvironment.h"
#include "CUrlRecorder.h"
#include "FieldText.h"
#include "LinkKeys.h"
#include "CLobbySuite.h"
#include "LobbyTestWorld.h"
#include "OwnedAnswer.h"
#include "ServiceCodes.h"
#include "TestBoxes.h"
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QStyleFactory>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

using namespace LobbyTest;

namespace {

// A launcher lobby (grouped lists) and a plug-in lobby (flat lists), both still.
const QString INFO_WORLD = QStringLiteral(
    "logindelay 100\n"
    "simulate 0\n"
    "lobby name=\"Fortress Front\" group=\"Strategy\" host=h port=97 rooms=8 perroom=8 gid=demogame\n"
    "player name=Ann rating=1700 quiet=1\n"
    "player name=Ben rating=1500 quiet=1\n"
    "player name=Cid rating=1600 quiet=1\n"
    "player name=Dee quiet=1\n"
    "room number=0 title=\"Ann's fort\" description=\"Line one\\nvisit http://www.kavoria.net/forts\" "
    "members=Ann,Ben,Cid\n"
    "room number=1 title=\"Dee's\" members=Dee\n"
    "lobby name=\"Room 1\" group=\"Cards\" host=h port=99 rooms=8 perroom=4 gid=lobbygame mode=1\n"
    "player name=Eve quiet=1\n"
    "player name=Fay quiet=1\n"
    "room number=2 title=\"Cards\" members=Eve,Fay\n");

// Column 1 of each child, in tree order. A missing group gives an empty list, because the null
// check is made before each child is read.
QStringList Names(QTreeWidgetItem* pGroup)
{
    QStringList aNames;
    for (int i = 0; pGroup && i < pGroup->childCount(); ++i)
        aNames << pGroup->child(i)->text(1);
    return aNames;
}

QStringList Host(CGameInfo* pInfo)
{
    // The popup's two groups are looked up by their visible titles; flatInAPluginLobby checks that
    // the "Host" group is absent there.
    return Names(pInfo->UserList->GetGroup(QStringLiteral("Host")));
}

QStringList Players(CGameInfo* pInfo)
{
    return Names(pInfo->UserList->GetGroup(QStringLiteral("Players")));
}

// What the description label shows, as text (where a word too long for a line may wrap is no text).
QString ShownText(CGameInfo* pInfo)
{
    QTextDocument document;
    // The label's markup is parsed as the label would show it. toPlainText gives each break as a
    // line separator, which is turned into '\n' for comparison.
    document.setHtml(pInfo->GameInfoDesc->text());
    // Neither the breaks in long words nor the joiners that keep links whole show.
    return document.toPlainText().replace(QChar::LineSeparator, QLatin1Char('\n')).remove(QChar(0x200B)).remove(QChar(0x2060));
}

} // namespace

// Every test runs against INFO_WORLD. Room 0 holds Ann, Ben and Cid, with Ann first, and room 1
// holds only Dee. Both lobbies have 8 rooms, and the Cards lobby is the plug-in one.
class tst_gameinfo : public CLobbySuite {
    Q_OBJECT
public:
    tst_gameinfo() : CLobbySuite(INFO_WORLD) {}

private:
    // The ticks of 200 outlast the world's logindelay of 100, so the lobby is logged in by the
    // time CloseBoxes clears any box the join put up.
    CLobby* OpenConnected(const LobbyDescriptor& record = Fortress())
    {
        CLobby* pLobby = Join(record);
        Tick(200);
        CloseBoxes();
        return pLobby;
    }
    CGameInfo* OpenInfo(CLobby* pLobby, int iGame)
    {
        // The lobby's Info press; GetGameInfo then gives the popup it opened, or null if it
        // refused.
        pLobby->glInfoGame(iGame);
        return pLobby->GetGameInfo();
    }
    static void Inject(const QString& sCommand)
    {
        // The injected service event is followed by 100 ticks, so the lobby and any open popup
        // have handled it before the test looks.
        QString sError;
        QVERIFY2(NaviroControl::Inject(sCommand, &sError), qPrintable(sError));
        Tick(100);
    }
    static void DeferredDeletes()
    {
        // A closed popup deletes itself through deferred deletion, so its QPointer only becomes
        // null after these posted events run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private slots:
    void init()
    {
        // Known lobbies are reset for every test, since linksGoWhereTheyMay adds Cards and its
        // kavo link only makes a join request when that lobby is known.
        CGUI::Instance()->SetKnownLobbies({});
        StartTest();
    }
    void cleanup()
    {
        // Closing every window and flushing deletions must leave no lobby and no orphaned popup;
        // any that remains fails the test that left it.
        CloseWindows();
        DeferredDeletes();
        QVERIFY(CGUI::Instance()->GetLobbies().isEmpty());
        for (QWidget* pWidget : QApplication::topLevelWidgets())
            QVERIFY2(!qobject_cast<CGameInfo*>(pWidget), "a popup outlived its lobby window");
    }

    void hostFirstThenPlayers()
    {
        CLobby* pLobby = OpenConnected();
        QCursor::setPos(QPoint(321, 123));
        // The cursor is placed first, so the popup can be checked to open exactly at the pointer.
        CGameInfo* pInfo = OpenInfo(pLobby, 0);
        QVERIFY(pInfo);
        QVERIFY(pInfo->isVisible());
        QVERIFY(pInfo->windowFlags() & Qt::Popup);
        QVERIFY(pInfo->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(pInfo->objectName(), QStringLiteral("GameInfo"));
        // Where its title is read (a screen reader, the window system's lists) it says what it is.
        QCOMPARE(pInfo->windowTitle(), QStringLiteral("Game Information"));
        QCOMPARE(pInfo->GameInfoDesc->objectName(), QStringLiteral("GameInfoGameInfoDesc"));
        QCOMPARE(pInfo->pos(), QCursor::pos());
        QCOMPARE(pInfo->GetGameId(), 0);
        QCOMPARE(pInfo->GetLobby(), pLobby);
        const int iAnn = pLobby->FindPlayerId(QStringLiteral("Ann"));
        // The host is the first member of game 0 (Ann); the others list in member order.
        QCOMPARE(pInfo->GetHost(), iAnn);
        QVERIFY(pInfo->IsHost(iAnn));
        QVERIFY(!pInfo->IsHost(pLobby->FindPlayerId(QStringLiteral("Ben"))));
        QCOMPARE(Host(pInfo), QStringList({"Ann"}));
        QCOMPARE(Players(pInfo), QStringList({"Ben", "Cid"}));
        QVERIFY(pInfo->UserList->GetGroup(QStringLiteral("Host"))->isExpanded());
        QVERIFY(pInfo->UserList->GetGroup(QStringLiteral("Players"))->isExpanded());
        // Sorting by any column keeps the groups where they are.
        for (int iColumn : {0, 1, 2}) {
            for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
                pInfo->UserList->sortByColumn(iColumn, order);
                QCOMPARE(pInfo->UserList->topLevelItem(0)->text(0), QStringLiteral("Host"));
                QCOMPARE(pInfo->UserList->topLevelItem(1)->text(0), QStringLiteral("Players"));
            }
        }
        // The border covers the popup, behind everything else.
        QLabel* pBorder = pInfo->findChild<QLabel*>(QStringLiteral("GameInfoBorder"));
        QVERIFY(pBorder);
        QCOMPARE(pBorder->size(), pInfo->size());
        QCOMPARE(pBorder->frameStyle() & QFrame::Shape_Mask, int(QFrame::StyledPanel));
        // The border comes earlier among the children than the description, so it is painted
        // beneath it.
        QCOMPARE(pInfo->children().indexOf(pBorder) < pInfo->children().indexOf(pInfo->GameInfoDesc), true);
    }

    void oneAtATime()
    {
        CLobby* pLobby = OpenConnected();
        CGameInfo* pInfo = OpenInfo(pLobby, 0);
        QVERIFY(pInfo);
        // Further presses while a popup is open, even for another game, keep the same popup and
        // open no second one.
        pLobby->glInfoGame(0);
        pLobby->glInfoGame(1);
        QCOMPARE(pLobby->GetGameInfo(), pInfo);
        int iPopups = 0;
        for (QWidget* pWidget : QApplication::topLevelWidgets())
            iPopups += qobject_cast<CGameInfo*>(pWidget) ? 1 : 0;
        QCOMPARE(iPopups, 1);
        // Once it has gone the next press opens a fresh one.
        pInfo->close();
        // Deletion is flushed before checking, since GetGameInfo clears only once the closed popup
        // is deleted.
        DeferredDeletes();
        QVERIFY(!pLobby->GetGameInfo());
        QCursor::setPos(QPoint(40, 50));
        CGameInfo* pNext = OpenInfo(pLobby, 1);
        QVERIFY(pNext && pNext->isVisible());
        QCOMPARE(pNext->pos(), QPoint(40, 50));
        QCOMPARE(Host(pNext), QStringList({"Dee"}));
    }

    // Room 5 is in range but has no game, so it opens nothing and logs nothing. The refused rows
    // cover -1, the count itself (8, from rooms=8) and INT_MAX, which the log prints as
    // 2147483647.
    void roomsWithoutAGame_data()
    {
        QTest::addColumn<int>("game");
        QTest::addColumn<QString>("logged");
        QTest::newRow("free room") << 5 << "";
        QTest::newRow("before the first") << -1 << "glInfoGame(-1): no such room in a lobby of 8; refused";
        QTest::newRow("at the room count") << 8 << "glInfoGame(8): no such room in a lobby of 8; refused";
        QTest::newRow("far out") << 0x7fffffff << "glInfoGame(2147483647): no such room in a lobby of 8; refused";
    }
    void roomsWithoutAGame()
    {
        QFETCH(int, game);
        QFETCH(QString, logged);
        CLobby* pLobby = OpenConnected();
        // Only log lines written after this mark are searched, so earlier tests' output cannot
        // satisfy the check.
        const int iMark = int(m_env.ReadLog().size());
        pLobby->glInfoGame(game);
        QVERIFY(!pLobby->GetGameInfo());
        if (!logged.isEmpty())
            QVERIFY2(m_env.ReadLog().mid(iMark).contains(logged), qPrintable(m_env.ReadLog().mid(iMark)));
    }

    // A popup whose game went before it could be shown goes too, instead of staying
    // hidden and holding off every later Info press.
    void gameGoneBeforeItShows()
    {
        CLobby* pLobby = OpenConnected();
        // Made directly for room 5, which has no game. ShowAt leaves it hidden, and it deletes
        // itself instead of staying on as the lobby's popup.
        QPointer<CGameInfo> pInfo = new CGameInfo(pLobby, 5);
        pInfo->ShowAt(QPoint(10, 10));
        QVERIFY(!pInfo->isVisible());
        DeferredDeletes();
        QVERIFY(!pInfo);
        // Proof the lobby no longer holds the dead popup: a later press opens one.
        QVERIFY(OpenInfo(pLobby, 0));
    }

    void description_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "Come and play" << "Come and play";
        QTest::newRow("line break") << "one\ntwo" << "one\ntwo";
        QTest::newRow("markup is text") << "<b>bold</b> <img src=x> & \"q\" %1"
                                        << "<b>bold</b> <img src=x> & \"q\" %1";
        QTest::newRow("non-ASCII") << QString::fromUtf8("Grüße ✓ 😀 Ελλάδα") << QString::fromUtf8("Grüße ✓ 😀 Ελλάδα");
        QTest::newRow("empty") << "" << "";
    }
    void description()
    {
        QFETCH(QString, description);
        QFETCH(QString, shown);
        CLobby* pLobby = OpenConnected();
        // A copy of game 1's record gets the new description and is fed back as the service's
        // update, before the popup is opened.
        GameDesc desc = pLobby->GetGame(1);
        FieldText::Write(desc.description, description);
        pLobby->GameDescription(1, &desc);
        CGameInfo* pInfo = OpenInfo(pLobby, 1);
        QVERIFY(pInfo);
        QCOMPARE(pInfo->GameInfoDesc->textFormat(), Qt::RichText);
        QVERIFY(pInfo->GameInfoDesc->wordWrap());
        QVERIFY(pInfo->GameInfoDesc->text().startsWith(QLatin1String("<qt>")));
        // Line breaks reach the label as markup, never as raw newlines, which rich text would
        // treat as blanks.
        QVERIFY(!pInfo->GameInfoDesc->text().contains(QLatin1Char('\n')));
        QCOMPARE(ShownText(pInfo), shown);
    }

    // A description that fills its field to the last unit is read within it.
    void fullFieldIsBounded()
    {
        CLobby* pLobby = OpenConnected();
        GameDesc desc = pLobby->GetGame(1);
        // Both description and userBuffer are filled with no zero. The result of 256 x's and no y
        // shows the read stops at the description field's end.
        for (char16_t& c : desc.description)
            c = u'x';
        for (char16_t& c : desc.userBuffer)
            c = u'y';
        pLobby->GameDescription(1, &desc);
        CGameInfo* pInfo = OpenInfo(pLobby, 1);
        QVERIFY(pInfo);
        QCOMPARE(ShownText(pInfo), QString(256, QLatin1Char('x')));
    }

    void webAddressBecomesALink()
    {
        CLobby* pLobby = OpenConnected();
        CGameInfo* pInfo = OpenInfo(pLobby, 0);
        QVERIFY(pInfo);
        QCOMPARE(ShownText(pInfo), QStringLiteral("Line one\nvisit http://www.kavoria.net/forts"));
        QVERIFY2(pInfo->GameInfoDesc->text().contains(QLatin1String("href=\"http://www.kavoria.net/forts\"")),
                 qPrintable(pInfo->GameInfoDesc->text()));
        // External links are not opened by the label itself, so every click goes through the
        // popup's own handling, which linksGoWhereTheyMay checks.
        QVERIFY(!pInfo->GameInfoDesc->openExternalLinks());
        QVERIFY(pInfo->GameInfoDesc->textInteractionFlags() & Qt::LinksAccessibleByMouse);
    }

    // Only http and https reach the desktop. A kavo link becomes one join request instead. File,
    // script, ftp, pathless and hostile links do nothing.
    void linksGoWhereTheyMay_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<int>("joins");
        QTest::newRow("web page") << "http://www.kavoria.net/forts" << QStringList({"http://www.kavoria.net/forts"}) << 0;
        QTest::newRow("secure page") << "https://example.org/a?b=1&c=%22" << QStringList({"https://example.org/a?b=1&c=%22"})
                                     << 0;
        QTest::newRow("kavo link") << "kavo://h:99/?game=3" << QStringList() << 1;
        QTest::newRow("local file") << "file:///etc/passwd" << QStringList() << 0;
        QTest::newRow("script") << "javascript:alert(1)" << QStringList() << 0;
        QTest::newRow("other scheme") << "ftp://example.org/x" << QStringList() << 0;
        QTest::newRow("no scheme") << "/usr/bin/xterm" << QStringList() << 0;
        QTest::newRow("hostile") << "\"><b>%1 & x" << QStringList() << 0;
    }
    void linksGoWhereTheyMay()
    {
        QFETCH(QString, link);
        QFETCH(QStringList, opened);
        QFETCH(int, joins);
        CUrlRecorder recorder;
        // The recorder catches every scheme, so any link that would reach the desktop is recorded
        // instead of opened.
        for (const char* pScheme : {"http", "https", "file", "ftp", "javascript", "kavo"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(pScheme), &recorder, "open");
        CLobby* pLobby = OpenConnected();
        CGUI::Instance()->SetKnownLobbies({Cards()});
        CGUI::Instance()->ClearJoinRequests();
        QPointer<CGameInfo> pInfo = OpenInfo(pLobby, 0);
        QVERIFY(pInfo);
        emit pInfo->GameInfoDesc->linkActivated(link);
        QCoreApplication::processEvents();
        DeferredDeletes();
        // The handlers are removed before any check, so a failing QCOMPARE cannot leave them
        // pointing at the recorder once it is destroyed.
        for (const char* pScheme : {"http", "https", "file", "ftp", "javascript", "kavo"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(pScheme));
        QCOMPARE(recorder.m_aOpened, opened);
        QCOMPARE(int(CGUI::Instance()->GetJoinRequests().size()), joins);
        if (joins)
            QCOMPARE(CGUI::Instance()->GetJoinRequests().first().second, 2);
        // A click on a link is the user going elsewhere: the popup has gone.
        QVERIFY(!pInfo);
        QVERIFY(!pLobby->GetGameInfo());
    }

    // The description's links by the keys: Tab stops at it once and passes on either way,
    // Ctrl+Down selects its first link and Return opens it as a click does, the popup
    // closing with it.
    void descriptionLinksByKeys_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("opened");
        QTest::newRow("web page") << "Line one\nvisit http://www.kavoria.net/forts or http://www.kavoria.net/b"
                                  << "http://www.kavoria.net/forts";
        QTest::newRow("non-ASCII") << QStringLiteral("Zo\u00eb: http://example.com/gr\u00fc\u00df/\u5f20 und http://example.com/b")
                                   << "http://example.com/gr%C3%BC%C3%9F/%E5%BC%A0";
        // Expected URLs stop at the first space and are percent-encoded, with "%1" giving %251 and
        // the override mark giving %E2%80%AE.
        QTest::newRow("hostile") << QStringLiteral("<b>%1</b> & \"q\" \u202e http://x.example/a/%1/<b>&\"q\"/\u202e/c end")
                                 << "http://x.example/a/%251/%3Cb%3E&%22q%22/%E2%80%AE/c";
    }
    void descriptionLinksByKeys()
    {
        QFETCH(QString, description);
        QFETCH(QString, opened);
        CUrlRecorder recorder{"http", "https"};
        CLobby* pLobby = OpenConnected();
        GameDesc desc = pLobby->GetGame(0);
        FieldText::Write(desc.description, description);
        pLobby->GameDescription(0, &desc);
        QPointer<CGameInfo> pInfo = OpenInfo(pLobby, 0);
        QVERIFY(pInfo);
        // Focus and key events need the popup really exposed.
        QVERIFY(QTest::qWaitForWindowExposed(pInfo));
        QLabel* pDesc = pInfo->GameInfoDesc;
        QVERIFY(pDesc->focusPolicy() & Qt::TabFocus);
        // An empty result means Tab stopped at the description once and passed on either way.
        const QString sWrong = LinkKeys::TabPassesOver(pDesc);
        QVERIFY2(sWrong.isEmpty(), qPrintable(sWrong));
        QVERIFY(pInfo->isVisible());
        QTest::keyClick(pDesc, Qt::Key_Down, Qt::ControlModifier);
        QVERIFY(pDesc->selectedText().startsWith(QLatin1String("http")));
        // Return opens the selected first link, the same way a click does.
        QTest::keyClick(pDesc, Qt::Key_Return);
        QCoreApplication::processEvents();
        DeferredDeletes();
        QCOMPARE(recorder.m_aOpened, QStringList({opened}));
        QVERIFY(!pInfo);
    }

    void followsHostChanges()
    {
        CLobby* pLobby = OpenConnected();
        QPointer<CGameInfo> pInfo = OpenInfo(pLobby, 0);
        QVERIFY(pInfo);
        // Dee joining game 0 goes to the end of Players, so the host stays Ann.
        Inject(QStringLiteral("lobby enter Dee 0"));
        QCOMPARE(Host(pInfo), QStringList({"Ann"}));
        QCOMPARE(Players(pInfo), QStringList({"Ben", "Cid", "Dee"}));
        // The host leaves: the next in the game's list becomes the host.
        Inject(QStringLiteral("lobby exit Ann"));
        QVERIFY(pInfo && pInfo->isVisible());
        // With Ann gone, Ben, the next member, becomes host and leaves Players.
        QCOMPARE(Host(pInfo), QStringList({"Ben"}));
        QCOMPARE(Players(pInfo), QStringList({"Cid", "Dee"}));
        QCOMPARE(pInfo->GetHost(), pLobby->FindPlayerId(QStringLiteral("Ben")));
        Inject(QStringLiteral("lobby exit Cid"));
        QCOMPARE(Host(pInfo), QStringList({"Ben"}));
        QCOMPARE(Players(pInfo), QStringList({"Dee"}));
        // Another game's changes leave it alone.
        Inject(QStringLiteral("lobby enter Ann 1"));
        QCOMPARE(Host(pInfo), QStringList({"Ben"}));
        QCOMPARE(Players(pInfo), QStringList({"Dee"}));
    }

    // A player list whose order changes hands the game over without anybody leaving.
    void hostHandedOver()
    {
        CLobby* pLobby = OpenConnected();
        CGameInfo* pInfo = OpenInfo(pLobby, 0);
        QVERIFY(pInfo);
        const int iAnn = pLobby->FindPlayerId(QStringLiteral("Ann"));
        const int iBen = pLobby->FindPlayerId(QStringLiteral("Ben"));
        const int iCid = pLobby->FindPlayerId(QStringLiteral("Cid"));
        // Laid out as PlayerIdList is read: a count followed by that many ids. Cid first makes him
        // host, and the rest keep their given order.
        struct {
            int32_t count;
            int32_t ids[3];
        } list = {3, {iCid, iAnn, iBen}};
        pLobby->GamePlayers(0, reinterpret_cast<const PlayerIdList*>(&list));
        QCOMPARE(Host(pInfo), QStringList({"Cid"}));
        QCOMPARE(Players(pInfo), QStringList({"Ann", "Ben"}));
    }

    void closesWhenTheLastPlayerLeaves()
    {
        CLobby* pLobby = OpenConnected();
        QPointer<CGameInfo> pInfo = OpenInfo(pLobby, 1);
        QVERIFY(pInfo);
        // Dee is game 1's only member, so his exit ends the game. The popup hides at once and is
        // deleted on the next flush.
        Inject(QStringLiteral("lobby exit Dee"));
        QVERIFY(!pLobby->HasGame(1));
        QVERIFY(!pInfo || !pInfo->isVisible());
        DeferredDeletes();
        QVERIFY(!pInfo);
        QVERIFY(!pLobby->GetGameInfo());
        // The lobby window opens a new one for the next game.
        Inject(QStringLiteral("lobby host Dee 4 title=Again"));
        QVERIFY(OpenInfo(pLobby, 4));
    }

    void closesWhenItsGameGoes()
    {
        CLobby* pLobby = OpenConnected();
        QPointer<CGameInfo> pInfo = OpenInfo(pLobby, 0);
        QVERIFY(pInfo);
        // A refresh empties the lobby first: the game goes, and the popup with it,
        // even though the refresh brings the game back.
        Inject(QStringLiteral("lobby refresh"));
        Tick(200);
        DeferredDeletes();
        QVERIFY(!pInfo);
        QVERIFY(pLobby->HasGame(0));
        QVERIFY(!pLobby->GetGameInfo());
    }

    // A player who leaves the lobby takes his row with him at once, whatever the
    // service says of his game afterwards.
    void playerLeavingTheLobby()
    {
        CLobby* pLobby = OpenConnected();
        QPointer<CGameInfo> pInfo = OpenInfo(pLobby, 0);
        QVERIFY(pInfo);
        const int iBen = pLobby->FindPlayerId(QStringLiteral("Ben"));
        // An all-zero leave record; only the player id matters here.
        const LeaveRecord leave = {};
        pLobby->PlayerDisconnect(iBen, &leave);
        // The row goes at once, without waiting for a game update.
        QVERIFY(!pInfo->UserList->HasRow(iBen));
        QCOMPARE(Players(pInfo), QStringList({"Cid"}));
        // Sorting touches only the records still there.
        pInfo->UserList->sortByColumn(2, Qt::DescendingOrder);
        pInfo->UserList->sortByColumn(0, Qt::AscendingOrder);
        // The ticks let any timers pass, and the popup still shows Ann as host.
        Tick(2000);
        QVERIFY(pInfo && pInfo->isVisible());
        QCOMPARE(Host(pInfo), QStringList({"Ann"}));
    }

    void recordChangesReachTheRows()
    {
        CLobby* pLobby = OpenConnected();
        CGameInfo* pInfo = OpenInfo(pLobby, 0);
        QVERIFY(pInfo);
        // PF_Rating set to 1999 for Cid shows in column 2 of his row.
        Inject(QStringLiteral("lobby field Cid %1 1999").arg(int(PF_Rating)));
        QTreeWidgetItem* pRow = pInfo->UserList->GetRow(pLobby->FindPlayerId(QStringLiteral("Cid")));
        QVERIFY(pRow);
        QCOMPARE(pRow->text(2), QStringLiteral("1999"));
    }

    // Losing focus to another window or to a click elsewhere closes the popup. Focus moving into
    // its own list, or a menu opening over it, keeps it.
    void focus_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("intoItsList");
        QTest::addColumn<bool>("closes");
        QTest::newRow("another window") << int(Qt::ActiveWindowFocusReason) << false << true;
        QTest::newRow("a click elsewhere") << int(Qt::MouseFocusReason) << false << true;
        QTest::newRow("into its own list") << int(Qt::MouseFocusReason) << true << false;
        QTest::newRow("a menu over it") << int(Qt::PopupFocusReason) << false << false;
    }
    void focus()
    {
        QFETCH(int, reason);
        QFETCH(bool, intoItsList);
        QFETCH(bool, closes);
        CLobby* pLobby = OpenConnected();
        QPointer<CGameInfo> pInfo = OpenInfo(pLobby, 0);
        QVERIFY(pInfo);
        if (intoItsList)
            pInfo->UserList->setFocus();
        // Sent straight to the popup with the reason the row gives, so no real focus change is
        // needed.
        QFocusEvent event(QEvent::FocusOut, Qt::FocusReason(reason));
        QCoreApplication::sendEvent(pInfo, &event);
        DeferredDeletes();
        // The popup's pointer and the lobby's record of it are either both cleared or both kept.
        QCOMPARE(!pInfo, closes);
        QCOMPARE(!pLobby->GetGameInfo(), closes);
    }

    // The player menu of its list runs its own event loop: the popup closed meanwhile
    // (under ASan) stays until the menu has gone.
    void closedUnderItsPlayerMenu()
    {
        CLobby* pLobby = OpenConnected();
        QPointer<CGameInfo> pInfo = OpenInfo(pLobby, 0);
        QVERIFY(pInfo);
        bool bMenuUp = false;
        bool bAliveUnderTheMenu = false;
        // While the menu's own loop runs: close the popup and flush deletion, record that it lives
        // on, then close the menu so ContextMenu can return.
        COwnedAnswer answer(this, [&] {
            QMenu* pMenu = pInfo->UserList->findChild<QMenu*>();
            bMenuUp = pMenu && pMenu->isVisible();
            pInfo->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            bAliveUnderTheMenu = !pInfo.isNull();
            if (pInfo && pMenu)
                pMenu->close();
        });
        pInfo->UserList->ContextMenu(pLobby->FindPlayerId(QStringLiteral("Ben")));
        QVERIFY(bMenuUp);
        QVERIFY(bAliveUnderTheMenu);
        // Deletion is flushed twice after the menu is gone before the popup is expected deleted.
        DeferredDeletes();
        DeferredDeletes();
        QVERIFY(!pInfo);
        QVERIFY(!pLobby->GetGameInfo());
    }

    // Beside the pointer wherever it is: below and right of it where the screen has room,
    // above it or left of it where it has none, and all of it on the screen.
    void opensWhollyOnTheScreen_data()
    {
        // Fractions of the available area. The position is scaled by width-1 and height-1, so 1.0
        // lands on the last pixel inside it; with 1920 wide, 0.98 gives x 1881.
        QTest::addColumn<QPointF>("pointer"); // in parts of the screen's available area
        QTest::addColumn<bool>("left");
        QTest::addColumn<bool>("above");
        QTest::newRow("top left") << QPointF(0.02, 0.02) << false << false;
        QTest::newRow("at the bottom") << QPointF(0.02, 0.98) << false << true;
        QTest::newRow("at the right") << QPointF(0.98, 0.02) << true << false;
        QTest::newRow("bottom right corner") << QPointF(1.0, 1.0) << true << true;
        QTest::newRow("low in the middle") << QPointF(0.5, 0.9) << false << true;
    }
    void opensWhollyOnTheScreen()
    {
        QFETCH(QPointF, pointer);
        QFETCH(bool, left);
        QFETCH(bool, above);
        CLobby* pLobby = OpenConnected();
        const QRect area = pLobby->screen()->availableGeometry();
        const QPoint at = area.topLeft()
            + QPoint(qRound(pointer.x() * (area.width() - 1)), qRound(pointer.y() * (area.height() - 1)));
        QCursor::setPos(at);
        CGameInfo* pInfo = OpenInfo(pLobby, 0);
        QVERIFY(pInfo && pInfo->isVisible());
        const QRect shown = pInfo->geometry();
        QVERIFY2(area.contains(shown), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())));
        // Where there is no room to the right, the popup's right edge sits at the pointer; where
        // there is no room below, its bottom edge does.
        QCOMPARE(shown.x(), left ? at.x() - shown.width() : at.x());
        QCOMPARE(shown.y(), above ? at.y() - shown.height() : at.y());
        // Grown by more players, it stays on the screen.
        pInfo->resize(pInfo->width(), pInfo->height() + area.height() / 8);
        QCoreApplication::processEvents();
        QVERIFY(area.contains(pInfo->geometry()));
        QCOMPARE(pInfo->GetBorder()->size(), pInfo->size());
    }

    void resizeKeepsPlaceAndBorder()
    {
        CLobby* pLobby = OpenConnected();
        // Where the screen has room for it grown.
        QCursor::setPos(pLobby->screen()->availableGeometry().topLeft() + QPoint(10, 10));
        CGameInfo* pInfo = OpenInfo(pLobby, 0);
        QVERIFY(pInfo);
        const QPoint position = pInfo->GetPosition();
        pInfo->resize(pInfo->width(), pInfo->height() + 40);
        QCoreApplication::processEvents();
        QCOMPARE(pInfo->pos(), position);
        QCOMPARE(pInfo->GetBorder()->size(), pInfo->size());
    }

    // Plug-in games list their players flat, the host marked.
    void flatInAPluginLobby()
    {
        // A plug-in lobby has a game factory, and its popup lists players flat.
        CLobby* pLobby = OpenConnected(Cards());
        QVERIFY(pLobby->GetGameFactory());
        CGameInfo* pInfo = OpenInfo(pLobby, 2);
        QVERIFY(pInfo);
        QVERIFY(!pInfo->UserList->GetGroup(QStringLiteral("Host")));
        QStringList aRows;
        for (int i = 0; i < pInfo->UserList->topLevelItemCount(); ++i)
            aRows << pInfo->UserList->topLevelItem(i)->text(1);
        aRows.sort();
        // The host carries " [Host]" in the name column. When Eve leaves, Fay inherits the mark.
        QCOMPARE(aRows, QStringList({"Eve [Host]", "Fay"}));
        Inject(QStringLiteral("lobby exit Eve"));
        QCOMPARE(pInfo->UserList->topLevelItemCount(), 1);
        QCOMPARE(pInfo->UserList->topLevelItem(0)->text(1), QStringLiteral("Fay [Host]"));
    }

    void lobbyWindowGoesUnderIt_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("closed") << "close";
        QTest::newRow("log out") << "logout";
        QTest::newRow("deleted") << "delete";
    }
    // Under ASan: the popup never reaches the window or its records once they are gone.
    void lobbyWindowGoesUnderIt()
    {
        QFETCH(QString, how);
        CLobby* pLobby = OpenConnected();
        QPointer<CGameInfo> pInfo = OpenInfo(pLobby, 0);
        QVERIFY(pInfo);
        // Rows of the popup in the window's delete queue too.
        Inject(QStringLiteral("lobby exit Ann"));
        // The window goes in one of three ways: closing it, logging out, or deleting it directly.
        if (how == QLatin1String("close"))
            pLobby->close();
        else if (how == QLatin1String("logout"))
            CGUI::Instance()->Logout(true);
        else
            delete pLobby;
        DeferredDeletes();
        QVERIFY(CGUI::Instance()->GetLobbies().isEmpty());
        QVERIFY(!pInfo);
        QCoreApplication::processEvents();
    }

    // A picture of the popup over its lobby window, for a look by eye:
    // set KAVORIA_SCREENSHOT_DIR (under a real display or Xvfb).
    void screenshot()
    {
        const QString sDir = ScreenshotDir();
        // Skips unless a screenshot directory is given; ScreenshotDir reads it.
        if (sDir.isEmpty())
            QSKIP("KAVORIA_SCREENSHOT_DIR not set");
        CLobby* pLobby = OpenConnected();
        pLobby->show();
        GameDesc desc = pLobby->GetGame(0);
        FieldText::Write(desc.description, QString::fromUtf8("Ranked rules, no rushing.\nGrüße an alle <3\n"
                                                             "Maps and rules: http://www.kavoria.net/forts"));
        pLobby->GameDescription(0, &desc);
        QCursor::setPos(pLobby->mapToGlobal(QPoint(200, 150)));
        CGameInfo* pInfo = OpenInfo(pLobby, 0);
        QVERIFY(pInfo);
        QCoreApplication::processEvents();
        QVERIFY(pInfo->grab().save(QDir(sDir).filePath(QStringLiteral("gameinfo.png"))));
        // The application style sheet is cleared before the next test.
        qApp->setStyleSheet(QString());
    }
};

QTEST_MAIN(tst_gameinfo)
#include "tst_gameinfo.moc"
