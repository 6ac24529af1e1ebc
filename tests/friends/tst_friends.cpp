// The friends window, its tree and the messenger connection against the embedded
// service on its manual clock: the first tick and the sync sequence, every event and
// error with its box, presence, the tray and its notices, the File menu, the delete
// queue, the stored geometry and the release of the connection.
#include "CTestEnvironment.h"
#include "FriendsTestWorld.h"
#include "IPlatform.h"
#include <QActionGroup>
#include <QMessageBox>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTreeWidgetItem>

using namespace FriendsTest;

// Qt Test runs initTestCase once, then for each test function and each of its data rows it calls
// init, the function, then cleanup; every row therefore starts from a fresh world and cleared
// settings, with the friends window closed by the row before.
class tst_friends : public QObject {
    Q_OBJECT
private:
    // Supplies the settings store that tests read and write and the log the tests search for
    // plug-in, queue and warning lines; init clears its settings so no stored switch or geometry
    // leaks from one row into the next.
    CTestEnvironment m_env;
    // The store holds the "User" switches (IMOffline, IMOnTop, the sound switches) and the "IMDLG"
    // window geometry checked below.
    IPlatform* Platform() { return m_env.GetPlatform(); }

    // Texts of the tree's top-level rows in tree order, so comparing with a list checks both which
    // groups exist and how they are sorted.
    static QStringList GroupTexts()
    {
        QStringList aTexts;
        for (int i = 0; i < Tree()->topLevelItemCount(); ++i)
            aTexts << Tree()->topLevelItem(i)->text(0);
        return aTexts;
    }
    // Shown texts of a group's rows, which can differ from friend names: Ann with clan AB shows as
    // "#[AB]Ann". The loop condition tests pGroup first, so a missing group yields an empty list
    // rather than a crash.
    static QStringList FriendTexts(const QString& sGroup)
    {
        QStringList aTexts;
        QTreeWidgetItem* pGroup = Tree()->GetGroupRow(sGroup);
        for (int i = 0; pGroup && i < pGroup->childCount(); ++i)
            aTexts << pGroup->child(i)->text(0);
        return aTexts;
    }
    // The "My Status" submenu of a File or tray menu. It returns null when the menu has no such
    // entry, as with the empty File menu before the list is synchronised.
    static QMenu* StatusMenuIn(const QMenu* pMenu)
    {
        QAction* pEntry = Entry(pMenu, QStringLiteral("My Status"));
        return pEntry ? pEntry->menu() : nullptr;
    }

private slots:
    // Credentials and the clock source set here stay for the whole run; cleanupTestCase only drops
    // the clock source again.
    void initTestCase()
    {
        SignIn();
        CGUI::Instance()->GetStyle(QStringLiteral("QLabel"), QStringLiteral("color"));
        // Plug-ins are loaded before any window exists; firstTickConnects later finds the test
        // plug-in's creation line in the log.
        CGUI::Instance()->LoadPlugins();
    }
    void cleanupTestCase() { CClock::SetSource(nullptr); }
    // LoadWorld resets the service and reloads WORLD, so journal, connections and friend records
    // start empty for each row. A world that fails to load fails the row before anything is
    // opened.
    void init()
    {
        m_env.ClearSettings();
        QVERIFY(LoadWorld(WORLD));
        // A tray is present unless a row says otherwise; closeKeepsAWayBack sets its own
        // availability at the login and at the close.
        CTrayIcon::SetAvailable(1);
    }
    // Every row must leave the window closable, no messenger connection open and no message box
    // showing; a test that leaves an error box up fails here rather than in the next row.
    void cleanup()
    {
        CloseFriends();
        QVERIFY(!Window());
        // The connection goes with its window.
        QCOMPARE(NaviroControl::OpenConnections(QStringLiteral("im")), 0);
        QVERIFY(VisibleBoxes().isEmpty());
    }

    // ShowFriends alone builds and shows the window but makes no connection: the network is
    // created on the first tick with the SignIn credentials, and polling starts with the ticks
    // after it.
    void firstTickConnects()
    {
        CGUI::Instance()->ShowFriends();
        QVERIFY(Window()->isVisible());
        QCOMPARE(Window()->windowTitle(), QStringLiteral("Kavo Friends (Connecting...)"));
        QCOMPARE(Tree()->headerItem()->text(0), QStringLiteral("Friends"));
        QVERIFY(!Tree()->GetNetwork());
        // Polls are normally left out of the journal; they are recorded only between this call and
        // the one that turns them off, so the counts below cover exactly the three ticks.
        NaviroControl::JournalPolls(true);
        Tick(0);
        QCOMPARE(JournalWith(QStringLiteral("CreateIIMNetwork")),
                 QStringList{QStringLiteral("CreateIIMNetwork user=\"bob\" password=\"secret\" client=\"Kavoria-GUI\" "
                                            "version=106 host=\"im.test\" port=5222")});
        QCOMPARE(JournalWith(QStringLiteral("IM.Poll")).size(), 0);
        // Tick(0) creates the network and does not poll; Tick(50) and Tick(10) poll once each,
        // giving 1 create and 2 polls. Only 60 ms of service time have passed, against the 100
        // that OpenOnline waits after its first tick, so the list is still unsynchronised.
        Tick(50);
        Tick(10);
        NaviroControl::JournalPolls(false);
        QCOMPARE(JournalWith(QStringLiteral("CreateIIMNetwork")).size(), 1);
        QCOMPARE(JournalWith(QStringLiteral("IM.Poll")).size(), 2);
        // Not synchronised yet: title and File menu as built.
        QCOMPARE(Window()->windowTitle(), QStringLiteral("Kavo Friends (Connecting...)"));
        QVERIFY(Window()->GetFileMenu()->actions().isEmpty());
        QVERIFY(!Window()->IsConnected());
        QVERIFY(Tree()->GetTrayIcon()->IsVisible());
        QVERIFY(Tree()->GetTrayIcon()->GetContextMenu()->actions().isEmpty());
        // The test plug-in was made with the tree.
        QVERIFY(m_env.ReadLog().contains(QStringLiteral("TestIMPlugin: created")));
    }

    // OpenOnline's Tick(0) connects and its Tick(100) lets the service deliver the world's groups
    // and friends; everything below is what that synchronisation builds.
    void syncGivesGroupsAndFriends()
    {
        OpenOnline();
        QVERIFY(Window()->IsConnected());
        QCOMPARE(Window()->windowTitle(), QStringLiteral("Kavo Friends - Online"));
        // Groups are sorted the same way in the tree's records and in its rows: "Main" < "Pals" <
        // "Ünïcode".
        QCOMPARE(Tree()->GetGroupNames(), (QStringList{"Main", "Pals", "Ünïcode"}));
        QCOMPARE(GroupTexts(), (QStringList{"Main", "Pals", "Ünïcode"}));
        // Offline friends last, the rest by name.
        QCOMPARE(FriendTexts(QStringLiteral("Pals")), (QStringList{"#[AB]Ann", "Anna"}));
        QCOMPARE(FriendTexts(QStringLiteral("Main")), QStringList{"Cid"});
        QCOMPARE(FriendTexts(QStringLiteral("Ünïcode")), QStringList{"Zoë"});
        QVERIFY(Tree()->GetGroupRow(QStringLiteral("Pals"))->isExpanded());
        // The user's own record is kept but has no row.
        QVERIFY(Tree()->HasFriend(QStringLiteral("bob")));
        QVERIFY(!Tree()->IsFriend(QStringLiteral("bob")));
        QVERIFY(!Tree()->GetFriendRow(QStringLiteral("bob")));
        QVERIFY(Window()->IsFriend(QStringLiteral("Zoë")));
        QVERIFY(!Window()->IsFriend(QStringLiteral("Dee")));
        // Cid has presence 1 (away) and is reachable; Zoë has presence 2, the Do Not Disturb value
        // in status_data, and is not, though she is online.
        QVERIFY(Tree()->IsReachable(QStringLiteral("Cid")));
        QVERIFY(!Tree()->IsReachable(QStringLiteral("Zoë")));

        // The File menu and the tray menu carry the same entries once synchronised; the tray's
        // menu also starts with a widget header.
        const QStringList aEntries{"<My Status>", "&Show offline users", "&Always on top", "-", "&New group",
                                   "&Add new friend", "Settings", "Lobby Launcher", "-", "&Exit Messenger", "-",
                                   "Log Off Kavo", "Exit Kavo"};
        QMenu* pTray = Tree()->GetTrayIcon()->GetContextMenu();
        QCOMPARE(Entries(pTray), QStringList{"[header]"} + aEntries);
        QCOMPARE(pTray->title(), QStringLiteral("&File"));
        QCOMPARE(Entries(Window()->GetFileMenu()), aEntries);
        QCOMPARE(Window()->GetFileMenu()->title(), QStringLiteral("&File"));
        QCOMPARE(Entries(StatusMenuIn(pTray)), (QStringList{"&Online", "&Away", "&Do Not Disturb"}));
        // After synchronisation the user's presence is Online, so that radio entry is the checked
        // one.
        QVERIFY(Entry(StatusMenuIn(pTray), QStringLiteral("&Online"))->isChecked());

        // One notice: the tray's own; friends listed at the sync do not count as coming online.
        const QList<CTrayIcon::SBalloon> aBalloons = Tree()->GetTrayIcon()->GetBalloons();
        QCOMPARE(aBalloons.size(), 1);
        QCOMPARE(aBalloons.first().sTitle, QStringLiteral("Kavo Friends"));
        QCOMPARE(aBalloons.first().sText,
                 QStringLiteral("Use this System tray to set your status and adjust your instant messenger settings!"));
        QCOMPARE(aBalloons.first().iMs, 2000);
    }

    // Codes 2, 3 and 5 each give their own text. The hostile rows carry markup, entities and
    // "%1"/"%2" so that the expected text proves the name is shown verbatim: no markup rendered,
    // no entity decoded, no placeholder filled.
    void eventBoxes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("player");
        QTest::addColumn<QString>("text");
        QTest::newRow("bad name") << 2 << "Nobody" << "Unable to add friend 'Nobody'\n\nUser does not exist.";
        QTest::newRow("bad name, non-ASCII") << 2 << "Jürgen Ø" << "Unable to add friend 'Jürgen Ø'\n\nUser does not exist.";
        QTest::newRow("bad name, hostile") << 2 << "<b>\"x\"&%1</b>"
                                           << "Unable to add friend '<b>\"x\"&%1</b>'\n\nUser does not exist.";
        QTest::newRow("undeliverable") << 3 << "Cid" << "Unable to deliver message to 'Cid'.";
        QTest::newRow("undeliverable, hostile") << 3 << "%2<i>&amp;" << "Unable to deliver message to '%2<i>&amp;'.";
        QTest::newRow("list full") << 5 << "Zed" << "Your friends list is full.";
    }
    // Each event yields exactly one plain-text box, parented to the friends window and titled as
    // an error.
    void eventBoxes()
    {
        QFETCH(int, code);
        QFETCH(QString, player);
        QFETCH(QString, text);
        OpenOnline();
        NaviroControl::InjectMessengerEvent(unsigned(code), player);
        Tick();
        const QList<QMessageBox*> aBoxes = VisibleBoxes();
        QCOMPARE(aBoxes.size(), 1);
        QCOMPARE(aBoxes.first()->text(), text);
        QCOMPARE(aBoxes.first()->textFormat(), Qt::PlainText);
        QCOMPARE(aBoxes.first()->windowTitle(), QStringLiteral("Kavo Friends Error"));
        QCOMPARE(aBoxes.first()->parentWidget(), Window());
        // Not the error box: closing it leaves the window and the connection.
        QPointer<MyInstantMessenger> pWindow = Window();
        // CloseBoxes lets cleanup's no-box check pass; the QPointer shows the window outlives the
        // box, unlike the connection error box in errorBoxes.
        CloseBoxes();
        QVERIFY(pWindow);
        QVERIFY(Window()->IsConnected());
    }

    // Code 9 is none of the handled events: it yields a log warning and no box.
    void unknownEventOnlyLogs()
    {
        OpenOnline();
        NaviroControl::InjectMessengerEvent(9, QStringLiteral("x"));
        Tick();
        QVERIFY(VisibleBoxes().isEmpty());
        QVERIFY(m_env.ReadLog().contains(QStringLiteral("WARNING missed MyTreeView message")));
    }

    // The code column is the hexadecimal value as shown, right-aligned to 8 characters: 0x274d
    // gives four spaces then "274d", and -5 gives six spaces then "-5". Event 4 gives the same box
    // as error 0x50000000.
    void errorBoxes_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("code");
        QTest::newRow("lost (event 4)") << "im event 4" << "50000000";
        QTest::newRow("lost") << "im error 0x50000000" << "50000000";
        QTest::newRow("refused") << "im error 0x40000001" << "40000001";
        QTest::newRow("small code") << "im error 0x274d" << "    274d";
        QTest::newRow("negative code") << "im error -5" << "      -5";
    }
    // A connection error drops the connection and shows one box; the same error again only polls,
    // and closing that box ends the window and releases the connection.
    void errorBoxes()
    {
        QFETCH(QString, command);
        QFETCH(QString, code);
        OpenOnline();
        // The window is hidden first so the test shows the error brings it back into view while
        // the tray icon goes away.
        Window()->hide();
        QVERIFY(NaviroControl::Inject(command));
        Tick();
        QVERIFY(!Window()->IsConnected());
        QVERIFY(Window()->isVisible());
        QVERIFY(!Tree()->GetTrayIcon()->IsVisible());
        QList<QMessageBox*> aBoxes = VisibleBoxes();
        QCOMPARE(aBoxes.size(), 1);
        QCOMPARE(aBoxes.first()->text(), QStringLiteral("Network Connection Error.\n\nError Code: ") + code);
        QCOMPARE(aBoxes.first()->windowTitle(), QStringLiteral("Kavo Friends Error"));
        // A second report adds no second box; the connection is still polled.
        NaviroControl::InjectMessengerError(0x50000000);
        NaviroControl::JournalPolls(true);
        Tick();
        NaviroControl::JournalPolls(false);
        QCOMPARE(VisibleBoxes().size(), 1);
        // One tick with polls journaled gives exactly one poll, so the connection is still polled
        // after the error.
        QCOMPARE(JournalWith(QStringLiteral("IM.Poll")).size(), 1);
        // Closing the box by its title-bar button ends the window.
        aBoxes.first()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!Window());
        QVERIFY(m_env.ReadLog().contains(QStringLiteral("messageClosed")));
        QVERIFY(JournalWith(QStringLiteral("IM.Release")).size() == 1);
    }

    // Six rows, three presences reached from each of the two menus; presence 0 is Online, 1 Away
    // and 2 Do Not Disturb, each with its title and tray icon file.
    void status_data()
    {
        QTest::addColumn<bool>("fromTray");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("presence");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("icon");
        for (bool bTray : {true, false}) {
            const QByteArray aWhere = bTray ? "tray: " : "File: ";
            QTest::newRow(aWhere + "away") << bTray << "&Away" << 1 << "Kavo Friends - Away" << "Icons/away.png";
            QTest::newRow(aWhere + "busy") << bTray << "&Do Not Disturb" << 2 << "Kavo Friends - Do Not Disturb"
                                           << "Icons/donotdisturb.png";
            QTest::newRow(aWhere + "online") << bTray << "&Online" << 0 << "Kavo Friends - Online" << "Icons/online.png";
        }
    }
    // Triggering an entry sends IM.SetStatus at once, before any tick, while title, icon and the
    // checked entry are checked only after a tick.
    void status()
    {
        QFETCH(bool, fromTray);
        QFETCH(QString, entry);
        QFETCH(int, presence);
        QFETCH(QString, title);
        QFETCH(QString, icon);
        OpenOnline();
        // Start from another presence, so that every row shows a change.
        if (presence == 0) {
            Tree()->GetNetwork()->SetStatus(1);
            Tick();
            QCOMPARE(Window()->windowTitle(), QStringLiteral("Kavo Friends - Away"));
        }
        // Clearing the journal here leaves only the request made by the menu entry to compare.
        NaviroControl::ClearJournal();
        QMenu* pMenu = fromTray ? Tree()->GetTrayIcon()->GetContextMenu() : Window()->GetFileMenu();
        QAction* pEntry = Entry(StatusMenuIn(pMenu), entry);
        QVERIFY(pEntry);
        pEntry->trigger();
        QCOMPARE(JournalWith(QStringLiteral("IM.SetStatus")),
                 QStringList{QStringLiteral("IM.SetStatus presence=%1").arg(presence)});
        // The title follows when the service reports the new presence back.
        Tick();
        QCOMPARE(Window()->windowTitle(), title);
        QVERIFY(Tree()->GetTrayIcon()->GetIconPath().endsWith(icon));
        QVERIFY(pEntry->isChecked());
        QCOMPARE(Tree()->GetMyInfo().presence, presence);
    }

    // The presence before a game is kept and put back by RestoreStatus, unless the user picks one
    // during the game.
    void gameTimeDoNotDisturb()
    {
        // Not online: nothing is sent either way.
        CGUI::Instance()->ShowFriends();
        Tick(0);
        Window()->EnterGameStatus();
        Window()->RestoreStatus();
        QVERIFY(JournalWith(QStringLiteral("IM.SetStatus")).isEmpty());
        // The 100 ms tick completes the synchronisation, so the requests below reach the service.
        Tick(100);

        Tree()->GetNetwork()->SetStatus(1);
        Tick();
        NaviroControl::ClearJournal();
        Window()->EnterGameStatus();
        Tick();
        QCOMPARE(Window()->windowTitle(), QStringLiteral("Kavo Friends - Do Not Disturb"));
        // Two restores after one game send only one request, back to presence 1: the journal holds
        // 2 then 1.
        Window()->RestoreStatus();
        Window()->RestoreStatus();
        QCOMPARE(JournalWith(QStringLiteral("IM.SetStatus")),
                 (QStringList{"IM.SetStatus presence=2", "IM.SetStatus presence=1"}));

        // A presence picked during the game stays afterwards.
        NaviroControl::ClearJournal();
        Window()->EnterGameStatus();
        // Picking Online during the game sends presence 0, and the RestoreStatus that follows
        // sends nothing: the journal holds 2 then 0.
        Entry(Tree()->GetStatusMenu(), QStringLiteral("&Online"))->trigger();
        Window()->RestoreStatus();
        QCOMPARE(JournalWith(QStringLiteral("IM.SetStatus")),
                 (QStringList{"IM.SetStatus presence=2", "IM.SetStatus presence=0"}));

        // A second game started once the first has made the user Do Not Disturb: after
        // both, the presence from before the first comes back.
        Tree()->GetNetwork()->SetStatus(1);
        Tick();
        NaviroControl::ClearJournal();
        Window()->EnterGameStatus();
        Tick();
        QCOMPARE(Tree()->GetMyInfo().presence, 2);
        // Two games and two restores give three requests, presence 2, 2, then 1, ending at the
        // away presence set before the first game.
        Window()->EnterGameStatus();
        Tick();
        Window()->RestoreStatus();
        Tick();
        Window()->RestoreStatus();
        Tick();
        QCOMPARE(JournalWith(QStringLiteral("IM.SetStatus")),
                 (QStringList{"IM.SetStatus presence=2", "IM.SetStatus presence=2", "IM.SetStatus presence=1"}));
        QCOMPARE(Tree()->GetMyInfo().presence, 1);
        QCOMPARE(Window()->windowTitle(), QStringLiteral("Kavo Friends - Away"));
    }

    void friendComesOnline_data()
    {
        QTest::addColumn<bool>("sound");
        QTest::newRow("silent") << false;
        QTest::newRow("with sound") << true;
    }
    // Zoë going from Do Not Disturb (2) to online (0) gives one "Status" balloon of 1500 ms and,
    // with the switch set, one sound; Cid going from 1 to 2 gives none.
    void friendComesOnline()
    {
        QFETCH(bool, sound);
        Platform()->SetBool("User", "SoundFriendOnline", sound);
        OpenOnline();
        CTrayIcon* pTray = Tree()->GetTrayIcon();
        // ClearRecord drops the balloon the tray showed at the sync, so the counts below see only
        // this test's notices.
        pTray->ClearRecord();
        QVERIFY(NaviroControl::Inject(QStringLiteral("im presence Zoë 0")));
        QVERIFY(NaviroControl::Inject(QStringLiteral("im presence Cid 2")));
        Tick();
        QCOMPARE(pTray->GetBalloons().size(), 1);
        QCOMPARE(pTray->GetBalloons().first().sTitle, QStringLiteral("Status"));
        QCOMPARE(pTray->GetBalloons().first().sText, QStringLiteral("Zoë is now online."));
        QCOMPARE(pTray->GetBalloons().first().iMs, 1500);
        QCOMPARE(pTray->GetSounds(), sound ? QStringList{"soundonline.wav"} : QStringList());
        QVERIFY(Tree()->IsReachable(QStringLiteral("Zoë")));
        QVERIFY(!Tree()->IsReachable(QStringLiteral("Cid")));
        // Other fields and strangers change nothing.
        QVERIFY(NaviroControl::Inject(QStringLiteral("im field Cid 1 0")));
        QVERIFY(NaviroControl::Inject(QStringLiteral("im presence Nobody 0")));
        Tick();
        QCOMPARE(Tree()->FindFriend(QStringLiteral("Cid")).presence, 2);
        QVERIFY(!Tree()->HasFriend(QStringLiteral("Nobody")));
        QCOMPARE(pTray->GetBalloons().size(), 1);
    }

    // With settings cleared, offline friends are shown and the entry starts checked; unchecking
    // hides Anna (presence 3) but not Ann (presence 0) and stores the switch.
    void showOffline()
    {
        OpenOnline();
        QTreeWidgetItem* pAnna = Tree()->GetFriendRow(QStringLiteral("Anna"));
        QVERIFY(!pAnna->isHidden());
        QAction* pEntry = Entry(Window()->GetFileMenu(), QStringLiteral("&Show offline users"));
        QVERIFY(pEntry->isChecked());
        pEntry->trigger();
        QVERIFY(pAnna->isHidden());
        QVERIFY(!Tree()->GetFriendRow(QStringLiteral("Ann"))->isHidden());
        // The default passed is the opposite of the expected value, so the check passes only if
        // the switch was written; the same holds below.
        QCOMPARE(Platform()->GetBool("User", "IMOffline", true), false);
        // Going offline hides, coming back shows, with nothing read anew.
        QVERIFY(NaviroControl::Inject(QStringLiteral("im presence Cid 3")));
        Tick();
        QVERIFY(Tree()->GetFriendRow(QStringLiteral("Cid"))->isHidden());
        pEntry->trigger();
        QVERIFY(!pAnna->isHidden() && !Tree()->GetFriendRow(QStringLiteral("Cid"))->isHidden());
        QCOMPARE(Platform()->GetBool("User", "IMOffline", false), true);
    }

    // Stored switches are read when the window opens: offline rows start hidden and the window
    // starts on top.
    void storedSwitchesApply()
    {
        Platform()->SetBool("User", "IMOffline", false);
        Platform()->SetBool("User", "IMOnTop", true);
        OpenOnline();
        QVERIFY(Tree()->GetFriendRow(QStringLiteral("Anna"))->isHidden());
        QVERIFY(Window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(Window()->isVisible());
        QAction* pOnTop = Entry(Window()->GetFileMenu(), QStringLiteral("&Always on top"));
        QVERIFY(pOnTop->isChecked());
        // Changing window flags hides a Qt window; the test requires it to be visible again after
        // the toggle.
        pOnTop->trigger();
        QVERIFY(!Window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(Window()->isVisible());
        QCOMPARE(Platform()->GetBool("User", "IMOnTop", true), false);
    }

    // A removed friend's row, and his group's row when it empties, wait 46 seconds in the delete
    // queue.
    void deleteQueue()
    {
        OpenOnline();
        NaviroControl::Advance(900); // a whole second of service time
        QVERIFY(NaviroControl::Inject(QStringLiteral("im remove Cid")));
        // With service time starting at 0, Cid goes at t=1000 with Main, queue 2; Zoë goes at
        // 21000 with Ünïcode, queue 4. At 47000 Cid's pair is 46 s old and freed, queue 2; at
        // 67000 Zoë's pair is 46 s old, queue 0.
        Tick(0);
        QVERIFY(!Tree()->GetFriendRow(QStringLiteral("Cid")));
        QVERIFY(!Tree()->HasFriend(QStringLiteral("Cid")));
        // Cid was Main's only friend: the group row goes with his.
        QVERIFY(!Tree()->GetGroupRow(QStringLiteral("Main")));
        QCOMPARE(Tree()->GetDeleteQueueSize(), 2);
        Tick(20000);
        QVERIFY(NaviroControl::Inject(QStringLiteral("im remove Zoë")));
        Tick(0);
        Tick(25000);
        QCOMPARE(Tree()->GetDeleteQueueSize(), 4);
        // 45 seconds on: still queued; 46: freed, the younger ones stay.
        Tick(1000);
        QCOMPARE(Tree()->GetDeleteQueueSize(), 2);
        Tick(20000);
        QCOMPARE(Tree()->GetDeleteQueueSize(), 0);
        QVERIFY(m_env.ReadLog().contains(QStringLiteral("deleting player..")));
    }

    // Ann's removal leaves Anna in Pals, so only her row is queued; closing the window empties the
    // queue and releases the plug-in, as the log shows.
    void queueEmptiedAtExit()
    {
        OpenOnline();
        QVERIFY(NaviroControl::Inject(QStringLiteral("im remove Ann")));
        Tick();
        QCOMPARE(Tree()->GetDeleteQueueSize(), 1);
        CloseFriends();
        QVERIFY(m_env.ReadLog().contains(QStringLiteral("emptying delete queue")));
        QVERIFY(m_env.ReadLog().contains(QStringLiteral("TestIMPlugin: released")));
    }

    // Names go to the service as local 8-bit text and come back as the same names.
    void addAndRemoveByName_data()
    {
        // None of these names holds a quote or backslash, so the journal's quoting leaves them
        // unchanged and the raw name can be put between quotes in the expected line.
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Zed";
        QTest::newRow("non-ASCII") << "Jürgen";
        QTest::newRow("markup") << "<i>x&y%1</i>";
    }
    // AddFriend with true asks the service to add the name to Main, and with false to remove it;
    // each request is checked before the tick that lets the service's answer reach the tree.
    void addAndRemoveByName()
    {
        QFETCH(QString, name);
        OpenOnline();
        NaviroControl::ClearJournal();
        Window()->AddFriend(name, true);
        QCOMPARE(JournalWith(QStringLiteral("IM.AddFriend")),
                 QStringList{QStringLiteral("IM.AddFriend player=\"%1\" group=\"Main\"").arg(name)});
        Tick();
        QVERIFY(Window()->IsFriend(name));
        QVERIFY(FriendTexts(QStringLiteral("Main")).contains(name));
        QCOMPARE(Tree()->GetFriendGroup(name), QStringLiteral("Main"));
        Window()->AddFriend(name, false);
        QCOMPARE(JournalWith(QStringLiteral("IM.RemoveFriend")),
                 QStringList{QStringLiteral("IM.RemoveFriend player=\"%1\"").arg(name)});
        Tick();
        QVERIFY(!Window()->IsFriend(name));
        QVERIFY(!Tree()->GetFriendRow(name));
    }

    // Rows are found by the friend's name, not by what they show.
    void rowsByName()
    {
        // Ann2, Ann and Anna share a prefix; removing Ann must take only Ann's row, leaving Ann2
        // (online, presence 0) before Anna (offline).
        OpenOnline();
        // A friend whose shown name is another friend's name.
        QVERIFY(NaviroControl::Inject(QStringLiteral("im add name=Ann2 group=Pals presence=0")));
        Tick();
        QVERIFY(NaviroControl::Inject(QStringLiteral("im remove Ann")));
        Tick();
        QCOMPARE(FriendTexts(QStringLiteral("Pals")), (QStringList{"Ann2", "Anna"}));
        QVERIFY(Tree()->GetFriendRow(QStringLiteral("Anna")));
    }

    // A listed name in another letter case is refused with a log line; a new record under the
    // exact name updates the row in place or moves it to its new group.
    void listedFriendAgain()
    {
        OpenOnline();
        QTreeWidgetItem* pCid = Tree()->GetFriendRow(QStringLiteral("Cid"));
        // The same name in another letter case gets no second row.
        QVERIFY(NaviroControl::Inject(QStringLiteral("im add name=cid group=Main presence=0")));
        Tick();
        QCOMPARE(FriendTexts(QStringLiteral("Main")), QStringList{"Cid"});
        QVERIFY(m_env.ReadLog().contains(QStringLiteral("ALREADY ON THE FRIEND LIST")));
        // A new record for a listed friend in his group: his row stays and shows it.
        QVERIFY(NaviroControl::Inject(QStringLiteral("im add name=Cid group=Main presence=3")));
        Tick();
        QCOMPARE(Tree()->GetFriendRow(QStringLiteral("Cid")), pCid);
        QCOMPARE(Tree()->FindFriend(QStringLiteral("Cid")).presence, 3);
        // ... in another group: the row moves there.
        QVERIFY(NaviroControl::Inject(QStringLiteral("im add name=Cid group=Pals presence=0")));
        Tick();
        // Cid moves into Pals at presence 0, between Ann and the offline Anna, and Main, now
        // empty, loses its row.
        QCOMPARE(FriendTexts(QStringLiteral("Pals")), (QStringList{"#[AB]Ann", "Cid", "Anna"}));
        QVERIFY(!Tree()->GetGroupRow(QStringLiteral("Main")));
    }

    // Closing hides the window without deleting it, even after deferred deletes run, and shows a
    // 1000 ms balloon the first time only.
    void closeHidesToTray()
    {
        OpenOnline();
        CTrayIcon* pTray = Tree()->GetTrayIcon();
        pTray->ClearRecord();
        QPointer<MyInstantMessenger> pWindow = Window();
        pWindow->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(pWindow && !pWindow->isVisible());
        QCOMPARE(pTray->GetBalloons().size(), 1);
        QCOMPARE(pTray->GetBalloons().first().sTitle, QStringLiteral("Kavo Friends"));
        QCOMPARE(pTray->GetBalloons().first().sText,
                 QStringLiteral("Kavo Friends has been minimized to this system tray icon, you can continue using KF by "
                                "double clicking this icon. To exit right click this icon and click exit."));
        QCOMPARE(pTray->GetBalloons().first().iMs, 1000);
        // The tray brings it back; the second close shows no balloon.
        emit pTray->activated(QSystemTrayIcon::DoubleClick);
        QVERIFY(pWindow->isVisible());
        pWindow->close();
        QVERIFY(pWindow && !pWindow->isVisible());
        QCOMPARE(pTray->GetBalloons().size(), 1);
        emit pTray->activated(QSystemTrayIcon::Trigger);
        QVERIFY(pWindow->isVisible());
        // The tray's balloon takes the place of the one still showing.
        emit pTray->activated(QSystemTrayIcon::MiddleClick);
        QCOMPARE(pTray->GetBalloons().size(), 1);
        QCOMPARE(pTray->GetBalloons().first().iMs, 10000);
        emit pTray->activated(QSystemTrayIcon::Context);
        QCOMPARE(pTray->GetBalloons().size(), 1);
    }

    // Each presence picture is read from its file once for the tree: every row, the tray
    // and the window show the same icon for the same presence, change after change.
    void presenceIconsLoadedOnce()
    {
        // Equal cache keys mean the same icon data, so each presence picture is loaded once. Ann
        // (online) and Zoë (Do Not Disturb) give the two keys, and three rounds of swapping Zoë's
        // and Cid's presences must keep reusing them.
        OpenOnline();
        auto key = [](const char* pFriend) {
            return Tree()->GetFriendRow(QString::fromUtf8(pFriend))->icon(0).cacheKey();
        };
        const qint64 iOnline = key("Ann");
        const qint64 iDoNotDisturb = key("Zoë");
        QVERIFY(iOnline != iDoNotDisturb);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(NaviroControl::Inject(QStringLiteral("im presence Zoë 0")));
            QVERIFY(NaviroControl::Inject(QStringLiteral("im presence Cid 2")));
            Tick();
            QCOMPARE(key("Zoë"), iOnline);
            QCOMPARE(key("Cid"), iDoNotDisturb);
            QVERIFY(NaviroControl::Inject(QStringLiteral("im presence Zoë 2")));
            QVERIFY(NaviroControl::Inject(QStringLiteral("im presence Cid 0")));
            Tick();
            QCOMPARE(key("Zoë"), iDoNotDisturb);
            QCOMPARE(key("Cid"), iOnline);
        }
        QCOMPARE(key("Ann"), iOnline);
        // The user's own presence: the window shows the rows' pictures.
        Tree()->GetNetwork()->SetStatus(2);
        Tick();
        QCOMPARE(Window()->windowIcon().cacheKey(), iDoNotDisturb);
        Tree()->GetNetwork()->SetStatus(0);
        Tick();
        QCOMPARE(Window()->windowIcon().cacheKey(), iOnline);
    }

    // Many notices in a session: the tray keeps only what it still shows, the newest
    // balloon until its time is up and each sound while it is heard.
    void noticesStayBounded()
    {
        // 200 rounds each take Cid and Zoë to 0 and back to 2, many balloons and sounds in all;
        // the tray must still hold only the last balloon and the one sound still playing.
        Platform()->SetBool("User", "SoundFriendOnline", true);
        OpenOnline();
        CTrayIcon* pTray = Tree()->GetTrayIcon();
        for (int i = 0; i < 200; ++i) {
            // Zoë's name goes in quotes in one command and bare in another; both must reach the
            // same friend, since the final command uses the bare name.
            for (const char* pFriend : {"Cid", "\"Zoë\""}) {
                QVERIFY(NaviroControl::Inject(QStringLiteral("im presence %1 0").arg(QString::fromUtf8(pFriend))));
                QVERIFY(NaviroControl::Inject(QStringLiteral("im presence %1 2").arg(QString::fromUtf8(pFriend))));
            }
            Tick();
        }
        QVERIFY(NaviroControl::Inject(QStringLiteral("im presence Zoë 0")));
        Tick();
        QCOMPARE(pTray->GetBalloons().size(), 1);
        QCOMPARE(pTray->GetBalloons().first().sText, QStringLiteral("Zoë is now online."));
        QCOMPARE(pTray->GetSounds(), QStringList{"soundonline.wav"});
        // A message's sound is heard beside it; then each goes when its time is up.
        Platform()->SetBool("User", "SoundIM", true);
        QVERIFY(NaviroControl::Inject(QStringLiteral("im message Cid hello")));
        Tick();
        QCOMPARE(pTray->GetSounds(), (QStringList{"soundonline.wav", "soundim.wav"}));
        // Elapsed since the online sound: 50 ms at the message tick, 1550 after this tick (past
        // the balloon's 1500), then 3020; the message sound is then 2970 ms old and still kept,
        // and at 3070 both are gone.
        Tick(1500);
        QVERIFY(pTray->GetBalloons().isEmpty());
        Tick(1470);
        QCOMPARE(pTray->GetSounds(), QStringList{"soundim.wav"});
        Tick(100);
        QVERIFY(pTray->GetSounds().isEmpty());
    }

    // Whether hidden to the tray, minimised or both, the window comes back in front through
    // the tray icon (a click or a double click) as through the lobby's Friends command.
    void broughtBack_data()
    {
        // Nine rows: three ways back, each from hidden, minimised, or minimised then hidden.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("minimised");
        QTest::addColumn<bool>("hidden");
        for (const char* pHow : {"tray click", "tray double click", "Friends command"}) {
            QTest::addRow("%s, hidden to the tray", pHow) << QString::fromLatin1(pHow) << false << true;
            QTest::addRow("%s, minimised", pHow) << QString::fromLatin1(pHow) << true << false;
            QTest::addRow("%s, minimised, then hidden", pHow) << QString::fromLatin1(pHow) << true << true;
        }
    }
    // The window is minimised and/or closed, deferred deletes run, and its state is confirmed
    // before one of the three ways must leave it shown and not minimised.
    void broughtBack()
    {
        QFETCH(QString, how);
        QFETCH(bool, minimised);
        QFETCH(bool, hidden);
        OpenOnline();
        QPointer<MyInstantMessenger> pWindow = Window();
        if (minimised)
            pWindow->showMinimized();
        if (hidden)
            pWindow->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(pWindow);
        QCOMPARE(pWindow->isMinimized(), minimised);
        QCOMPARE(pWindow->isVisible(), !hidden);
        // Unlike closeHidesToTray, the signal is emitted on the Qt tray icon inside the CTrayIcon,
        // the object a real click would come from.
        QSystemTrayIcon* pIcon = Tree()->GetTrayIcon()->findChild<QSystemTrayIcon*>();
        QVERIFY(pIcon);
        if (how == QLatin1String("tray click"))
            emit pIcon->activated(QSystemTrayIcon::Trigger);
        else if (how == QLatin1String("tray double click"))
            emit pIcon->activated(QSystemTrayIcon::DoubleClick);
        else
            CGUI::Instance()->ShowFriends();
        QVERIFY(pWindow->isVisible());
        QVERIFY(!pWindow->isMinimized());
    }

    // A group shows the sign that opens or closes it only while it has rows on show.
    void groupSignOnlyWithRows_data()
    {
        // Steps: "world <directive>" before the window opens, "new <group>", "offline shown|hidden",
        // or a messenger command of the service.
        QTest::addColumn<QStringList>("steps");
        // Main stays a group with no friends after the world is cleared to Ann alone; hidden
        // offline friends count as no rows, and the hostile group name, ending in a control
        // character, must work as a group name verbatim.
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("sign");
        QTest::newRow("group of friends") << QStringList() << "Pals" << true;
        QTest::newRow("Main without friends") << QStringList{"world clear friends",
                                                             "world friend name=Ann group=Pals presence=0"}
                                              << "Main" << false;
        QTest::newRow("new group, non-ASCII") << QStringList{"new Grüße"} << "Grüße" << false;
        QTest::newRow("new group, hostile") << QStringList{"new <b>&%1</b>\u202e"} << "<b>&%1</b>\u202e" << false;
        QTest::newRow("new group gains a friend") << QStringList{"new Grüße", "im add name=Zed group=Grüße presence=0"}
                                                  << "Grüße" << true;
        QTest::newRow("offline friend hidden") << QStringList{"im presence Cid 3", "offline hidden"} << "Main" << false;
        QTest::newRow("offline friend shown again") << QStringList{"im presence Cid 3", "offline hidden", "offline shown"}
                                                    << "Main" << true;
        QTest::newRow("hidden friend comes online") << QStringList{"offline hidden", "im presence Cid 3", "im presence Cid 0"}
                                                    << "Main" << true;
        QTest::newRow("friend goes offline while offline is hidden") << QStringList{"offline hidden", "im presence Cid 3"}
                                                                     << "Main" << false;
        QTest::newRow("one friend of two hidden") << QStringList{"offline hidden"} << "Pals" << true;
    }
    // World steps extend the scenario before OpenOnline; every other step runs on the open window,
    // each followed by a tick, which world steps also get.
    void groupSignOnlyWithRows()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, group);
        QFETCH(bool, sign);
        for (const QString& sStep : std::as_const(steps))
            if (sStep.startsWith(QLatin1String("world ")))
                QVERIFY(NaviroControl::ExtendScenario(sStep.mid(6)));
        OpenOnline();
        for (const QString& sStep : std::as_const(steps)) {
            if (sStep.startsWith(QLatin1String("new ")))
                Tree()->addGroup(sStep.mid(4));
            else if (sStep.startsWith(QLatin1String("offline ")))
                Tree()->SetShowOffline(sStep.endsWith(QLatin1String("shown")));
            else if (!sStep.startsWith(QLatin1String("world ")))
                QVERIFY(NaviroControl::Inject(sStep));
            // A tick after each step lets the service's answer to an injected command reach the
            // tree before the next step.
            Tick();
        }
        QTreeWidgetItem* pGroup = Tree()->GetGroupRow(group);
        QVERIFY(pGroup);
        // Open or closed, the sign says which; clicking the group changes neither that it shows one.
        for (int iClick = 0; iClick < 2; ++iClick) {
            const qint64 iShown = pGroup->icon(0).cacheKey();
            // An expanded group matches the hide picture and a collapsed one the expand picture; a
            // group without rows must show another, non-null icon.
            const qint64 iSign = Tree()->ThemeIcon(pGroup->isExpanded() ? "Icons/imhide.png" : "Icons/imexpand.png").cacheKey();
            QCOMPARE(iShown == iSign, sign);
            QVERIFY(!pGroup->icon(0).isNull());
            Tree()->setCurrentItem(pGroup);
            Tree()->slot_clicked(Tree()->currentIndex());
        }
    }

    // Closed, the window hides behind its icon only while the icon is in a tray; else it is
    // minimised. A tray may come after the login (a panel started late) or go; the icon goes
    // into one whenever it comes, and a window hidden behind it comes back when it goes.
    void closeKeepsAWayBack_data()
    {
        // Six rows cover a tray at the login, at the close, and one that goes while the window is
        // hidden.
        QTest::addColumn<bool>("atLogin");   // a tray when the window is built
        QTest::addColumn<bool>("atClose");
        QTest::addColumn<bool>("goesLater"); // the tray goes while the window is hidden
        QTest::newRow("tray throughout") << true << true << false;
        QTest::newRow("no tray ever") << false << false << false;
        QTest::newRow("tray after the login") << false << true << false;
        QTest::newRow("tray gone after the login") << true << false << false;
        QTest::newRow("tray gone while hidden") << true << true << true;
        QTest::newRow("tray after the login, gone while hidden") << false << true << true;
    }
    // Availability set before OpenOnline is what the tree sees when built; it is then changed to
    // the atClose value for the close.
    void closeKeepsAWayBack()
    {
        QFETCH(bool, atLogin);
        QFETCH(bool, atClose);
        QFETCH(bool, goesLater);
        CTrayIcon::SetAvailable(atLogin);
        OpenOnline();
        QPointer<MyInstantMessenger> pWindow = Window();
        CTrayIcon* pTray = Tree()->GetTrayIcon();
        QSystemTrayIcon* pIcon = pTray->findChild<QSystemTrayIcon*>();
        CTrayIcon::SetAvailable(atClose);
        // Whether or not the tree has looked yet.
        Tick(atLogin == atClose ? 1000 : 10);
        pTray->ClearRecord();
        pWindow->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(pWindow);
        // In a tray once there was one; Qt puts it back into one that comes again.
        QCOMPARE(pIcon->isVisible(), atLogin || atClose);
        QCOMPARE(pTray->IsShown(), atClose);
        QCOMPARE(pWindow->isVisible(), !atClose);
        QCOMPARE(pWindow->isMinimized(), !atClose);
        // With a tray at the close the window hides behind the icon with one balloon; without one
        // it is minimised and stays visible, with no balloon.
        QCOMPARE(pTray->GetBalloons().size(), atClose ? 1 : 0);
        if (goesLater) {
            // When the tray goes, one tick later the hidden window is back, visible and minimised,
            // while the Qt icon still reports visible.
            CTrayIcon::SetAvailable(0);
            Tick(1000);
            QVERIFY(!pTray->IsShown());
            QVERIFY(pWindow->isVisible() && pWindow->isMinimized());
            QVERIFY(pIcon->isVisible());
        }
        // In every row the Friends command must bring the window back unminimised.
        CGUI::Instance()->ShowFriends();
        QVERIFY(!pWindow->isMinimized() && pWindow->isVisible());
    }

    // Exit Messenger deletes the window and releases its connection once; the journal is not
    // cleared in between, so reopening shows a second create.
    void exitEntries()
    {
        OpenOnline();
        QPointer<MyInstantMessenger> pWindow = Window();
        Entry(Window()->GetFileMenu(), QStringLiteral("&Exit Messenger"))->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!pWindow);
        QVERIFY(!Window());
        QCOMPARE(JournalWith(QStringLiteral("IM.Release")).size(), 1);
        // The lobby window's friends command builds a new window with a new connection.
        OpenOnline();
        QCOMPARE(JournalWith(QStringLiteral("CreateIIMNetwork")).size(), 2);
        QVERIFY(Window()->IsConnected());
    }

    // Log Off ends the window, asks for a restart, and leaves no messenger connection open.
    void logOffReleases()
    {
        OpenOnline();
        QPointer<MyInstantMessenger> pWindow = Window();
        Entry(Window()->GetFileMenu(), QStringLiteral("Log Off Kavo"))->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!pWindow);
        QVERIFY(CGUI::Instance()->IsRestartRequested());
        QCOMPARE(NaviroControl::OpenConnections(QStringLiteral("im")), 0);
    }

    // Exit stores the window's place and size even when the window was first hidden to the tray,
    // and a new window opens there; no tick is needed for either.
    void geometryStoredAndRestored()
    {
        CGUI::Instance()->ShowFriends();
        Window()->move(120, 80);
        Window()->resize(230, 350);
        Window()->close(); // hidden in the tray
        Window()->Exit();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!Window());
        QCOMPARE(Platform()->GetInt("IMDLG", "pos.x", -1), 120);
        QCOMPARE(Platform()->GetInt("IMDLG", "pos.y", -1), 80);
        QCOMPARE(Platform()->GetInt("IMDLG", "size.x", -1), 230);
        QCOMPARE(Platform()->GetInt("IMDLG", "size.y", -1), 350);
        CGUI::Instance()->ShowFriends();
        QVERIFY(Window()->HasStoredPosition());
        QCOMPARE(Window()->pos(), QPoint(120, 80));
        QCOMPARE(Window()->size(), QSize(230, 350));
    }

    // With only pos.y stored the window gets a stored position at x 0 and a size of 200x300. With
    // sizes but no pos.y there is no stored position and the size is not the stored 260x310.
    void partialGeometry_data()
    {
        QTest::addColumn<bool>("posY");
        QTest::addColumn<bool>("sizes");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("pos.y alone") << true << false << QRect(0, 40, 200, 300);
        QTest::newRow("sizes without pos.y") << false << true << QRect(-1, -1, 192, 407);
    }
    // An expected x of -1 means the position is not compared, only the size.
    void partialGeometry()
    {
        QFETCH(bool, posY);
        QFETCH(bool, sizes);
        QFETCH(QRect, expected);
        if (posY)
            Platform()->SetInt("IMDLG", "pos.y", 40);
        if (sizes) {
            Platform()->SetInt("IMDLG", "size.x", 260);
            Platform()->SetInt("IMDLG", "size.y", 310);
        }
        CGUI::Instance()->ShowFriends();
        QCOMPARE(Window()->HasStoredPosition(), posY);
        if (expected.x() >= 0)
            QCOMPARE(Window()->pos(), expected.topLeft());
        QCOMPARE(Window()->size(), expected.size());
    }

    // A stored place off the screen (another monitor, a bigger desktop) opens inside it.
    void keptOnScreen()
    {
        // x 5000, y -300 and a height of 5000 must all be brought inside the screen's available
        // area, frame included, on any screen smaller than that.
        Platform()->SetInt("IMDLG", "pos.x", 5000);
        Platform()->SetInt("IMDLG", "pos.y", -300);
        Platform()->SetInt("IMDLG", "size.x", 200);
        Platform()->SetInt("IMDLG", "size.y", 5000);
        CGUI::Instance()->ShowFriends();
        const QRect screen = Window()->screen()->availableGeometry();
        // On failure the message gives the window's actual place and size.
        QVERIFY2(screen.contains(Window()->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(Window()->x()).arg(Window()->y()).arg(Window()->width()).arg(Window()->height())));
    }
};

// QTEST_MAIN creates the application that the widgets need and runs every private slot; the moc
// include supplies the Q_OBJECT code for a class declared in this file.
QTEST_MAIN(tst_friends)
#include "tst_friends.moc"
