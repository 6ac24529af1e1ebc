// The friends tree's dialog slots against the embedded service: the window's "Add
// friend" button, adding into an existing or a new group, the service's refusal of an
// unknown name, adding to a group row, moving a friend, and making and renaming groups.
// The dialogs run modally; rows, groups and the whole window may go while they do.
#include "AddFriendDlg.h"
#include "AddFriendToGroupDlg.h"
#include "CTestEnvironment.h"
#include "FriendsTestWorld.h"
#include "MoveFriendDlg.h"
#include "NewGroupDlg.h"
#include "RenameGroupDlg.h"
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>
#include <QTimer>
#include <QTreeWidgetItem>
#include <functional>

using namespace FriendsTest;

namespace {

// Filters the embedded service's journal down to add and remove friend requests, keeping journal
// order, so tests can compare exactly which requests a dialog sent and in what sequence. All other
// journal lines are dropped. init clears the journal last, so only requests made during the test
// itself show up here.
QStringList Requests()
{
    QStringList aLines;
    for (const QString& sLine : NaviroControl::Journal())
        if (sLine.startsWith(QLatin1String("IM.AddFriend")) || sLine.startsWith(QLatin1String("IM.RemoveFriend")))
            aLines << sLine;
    return aLines;
}

// Collects the first-column text of each child row under the group's row, in tree order. The loop
// condition tests pGroup before every childCount call, so a group with no row gives an empty list
// instead of a crash.
QStringList FriendNames(const QString& sGroup)
{
    QStringList aNames;
    QTreeWidgetItem* pGroup = Tree()->GetGroupRow(sGroup);
    for (int i = 0; pGroup && i < pGroup->childCount(); ++i)
        aNames << pGroup->child(i)->text(0);
    return aNames;
}

// Returns the first visible top-level QDialog that is not a QMessageBox, so an error box the
// service raises is never taken for the dialog under test. Returns nullptr while no such dialog is
// showing, which Answer treats as "not open yet" and cleanup treats as a leftover.
QDialog* OpenDialog()
{
    for (QWidget* pWidget : QApplication::topLevelWidgets()) {
        QDialog* pDialog = qobject_cast<QDialog*>(pWidget);
        if (pDialog && pDialog->isVisible() && !qobject_cast<QMessageBox*>(pDialog))
            return pDialog;
    }
    return nullptr;
}

// Focus is set on the named line edit before the keys go in, so the text reaches that field as it
// would from a user typing into it.
void Type(QWidget* pDialog, const char* pField, const QString& sText)
{
    QLineEdit* pEdit = Child<QLineEdit>(pDialog, pField);
    pEdit->setFocus();
    KeyClicks(pEdit, sText);
}

// QTest::mouseClick presses the button as a user would, so radio buttons switch and push buttons
// emit clicked through their normal signals.
void Press(QWidget* pDialog, const char* pButton)
{
    QTest::mouseClick(Child<QAbstractButton>(pDialog, pButton), Qt::LeftButton);
}

} // namespace

// Every dialog test goes through WithDialog: the zero-interval m_answer timer fires inside the
// modal dialog's own event loop, and Answer hands the dialog to the test's m_fAnswer. m_bAnswered
// records whether any dialog was found.
class tst_frienddialogslots : public QObject {
    Q_OBJECT
private:
    CTestEnvironment m_env;
    QTimer m_answer;
    std::function<void(QDialog*)> m_fAnswer;
    bool m_bAnswered = false;

    // Runs fOpen, which opens a modal dialog, and answers the dialog with fAnswer while
    // it runs. A dialog still open after fAnswer is rejected, so a failed check cannot
    // leave the suite waiting. Returns whether a dialog came up.
    bool WithDialog(const std::function<void()>& fOpen, const std::function<void(QDialog*)>& fAnswer)
    {
        // The timer has to be running before fOpen, because fOpen blocks inside the dialog's exec
        // and only that nested loop can deliver the timeout. It is stopped afterwards in case no
        // dialog ever opened, so a stray tick cannot answer some later dialog. For example, when
        // fOpen returns without showing anything, m_bAnswered stays false and the call returns
        // false.
        m_fAnswer = fAnswer;
        m_bAnswered = false;
        m_answer.start();
        fOpen();
        m_answer.stop();
        return m_bAnswered;
    }
    void Answer()
    {
        // Runs on each tick. While no dialog is visible yet it returns, and the next tick tries
        // again.
        QDialog* pDialog = OpenDialog();
        if (!pDialog)
            return;
        // Stopped before fAnswer runs, because fAnswer may spin nested loops (Tick, message boxes,
        // closing the window) in which the timer would otherwise fire again and re-enter Answer.
        m_answer.stop();
        m_bAnswered = true;
        // fAnswer may destroy the dialog, for instance when CloseFriends tears down the window.
        // The QPointer turns null then, and the dialog is left alone.
        QPointer<QDialog> pAlive(pDialog);
        m_fAnswer(pDialog);
        // A failed QVERIFY returns from fAnswer early and leaves the dialog running. Rejecting it
        // ends exec, so the failure is reported instead of the suite hanging.
        if (pAlive && pAlive->isVisible())
            pAlive->reject();
    }
    // The friend menu is what names the friend a move is for.
    static void SelectFriend(const QString& sName)
    {
        // Only the building of the menu matters here. It is never shown, so it is deleted straight
        // away.
        delete Tree()->BuildFriendMenu(Tree()->FindFriend(sName), Tree());
    }
    // ... and the group's menu, opened on its row, the group its entries are for.
    static void SelectGroup(const QString& sGroup)
    {
        // The row is made current and the menu is built at the centre of its visible rectangle, so
        // the menu is built for that row. The menu itself is deleted unshown.
        QTreeWidgetItem* pRow = Tree()->GetGroupRow(sGroup);
        Tree()->setCurrentItem(pRow);
        delete Tree()->BuildContextMenu(Tree()->visualItemRect(pRow).center());
    }
    void ClickAddFriend()
    {
        // The button is found on the window by object name. Clicking it runs the add-friend slot,
        // which opens the modal AddFriendDlg, as the first test checks through the log line.
        QTest::mouseClick(Window()->findChild<QPushButton*>(QStringLiteral("addFriend_pushButton")), Qt::LeftButton);
    }

private slots:
    void initTestCase()
    {
        // Signing in happens once for the whole suite. The settings, world and window are renewed
        // per test in init.
        SignIn();
        // An interval of zero fires as soon as the event loop is idle, which is right after a
        // dialog's exec starts. The connection is made once here, so a single Answer runs per
        // tick.
        m_answer.setInterval(0);
        connect(&m_answer, &QTimer::timeout, this, &tst_frienddialogslots::Answer);
    }
    void cleanupTestCase() { CClock::SetSource(nullptr); }
    void init()
    {
        // Each test starts from cleared settings and the WORLD scenario, with the window open
        // online.
        m_env.ClearSettings();
        QVERIFY(LoadWorld(WORLD));
        CTrayIcon::SetAvailable(1);
        OpenOnline();
        // The journal is cleared after the window opens, so requests made while opening are not
        // counted by Requests().
        NaviroControl::ClearJournal();
    }
    void cleanup()
    {
        // Each test has to leave no window, dialog or message box behind. A leftover fails here
        // rather than leaking into the next test.
        CloseFriends();
        QVERIFY(!Window());
        QVERIFY(!OpenDialog());
        QVERIFY(VisibleBoxes().isEmpty());
    }

    void addFriendButtonOpensTheDialog()
    {
        // The dialog is expected to be parented to the tree's parent widget, to be a Tool window
        // and to be modal.
        const bool bOpened = WithDialog([this] { ClickAddFriend(); }, [](QDialog* pDialog) {
            QVERIFY(qobject_cast<AddFriendDlg*>(pDialog));
            QCOMPARE(pDialog->parentWidget(), Tree()->parentWidget());
            QVERIFY(pDialog->windowFlags().testFlag(Qt::Tool));
            QVERIFY(pDialog->isModal());
            QComboBox* pCombo = Child<QComboBox>(pDialog, "group_comboBox");
            QStringList aItems;
            for (int i = 0; i < pCombo->count(); ++i)
                aItems << pCombo->itemText(i);
            // The tree's groups in the order they were added.
            QCOMPARE(aItems, Tree()->GetGroupNames());
            // The WORLD scenario's three groups.
            QCOMPARE(aItems, (QStringList{"Main", "Pals", "Ünïcode"}));
        });
        QVERIFY(bOpened);
        // Opening the dialog sends nothing by itself.
        QVERIFY(Requests().isEmpty());
        QVERIFY(m_env.ReadLog().contains(QStringLiteral("IMTV::s_addNewFriend;")));
    }

    // Before the first tick there is nobody to send a request to: no dialog asks for one.
    void addFriendBeforeTheConnection()
    {
        // Closing and showing the window again without a tick leaves the tree without a network,
        // so the button logs and opens nothing.
        CloseFriends();
        CGUI::Instance()->ShowFriends();
        QVERIFY(!Tree()->GetNetwork());
        QVERIFY(!WithDialog([this] { ClickAddFriend(); }, [](QDialog*) {}));
        QVERIFY(m_env.ReadLog().contains(QStringLiteral("IMTV: no messenger connection yet")));
        // A single Tick(0) is enough for the next click to open the dialog.
        Tick(0);
        QVERIFY(WithDialog([this] { ClickAddFriend(); }, [](QDialog* pDialog) {
            Press(pDialog, "cancel_pushButton");
        }));
    }

    // Hostile rows carry markup, entities and %-placeholders. The checks compare them literally,
    // so any escaping or arg expansion along the way would fail the test.
    void addFriendIntoANewGroup_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("group");
        QTest::newRow("plain") << "Zed" << "Fresh";
        QTest::newRow("non-ASCII") << "Jürgen" << "Grüße ✓";
        QTest::newRow("hostile") << "<i>x&y%1</i>" << "<b>\"&amp;%2'</b>";
    }
    void addFriendIntoANewGroup()
    {
        QFETCH(QString, name);
        QFETCH(QString, group);
        QVERIFY(WithDialog([this] { ClickAddFriend(); }, [&](QDialog* pDialog) {
            Press(pDialog, "newgroup_radioButton");
            Type(pDialog, "newgroup_lineEdit", group);
            Type(pDialog, "username_lineEdit", name);
            Press(pDialog, "ok_pushButton");
        }));
        // The request names the new group, yet no row exists until the service answers.
        QCOMPARE(Requests(), QStringList{AddRequest(name, group)});
        // The group is made when the service files the friend under it.
        QVERIFY(!Tree()->GetGroupRow(group));
        // The service's answer arrives on the tick, and only then is the group row made and
        // appended after the existing groups.
        Tick();
        QTreeWidgetItem* pGroup = Tree()->GetGroupRow(group);
        QVERIFY(pGroup);
        QCOMPARE(pGroup->text(0), group);
        QCOMPARE(FriendNames(group), QStringList{name});
        QCOMPARE(Tree()->GetFriendGroup(name), group);
        QVERIFY(Window()->IsFriend(name));
        QVERIFY(Tree()->GetGroupNames().endsWith(group));
    }

    void addFriendIntoAnExistingGroup()
    {
        QVERIFY(WithDialog([this] { ClickAddFriend(); }, [](QDialog* pDialog) {
            // Index 2 is "Ünïcode" in the group order checked by the first test.
            Child<QComboBox>(pDialog, "group_comboBox")->setCurrentIndex(2);
            Type(pDialog, "username_lineEdit", QStringLiteral("Dee"));
            Press(pDialog, "ok_pushButton");
        }));
        QCOMPARE(Requests(), QStringList{AddRequest("Dee", "Ünïcode")});
        Tick();
        // Dee joins the group's existing friend Zoë, and comes first in row order.
        QCOMPARE(FriendNames(QStringLiteral("Ünïcode")), (QStringList{"Dee", "Zoë"}));
    }

    // The service's answers to an add, each with its box or its move.
    void unknownNameGivesTheBox_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Nobody";
        QTest::newRow("non-ASCII") << "Nöbody Ø";
        QTest::newRow("hostile") << "<b>\"x\"</b>&%1";
        // The signed-in user's own name is refused with the same box.
        QTest::newRow("the user himself") << "bob";
    }
    void unknownNameGivesTheBox()
    {
        QFETCH(QString, name);
        QVERIFY(WithDialog([this] { ClickAddFriend(); }, [&](QDialog* pDialog) {
            Type(pDialog, "username_lineEdit", name);
            Press(pDialog, "ok_pushButton");
        }));
        // The combo is left untouched, so its first entry, Main, is the group sent.
        QCOMPARE(Requests(), QStringList{AddRequest(name, "Main")});
        Tick();
        const QList<QMessageBox*> aBoxes = VisibleBoxes();
        QCOMPARE(aBoxes.size(), 1);
        // arg inserts the name in a single pass, so a "%1" inside the hostile name appears as
        // typed.
        QCOMPARE(aBoxes.first()->text(), QStringLiteral("Unable to add friend '%1'\n\nUser does not exist.").arg(name));
        // Plain text format makes markup in a name show as characters rather than formatting.
        QCOMPARE(aBoxes.first()->textFormat(), Qt::PlainText);
        QCOMPARE(aBoxes.first()->windowTitle(), QStringLiteral("Kavo Friends Error"));
        QVERIFY(!Tree()->GetFriendRow(name));
        CloseBoxes();
        // A refused add does not drop the connection.
        QVERIFY(Window()->IsConnected());
    }

    void fullListGivesTheBox()
    {
        // Four friends listed: the list is full.
        CloseFriends();
        // The service is reset and loaded with the same world plus a friend limit, then the window
        // is reopened, because init already opened it against the world without the limit.
        NaviroControl::Reset();
        NaviroControl::UseManualClock();
        QVERIFY(NaviroControl::LoadScenario(WORLD + QStringLiteral("friendlimit 4\n")));
        OpenOnline();
        QVERIFY(WithDialog([this] { ClickAddFriend(); }, [](QDialog* pDialog) {
            Type(pDialog, "username_lineEdit", QStringLiteral("Zed"));
            Press(pDialog, "ok_pushButton");
        }));
        Tick();
        const QList<QMessageBox*> aBoxes = VisibleBoxes();
        QCOMPARE(aBoxes.size(), 1);
        QCOMPARE(aBoxes.first()->text(), QStringLiteral("Your friends list is full."));
        QVERIFY(!Tree()->GetFriendRow(QStringLiteral("Zed")));
        CloseBoxes();
    }

    // Adding a friend who is listed already files him under the chosen group.
    void listedFriendMovesToTheGroup()
    {
        QVERIFY(WithDialog([this] { ClickAddFriend(); }, [](QDialog* pDialog) {
            Press(pDialog, "newgroup_radioButton");
            Type(pDialog, "newgroup_lineEdit", QStringLiteral("Old pals"));
            // The lower-case name still reaches the listed friend, whose row is "Cid". No box
            // follows, and he is filed under the new group.
            Type(pDialog, "username_lineEdit", QStringLiteral("cid"));
            Press(pDialog, "ok_pushButton");
        }));
        Tick();
        QVERIFY(VisibleBoxes().isEmpty());
        QCOMPARE(FriendNames(QStringLiteral("Old pals")), QStringList{"Cid"});
        // Main's row goes away once Cid, its only friend in this world, has left it.
        QVERIFY(!Tree()->GetGroupRow(QStringLiteral("Main")));
    }

    void cancelSendsNothing()
    {
        QVERIFY(WithDialog([this] { ClickAddFriend(); }, [](QDialog* pDialog) {
            Type(pDialog, "username_lineEdit", QStringLiteral("Zed"));
            Press(pDialog, "cancel_pushButton");
        }));
        // Even after a tick, a cancelled dialog leaves no request and no row.
        Tick();
        QVERIFY(Requests().isEmpty());
        QVERIFY(!Tree()->GetFriendRow(QStringLiteral("Zed")));
    }

    void addToTheGroupRow_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Pals" << "Zed";
        QTest::newRow("non-ASCII") << "Ünïcode" << "Jürgen";
        QTest::newRow("hostile") << "Pals" << "<i>x&y%1</i>";
    }
    // The group comes from the selected row, not from a field in the dialog. Unlike the other
    // dialogs, this one is not a Tool window.
    void addToTheGroupRow()
    {
        QFETCH(QString, group);
        QFETCH(QString, name);
        SelectGroup(group);
        QVERIFY(WithDialog([] { Tree()->slot_addNewFriendToSelectedGroup(); }, [&](QDialog* pDialog) {
            QVERIFY(qobject_cast<AddFriendToGroupDlg*>(pDialog));
            QVERIFY(!pDialog->windowFlags().testFlag(Qt::Tool));
            QCOMPARE(pDialog->parentWidget(), Tree()->parentWidget());
            Type(pDialog, "username_lineEdit", name);
            Press(pDialog, "ok_pushButton");
        }));
        QCOMPARE(Requests(), QStringList{AddRequest(name, group)});
        Tick();
        QVERIFY(FriendNames(group).contains(name));
    }

    // Only a group row takes friends.
    void addToAFriendRowOpensNothing()
    {
        // The menu of a friend's row, whose entries name no group.
        QTreeWidgetItem* pRow = Tree()->GetFriendRow(QStringLiteral("Cid"));
        // Selecting a friend's row and building its menu leaves no group selected, so the slot
        // opens no dialog.
        Tree()->setCurrentItem(pRow);
        delete Tree()->BuildContextMenu(Tree()->visualItemRect(pRow).center());
        QVERIFY(!WithDialog([] { Tree()->slot_addNewFriendToSelectedGroup(); }, [](QDialog*) {}));
        QVERIFY(Requests().isEmpty());
    }

    // The group row is taken out and freed while the dialog runs: the request still
    // names the group, and the freed row is never touched.
    void groupRowFreedWhileTheDialogRuns()
    {
        // Zoë is the only friend in "Ünïcode", so removing her takes the group row with her.
        SelectGroup(QStringLiteral("Ünïcode"));
        QVERIFY(WithDialog([] { Tree()->slot_addNewFriendToSelectedGroup(); }, [](QDialog* pDialog) {
            QVERIFY(NaviroControl::Inject(QStringLiteral("im remove Zoë")));
            Tick();
            QVERIFY(!Tree()->GetGroupRow(QStringLiteral("Ünïcode")));
            // The check that the delete queue is empty makes sure the row has really been freed,
            // not just queued, before the dialog is answered.
            Tick(47000);
            QCOMPARE(Tree()->GetDeleteQueueSize(), 0);
            Type(pDialog, "username_lineEdit", QStringLiteral("Zed"));
            Press(pDialog, "ok_pushButton");
        }));
        // The request still names the group, so the slot kept the group's name and not the row.
        QCOMPARE(Requests(), QStringList{AddRequest("Zed", "Ünïcode")});
        Tick();
        QCOMPARE(FriendNames(QStringLiteral("Ünïcode")), QStringList{"Zed"});
    }

    void moveFriend_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("existing");
        QTest::addColumn<QString>("group");
        // Index 0 is Main, the group of the named friend in the "to his own group" row.
        QTest::newRow("to another group") << "Ann" << 0 << "Main";
        // Still a remove and an add, though nothing changes.
        QTest::newRow("to his own group") << "Cid" << 0 << "Main";
        QTest::newRow("to a new group") << "Cid" << -1 << "Fresh";
        QTest::newRow("non-ASCII") << "Zoë" << -1 << "Grüße ✓";
        QTest::newRow("hostile") << "Anna" << -1 << "<b>\"&amp;%1'</b>";
    }
    void moveFriend()
    {
        QFETCH(QString, name);
        QFETCH(int, existing);
        QFETCH(QString, group);
        SelectFriend(name);
        QVERIFY(WithDialog([] { Tree()->slot_moveFriend(); }, [&](QDialog* pDialog) {
            QVERIFY(qobject_cast<MoveFriendDlg*>(pDialog));
            QVERIFY(pDialog->windowFlags().testFlag(Qt::Tool));
            QCOMPARE(pDialog->parentWidget(), Tree()->parentWidget());
            // The combo offers every group the tree has.
            QCOMPARE(Child<QComboBox>(pDialog, "group_comboBox")->count(), Tree()->GetGroupNames().size());
            if (existing >= 0) {
                Child<QComboBox>(pDialog, "group_comboBox")->setCurrentIndex(existing);
            } else {
                Press(pDialog, "newgroup_radioButton");
                Type(pDialog, "newgroup_lineEdit", group);
            }
            Press(pDialog, "ok_pushButton");
        }));
        // A move is sent as a remove followed by an add, always in that order.
        QCOMPARE(Requests(), (QStringList{RemoveRequest(name), AddRequest(name, group)}));
        Tick();
        QCOMPARE(Tree()->GetFriendGroup(name), group);
        // The friend's row has to sit under the target group's row, not just report that group.
        QVERIFY(Tree()->GetGroupRow(group)->indexOfChild(Tree()->GetFriendRow(name)) >= 0);
        QVERIFY(Window()->IsFriend(name));
    }

    void moveCancelled()
    {
        SelectFriend(QStringLiteral("Ann"));
        QVERIFY(WithDialog([] { Tree()->slot_moveFriend(); }, [](QDialog* pDialog) {
            Press(pDialog, "cancel_pushButton");
        }));
        // Cancelling a move sends neither the remove nor the add.
        QVERIFY(Requests().isEmpty());
    }

    // A friend taken off the list while the dialog runs is not put back by the move.
    void movedFriendGoneWhileTheDialogRuns()
    {
        // Zoë is removed by the service and her row freed before OK is pressed.
        SelectFriend(QStringLiteral("Zoë"));
        QVERIFY(WithDialog([] { Tree()->slot_moveFriend(); }, [](QDialog* pDialog) {
            QVERIFY(NaviroControl::Inject(QStringLiteral("im remove Zoë")));
            Tick();
            Tick(47000);
            QCOMPARE(Tree()->GetDeleteQueueSize(), 0);
            Press(pDialog, "ok_pushButton");
        }));
        // Not even the remove half of the move is sent for a friend who is no longer listed.
        QVERIFY(Requests().isEmpty());
        Tick();
        QVERIFY(!Window()->IsFriend(QStringLiteral("Zoë")));
    }

    void newGroupIsMadeHere_data()
    {
        QTest::addColumn<QString>("group");
        QTest::newRow("plain") << "Mates";
        // A name made only of blanks is accepted as it stands, since the next check compares it
        // unchanged.
        QTest::newRow("blanks only") << "   ";
        QTest::newRow("non-ASCII") << "Grüße ✓";
        QTest::newRow("hostile") << "<b>\"&amp;%1'</b>";
    }
    void newGroupIsMadeHere()
    {
        QFETCH(QString, group);
        QVERIFY(WithDialog([] { Tree()->slot_newGroup(); }, [&](QDialog* pDialog) {
            QVERIFY(qobject_cast<NewGroupDlg*>(pDialog));
            QVERIFY(pDialog->windowFlags().testFlag(Qt::Tool));
            QCOMPARE(pDialog->parentWidget(), Tree()->parentWidget());
            Type(pDialog, "newGroupName_lineEdit", group);
            Press(pDialog, "ok_pushButton");
        }));
        // Made here only: the service hears nothing.
        QVERIFY(Requests().isEmpty());
        QCOMPARE(Tree()->GetGroupNames(), (QStringList{"Main", "Pals", "Ünïcode", group}));
        QCOMPARE(Tree()->GetGroupRow(group)->text(0), group);
        QCOMPARE(Tree()->GetGroupRow(group)->childCount(), 0);
        // ... and offered to the next friend.
        QVERIFY(WithDialog([this] { ClickAddFriend(); }, [&](QDialog* pDialog) {
            // Index 3 is the group just made, now the last combo entry.
            Child<QComboBox>(pDialog, "group_comboBox")->setCurrentIndex(3);
            Type(pDialog, "username_lineEdit", QStringLiteral("Zed"));
            Press(pDialog, "ok_pushButton");
        }));
        Tick();
        QCOMPARE(FriendNames(group), QStringList{"Zed"});
    }

    void newGroupNamedLikeAnExistingOne()
    {
        QVERIFY(WithDialog([] { Tree()->slot_newGroup(); }, [](QDialog* pDialog) {
            Type(pDialog, "newGroupName_lineEdit", QStringLiteral("Pals"));
            Press(pDialog, "ok_pushButton");
        }));
        // A duplicate name is ignored, and the count of top-level items confirms that no second
        // row appeared.
        QCOMPARE(Tree()->GetGroupNames(), (QStringList{"Main", "Pals", "Ünïcode"}));
        QCOMPARE(Tree()->topLevelItemCount(), 3);
        // Letter case makes another group.
        QVERIFY(WithDialog([] { Tree()->slot_newGroup(); }, [](QDialog* pDialog) {
            Type(pDialog, "newGroupName_lineEdit", QStringLiteral("pals"));
            Press(pDialog, "ok_pushButton");
        }));
        QCOMPARE(Tree()->GetGroupNames(), (QStringList{"Main", "Pals", "Ünïcode", "pals"}));
    }

    void newGroupCancelled()
    {
        QVERIFY(WithDialog([] { Tree()->slot_newGroup(); }, [](QDialog* pDialog) {
            Type(pDialog, "newGroupName_lineEdit", QStringLiteral("Mates"));
            Press(pDialog, "cancel_pushButton");
        }));
        QCOMPARE(Tree()->GetGroupNames(), (QStringList{"Main", "Pals", "Ünïcode"}));
    }

    void renameRefilesEveryFriend_data()
    {
        QTest::addColumn<QString>("group");
        QTest::newRow("plain") << "Mates";
        QTest::newRow("letter case only") << "pals";
        QTest::newRow("non-ASCII") << "Grüße ✓";
        QTest::newRow("hostile") << "<b>\"&amp;%1'</b>";
    }
    void renameRefilesEveryFriend()
    {
        QFETCH(QString, group);
        SelectGroup(QStringLiteral("Pals"));
        QVERIFY(WithDialog([] { Tree()->slot_renameGroup(); }, [&](QDialog* pDialog) {
            QVERIFY(qobject_cast<RenameGroupDlg*>(pDialog));
            QVERIFY(pDialog->windowFlags().testFlag(Qt::Tool));
            // The dialog comes pre-filled with the selected group's current name.
            QCOMPARE(Child<QLineEdit>(pDialog, "oldGroupName_lineEdit")->text(), QStringLiteral("Pals"));
            Type(pDialog, "newGroupName_lineEdit", group);
            Press(pDialog, "ok_pushButton");
        }));
        // A rename goes through the service friend by friend, with a remove then an add for each
        // of the group's two friends, Ann first.
        QCOMPARE(Requests(), (QStringList{RemoveRequest("Ann"), AddRequest("Ann", group), RemoveRequest("Anna"),
                                          AddRequest("Anna", group)}));
        Tick();
        QCOMPARE(FriendNames(group), (QStringList{"#[AB]Ann", "Anna"}));
        // Once every friend has been re-filed, the old group's row is gone.
        QVERIFY(!Tree()->GetGroupRow(QStringLiteral("Pals")));
    }

    void renameToAnExistingGroupDoesNothing()
    {
        SelectGroup(QStringLiteral("Pals"));
        QVERIFY(WithDialog([] { Tree()->slot_renameGroup(); }, [](QDialog* pDialog) {
            Type(pDialog, "newGroupName_lineEdit", QStringLiteral("Main"));
            Press(pDialog, "ok_pushButton");
        }));
        Tick();
        // Renaming onto an existing group's name sends nothing and leaves both of Pals' friends in
        // place.
        QVERIFY(Requests().isEmpty());
        QCOMPARE(FriendNames(QStringLiteral("Pals")).size(), 2);
    }

    void renameCancelled()
    {
        SelectGroup(QStringLiteral("Pals"));
        QVERIFY(WithDialog([] { Tree()->slot_renameGroup(); }, [](QDialog* pDialog) {
            Type(pDialog, "newGroupName_lineEdit", QStringLiteral("Mates"));
            Press(pDialog, "cancel_pushButton");
        }));
        QVERIFY(Requests().isEmpty());
        // A cancelled rename is logged and sends nothing.
        QVERIFY(m_env.ReadLog().contains(QStringLiteral("IMTV::s_renameGroup; cancelled")));
    }

    // A group made here has no friends for the service to re-file: it is renamed here.
    void renameAGroupWithoutFriends()
    {
        QVERIFY(WithDialog([] { Tree()->slot_newGroup(); }, [](QDialog* pDialog) {
            Type(pDialog, "newGroupName_lineEdit", QStringLiteral("Mates"));
            Press(pDialog, "ok_pushButton");
        }));
        SelectGroup(QStringLiteral("Mates"));
        QVERIFY(WithDialog([] { Tree()->slot_renameGroup(); }, [](QDialog* pDialog) {
            Type(pDialog, "newGroupName_lineEdit", QStringLiteral("Grüße <b>&%1</b>"));
            Press(pDialog, "ok_pushButton");
        }));
        // Renamed without any request, since the group has no friends.
        QVERIFY(Requests().isEmpty());
        // The renamed group keeps its place at the end, and no extra row is left behind.
        QCOMPARE(Tree()->GetGroupNames(), (QStringList{"Main", "Pals", "Ünïcode", "Grüße <b>&%1</b>"}));
        QVERIFY(!Tree()->GetGroupRow(QStringLiteral("Mates")));
        QCOMPARE(Tree()->topLevelItemCount(), 4);
    }

    // The group loses its last friend and its row is freed while the dialog runs.
    void renamedGroupGoneWhileTheDialogRuns()
    {
        SelectGroup(QStringLiteral("Ünïcode"));
        QVERIFY(WithDialog([] { Tree()->slot_renameGroup(); }, [](QDialog* pDialog) {
            QVERIFY(NaviroControl::Inject(QStringLiteral("im remove Zoë")));
            Tick();
            Tick(47000);
            QCOMPARE(Tree()->GetDeleteQueueSize(), 0);
            Type(pDialog, "newGroupName_lineEdit", QStringLiteral("Mates"));
            Press(pDialog, "ok_pushButton");
        }));
        // The group was freed while the dialog ran, so nothing is sent and no row under the new
        // name is made.
        QVERIFY(Requests().isEmpty());
        QVERIFY(!Tree()->GetGroupRow(QStringLiteral("Mates")));
    }

    // The messenger ends while a dialog runs: the dialog goes with the window, and
    // nothing is asked of the tree that went with it.
    void windowEndsWhileADialogRuns_data()
    {
        QTest::addColumn<int>("dialog");
        QTest::newRow("add friend") << 0;
        QTest::newRow("add to group") << 1;
        QTest::newRow("new group") << 2;
        QTest::newRow("rename group") << 3;
        QTest::newRow("move friend") << 4;
    }
    void windowEndsWhileADialogRuns()
    {
        QFETCH(int, dialog);
        // Both pointers are QPointers so that the destruction of the tree and the dialog can be
        // observed.
        QPointer<MyTreeView> pTree = Tree();
        // A group and a friend are both selected, so each of the five slots has a target and opens
        // its dialog.
        SelectGroup(QStringLiteral("Pals"));
        SelectFriend(QStringLiteral("Ann"));
        QPointer<QDialog> pOpened;
        // The lambda calls the slots through the pointer taken before the dialog opened. The
        // default branch covers case 4, the move.
        QVERIFY(WithDialog([pTree, dialog] {
            switch (dialog) {
            case 0: pTree->slot_addNewFriend(); break;
            case 1: pTree->slot_addNewFriendToSelectedGroup(); break;
            case 2: pTree->slot_newGroup(); break;
            case 3: pTree->slot_renameGroup(); break;
            default: pTree->slot_moveFriend(); break;
            }
        }, [&](QDialog* pDialog) {
            pOpened = pDialog;
            // The window is closed from inside the dialog's loop. Answer's QPointer then finds the
            // dialog gone and skips the reject.
            CloseFriends();
        }));
        // Closing the window destroyed both the tree and the open dialog, and no request was sent.
        QVERIFY(!pTree);
        QVERIFY(!pOpened);
        QVERIFY(Requests().isEmpty());
    }

    // A picture of the add-friend dialog for a look by eye: KAVORIA_SCREENSHOT_DIR names the folder.
    void screenshot()
    {
        const QString sDir = qEnvironmentVariable("KAVORIA_SCREENSHOT_DIR");
        if (sDir.isEmpty())
            QSKIP("KAVORIA_SCREENSHOT_DIR not set");
        // The Fusion style is set before the sheet, so the pictures do not depend on the
        // platform's native style.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QFile sheet(QStringLiteral("Template/Vivid/0xVexa.xsx"));
        QVERIFY(sheet.open(QIODevice::ReadOnly));
        // The sheet's "$Template/" prefixes are replaced with the folder it is read from.
        qApp->setStyleSheet(
            QString::fromUtf8(sheet.readAll()).replace(QLatin1String("$Template/"), QLatin1String("Template/Vivid/")));
        QVERIFY(WithDialog([this] { ClickAddFriend(); }, [&](QDialog* pDialog) {
            Press(pDialog, "newgroup_radioButton");
            Type(pDialog, "newgroup_lineEdit", QStringLiteral("Grüße ✓"));
            Type(pDialog, "username_lineEdit", QStringLiteral("Jürgen"));
            // Pending events are processed first, so the typed text and the style are painted
            // before the grab.
            QCoreApplication::processEvents();
            QVERIFY(pDialog->grab().save(QDir(sDir).filePath(QStringLiteral("addfriend.png"))));
            Press(pDialog, "cancel_pushButton");
        }));
        // The others as they open.
        SelectGroup(QStringLiteral("Pals"));
        // Returns an answer that saves the dialog under the given file name. The dialog is left
        // open and Answer then rejects it. sDir is captured by reference, which holds because
        // every answer runs inside this function.
        const auto save = [&](const char* pFile) {
            return [&, pFile](QDialog* pDialog) {
                QCoreApplication::processEvents();
                QVERIFY(pDialog->grab().save(QDir(sDir).filePath(QLatin1String(pFile))));
            };
        };
        QVERIFY(WithDialog([] { Tree()->slot_addNewFriendToSelectedGroup(); }, save("addtogroup.png")));
        QVERIFY(WithDialog([] { Tree()->slot_newGroup(); }, save("newgroup.png")));
        QVERIFY(WithDialog([] { Tree()->slot_renameGroup(); }, save("renamegroup.png")));
        // The sheet is cleared, so it does not stay applied to the application.
        qApp->setStyleSheet(QString());
    }
};

// QTEST_MAIN creates the application and runs the private slots in declaration order, with init
// and cleanup around each test.
QTEST_MAIN(tst_frienddialogslots)
#include "tst_frienddialogslots.moc"
