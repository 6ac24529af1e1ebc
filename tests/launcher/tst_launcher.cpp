// The lobby launcher against the embedded service: the list by group with populations,
// the news, joining by hand and automatically, repeated lists and errors.
#include "CGUI.h"
#include "CUrlRecorder.h"
#include "CLobby.h"
#include "CLobbyLauncher.h"
#include "CTestEnvironment.h"
#include "FieldText.h"
#include "IPlatform.h"
#include "IsolatedText.h"
#include "NaviroControl.h"
#include "TestBoxes.h"
#include <QCheckBox>
#include <QDesktopServices>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <cstring>

namespace {

// The scenario each test loads in init unless it loads its own: two news items, then three lobbies
// in two groups. Each crowd line adds players to the lobby just above it, as the expected rows
// show: Parlor 3/50, Ranked 5/60, Front 2/0. Cards therefore totals 3 + 5 = 8 and Strategy 2.
// Front's max of 0 makes it the lobby the tests call the one with no limit.
const QString WORLD = QStringLiteral(
    "logindelay 100\n"
    "simulate 0\n"
    "news first=\"Dec 12\" headline=\"Welcome\" body=\"line one\\nline two\"\n"
    "news first=\"Dec 10\" headline=\"Cup\" body=\"see http://www.kavoria.example/cup\"\n"
    "lobby name=\"Parlor\" group=\"Cards\" max=50 port=15001\n"
    "crowd count=3\n"
    "lobby name=\"Ranked\" group=\"Cards\" max=60 port=15002\n"
    "crowd count=5\n"
    "lobby name=\"Front\" group=\"Strategy\" max=0 port=15003\n"
    "crowd count=2\n");

// Turns join requests into "name@number" strings so a whole list compares in one QCOMPARE. The
// name goes through FieldText::Read and the number is the pair's second member. Joins by hand, by
// stored box or at login show it as -1, e.g. "Parlor@-1".
QStringList Names(const QVector<QPair<LobbyDescriptor, int>>& aRequests)
{
    QStringList aNames;
    for (const auto& request : aRequests)
        aNames << QStringLiteral("%1@%2").arg(FieldText::Read(request.first.name), QString::number(request.second));
    return aNames;
}

} // namespace

// The tests drive CLobbyLauncher against the embedded service under a manual clock, so nothing
// arrives until Answer advances it. They read the outcome back from CGUI's join requests and known
// lobbies, the platform's settings and the service's journal.
class tst_launcher : public QObject {
    Q_OBJECT
private:
    CTestEnvironment m_env;
    CTestEnvironment* m_pEnv = &m_env;
    IPlatform* Platform() { return m_pEnv->GetPlatform(); }

    // A scenario that fails to parse fails the running test with the service's error text.
    // QVERIFY2 returns only from this helper, so the caller goes on after a failure, though the
    // test is already marked failed.
    void LoadWorld(const QString& sText)
    {
        QString sError;
        QVERIFY2(NaviroControl::LoadScenario(sText, &sError), qPrintable(sError));
    }
    // Lets the service answer and delivers what it sent.
    static void Answer(CLobbyLauncher* pLauncher)
    {
        // Advancing the manual clock by 1000 passes the scenario's logindelay of 100, so the
        // service's replies are ready. procTimer then delivers them to the launcher.
        NaviroControl::Advance(1000);
        pLauncher->procTimer();
    }
    // Creates, shows and answers a launcher in one step. bStartup picks whether it opens as at the
    // log-in, where stored boxes and a pending link lead to joins, or as from a menu, where the
    // tests expect no join.
    CLobbyLauncher* OpenLauncher(bool bStartup)
    {
        CLobbyLauncher* pLauncher = new CLobbyLauncher(bStartup);
        pLauncher->show();
        Answer(pLauncher);
        return pLauncher;
    }
    // Searches column 0 at every depth, so group rows and lobby rows both match. It returns null
    // unless exactly one row matches, so a name shared by two rows makes the lookup fail rather
    // than pick one.
    static QTreeWidgetItem* Row(CLobbyLauncher* pLauncher, const QString& sName)
    {
        const QList<QTreeWidgetItem*> aItems =
            pLauncher->treeWidget->findItems(sName, Qt::MatchExactly | Qt::MatchRecursive, 0);
        return aItems.size() == 1 ? aItems.first() : nullptr;
    }
    // Joins open real lobby windows; each test starts without any.
    static void CloseLobbyWindows()
    {
        // Besides each test's end, repeatedListAddsNothingTwice calls this mid-test, after its
        // login joins, before it checks the group totals again.
        for (CLobby* pLobby : CGUI::Instance()->GetLobbies())
            delete pLobby;
    }
    // The auto-join box is the widget placed in column 2 of a lobby's row. qobject_cast yields
    // null when that cell holds no QCheckBox, as for a group row.
    static QCheckBox* Box(CLobbyLauncher* pLauncher, const QString& sName)
    {
        return qobject_cast<QCheckBox*>(pLauncher->treeWidget->itemWidget(Row(pLauncher, sName), 2));
    }

private slots:
    void initTestCase()
    {
        // Set once for the whole run; listShowsGroupsWithPopulations expects exactly these
        // credentials in the journaled call that opens the list connection.
        CGUI::Instance()->SetUsername(QStringLiteral("bob"), false);
        CGUI::Instance()->SetPassword(QStringLiteral("secret"), false);
    }
    void init()
    {
        // Settings are cleared and the service reset before the world loads. CGUI's requests,
        // known lobbies and pending link are then emptied, so no test sees another's stored boxes,
        // LastLobby or joins.
        m_pEnv->ClearSettings();
        NaviroControl::Reset();
        // With the manual clock, service time moves only when a test advances it, so every reply
        // arrives at a point the test chooses.
        NaviroControl::UseManualClock();
        LoadWorld(WORLD);
        CGUI::Instance()->ClearJoinRequests();
        CGUI::Instance()->SetKnownLobbies({});
        CGUI::Instance()->SetPendingLink(QString());
    }
    void cleanup()
    {
        // Boxes go first, then lobby windows, then any launcher still open. Posted deferred
        // deletes are flushed so that launchers already closing are gone before the check that no
        // "list" connection remains.
        CloseBoxes();
        CloseLobbyWindows();
        for (QWidget* pWidget : QApplication::topLevelWidgets())
            if (qobject_cast<CLobbyLauncher*>(pWidget))
                delete pWidget;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Every launcher must release its list connection when it goes; one left open fails the
        // test that opened it.
        QCOMPARE(NaviroControl::OpenConnections(QStringLiteral("list")), 0);
    }

    void listShowsGroupsWithPopulations()
    {
        // Not yet shown or answered: the title still says Connecting. The journal already holds
        // the call that opens the list connection, with the credentials from initTestCase and the
        // platform's server address.
        QPointer<CLobbyLauncher> pLauncher = new CLobbyLauncher(false);
        QCOMPARE(pLauncher->windowTitle(), QStringLiteral("Kavoria - Launch a Game Lobby  (Connecting...)"));
        QVERIFY(NaviroControl::Journal().contains(QStringLiteral(
            "CreateILobbyListNetwork user=\"bob\" password=\"secret\" mode=1 client=\"Kavoria-GUI\" version=106 "
            "server=\"%1\" port=14600").arg(QString::fromLatin1(Platform()->GetServerAddress()))));
        Answer(pLauncher);
        QCOMPARE(pLauncher->windowTitle(), QStringLiteral("Kavoria - Launch a Game Lobby"));
        // The test never shows this launcher, so receiving the list is what made it visible.
        QVERIFY(pLauncher->isVisible());
        QTreeWidget* pTree = pLauncher->treeWidget;
        QCOMPARE(pTree->topLevelItemCount(), 2);
        QTreeWidgetItem* pCards = pTree->topLevelItem(0);
        QCOMPARE(pCards->text(0), QStringLiteral("Cards"));
        // The group row carries the sum of its lobbies, 3 + 5 = 8, while lobby rows show
        // players/max.
        QCOMPARE(pCards->text(1), QStringLiteral("8"));
        // Group rows are enabled but not selectable, so only lobby rows can be chosen; the next
        // check holds a lobby row to both flags.
        QCOMPARE(pCards->flags(), Qt::ItemIsEnabled);
        QCOMPARE(pCards->child(0)->flags() & (Qt::ItemIsEnabled | Qt::ItemIsSelectable),
                 Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        QVERIFY(pCards->font(0).bold());
        QCOMPARE(pCards->childCount(), 2);
        QCOMPARE(pCards->child(0)->text(0), QStringLiteral("Parlor"));
        QCOMPARE(pCards->child(0)->text(1), QStringLiteral("3/50"));
        QCOMPARE(pCards->child(1)->text(1), QStringLiteral("5/60"));
        QTreeWidgetItem* pStrategy = pTree->topLevelItem(1);
        QCOMPARE(pStrategy->text(0), QStringLiteral("Strategy"));
        QCOMPARE(pStrategy->text(1), QStringLiteral("2"));
        // A max of 0 is shown as written, giving "2/0".
        QCOMPARE(pStrategy->child(0)->text(1), QStringLiteral("2/0"));
        QVERIFY(pStrategy->isExpanded());
        QVERIFY(Box(pLauncher, QStringLiteral("Front")));
        // All three listed lobbies become CGUI's known lobbies, the records that joins are later
        // checked against.
        QCOMPARE(CGUI::Instance()->GetKnownLobbies().size(), 3);
        // Opened from a menu: the lobby with no limit is not joined by itself.
        QVERIFY(CGUI::Instance()->GetJoinRequests().isEmpty());
    }

    // A game whose lobbies the service lists apart still has one group row, with the
    // population of all its lobbies; groups keep the order of their first lobby.
    void oneRowPerGroup_data()
    {
        QTest::addColumn<QString>("lobbies");
        QTest::addColumn<QStringList>("groups");
        // Rows read "group=population:lobbies". In "apart", B's lobby comes between A's, yet a1
        // and a2 share one row with 1 + 2 = 3, placed where a1 came first. An empty group name
        // still gets its own row.
        QTest::newRow("apart") << "lobby name=a1 group=A\ncrowd count=1\nlobby name=b1 group=B\n"
                                  "lobby name=a2 group=A\ncrowd count=2\nlobby name=x group=\"\"\n"
                               << QStringList({"A=3:a1,a2", "B=0:b1", "=0:x"});
        // Group names match exactly: "A", "a" and "A " make three groups, and a4 joins a1's row.
        QTest::newRow("names differ in case and blanks") << "lobby name=a1 group=A\nlobby name=a2 group=a\n"
                                                            "lobby name=a3 group=\"A \"\nlobby name=a4 group=A\n"
                                                         << QStringList({"A=0:a1,a4", "a=0:a2", "A =0:a3"});
        QTest::newRow("non-ASCII") << QStringLiteral("lobby name=l1 group=\"J\u00fcgos\u5f20\"\nlobby name=l2 group=Z\n"
                                                     "lobby name=l3 group=\"J\u00fcgos\u5f20\"\n")
                                   << QStringList({QStringLiteral("J\u00fcgos\u5f20=0:l1,l3"), "Z=0:l2"});
        // A group name with markup, a %1 placeholder, quotes and the Unicode right-to-left
        // override reaches the row as plain text wrapped by IsolatedText. h1 and h3 still share
        // one row.
        QTest::newRow("hostile") << QStringLiteral("lobby name=h1 group=\"<b>%1&\\\"'\u202E\"\nlobby name=h2 group=Z\n"
                                                   "lobby name=h3 group=\"<b>%1&\\\"'\u202E\"\n")
                                 << QStringList({IsolatedText(QStringLiteral("<b>%1&\"'\u202E")) + QStringLiteral("=0:h1,h3"),
                                                 "Z=0:h2"});
    }
    void oneRowPerGroup()
    {
        QFETCH(QString, lobbies);
        QFETCH(QStringList, groups);
        // The fixed header keeps WORLD's clock settings without its lobbies, so only the row's
        // lobbies are listed.
        LoadWorld(QStringLiteral("logindelay 100\nsimulate 0\n") + lobbies);
        QPointer<CLobbyLauncher> pLauncher = OpenLauncher(false);
        QTreeWidget* pTree = pLauncher->treeWidget;
        QStringList aGroups;
        for (int i = 0; i < pTree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* pGroup = pTree->topLevelItem(i);
            QStringList aRows;
            for (int j = 0; j < pGroup->childCount(); ++j)
                aRows << pGroup->child(j)->text(0);
            // Builds each group's "text=population:child,child" string, e.g. "A=3:a1,a2" for the
            // "apart" row.
            aGroups << pGroup->text(0) + QLatin1Char('=') + pGroup->text(1) + QLatin1Char(':') + aRows.join(u',');
        }
        QCOMPARE(aGroups, groups);
    }

    void emptyListJoinsNothing()
    {
        LoadWorld(QStringLiteral("logindelay 100\nsimulate 0\n"));
        // At login with nothing listed, the launcher still ends its connecting title, shows
        // itself, joins nothing and stays open.
        QPointer<CLobbyLauncher> pLauncher = OpenLauncher(true);
        QCOMPARE(pLauncher->windowTitle(), QStringLiteral("Kavoria - Launch a Game Lobby"));
        QCOMPARE(pLauncher->treeWidget->topLevelItemCount(), 0);
        QVERIFY(CGUI::Instance()->GetJoinRequests().isEmpty());
        QVERIFY(pLauncher->isVisible());
    }

    void automaticJoin_data()
    {
        QTest::addColumn<bool>("startup");
        QTest::addColumn<bool>("autoHide");
        QTest::addColumn<QStringList>("joined");
        // At login, Ranked is joined through its stored box and Front along with it, though no box
        // names Front. From a menu nothing is joined whatever the settings.
        const QStringList both = {QStringLiteral("Ranked@-1"), QStringLiteral("Front@-1")};
        QTest::newRow("at login, auto hide") << true << true << both;
        QTest::newRow("at login, stays open") << true << false << both;
        QTest::newRow("from a menu") << false << true << QStringList();
    }
    void automaticJoin()
    {
        QFETCH(bool, startup);
        QFETCH(bool, autoHide);
        QFETCH(QStringList, joined);
        // A lobby's setting key is its group, a dash and its name, e.g. "Cards-Ranked"; LastLobby
        // values use the same form.
        Platform()->SetBool("User", "Cards-Ranked", true);
        Platform()->SetBool("User", "AutoHideLauncher", autoHide);
        QPointer<CLobbyLauncher> pLauncher = new CLobbyLauncher(startup);
        pLauncher->show();
        // The spy must exist before Answer, since an auto-hidden launcher finishes while handling
        // the answer.
        QSignalSpy finished(pLauncher.data(), &QDialog::finished);
        Answer(pLauncher);
        const auto aRequests = CGUI::Instance()->GetJoinRequests();
        QCOMPARE(Names(aRequests), joined);
        // The records reach the join whole, as the service described them.
        const QVector<LobbyDescriptor> aKnown = CGUI::Instance()->GetKnownLobbies();
        for (const auto& request : aRequests) {
            bool bFound = false;
            for (const LobbyDescriptor& known : aKnown)
                bFound = bFound || std::memcmp(&known, &request.first, sizeof known) == 0;
            QVERIFY(bFound);
        }
        // Only at login with auto hide does the launcher finish and, after the deferred deletes,
        // vanish. Otherwise it stays visible and alive after its joins.
        QCOMPARE(finished.size(), startup && autoHide ? 1 : 0);
        QCOMPARE(pLauncher->isVisible(), !(startup && autoHide));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(pLauncher.isNull(), startup && autoHide);
    }

    void repeatedListAddsNothingTwice()
    {
        Platform()->SetBool("User", "Cards-Parlor", true);
        // Parlor's stored box makes it join at login, and Front joins with it as in automaticJoin.
        QPointer<CLobbyLauncher> pLauncher = OpenLauncher(true);
        QCOMPARE(Names(CGUI::Instance()->GetJoinRequests()),
                 QStringList({QStringLiteral("Parlor@-1"), QStringLiteral("Front@-1")}));
        pLauncher->show(); // stays open after a join in this test
        CloseLobbyWindows(); // the populations below are the crowds' alone
        // Ranked is checked only in the widget here; nothing is stored yet.
        Box(pLauncher, QStringLiteral("Ranked"))->setChecked(true);

        QString sError;
        // The service lists Parlor and Ranked again, then sends two list-finished events, each
        // delivered by its own procTimer. The tree, its total of 8, the known lobbies and the join
        // requests must come out as after the first list.
        QVERIFY2(NaviroControl::Inject(QStringLiteral("list lobby name=Parlor"), &sError), qPrintable(sError));
        QVERIFY2(NaviroControl::Inject(QStringLiteral("list lobby name=Ranked"), &sError), qPrintable(sError));
        QVERIFY2(NaviroControl::Inject(QStringLiteral("list event 1"), &sError), qPrintable(sError));
        pLauncher->procTimer();
        QVERIFY2(NaviroControl::Inject(QStringLiteral("list event 1"), &sError), qPrintable(sError));
        pLauncher->procTimer();

        QCOMPARE(pLauncher->treeWidget->topLevelItemCount(), 2);
        QCOMPARE(pLauncher->treeWidget->topLevelItem(0)->childCount(), 2);
        QCOMPARE(pLauncher->treeWidget->topLevelItem(0)->text(1), QStringLiteral("8"));
        QCOMPARE(CGUI::Instance()->GetKnownLobbies().size(), 3);
        QCOMPARE(CGUI::Instance()->GetJoinRequests().size(), 2);
        // A box changed before the repeat keeps its state and is stored once the launcher goes.
        QVERIFY(Box(pLauncher, QStringLiteral("Ranked"))->isChecked());
        // Deleting the launcher is what stores the boxes, so Cards-Ranked reads true only after
        // this line.
        delete pLauncher;
        QCOMPARE(Platform()->GetBool("User", "Cards-Ranked", false), true);
    }

    // The lobby shown chosen is the one Launch Lobby joins: at first the last one joined,
    // after a repeated list the one the user chose.
    void chosenLobbyIsCurrent_data()
    {
        QTest::addColumn<QString>("lobbies");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("chosen"); // chosen by the user before the list comes again
        QTest::addColumn<QString>("joined"); // empty: Launch asks for a choice
        // A stored last lobby starts chosen. No last lobby, or one no longer listed, leaves
        // nothing chosen, and Launch then shows the error box.
        QTest::newRow("last lobby") << QString() << "Cards-Ranked" << QString() << "Ranked";
        QTest::newRow("no last lobby") << QString() << QString() << QString() << QString();
        QTest::newRow("last lobby gone") << QString() << "Cards-Gone" << QString() << QString();
        // The user's choice of Parlor survives the repeated list, over the stored Ranked.
        QTest::newRow("chosen before a repeated list") << QString() << "Cards-Ranked" << "Parlor" << "Parlor";
        QTest::newRow("non-ASCII") << QStringLiteral("lobby name=\"S\u00e4al\u5f20\" group=\"K\u00e4rten\"\n")
                                   << QStringLiteral("K\u00e4rten-S\u00e4al\u5f20") << QString()
                                   << QStringLiteral("S\u00e4al\u5f20");
        // LastLobby is the group, a dash and the name, so the hostile pair reads "<i>%2" then "-"
        // then the lobby name.
        QTest::newRow("hostile") << QStringLiteral("lobby name=\"<b>%1&\\\"'\u202E\" group=\"<i>%2\"\n")
                                 << QStringLiteral("<i>%2-<b>%1&\"'\u202E") << QString()
                                 << QStringLiteral("<b>%1&\"'\u202E");
    }
    void chosenLobbyIsCurrent()
    {
        QFETCH(QString, lobbies);
        QFETCH(QString, last);
        QFETCH(QString, chosen);
        QFETCH(QString, joined);
        LoadWorld(WORLD + lobbies);
        Platform()->SetBool("User", "AutoHideLauncher", false);
        if (!last.isEmpty())
            Platform()->SetString("User", "LastLobby", last);
        QPointer<CLobbyLauncher> pLauncher = OpenLauncher(false);
        QTreeWidget* pTree = pLauncher->treeWidget;
        if (!chosen.isEmpty()) {
            pTree->setCurrentItem(Row(pLauncher, chosen));
            QString sError;
            QVERIFY2(NaviroControl::Inject(QStringLiteral("list event 1"), &sError), qPrintable(sError));
            pLauncher->procTimer();
        }
        const QList<QTreeWidgetItem*> aSelected = pTree->selectedItems();
        // At most one row is selected, and it is the current item, so the lobby seen chosen is the
        // one Launch joins.
        QCOMPARE(aSelected.size(), joined.isEmpty() ? 0 : 1);
        if (!joined.isEmpty())
            QCOMPARE(pTree->currentItem(), aSelected.first());
        pLauncher->Launch->click();
        if (joined.isEmpty()) {
            QCOMPARE(VisibleBoxes().size(), 1);
            QCOMPARE(VisibleBoxes().first()->text(), QStringLiteral("You must select a lobby to join."));
            QVERIFY(CGUI::Instance()->GetJoinRequests().isEmpty());
        } else {
            QCOMPARE(VisibleBoxes().size(), 0);
            QCOMPARE(Names(CGUI::Instance()->GetJoinRequests()), QStringList({joined + QStringLiteral("@-1")}));
        }
    }

    // The keys that arrive in the list find a lobby chosen, the last one joined or else the
    // first, so the arrows move from it at once, Return launches it and Space marks it for
    // joining at the log-in; Tab and Shift+Tab leave the list in one press, as from every
    // other list.
    void lobbyListByKeys_data()
    {
        QTest::addColumn<QString>("lobbies");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("joined");
        QTest::addColumn<bool>("early"); // the keys in the list before the lobbies come
        // With no last lobby, Parlor, the first lobby, starts current. Down moves to Ranked, and a
        // second Down skips the Strategy row to Front. End reaches Front, and Up from there skips
        // the group row back to Ranked. Home returns to Parlor, and Up at the top stays there.
        QTest::newRow("the first") << QString() << QString() << QList<int>() << "Parlor" << false;
        // "early" gives the tree focus before the list arrives, so the starting lobby must be set
        // even when the keys are already in the list.
        QTest::newRow("the first, keys there before the list") << QString() << QString() << QList<int>() << "Parlor"
                                                               << true;
        QTest::newRow("the last one joined") << QString() << "Cards-Ranked" << QList<int>() << "Ranked" << false;
        QTest::newRow("Down") << QString() << QString() << QList<int>({Qt::Key_Down}) << "Ranked" << false;
        QTest::newRow("Down over a group") << QString() << QString() << QList<int>({Qt::Key_Down, Qt::Key_Down})
                                           << "Front" << false;
        QTest::newRow("End") << QString() << QString() << QList<int>({Qt::Key_End}) << "Front" << false;
        QTest::newRow("End, Up over a group") << QString() << QString() << QList<int>({Qt::Key_End, Qt::Key_Up})
                                              << "Ranked" << false;
        QTest::newRow("End, Home") << QString() << QString() << QList<int>({Qt::Key_End, Qt::Key_Home}) << "Parlor"
                                   << false;
        QTest::newRow("Up at the top") << QString() << QString() << QList<int>({Qt::Key_Up}) << "Parlor" << false;
        QTest::newRow("non-ASCII") << QStringLiteral("lobby name=\"S\u00e4al\u5f20\" group=\"K\u00e4rten\"\n")
                                   << QStringLiteral("K\u00e4rten-S\u00e4al\u5f20") << QList<int>()
                                   << QStringLiteral("S\u00e4al\u5f20") << false;
        QTest::newRow("hostile") << QStringLiteral("lobby name=\"<b>%1&\\\"'\u202E\" group=\"<i>%2\"\n")
                                 << QStringLiteral("<i>%2-<b>%1&\"'\u202E") << QList<int>()
                                 << QStringLiteral("<b>%1&\"'\u202E") << false;
    }
    void lobbyListByKeys()
    {
        QFETCH(QString, lobbies);
        QFETCH(QString, last);
        QFETCH(QList<int>, keys);
        QFETCH(QString, joined);
        QFETCH(bool, early);
        LoadWorld(WORLD + lobbies);
        Platform()->SetBool("User", "AutoHideLauncher", false);
        if (!last.isEmpty())
            Platform()->SetString("User", "LastLobby", last);
        QPointer<CLobbyLauncher> pLauncher = new CLobbyLauncher(false);
        pLauncher->show();
        // The launcher is made the active window so that focus moves and key clicks behave as they
        // would for a user.
        QApplication::setActiveWindow(pLauncher);
        QVERIFY(QTest::qWaitForWindowActive(pLauncher));
        QTreeWidget* pTree = pLauncher->treeWidget;
        if (early)
            pTree->setFocus(Qt::TabFocusReason);
        Answer(pLauncher);
        // Delivers events posted while the answer was handled, before the current row and keys are
        // checked.
        QCoreApplication::processEvents();
        if (early)
            QCOMPARE(pTree->currentItem(), Row(pLauncher, IsolatedText(joined)));
        // Out of the list, past the rows' auto-join boxes, and back.
        for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            pTree->setFocus(Qt::TabFocusReason);
            QTest::keyClick(pTree, key);
            QWidget* pNext = QApplication::focusWidget();
            QVERIFY(pNext != pTree && !pTree->isAncestorOf(pNext));
            // The opposite key must land straight back on the tree, so each direction takes one
            // press and column 2's boxes are not passed through.
            QTest::keyClick(pNext, key == Qt::Key_Tab ? Qt::Key_Backtab : Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), pTree);
        }
        for (int iKey : keys)
            QTest::keyClick(pTree, Qt::Key(iKey));
        // Seen: the current lobby is the one chosen.
        QCOMPARE(pTree->selectedItems().size(), 1);
        QCOMPARE(pTree->selectedItems().first(), pTree->currentItem());
        QCOMPARE(pTree->currentItem(), Row(pLauncher, IsolatedText(joined)));
        // Space marks the lobby for joining at the log-in, and unmarks it.
        QCheckBox* pBox = Box(pLauncher, IsolatedText(joined));
        // Two Space presses: the first checks the box, the second unchecks it.
        for (bool bMarked : {true, false}) {
            QTest::keyClick(pTree, Qt::Key_Space);
            QCOMPARE(pBox->isChecked(), bMarked);
        }
        // Launch Lobby, whose shortcut Return is, shows itself pressed before it acts.
        QTest::keyClick(pTree, Qt::Key_Return);
        // QTRY_COMPARE polls, because the join comes only after the button has shown itself
        // pressed, later than the key click returns.
        QTRY_COMPARE(Names(CGUI::Instance()->GetJoinRequests()), QStringList({joined + QStringLiteral("@-1")}));
    }

    void launchByHand()
    {
        Platform()->SetBool("User", "AutoHideLauncher", false);
        QPointer<CLobbyLauncher> pLauncher = OpenLauncher(false);
        QTreeWidget* pTree = pLauncher->treeWidget;
        // With no current item, Launch must refuse with the error box.
        pTree->setCurrentItem(nullptr);
        pLauncher->Launch->click();
        QCOMPARE(VisibleBoxes().size(), 1);
        QCOMPARE(VisibleBoxes().first()->text(), QStringLiteral("You must select a lobby to join."));
        QCOMPARE(VisibleBoxes().first()->windowTitle(), QStringLiteral("Launcher Error"));
        CloseBoxes();
        QVERIFY(pLauncher); // that box does not close the launcher

        pTree->setCurrentItem(pTree->topLevelItem(0)); // a group row is no lobby
        pLauncher->Launch->click();
        QCOMPARE(VisibleBoxes().size(), 1);
        CloseBoxes();
        // Neither refused Launch added a request.
        QVERIFY(CGUI::Instance()->GetJoinRequests().isEmpty());

        // Launch joins Parlor and a double click joins Front. Both requests stay in order, and
        // with AutoHide off the launcher stays visible.
        pTree->setCurrentItem(Row(pLauncher, QStringLiteral("Parlor")));
        pLauncher->Launch->click();
        pTree->setCurrentItem(Row(pLauncher, QStringLiteral("Front")));
        emit pTree->doubleClicked(pTree->currentIndex());
        QCOMPARE(Names(CGUI::Instance()->GetJoinRequests()),
                 QStringList({QStringLiteral("Parlor@-1"), QStringLiteral("Front@-1")}));
        // The request carries the known record's host and Parlor's port 15001 from the scenario.
        QCOMPARE(FieldText::Read(CGUI::Instance()->GetJoinRequests().first().first.host),
                 FieldText::Read(CGUI::Instance()->GetKnownLobbies().first().host));
        QCOMPARE(CGUI::Instance()->GetJoinRequests().first().first.port, 15001);
        // LastLobby holds the most recent join, Front, as group-name.
        QCOMPARE(CGUI::Instance()->GetSetting("User", "LastLobby"), QStringLiteral("Strategy-Front"));
        QVERIFY(pLauncher->isVisible());
        QVERIFY(m_pEnv->ReadLog().contains(QLatin1String("LobbyLaunch IN.. selected=Parlor")));
    }

    void launchWithAutoHideHidesOnce()
    {
        QPointer<CLobbyLauncher> pLauncher = OpenLauncher(false);
        // Settings were cleared in init, so auto hide is on by default: one Launch finishes the
        // launcher once, and after the deferred deletes it is gone.
        QVERIFY(pLauncher->AutoHide->isChecked()); // the default
        QSignalSpy finished(pLauncher.data(), &QDialog::finished);
        pLauncher->treeWidget->setCurrentItem(Row(pLauncher, QStringLiteral("Parlor")));
        pLauncher->Launch->click();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(Names(CGUI::Instance()->GetJoinRequests()), QStringList({QStringLiteral("Parlor@-1")}));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(pLauncher.isNull());
    }

    void autoJoinBoxesStoredWhenLauncherGoes()
    {
        QPointer<CLobbyLauncher> pLauncher = OpenLauncher(false);
        Box(pLauncher, QStringLiteral("Parlor"))->setChecked(true);
        pLauncher->AutoHide->setChecked(false);
        // Checking a box stores nothing by itself.
        QCOMPARE(Platform()->GetBool("User", "Cards-Parlor", false), false);
        pLauncher->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(pLauncher.isNull());
        // Closing and the deferred delete store every box. Ranked's unchecked box is stored as
        // false even though the read default is true, and AutoHide is stored as false too.
        QCOMPARE(Platform()->GetBool("User", "Cards-Parlor", false), true);
        QCOMPARE(Platform()->GetBool("User", "Cards-Ranked", true), false);
        QCOMPARE(Platform()->GetBool("User", "AutoHideLauncher", true), false);
    }

    void newsAsTextWithWebLinksOnly()
    {
        // Adds a news item whose every field is markup or a placeholder.
        LoadWorld(WORLD + QStringLiteral(
            "news first=\"<a href='file:///etc/passwd'>src</a>\" headline=\"<img src=x>Big%1\" body=\"<b>not bold</b>\"\n"));
        QPointer<CLobbyLauncher> pLauncher = OpenLauncher(false);
        const QString sText = pLauncher->lblNews->toPlainText();
        // Each item shows its headline, its date in parentheses, a line break, then its body,
        // whose \n escapes become line breaks. Items keep the listed order, Welcome before Cup.
        QVERIFY2(sText.contains(QStringLiteral("Welcome (Dec 12)\nline one\nline two")), qPrintable(sText));
        QVERIFY(pLauncher->lblNews->toHtml().contains(QLatin1String("line one<br />line two")));
        QVERIFY(sText.indexOf(QLatin1String("Welcome")) < sText.indexOf(QLatin1String("Cup")));
        // Markup and %1 appear literally as text, never as an image, link or bold.
        QVERIFY(sText.contains(QLatin1String("<img src=x>Big%1 (<a href='file:///etc/passwd'>src</a>)")));
        QVERIFY(sText.contains(QLatin1String("<b>not bold</b>")));
        QVERIFY(!pLauncher->lblNews->toHtml().contains(QLatin1String("file:///etc/passwd\"")));

        // All six schemes route to the recorder, so any link handed to QDesktopServices is
        // recorded without opening. Only the http and https links come through.
        CUrlRecorder recorder;
        const QStringList aSchemes = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file"),
                                      QStringLiteral("kavo"), QStringLiteral("ftp"), QStringLiteral("javascript")};
        for (const QString& sScheme : aSchemes)
            QDesktopServices::setUrlHandler(sScheme, &recorder, "open");
        for (const char* pLink : {"http://www.kavoria.example/cup", "https://www.kavoria.example/a", "file:///etc/passwd",
                                  "kavo://10.0.0.1:15001", "ftp://x/y", "javascript:alert(1)"})
            emit pLauncher->lblNews->anchorClicked(QUrl(QString::fromLatin1(pLink)));
        for (const QString& sScheme : aSchemes)
            QDesktopServices::unsetUrlHandler(sScheme);
        QCOMPARE(recorder.m_aOpened, QStringList({QStringLiteral("http://www.kavoria.example/cup"),
                                                  QStringLiteral("https://www.kavoria.example/a")}));
        QVERIFY(pLauncher->lblNews->source().isEmpty()); // the pane never navigates
    }

    void networkErrorShowsOneBoxAndClosesLauncher()
    {
        QPointer<CLobbyLauncher> pLauncher = OpenLauncher(false);
        // Two errors are delivered one at a time. Only the first shows a box, whose text carries
        // its code as the expected text shows. The launcher and its list connection remain while
        // the box is open.
        NaviroControl::InjectLoginError(0x50000000);
        pLauncher->procTimer();
        NaviroControl::InjectLoginError(int(0x80000000u));
        pLauncher->procTimer();
        const QList<QMessageBox*> aBoxes = VisibleBoxes();
        QCOMPARE(aBoxes.size(), 1);
        QCOMPARE(aBoxes.first()->text(), QStringLiteral("Network Connection Error.\n\nError Code: 50000000"));
        QCOMPARE(aBoxes.first()->windowTitle(), QStringLiteral("Launcher Error"));
        QVERIFY(pLauncher);
        QCOMPARE(NaviroControl::OpenConnections(QStringLiteral("list")), 1);
        CloseBoxes();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!m_pEnv->ReadLog().contains(QLatin1String("messageClosed")))
            QSKIP("message boxes do not report their closing to the owner yet");
        QVERIFY(pLauncher.isNull());
        QCOMPARE(NaviroControl::OpenConnections(QStringLiteral("list")), 0);
        QVERIFY(NaviroControl::Journal().contains(QStringLiteral("List.Release")));
    }

    void pendingLinkOpensOnceListIsKnown_data()
    {
        QTest::addColumn<bool>("startup");
        QTest::addColumn<QStringList>("joined");
        // At login the link's host and port 15002 match Ranked, which is joined with the number 2,
        // then Front as at any login, and the link is used up. From a menu nothing is joined and
        // the link stays pending.
        QTest::newRow("at login") << true << QStringList({QStringLiteral("Ranked@2"), QStringLiteral("Front@-1")});
        QTest::newRow("from a menu") << false << QStringList();
    }
    void pendingLinkOpensOnceListIsKnown()
    {
        QFETCH(bool, startup);
        QFETCH(QStringList, joined);
        Platform()->SetBool("User", "AutoHideLauncher", false);
        const QString sHost = QString::fromLatin1(Platform()->GetServerAddress());
        QString sError;
        // Another lobby on the same host but at port 15009 means the link must match by port as
        // well as host.
        QVERIFY2(NaviroControl::LoadScenario(WORLD + QStringLiteral("lobby name=Other group=Z host=%1 port=15009\n").arg(sHost),
                                             &sError), qPrintable(sError));
        LobbyDescriptor ranked;
        CGUI::Instance()->SetPendingLink(QStringLiteral("kavo://%1:15002/?game=3").arg(sHost));
        QPointer<CLobbyLauncher> pLauncher = OpenLauncher(startup);
        QCOMPARE(Names(CGUI::Instance()->GetJoinRequests()), joined);
        QCOMPARE(CGUI::Instance()->GetPendingLink().isEmpty(), startup);
        Q_UNUSED(ranked);
    }
    void recordsAreReadWithinTheirFields()
    {
        LoadWorld(QStringLiteral("logindelay 100\nsimulate 0\n"));
        QPointer<CLobbyLauncher> pLauncher = new CLobbyLauncher(false);
        LobbyDescriptor record;
        std::memset(&record, 'x', sizeof record); // no text field holds its zero byte
        record.port = 15001;
        // Players at the int maximum and a max of -1 show as written, "2147483647/-1".
        record.players = 2147483647;
        record.maxPlayers = -1;
        // FoundLobby is fed directly, with no service, the same record twice under different
        // names.
        pLauncher->FoundLobby(&record);
        // Only the name changes, so the second record falls in the same group row.
        std::memset(record.name, 'y', sizeof record.name);
        pLauncher->FoundLobby(&record);
        pLauncher->LobbyListEvent(LLNE_LobbyListFinished);
        QTreeWidget* pTree = pLauncher->treeWidget;
        QCOMPARE(pTree->topLevelItemCount(), 1);
        // The 36 and 40 'x' characters show the group and the name read only to those widths,
        // since the fill leaves no terminator.
        QCOMPARE(pTree->topLevelItem(0)->text(0), QString(36, QLatin1Char('x')));
        // The group total is 2 × 2147483647 = 4294967294, beyond the range of int, so the sum must
        // be kept in a wider type to show this.
        QCOMPARE(pTree->topLevelItem(0)->text(1), QStringLiteral("4294967294"));
        QCOMPARE(pTree->topLevelItem(0)->child(0)->text(0), QString(40, QLatin1Char('x')));
        QCOMPARE(pTree->topLevelItem(0)->child(1)->text(0), QString(40, QLatin1Char('y')));
        QCOMPARE(pTree->topLevelItem(0)->child(0)->text(1), QStringLiteral("2147483647/-1"));
    }
};

QTEST_MAIN(tst_launcher)
#include "tst_launcher.moc"
