// The friends tree's menus and the commands behind them against the embedded service:
// what the context menus of groups, friends and empty space hold, and what each
// command asks of the service (its journal), confirmations and dialogs answered.
#include "CChatWindow.h"
#include "CGameRoom.h"
#include "CLobby.h"
#include "ActiveWindow.h"
#include "CTestEnvironment.h"
#include "FieldText.h"
#include "FriendsTestWorld.h"
#include "MenuKeys.h"
#include "OwnedAnswer.h"
#include "PrivateChatDlg.h"
#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QWidgetAction>

using namespace FriendsTest;

namespace {

// The user's own account is filled in per test: his rank decides the macros.
QString World(const QString& sAccount)
{
    // Tests the friends tree's context menus, and the commands behind them, against a world that
    // World builds with the user's own account filled in per test. Each test loads the world,
    // opens the tree online, builds or pops up a menu and triggers an entry. Dialogs and message
    // boxes are answered from the event loop, and the outcome is read from the service journal and
    // from the rows after the clock has been ticked. WhenModal, COwnedAnswer and AnswerBox answer
    // whatever opens modally or as a popup, so the calls that block return. init clears the
    // settings and reloads the default world, and cleanup requires that no window and no message
    // box remain.
    return QStringLiteral("logindelay 100\n"
                          "simulate 0\n"
                          "messenger im.test 5222\n"
                          "account name=bob ") + sAccount + QStringLiteral("\n"
                          "user Jürgen Dee \"Tom&Jerry\"\n"
                          "friend name=Ann group=Pals presence=0 access=1 clan=AB\n"
                          "friend name=Anna group=Pals presence=3\n"
                          "friend name=Cid group=Main presence=1 userid=77\n"
                          "friend name=Zoë group=Ünïcode presence=2\n"
                          "friend name=Mo group=\"R&D <b>%1</b>\" presence=0 access=3\n"
                          "friend name=\"Tom&Jerry\" group=\"R&D <b>%1</b>\" presence=0\n"
                          "lobby name=\"Hall & Co\" group=Cards host=h port=99 rooms=4 perroom=4 gid=lobbygame mode=1\n"
                          "lobby name=Zürich group=\"<b>Dice</b>\" host=z port=98 rooms=4 perroom=4 gid=lobbygame mode=1\n");
}

// Must match the hostile group's name in World exactly, so lookups and expected requests find that
// group.
const QString HOSTILE_GROUP = QStringLiteral("R&D <b>%1</b>");

// The header's text as the menu shows it.
QString HeaderText(const QMenu* pMenu)
{
    // Takes the first widget action whose widget is a label, and converts the label's rich text to
    // plain text, so "&" and markup in a name are compared as the user sees them. A menu with no
    // such header gives an empty string.
    for (QAction* pAction : pMenu->actions())
        if (QWidgetAction* pHeader = qobject_cast<QWidgetAction*>(pAction))
            if (QLabel* pLabel = qobject_cast<QLabel*>(pHeader->defaultWidget())) {
                QTextDocument document;
                document.setHtml(pLabel->text());
                return document.toPlainText();
            }
    return QString();
}

// Lists the disabled entries, using the title for submenus; separators are skipped because they
// are never enabled.
QStringList Disabled(const QMenu* pMenu)
{
    QStringList aTexts;
    for (QAction* pAction : pMenu->actions())
        if (!pAction->isSeparator() && !pAction->isEnabled())
            aTexts << (pAction->menu() ? pAction->menu()->title() : pAction->text());
    return aTexts;
}

QPoint RowCentre(QTreeWidgetItem* pRow)
{
    return Tree()->visualItemRect(pRow).center();
}

// Below the last row: empty space.
QPoint EmptySpace()
{
    // Three pixels above the viewport's bottom, below the last row while the tree is short.
    return QPoint(5, Tree()->viewport()->height() - 3);
}

// Answers the next modal dialog once it runs.
template <class F> void WhenModal(F answer)
{
    // The zero-delay timer fires only once control is back in an event loop, by which time the
    // modal dialog opened by the trigger that follows is running. A QVERIFY that fails inside the
    // lambda leaves only the lambda.
    QTimer::singleShot(0, qApp, [answer] {
        QWidget* pDialog = QApplication::activeModalWidget();
        QVERIFY(pDialog);
        answer(pDialog);
    });
}

void AnswerBox(QMessageBox::StandardButton button)
{
    // Exactly one box must be visible, and its default button must be No, so a stray Return cannot
    // confirm the deletion.
    const QList<QMessageBox*> aBoxes = VisibleBoxes();
    QCOMPARE(aBoxes.size(), 1);
    QCOMPARE(aBoxes.first()->windowTitle(), QStringLiteral("Confirm deletion"));
    QCOMPARE(aBoxes.first()->defaultButton(), aBoxes.first()->button(QMessageBox::No));
    aBoxes.first()->button(button)->click();
    // Runs the queued deletions so the box is gone before cleanup checks that no box remains
    // visible.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Web pages the program asks to open, instead of a browser.
class CPageRecorder : public QObject {
    Q_OBJECT
public:
    QStringList m_aOpened;
public slots:
    // QDesktopServices calls a handler method by name with the URL, so this slot is named "open"
    // to match the name given when it is registered.
    void open(const QUrl& url) { m_aOpened << url.toString(); }
};

class tst_friendmenus : public QObject {
    Q_OBJECT
private:
    CTestEnvironment m_env;

    // sMore: further lines of the world, such as a friend of the test's own.
    static void Load(const QString& sAccount = QStringLiteral("access=0"), const QString& sMore = QString())
    {
        // The default account is access=0; tests that need a rank or an extra friend pass their
        // own lines.
        QVERIFY(LoadWorld(World(sAccount) + sMore));
    }
    // A lobby window with the user in its room of that game number.
    static CLobby* OpenRoom(const QString& sLobby, const QString& sGroup, const QString& sHost, int iPort, int iGame)
    {
        // Zero-filled first, so every field not written below stays empty.
        LobbyDescriptor record = {};
        FieldText::Write(record.name, sLobby);
        FieldText::Write(record.group, sGroup);
        FieldText::Write(record.host, sHost);
        record.port = iPort;
        FieldText::Write(record.GID, QStringLiteral("lobbygame"));
        record.mode = 1;
        record.gameRooms = 4;
        record.playersPerRoom = 4;
        // Joins with the given game number. The lobby added last is assumed to be this one.
        CGUI::Instance()->JoinLobby(&record, iGame);
        CLobby* pLobby = CGUI::Instance()->GetLobbies().last();
        // The link's room opens from the event loop once the room list is in.
        for (int i = 0; i < 10 && !pLobby->GetGameRoom(); ++i) {
            TickAll(200);
            QCoreApplication::processEvents();
        }
        return pLobby;
    }
    static QMenu* FriendMenu(const QString& sName)
    {
        // Makes the row current before building, because the menu is chosen by the current row as
        // well as by the point.
        Tree()->setCurrentItem(Tree()->GetFriendRow(sName));
        return Tree()->BuildContextMenu(RowCentre(Tree()->GetFriendRow(sName)));
    }

private slots:
    void initTestCase()
    {
        SignIn();
        CGUI::Instance()->GetStyle(QStringLiteral("QLabel"), QStringLiteral("color"));
        // Called once for the whole run, together with signing in.
        CTrayIcon::SetAvailable(1);
    }
    void cleanupTestCase() { CClock::SetSource(nullptr); }
    void init()
    {
        // Every test starts from the default account and world; tests that need another account
        // load it again themselves.
        m_env.ClearSettings();
        Load();
    }
    void cleanup()
    {
        // Closing everything must also close the main window, and no box may remain from an
        // unanswered confirmation.
        CloseAll();
        QVERIFY(!Window());
        QVERIFY(VisibleBoxes().isEmpty());
    }

    void emptySpaceMenu_data()
    {
        QTest::addColumn<bool>("noCurrentRow");
        QTest::newRow("below the rows") << false;
        QTest::newRow("on a row, nothing current") << true;
    }
    void emptySpaceMenu()
    {
        QFETCH(bool, noCurrentRow);
        OpenOnline();
        // Both rows give the empty-space menu: a point below the rows, even with a friend current,
        // and a point on a group's row while nothing is current.
        QPoint pos = EmptySpace();
        if (noCurrentRow) {
            Tree()->setCurrentItem(nullptr);
            pos = RowCentre(Tree()->GetGroupRow(QStringLiteral("Pals")));
        } else {
            Tree()->setCurrentItem(Tree()->GetFriendRow(QStringLiteral("Cid")));
        }
        QScopedPointer<QMenu> pMenu(Tree()->BuildContextMenu(pos));
        QCOMPARE(Entries(pMenu.data()), (QStringList{"Expand all", "Collapse all", "-", "&Show offline users",
                                                     "&Add new friend", "&New group"}));
        // The tree starts open: only closing is offered.
        QCOMPARE(Disabled(pMenu.data()), QStringList{"Expand all"});
    }

    void groupMenu_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("collapse");
        QTest::addColumn<QStringList>("entries");
        // Every group menu ends with these entries; Collapse or Expand and Rename are added only
        // for groups that have friends.
        const QStringList aTail{"&New group", "&Delete group", "-", "&Add a new friend to this group"};
        QTest::newRow("open group") << "Pals" << false << QStringList{"Collapse", "-", "&Rename group"} + aTail;
        QTest::newRow("closed group") << "Pals" << true << QStringList{"Expand", "-", "&Rename group"} + aTail;
        QTest::newRow("non-ASCII") << "Ünïcode" << false << QStringList{"Collapse", "-", "&Rename group"} + aTail;
        QTest::newRow("hostile name") << HOSTILE_GROUP << false << QStringList{"Collapse", "-", "&Rename group"} + aTail;
        // A group with no friends offers neither Collapse nor Rename.
        QTest::newRow("empty group") << "Empty" << false << aTail;
        // A group named like a friend still gets a group's menu, because the row is looked up as a
        // group.
        QTest::newRow("named like a friend") << "Cid" << false << aTail;
    }
    void groupMenu()
    {
        QFETCH(QString, group);
        QFETCH(bool, collapse);
        QFETCH(QStringList, entries);
        OpenOnline();
        // Two groups with no friends, one of them named like a friend, for the rows that need
        // them.
        Tree()->addGroup(QStringLiteral("Empty"));
        Tree()->addGroup(QStringLiteral("Cid"));
        QTreeWidgetItem* pRow = Tree()->GetGroupRow(group);
        QVERIFY(pRow);
        if (collapse)
            pRow->setExpanded(false);
        Tree()->setCurrentItem(pRow);
        QScopedPointer<QMenu> pMenu(Tree()->BuildContextMenu(RowCentre(pRow)));
        QCOMPARE(Entries(pMenu.data()), entries);
        // Groups with friends make their first entry the default; a group with no friends has no
        // default.
        if (pRow->childCount() > 0)
            QCOMPARE(pMenu->defaultAction()->text(), entries.first());
        else
            QVERIFY(!pMenu->defaultAction());
    }

    void friendMenu_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("disabled");
        // A friend line added to the world so that a friend's name collides with a group's name or
        // style.
        QTest::addColumn<QString>("own"); // a friend of the row's own in the world
        // Entries in brackets or angle brackets are the notation Entries uses for the header and
        // for submenus.
        const QStringList aHead{"[header]", "&Send an instant message", "<Send an invitation>", "-", "Profile", "-"};
        const QStringList aListed = aHead + QStringList{"&Move friend", "&Delete friend"};
        // The macros submenu appears only when the user's own account is admin (access=1),
        // moderator (access=2) or gold.
        const QStringList aMacros{"-", "<Macros>"};
        // Disabled for do-not-disturb (presence=2) and offline (presence=3), since neither can
        // receive messages.
        const QStringList aUnreachable{"&Send an instant message", "Send an invitation"};
        // The header shows the friend as the tree does: with access=1 and clan AB he reads
        // "#[AB]Ann", and with access=3 a "+" goes before the name.
        QTest::newRow("online admin") << "access=0" << "Ann" << "#[AB]Ann" << aListed << QStringList() << QString();
        QTest::newRow("away") << "access=0" << "Cid" << "Cid" << aListed << QStringList() << QString();
        QTest::newRow("do not disturb") << "access=0" << "Zoë" << "Zoë" << aListed << aUnreachable << QString();
        QTest::newRow("offline") << "access=0" << "Anna" << "Anna" << aListed << aUnreachable << QString();
        QTest::newRow("& in a name") << "access=0" << "Tom&Jerry" << "Tom&Jerry" << aListed << QStringList() << QString();
        QTest::newRow("+ rank") << "access=0" << "Mo" << "+Mo" << aListed << QStringList() << QString();
        QTest::newRow("user is admin") << "access=1" << "Cid" << "Cid" << aListed + aMacros << QStringList() << QString();
        QTest::newRow("user is moderator") << "access=2" << "Anna" << "Anna" << aListed + aMacros << aUnreachable << QString();
        QTest::newRow("user is gold") << "access=0 gold=1" << "Ann" << "#[AB]Ann" << aListed + aMacros << QStringList() << QString();
        // Rows that read like a group's are friends all the same: told by what they are.
        QTest::newRow("named like another group") << "access=0" << "Pals" << "Pals" << aListed << QStringList()
                                                  << "friend name=Pals group=Main presence=0";
        QTest::newRow("named like his own group") << "access=0" << "Main" << "Main" << aListed << QStringList()
                                                  << "friend name=Main group=Main presence=1";
        QTest::newRow("named like a non-ASCII group")
            << "access=0" << QString::fromUtf8("Ünïcode") << QString::fromUtf8("Ünïcode") << aListed << QStringList()
            << QString::fromUtf8("friend name=Ünïcode group=Main presence=0");
        QTest::newRow("named like a hostile group") << "access=0" << HOSTILE_GROUP << HOSTILE_GROUP << aListed
                                                    << QStringList()
                                                    << "friend name=\"R&D <b>%1</b>\" group=Main presence=0";
        // The friend's display reads like a group name, but he is still treated as a friend.
        QTest::newRow("shown like a group") << "access=0" << "Pal" << "#Pal" << aListed << QStringList()
                                            << "friend name=Pal group=\"#Pal\" presence=0 access=1";
    }
    void friendMenu()
    {
        QFETCH(QString, account);
        QFETCH(QString, name);
        QFETCH(QString, header);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, disabled);
        QFETCH(QString, own);
        Load(account, own.isEmpty() ? QString() : own + u'\n');
        OpenOnline();
        if (!own.isEmpty())
            QVERIFY(Tree()->GetGroupRow(Tree()->GetFriendRow(name)->text(0)));
        QScopedPointer<QMenu> pMenu(FriendMenu(name));
        QCOMPARE(Entries(pMenu.data()), entries);
        QCOMPARE(HeaderText(pMenu.data()), header);
        QCOMPARE(Disabled(pMenu.data()), disabled);
        QCOMPARE(pMenu->defaultAction()->text(), QStringLiteral("&Send an instant message"));
        // Building the menu makes the friend the one that the menu's commands act on.
        QCOMPARE(FieldText::Read(Tree()->GetSelectedFriend().name), name);
        // The keys pass over the header, shown all the same.
        QCOMPARE(Texts(KeyStops(pMenu.data())), Commands(pMenu.data()));
        QVERIFY(pMenu->findChild<QLabel*>(QStringLiteral("PlayerContextMenuLabel"))->isVisible());
        pMenu->setActiveAction(pMenu->actions().constFirst());
        // Return on the header does nothing and leaves the menu open.
        QTest::keyClick(pMenu.data(), Qt::Key_Return);
        QVERIFY(pMenu->isVisible());
    }

    // The private chat window opens the friend menu on any name: the user's own and strangers'.
    void friendMenuOnOtherNames()
    {
        OpenOnline();
        // For the user's own record, Move and Delete are present but disabled.
        QScopedPointer<QMenu> pSelf(Tree()->BuildFriendMenu(Tree()->GetMyInfo(), Tree()));
        QCOMPARE(Entries(pSelf.data()), (QStringList{"[header]", "&Send an instant message", "<Send an invitation>", "-",
                                                     "Profile", "-", "&Move friend", "&Delete friend"}));
        // A stranger's menu offers Add friend in place of Move and Delete. Even at presence=3
        // nothing is disabled.
        QCOMPARE(Disabled(pSelf.data()), (QStringList{"&Move friend", "&Delete friend"}));

        CIMPlayerInfo stranger{};
        FieldText::Write(stranger.name, QStringLiteral("<i>Dee&%1</i>"));
        stranger.presence = 3;
        QScopedPointer<QMenu> pStranger(Tree()->BuildFriendMenu(stranger, Tree()));
        QCOMPARE(Entries(pStranger.data()), (QStringList{"[header]", "&Send an instant message", "<Send an invitation>",
                                                         "-", "Profile", "-", "&Add friend"}));
        QCOMPARE(HeaderText(pStranger.data()), QStringLiteral("<i>Dee&%1</i>"));
        QVERIFY(Disabled(pStranger.data()).isEmpty());
    }

    // The real handler: a right click on a friend's row runs his menu, and so does the
    // Menu key on his current row, under that row wherever the mouse is.
    void contextMenuEventRunsFriendMenu_data()
    {
        QTest::addColumn<bool>("key");
        QTest::addColumn<bool>("shiftF10"); // in place of the Menu key
        QTest::newRow("right click") << false << false;
        QTest::newRow("Menu key") << true << false;
        QTest::newRow("Shift+F10") << true << true;
    }
    void contextMenuEventRunsFriendMenu()
    {
        QFETCH(bool, key);
        QFETCH(bool, shiftF10);
        OpenOnline();
        QTreeWidgetItem* pRow = Tree()->GetFriendRow(QStringLiteral("Cid"));
        Tree()->setCurrentItem(pRow);
        QStringList aSeen;
        QPoint shownAt;
        // Runs once the menu pops up: it records the entries and the position, then closes the
        // menu so the blocking call returns.
        COwnedAnswer answer(qApp, [&aSeen, &shownAt] {
            QMenu* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(pMenu);
            aSeen = Entries(pMenu);
            shownAt = pMenu->pos();
            pMenu->close();
        });
        const QRect row = Tree()->visualItemRect(pRow);
        if (key) {
            // Moves the mouse far from the window, to show that a menu opened from the keyboard is
            // placed by the current row rather than by the mouse.
            QCursor::setPos(Tree()->window()->geometry().bottomRight() + QPoint(300, 300));
            if (shiftF10) {
                QTest::keyClick(Tree(), Qt::Key_F10, Qt::ShiftModifier);
            } else {
                // As the window system gives the Menu key to the focus widget.
                const QPoint at = Tree()->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
                QContextMenuEvent event(QContextMenuEvent::Keyboard, at, Tree()->mapToGlobal(at));
                QCoreApplication::sendEvent(Tree(), &event);
            }
            // The menu's top must be within 2 pixels of the row's bottom edge, and its left edge
            // within the row's width.
            const QPoint under = Tree()->viewport()->mapToGlobal(QPoint(row.left(), row.bottom()));
            QVERIFY2(qAbs(shownAt.y() - under.y()) <= 2 && shownAt.x() >= under.x() && shownAt.x() <= under.x() + row.width(),
                     qPrintable(QStringLiteral("menu at %1,%2, row at %3,%4").arg(shownAt.x()).arg(shownAt.y())
                                    .arg(under.x()).arg(under.y())));
        } else {
            QContextMenuEvent event(QContextMenuEvent::Mouse, RowCentre(pRow), Tree()->viewport()->mapToGlobal(RowCentre(pRow)));
            QCoreApplication::sendEvent(Tree()->viewport(), &event);
        }
        // The second entry, after the header, must be the message command, showing it was this
        // friend's menu.
        QCOMPARE(aSeen.value(1), QStringLiteral("&Send an instant message"));
        QVERIFY(aSeen.contains(QStringLiteral("&Move friend")));
    }

    // The keys that arrive in the tree find its first friend current and chosen; the arrows
    // go on from there, and Return on a friend opens his private chat as a double-click
    // does, on a group closes and opens it as a click does.
    void treeByKeys_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("group");
        QTest::newRow("friend") << "Cid" << false;
        QTest::newRow("friend, non-ASCII") << QStringLiteral("J\u00fcrgen") << false;
        QTest::newRow("friend, hostile") << "Tom&Jerry" << false;
        QTest::newRow("group") << "Pals" << true;
        QTest::newRow("group, hostile") << HOSTILE_GROUP << true;
    }
    void treeByKeys()
    {
        QFETCH(QString, name);
        QFETCH(bool, group);
        // A friend with a non-ASCII name is added to Main for this test.
        Load(QStringLiteral("access=0"), QStringLiteral("friend name=J\u00fcrgen group=Main presence=0\n"));
        OpenOnline();
        Window()->show();
        QApplication::setActiveWindow(Window());
        QVERIFY(QTest::qWaitForWindowActive(Window()));
        // Nothing current yet: the first friend is, his row chosen (a group's row never is).
        Tree()->clearFocus();
        Tree()->setCurrentItem(nullptr);
        Tree()->setFocus(Qt::TabFocusReason);
        QTreeWidgetItem* pFirst = Tree()->topLevelItem(0);
        // The expected first row is the first selectable one, because group rows are not
        // selectable.
        while (pFirst && !(pFirst->flags() & Qt::ItemIsSelectable))
            pFirst = Tree()->itemBelow(pFirst);
        QVERIFY(pFirst);
        QCOMPARE(Tree()->currentItem(), pFirst);
        QCOMPARE(Tree()->selectedItems(), QList<QTreeWidgetItem*>({pFirst}));
        QTreeWidgetItem* pRow = group ? Tree()->GetGroupRow(name) : Tree()->GetFriendRow(name);
        QVERIFY(pRow);
        // Up to 20 Down presses, more than the rows in this world.
        for (int i = 0; i < 20 && Tree()->currentItem() != pRow; ++i)
            QTest::keyClick(Tree(), Qt::Key_Down);
        QCOMPARE(Tree()->currentItem(), pRow);
        if (!group)
            QCOMPARE(Tree()->selectedItems(), QList<QTreeWidgetItem*>({pRow}));
        // The groups start open, so the first Return closes a group and the second opens it again.
        QTest::keyClick(Tree(), Qt::Key_Return);
        if (group) {
            QVERIFY(!pRow->isExpanded());
            QTest::keyClick(Tree(), Qt::Key_Return);
            QVERIFY(pRow->isExpanded());
        } else {
            QVERIFY(Tree()->GetChatWindow(name));
            QVERIFY(Tree()->GetChatWindow(name)->isVisible());
        }
    }

    // A group's menu, opened by the mouse or the keys, acts on that group: the focus that
    // comes back to the tree as the menu closes (and moves its current row to a friend)
    // changes nothing of what the chosen entry opens, nor where the current row is.
    void groupMenuActsOnItsGroup_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("entry");
        // How the menu is opened: 0 is a right click, 1 is the Menu key, 2 is Shift+F10.
        QTest::addColumn<int>("road"); // 0 right click, 1 Menu key, 2 Shift+F10
        for (int iRoad = 0; iRoad < 3; ++iRoad) {
            const char* pRoad = iRoad == 0 ? "right click" : iRoad == 1 ? "Menu key" : "Shift+F10";
            for (const char* pEntry : {"&Rename group", "&Delete group", "&Add a new friend to this group", "Collapse"})
                QTest::addRow("%s, %s", pRoad, pEntry) << "Pals" << pEntry << iRoad;
        }
        QTest::newRow("non-ASCII group, rename") << QStringLiteral("Ünïcode") << "&Rename group" << 0;
        QTest::newRow("non-ASCII group, add") << QStringLiteral("Ünïcode") << "&Add a new friend to this group" << 1;
        QTest::newRow("hostile group, rename") << HOSTILE_GROUP << "&Rename group" << 1;
        QTest::newRow("hostile group, delete") << HOSTILE_GROUP << "&Delete group" << 0;
        QTest::newRow("hostile group, add") << HOSTILE_GROUP << "&Add a new friend to this group" << 2;
    }
    void groupMenuActsOnItsGroup()
    {
        QFETCH(QString, group);
        QFETCH(QString, entry);
        QFETCH(int, road);
        OpenOnline();
        QVERIFY(ShowActive(Window()));
        QTreeWidgetItem* pGroup = Tree()->GetGroupRow(group);
        QVERIFY(pGroup);
        // The group's friends in the world, in the order their requests are expected.
        const QStringList aMembers = group == QLatin1String("Pals") ? QStringList{"Ann", "Anna"}
                                   : group == HOSTILE_GROUP          ? QStringList{"Mo", "Tom&Jerry"}
                                                                     : QStringList{"Zoë"};
        if (road == 0) {
            // With mouse focus, the right click itself makes the row current.
            Tree()->setFocus(Qt::MouseFocusReason);
        } else {
            // By the keys from the first friend to the group's row.
            Tree()->setCurrentItem(nullptr);
            Tree()->setFocus(Qt::TabFocusReason);
            for (int i = 0; i < 20 && Tree()->currentItem() != pGroup; ++i)
                QTest::keyClick(Tree(), Qt::Key_Down);
            QCOMPARE(Tree()->currentItem(), pGroup);
        }
        NaviroControl::ClearJournal();
        // The entry chosen from the menu as it runs; what it opens is answered in turn.
        QStringList aSeen;
        // Once the menu pops up, this finds the entry, makes it active and presses Return, as a
        // user would.
        COwnedAnswer chooser(qApp, [&aSeen, entry] {
            QMenu* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(pMenu);
            aSeen = Entries(pMenu);
            QAction* pEntry = Entry(pMenu, entry);
            QVERIFY(pEntry);
            pMenu->setActiveAction(pEntry);
            QTest::keyClick(pMenu, Qt::Key_Return);
        });
        QString sAskedFor;
        const QString sNew = QStringLiteral("Jürgen <b>&%1</b>");
        // Keeps answering until stopped. Message boxes are skipped because the test answers the
        // deletion itself. A rename dialog gives back its old name, and an add dialog gives "add";
        // both get the new name and are accepted with OK.
        COwnedAnswer dialogs(qApp, [&sAskedFor, &sNew, &dialogs] {
            QWidget* pModal = QApplication::activeModalWidget();
            // The deletion's question is answered by the test itself.
            if (!pModal || qobject_cast<QMessageBox*>(pModal))
                return;
            // Stopped at its first dialog, so the dialog it answers cannot trigger a second
            // answer.
            dialogs.stop();
            if (QLineEdit* pOld = pModal->findChild<QLineEdit*>(QStringLiteral("oldGroupName_lineEdit"))) {
                sAskedFor = pOld->text();
                pModal->findChild<QLineEdit*>(QStringLiteral("newGroupName_lineEdit"))->setText(sNew);
            } else if (QLineEdit* pName = pModal->findChild<QLineEdit*>(QStringLiteral("username_lineEdit"))) {
                sAskedFor = QStringLiteral("add");
                pName->setText(sNew);
            }
            QTest::mouseClick(pModal->findChild<QPushButton*>(QStringLiteral("ok_pushButton")), Qt::LeftButton);
        }, COwnedAnswer::UntilStopped);
        const QRect row = Tree()->visualItemRect(pGroup);
        if (road == 0) {
            // As the window system gives it: the press makes the row current, the menu follows.
            QTest::mouseClick(Window()->windowHandle(), Qt::RightButton, Qt::NoModifier,
                              Tree()->viewport()->mapTo(Window(), row.center()));
        } else if (road == 1) {
            const QPoint at = Tree()->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
            QContextMenuEvent event(QContextMenuEvent::Keyboard, at, Tree()->mapToGlobal(at));
            QCoreApplication::sendEvent(Tree(), &event);
        } else {
            QTest::keyClick(Tree(), Qt::Key_F10, Qt::ShiftModifier);
        }
        // The chosen entry must have been on the menu; the failure message lists what was there.
        QVERIFY2(aSeen.contains(entry), qPrintable(aSeen.join(u'|')));
        QStringList aExpected;
        if (entry == QLatin1String("&Rename group")) {
            QCOMPARE(sAskedFor, group);
            // A rename is sent as a removal and an add for each friend, under the new name.
            for (const QString& sName : aMembers)
                aExpected << RemoveRequest(sName) << AddRequest(sName, sNew);
        } else if (entry == QLatin1String("&Add a new friend to this group")) {
            QCOMPARE(sAskedFor, QStringLiteral("add"));
            aExpected << AddRequest(sNew, group);
        } else if (entry == QLatin1String("&Delete group")) {
            // Stops the dialog answerer before the box is answered by the test.
            dialogs.stop();
            AnswerBox(QMessageBox::Yes);
            for (const QString& sName : aMembers)
                aExpected << RemoveRequest(sName);
        } else {
            dialogs.stop();
            QVERIFY(!pGroup->isExpanded());
        }
        QCOMPARE(Journal(), aExpected);
        // The keys stay where the menu was opened.
        if (road != 0 && entry == QLatin1String("Collapse"))
            QCOMPARE(Tree()->currentItem(), pGroup);
    }

    // The group goes with its last friend while its menu is up: the entry chosen then
    // opens nothing and touches no freed row.
    void groupGoneWhileItsMenuIsUp_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("rename") << "&Rename group";
        QTest::newRow("delete") << "&Delete group";
        QTest::newRow("add") << "&Add a new friend to this group";
        QTest::newRow("collapse") << "Collapse";
    }
    void groupGoneWhileItsMenuIsUp()
    {
        QFETCH(QString, entry);
        OpenOnline();
        QVERIFY(ShowActive(Window()));
        QTreeWidgetItem* pGroup = Tree()->GetGroupRow(QStringLiteral("Ünïcode"));
        Tree()->setFocus(Qt::MouseFocusReason);
        NaviroControl::ClearJournal();
        bool bChosen = false;
        COwnedAnswer chooser(qApp, [&bChosen, entry] {
            QMenu* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(pMenu);
            // While the menu is up, the group's last friend is removed; after the ticks the group
            // row is gone and the delete queue is empty before the entry is chosen.
            QVERIFY(NaviroControl::Inject(QStringLiteral("im remove Zoë")));
            Tick();
            Tick(47000);
            QVERIFY(!Tree()->GetGroupRow(QStringLiteral("Ünïcode")));
            QCOMPARE(Tree()->GetDeleteQueueSize(), 0);
            pMenu->setActiveAction(Entry(pMenu, entry));
            QTest::keyClick(pMenu, Qt::Key_Return);
            bChosen = true;
        });
        bool bOpened = false;
        COwnedAnswer dialogs(qApp, [&bOpened] {
            QDialog* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (pDialog && !qobject_cast<QMessageBox*>(pDialog)) {
                bOpened = true;
                pDialog->reject();
            }
        }, COwnedAnswer::UntilStopped);
        QTest::mouseClick(Window()->windowHandle(), Qt::RightButton, Qt::NoModifier,
                          Tree()->viewport()->mapTo(Window(), Tree()->visualItemRect(pGroup).center()));
        QVERIFY(bChosen);
        // No dialog and no box opens, and nothing is sent, for an entry whose group has already
        // gone.
        QVERIFY(!bOpened);
        QVERIFY(VisibleBoxes().isEmpty());
        QCOMPARE(Journal(), QStringList());
    }

    // Every open room is offered, in the order of the lobby windows, its names shown as typed.
    void invitationSubmenuListsOpenRooms()
    {
        OpenOnline();
        QScopedPointer<QMenu> pNone(FriendMenu(QStringLiteral("Ann")));
        // With no room open, the invitation submenu is empty.
        QVERIFY(Entries(Entry(pNone.data(), QStringLiteral("Send an invitation"))->menu()).isEmpty());
        CLobby* pHall = OpenRoom(QStringLiteral("Hall & Co"), QStringLiteral("Cards"), QStringLiteral("h"), 99, 1);
        QVERIFY(pHall->GetGameRoom());
        CLobby* pZurich = OpenRoom(QStringLiteral("Zürich"), QStringLiteral("<b>Dice</b>"), QStringLiteral("z"), 98, 2);
        QVERIFY(pZurich->GetGameRoom());
        QScopedPointer<QMenu> pMenu(FriendMenu(QStringLiteral("Ann")));
        QMenu* pInvite = Entry(pMenu.data(), QStringLiteral("Send an invitation"))->menu();
        // Rooms appear in the order the lobbies were opened, as "group: lobby - Game n" with n the
        // game number plus one (joined as 1 and 2, shown as 2 and 3). An "&" is doubled so it is
        // shown as typed.
        QCOMPARE(Entries(pInvite), (QStringList{"Cards: Hall && Co - Game 2", "<b>Dice</b>: Zürich - Game 3"}));
        // A room that closes while the menu is open leaves it.
        pHall->GetGameRoom()->LobbyClose();
        // Runs the queued deletions so the closed room is gone before its entry is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!pHall->GetGameRoom());
        QCOMPARE(Entries(pInvite), QStringList{"<b>Dice</b>: Zürich - Game 3"});
    }

    // The room's invitation goes to the friend as a private message; in the chat window its
    // kavo:// address is a link that takes the user back into that room.
    void invitationReachesPrivateChatAsLink_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("sent");
        QTest::newRow("online") << "Ann" << true;
        QTest::newRow("& in the name") << "Tom&Jerry" << true;
        QTest::newRow("do not disturb") << "Zoë" << false;
        QTest::newRow("offline") << "Anna" << false;
    }
    void invitationReachesPrivateChatAsLink()
    {
        QFETCH(QString, name);
        QFETCH(bool, sent);
        OpenOnline();
        CLobby* pHall = OpenRoom(QStringLiteral("Hall & Co"), QStringLiteral("Cards"), QStringLiteral("h"), 99, 1);
        QVERIFY(pHall->GetGameRoom());
        const QString sInvitation = pHall->GetGameRoom()->GetInviteText();
        // The room joined as game 1 links to game=2, the same plus-one numbering the submenu
        // shows.
        const QString sLink = QStringLiteral("kavo://h:99/?game=2");
        QVERIFY(sInvitation.endsWith(sLink));
        QScopedPointer<QMenu> pMenu(FriendMenu(name));
        NaviroControl::ClearJournal();
        // Picked even where the menu would not offer it, the entry sends only to whom can be written to.
        Entry(pMenu.data(), QStringLiteral("Send an invitation"))->menu()->actions().first()->trigger();
        if (!sent) {
            QVERIFY(Journal().isEmpty());
            QVERIFY(!Tree()->GetChatWindow(name));
            return;
        }
        QCOMPARE(Journal(), QStringList{QStringLiteral("IM.SendMessage to=%1 text=%2").arg(Quoted(name), Quoted(sInvitation))});
        CChatWindow* pView = Tree()->GetChatWindow(name)->findChild<CChatWindow*>(QStringLiteral("conversation_textBrowser"));
        QVERIFY(pView);
        int iAnchor = -1;
        for (QTextBlock block = pView->document()->begin(); block.isValid() && iAnchor < 0; block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().anchorHref() == sLink) {
                    // One past the fragment's start, so the cursor lies inside the link and not on
                    // its edge.
                    iAnchor = it.fragment().position() + 1;
                    break;
                }
        QVERIFY2(iAnchor >= 0, qPrintable(pView->toHtml()));
        // Back in the lobby without the room, the user clicks the link.
        pHall->GetGameRoom()->LobbyClose();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!pHall->GetGameRoom());
        QTextCursor cursor(pView->document());
        cursor.setPosition(iAnchor);
        const QPoint at = pView->cursorRect(cursor).center();
        // Checks that the point really lies on the link before clicking it.
        QCOMPARE(pView->anchorAt(at), sLink);
        QTest::mouseClick(pView->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        for (int i = 0; i < 10 && !pHall->GetGameRoom(); ++i)
            TickAll(200);
        QVERIFY(pHall->GetGameRoom());
        QCOMPARE(pHall->GetGameRoom()->GetGameId(), 1);
        // Clicking the link joins game 1 again in the existing lobby, without opening a second
        // lobby window.
        QCOMPARE(CGUI::Instance()->GetLobbies().size(), 1);
    }

    void addFriendEntry_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Dee";
        QTest::newRow("non-ASCII") << "Jürgen";
        QTest::newRow("hostile") << "Tom&Jerry";
    }
    void addFriendEntry()
    {
        QFETCH(QString, name);
        OpenOnline();
        // Removes the friend first, so the hostile name can be added again as a stranger.
        QVERIFY(NaviroControl::Inject(QStringLiteral("im remove \"Tom&Jerry\"")));
        Tick();
        NaviroControl::ClearJournal();
        CIMPlayerInfo stranger{};
        FieldText::Write(stranger.name, name);
        QScopedPointer<QMenu> pMenu(Tree()->BuildFriendMenu(stranger, Tree()));
        Entry(pMenu.data(), QStringLiteral("&Add friend"))->trigger();
        // A stranger added from the menu goes to the group Main.
        QCOMPARE(Journal(), QStringList{AddRequest(name, QStringLiteral("Main"))});
        Tick();
        QVERIFY(Tree()->GetFriendRow(name));
    }

    void deleteFriend_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("journal");
        QTest::newRow("yes") << "Cid" << int(QMessageBox::Yes) << QStringList{RemoveRequest("Cid")};
        QTest::newRow("no") << "Cid" << int(QMessageBox::No) << QStringList();
        QTest::newRow("non-ASCII") << "Zoë" << int(QMessageBox::Yes) << QStringList{RemoveRequest("Zoë")};
        QTest::newRow("hostile") << "Tom&Jerry" << int(QMessageBox::Yes) << QStringList{RemoveRequest("Tom&Jerry")};
    }
    void deleteFriend()
    {
        QFETCH(QString, name);
        QFETCH(int, answer);
        QFETCH(QStringList, journal);
        OpenOnline();
        NaviroControl::ClearJournal();
        QScopedPointer<QMenu> pMenu(FriendMenu(name));
        Entry(pMenu.data(), QStringLiteral("&Delete friend"))->trigger();
        QCOMPARE(VisibleBoxes().first()->text(),
                 QStringLiteral("This will permanently delete the user from your friend list.\nAre you sure?"));
        // Nothing is asked of the service before the answer.
        QVERIFY(Journal().isEmpty());
        AnswerBox(QMessageBox::StandardButton(answer));
        QCOMPARE(Journal(), journal);
        Tick();
        // The row disappears only when a removal was sent.
        QCOMPARE(!Tree()->GetFriendRow(name), !journal.isEmpty());
    }

    // A box still open when its friend or group has gone does nothing when answered.
    void confirmationOutlivesItsTarget_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("removals");
        QTest::newRow("friend") << "&Delete friend" << QStringList{"Cid"};
        QTest::newRow("group") << "&Delete group" << QStringList{"Ann", "Anna"};
    }
    void confirmationOutlivesItsTarget()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, removals);
        OpenOnline();
        QScopedPointer<QMenu> pMenu;
        if (entry == QLatin1String("&Delete friend")) {
            pMenu.reset(FriendMenu(QStringLiteral("Cid")));
        } else {
            Tree()->setCurrentItem(Tree()->GetGroupRow(QStringLiteral("Pals")));
            pMenu.reset(Tree()->BuildContextMenu(RowCentre(Tree()->GetGroupRow(QStringLiteral("Pals")))));
        }
        Entry(pMenu.data(), entry)->trigger();
        QCOMPARE(VisibleBoxes().size(), 1);
        // Meanwhile the service takes them off the list, and one comes back to the group.
        for (const QString& sName : removals)
            QVERIFY(NaviroControl::Inject(QStringLiteral("im remove ") + sName));
        Tick();
        QVERIFY(!Tree()->GetFriendRow(removals.first()));
        if (removals.size() > 1) {
            QVERIFY(!Tree()->GetGroupRow(QStringLiteral("Pals")));
            QVERIFY(NaviroControl::Inject(QStringLiteral("im add name=Ann group=Pals presence=0")));
            Tick();
            QVERIFY(Tree()->GetGroupRow(QStringLiteral("Pals")));
        }
        NaviroControl::ClearJournal();
        AnswerBox(QMessageBox::Yes);
        // Answering Yes sends nothing, neither for the removed friend nor for the group that came
        // back under the same name.
        QVERIFY(Journal().isEmpty());
        Tick();
        QVERIFY(VisibleBoxes().isEmpty());
    }

    void deleteGroup_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("journal");
        QTest::newRow("yes") << "Pals" << int(QMessageBox::Yes) << QStringList{RemoveRequest("Ann"), RemoveRequest("Anna")};
        QTest::newRow("no") << "Pals" << int(QMessageBox::No) << QStringList();
        QTest::newRow("non-ASCII") << "Ünïcode" << int(QMessageBox::Yes) << QStringList{RemoveRequest("Zoë")};
        QTest::newRow("hostile") << HOSTILE_GROUP << int(QMessageBox::Yes) << QStringList{RemoveRequest("Mo"), RemoveRequest("Tom&Jerry")};
        // A group that never had a friend sends no requests and is dropped at once.
        QTest::newRow("never given a friend") << "Empty" << int(QMessageBox::Yes) << QStringList();
    }
    void deleteGroup()
    {
        QFETCH(QString, group);
        QFETCH(int, answer);
        QFETCH(QStringList, journal);
        OpenOnline();
        Tree()->addGroup(QStringLiteral("Empty"));
        NaviroControl::ClearJournal();
        QTreeWidgetItem* pRow = Tree()->GetGroupRow(group);
        Tree()->setCurrentItem(pRow);
        QScopedPointer<QMenu> pMenu(Tree()->BuildContextMenu(RowCentre(pRow)));
        Entry(pMenu.data(), QStringLiteral("&Delete group"))->trigger();
        QCOMPARE(VisibleBoxes().first()->text(),
                 QStringLiteral("Are you sure you want to delete this group?\nAll your friends from this group will be "
                                "permanently deleted."));
        QVERIFY(Journal().isEmpty());
        AnswerBox(QMessageBox::StandardButton(answer));
        QCOMPARE(Journal(), journal);
        Tick();
        // The group goes with its last friend; one that never had any goes at once.
        const bool bGone = answer == QMessageBox::Yes;
        // With Yes the group is gone both from the rows and from the group names; with No it
        // stays.
        QCOMPARE(!Tree()->GetGroupRow(group), bGone);
        QCOMPARE(Tree()->GetGroupNames().contains(group), !bGone);
    }

    void moveFriend_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("group");
        QTest::newRow("to an existing group") << "Cid" << "Pals";
        QTest::newRow("to a new group") << "Cid" << "Ränge";
        QTest::newRow("hostile names") << "Tom&Jerry" << "<i>%1&amp;</i>";
        QTest::newRow("to its own group") << "Cid" << "Main";
    }
    void moveFriend()
    {
        QFETCH(QString, name);
        QFETCH(QString, group);
        OpenOnline();
        NaviroControl::ClearJournal();
        QScopedPointer<QMenu> pMenu(FriendMenu(name));
        // Chooses a new group in the dialog and types the target; an existing name and the
        // friend's own group go through the same path.
        WhenModal([group](QWidget* pDialog) {
            pDialog->findChild<QRadioButton*>(QStringLiteral("newgroup_radioButton"))->click();
            pDialog->findChild<QLineEdit*>(QStringLiteral("newgroup_lineEdit"))->setText(group);
            pDialog->findChild<QPushButton*>(QStringLiteral("ok_pushButton"))->click();
        });
        Entry(pMenu.data(), QStringLiteral("&Move friend"))->trigger();
        // A move is a remove, then an add under the new group; also to the group he is in.
        QCOMPARE(Journal(), (QStringList{RemoveRequest(name), AddRequest(name, group)}));
        Tick();
        QCOMPARE(Tree()->GetFriendGroup(name), group);
    }

    void renameGroup_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QStringList>("members");
        QTest::newRow("plain") << "Pals" << "Mates" << QStringList{"Ann", "Anna"};
        // A change that only alters case still moves every friend, since groups are compared
        // case-sensitively.
        QTest::newRow("only the case differs") << "Pals" << "pals" << QStringList{"Ann", "Anna"};
        QTest::newRow("non-ASCII") << "Pals" << "Kümpel" << QStringList{"Ann", "Anna"};
        QTest::newRow("hostile") << HOSTILE_GROUP << "\"%2\" & <u>" << QStringList{"Mo", "Tom&Jerry"};
        // Renaming to a group that already exists sends nothing.
        QTest::newRow("to a group that exists") << "Pals" << "Main" << QStringList();
    }
    void renameGroup()
    {
        QFETCH(QString, group);
        QFETCH(QString, newName);
        QFETCH(QStringList, members);
        OpenOnline();
        NaviroControl::ClearJournal();
        QTreeWidgetItem* pRow = Tree()->GetGroupRow(group);
        Tree()->setCurrentItem(pRow);
        QScopedPointer<QMenu> pMenu(Tree()->BuildContextMenu(RowCentre(pRow)));
        WhenModal([newName](QWidget* pDialog) {
            pDialog->findChild<QLineEdit*>(QStringLiteral("newGroupName_lineEdit"))->setText(newName);
            qobject_cast<QDialog*>(pDialog)->accept();
        });
        Entry(pMenu.data(), QStringLiteral("&Rename group"))->trigger();
        QStringList aExpected;
        for (const QString& sName : members)
            aExpected << RemoveRequest(sName) << AddRequest(sName, newName);
        QCOMPARE(Journal(), aExpected);
        Tick();
        for (const QString& sName : members)
            QCOMPARE(Tree()->GetFriendGroup(sName), newName);
    }

    void profileEntryOpensThePage()
    {
        OpenOnline();
        CPageRecorder pages;
        // Links with the http scheme go to the recorder instead of a browser, and the handler is
        // unregistered straight after.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &pages, "open");
        QScopedPointer<QMenu> pMenu(FriendMenu(QStringLiteral("Cid")));
        Entry(pMenu.data(), QStringLiteral("Profile"))->trigger();
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        // The page's address ends with the friend's userid from the world, 77.
        QCOMPARE(pages.m_aOpened, QStringList{"http://www.kavoria.net/user/77"});
    }

    void notYetAvailable_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::newRow("lobby") << "slot_joinFriendLobby";
        QTest::newRow("game") << "slot_joinFriendGame";
    }
    void notYetAvailable()
    {
        QFETCH(QString, slot);
        OpenOnline();
        QString sText, sTitle;
        WhenModal([&sText, &sTitle](QWidget* pDialog) {
            QMessageBox* pBox = qobject_cast<QMessageBox*>(pDialog);
            QVERIFY(pBox);
            sText = pBox->text();
            sTitle = pBox->windowTitle();
            pBox->button(QMessageBox::Ok)->click();
        });
        // The slot is called by name through the meta-object system, since it is not reached from
        // a menu here.
        QVERIFY(QMetaObject::invokeMethod(Tree(), slot.toLatin1().constData()));
        QCOMPARE(sTitle, QStringLiteral("To be implemented"));
        QCOMPARE(sText, QStringLiteral("Feature not available yet"));
    }
};

// Makes a main function that creates the application and runs every private slot of the class as a
// test.
QTEST_MAIN(tst_friendmenus)
#include "tst_friendmenus.moc"
