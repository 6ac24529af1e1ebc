/*
 * Tests the program's own windows through the shared CGUI instance: message boxes, the player menu
 * header label, settings lookups, page openings, the single friends window, and exit and logout.
 * COwner stands in for an owner window and records the results its boxes report, and Boxes finds a
 * box among an owner's children. initTestCase sends http links to m_recorder for the whole run, so
 * ViewProfile and RunProgram are recorded and open no browser. The test functions share CGUI's
 * state: friendsWindowOnce expects no friends window at its start and deletes its own at the end.
 */
#include "CGUI.h"
#include "CUrlRecorder.h"
#include "CTestEnvironment.h"
#include "IPlatform.h"
#include "MyInstantMessenger.h"
#include "OwnedAnswer.h"
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <algorithm>

// An owner window as the login dialog, the launcher and the lobby window are: it
// declares messageClosed(int).
class COwner : public QWidget {
    Q_OBJECT
public:
    // Results in the order the boxes closed, so a test can compare against a list such as {7}.
    QList<int> m_aClosed;
public slots:
    // With notify true, closing a box from DisplayError ends here with the box's result; done(7)
    // appends 7.
    void messageClosed(int iResult) { m_aClosed.append(iResult); }
};

// Message boxes, the player menu header and the windows that exist once.
class TestWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void standardBox();
    void errorNotifiesItsOwnParent();
    void errorWithoutNotify();
    void errorWithWaitBlocks();
    void errorWithoutWaitReturns();
    void contextMenuHeader();
    void settingsAndPages();
    void friendsWindowOnce();
    void exitAndLogout();

private:
    // A box is found only while it is still a child of pParent, so once a closed box is deleted
    // the list is empty again.
    static QList<QMessageBox*> Boxes(QWidget* pParent) { return pParent->findChildren<QMessageBox*>(); }
    CTestEnvironment m_env;
    CUrlRecorder m_recorder;
    // One instance for all the tests, so a window opened in one test can still exist in the next.
    CGUI* m_pGui = CGUI::Instance();
};

void TestWindows::initTestCase()
{
    // Removed again in cleanupTestCase so the handler does not outlive m_recorder.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_recorder, "open");
}

void TestWindows::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

void TestWindows::standardBox()
{
    COwner owner;
    QMessageBox* pBox = m_pGui->CreateMessageBox(&owner, QStringLiteral("<b>Kicked</b> by x"), QStringLiteral("Lobby Error"));
    QCOMPARE(pBox->parentWidget(), &owner);
    QVERIFY(pBox->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(pBox->icon(), QMessageBox::Critical);
    QCOMPARE(pBox->text(), QStringLiteral("<b>Kicked</b> by x"));
    // The markup in the text must be shown as written, not rendered.
    QCOMPARE(pBox->textFormat(), Qt::PlainText);
    QCOMPARE(pBox->windowTitle(), QStringLiteral("Lobby Error"));
    QVERIFY(!pBox->windowIcon().isNull());
    QVERIFY(!pBox->isVisible());
    // Deleted by hand: the box was never shown or closed, so its delete-on-close never runs.
    delete pBox;
}

void TestWindows::errorNotifiesItsOwnParent()
{
    COwner first;
    COwner second;
    m_pGui->DisplayError(&first, true, QStringLiteral("one"), QStringLiteral("Launcher Error"));
    m_pGui->DisplayError(&second, true, QStringLiteral("two"), QStringLiteral("Launcher Error"));
    QCOMPARE(Boxes(&first).size(), 1);
    QCOMPARE(Boxes(&second).size(), 1);
    QPointer<QMessageBox> pFirst = Boxes(&first).first();
    QPointer<QMessageBox> pSecond = Boxes(&second).first();
    QVERIFY(pFirst->isVisible() && pSecond->isVisible());
    // Closing the second box first shows that each box reports only to its own parent, since
    // first's list stays empty.
    pSecond->done(7);
    QCOMPARE(second.m_aClosed, QList<int>{7});
    QVERIFY(first.m_aClosed.isEmpty());
    pFirst->done(0);
    QCOMPARE(first.m_aClosed, QList<int>{0});
    // QTRY because a delete-on-close widget is removed later by the event loop, not at once.
    QTRY_VERIFY(pFirst.isNull() && pSecond.isNull());
}

void TestWindows::errorWithoutNotify()
{
    COwner owner;
    m_pGui->DisplayError(&owner, false, QStringLiteral("text"), QStringLiteral("Lobby Message"));
    // With notify false, closing the box tells the owner nothing.
    QPointer<QMessageBox> pBox = Boxes(&owner).first();
    pBox->done(0);
    QVERIFY(owner.m_aClosed.isEmpty());
    // An owner without the slot is told nothing and nothing breaks.
    QWidget plain;
    // A plain QWidget has no messageClosed slot; the test only checks that closing its box does
    // not fail.
    m_pGui->DisplayError(&plain, true, QStringLiteral("text"), QStringLiteral("Lobby Message"));
    Boxes(&plain).first()->done(0);
    // No parent at all.
    m_pGui->DisplayError(nullptr, true, QStringLiteral("text"), QStringLiteral("Lobby Message"));
    // With no parent, findChildren cannot reach the box, so it is looked up as the active modal
    // widget.
    QPointer<QWidget> pOrphan = QApplication::activeModalWidget();
    QVERIFY(qobject_cast<QMessageBox*>(pOrphan));
    pOrphan->close();
    QTRY_VERIFY(pOrphan.isNull());
}

void TestWindows::errorWithWaitBlocks()
{
    COwner owner;
    owner.show();
    bool bSeenRunning = false;
    // The callback closes the box with 3. bSeenRunning is set only if the callback found the box
    // open with its text while DisplayError had not yet returned.
    COwnedAnswer answer(this, [&] {
        QMessageBox* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        bSeenRunning = pBox && pBox->isVisible() && pBox->text() == QLatin1String("waited");
        if (pBox)
            pBox->done(3);
    });
    m_pGui->DisplayError(&owner, true, QStringLiteral("waited"), QStringLiteral("Lobby Error"), true);
    // The call came back only after the box had run and closed.
    QVERIFY(bSeenRunning);
    QCOMPARE(owner.m_aClosed, QList<int>{3});
    QVERIFY(Boxes(&owner).isEmpty());
}

void TestWindows::errorWithoutWaitReturns()
{
    COwner owner;
    // With the last argument false, the call returns while the box is still open and modal.
    m_pGui->DisplayError(&owner, true, QStringLiteral("not waited"), QStringLiteral("Lobby Error"), false);
    QCOMPARE(Boxes(&owner).size(), 1);
    QMessageBox* pBox = Boxes(&owner).first();
    QVERIFY(pBox->isVisible());
    QVERIFY(pBox->isModal());
    QVERIFY(owner.m_aClosed.isEmpty());
    pBox->done(1);
    QCOMPARE(owner.m_aClosed, QList<int>{1});
}

void TestWindows::contextMenuHeader()
{
    QWidget parent;
    // The name has markup and an ampersand; the expected text is escaped and then set in bold.
    QLabel* pLabel = m_pGui->PlayerContextMenuHeader(&parent, QStringLiteral("<i>bob</i>&co"));
    QCOMPARE(pLabel->parentWidget(), &parent);
    QCOMPARE(pLabel->objectName(), QStringLiteral("PlayerContextMenuLabel"));
    QCOMPARE(pLabel->frameStyle(), int(QFrame::StyledPanel));
    QCOMPARE(pLabel->geometry(), QRect(10, 10, 100, 71));
    QCOMPARE(pLabel->alignment(), Qt::AlignLeft | Qt::AlignTop);
    QCOMPARE(pLabel->text(), QStringLiteral("<b>&lt;i&gt;bob&lt;/i&gt;&amp;co</b>"));
    QCOMPARE(pLabel->lineWidth(), 2);
    QVERIFY(pLabel->autoFillBackground());
    QVERIFY(pLabel->wordWrap());
}

void TestWindows::settingsAndPages()
{
    m_env.GetPlatform()->SetString("User", "Skin", "Vivid");
    QCOMPARE(m_pGui->GetSetting("User", "Skin"), QStringLiteral("Vivid"));
    QCOMPARE(m_pGui->GetSetting("User", "NoSuchKey"), QString());
    m_recorder.m_aOpened.clear();
    // The name overload builds its link from the number, so "bob" with 12 gives /user/12.
    m_pGui->ViewProfile(4711);
    m_pGui->ViewProfile(QStringLiteral("bob"), 12);
    m_pGui->RunProgram(QStringLiteral("http://www.kavoria.net/getupdate.php?ver=0.106"));
    QCOMPARE(m_recorder.m_aOpened.size(), 3);
    QCOMPARE(QUrl(m_recorder.m_aOpened.at(0)).toString(), QStringLiteral("http://www.kavoria.net/user/4711"));
    QCOMPARE(QUrl(m_recorder.m_aOpened.at(1)).toString(), QStringLiteral("http://www.kavoria.net/user/12"));
    QCOMPARE(QUrl(m_recorder.m_aOpened.at(2)).toString(), QStringLiteral("http://www.kavoria.net/getupdate.php?ver=0.106"));
    // Neither a null widget nor one that was never shown counts as foreground.
    QVERIFY(!m_pGui->IsForeground(nullptr));
    QWidget hidden;
    QVERIFY(!m_pGui->IsForeground(&hidden));
}

void TestWindows::friendsWindowOnce()
{
    // Fails if an earlier test left a friends window behind.
    QVERIFY(!m_pGui->GetMessenger());
    m_pGui->ShowFriends();
    QPointer<MyInstantMessenger> pFriends = m_pGui->GetMessenger();
    QVERIFY(pFriends);
    QVERIFY(pFriends->isVisible());
    // Closed to the tray, then asked for again: the same window comes back.
    pFriends->hide();
    m_pGui->ShowFriends();
    QCOMPARE(m_pGui->GetMessenger(), pFriends.data());
    QVERIFY(pFriends->isVisible());
    pFriends->showMinimized();
    m_pGui->ShowFriends();
    // ShowFriends also restores a minimized window instead of opening a second one.
    QVERIFY(!pFriends->isMinimized());
    const QWidgetList aTop = QApplication::topLevelWidgets();
    QCOMPARE(std::count_if(aTop.cbegin(), aTop.cend(),
                           [](QWidget* p) { return qobject_cast<MyInstantMessenger*>(p) != nullptr; }), 1);
    // Once the window is deleted, GetMessenger returns null, so the next test starts without one.
    delete pFriends;
    QVERIFY(!m_pGui->GetMessenger());
}

void TestWindows::exitAndLogout()
{
    // Nothing open: nothing happens.
    m_pGui->Exit();
    m_pGui->ShowFriends();
    QPointer<MyInstantMessenger> pFriends = m_pGui->GetMessenger();
    // Logout(false) asks for a restart without auto-login, and the friends window is hidden and
    // then deleted.
    m_pGui->Logout(false);
    QVERIFY(m_pGui->IsRestartRequested());
    QVERIFY(!m_pGui->IsAutoLoginAllowed());
    QVERIFY(!pFriends || !pFriends->isVisible());
    QTRY_VERIFY(pFriends.isNull());
    QVERIFY(!m_pGui->GetMessenger());
    // Logout(true) allows auto-login.
    m_pGui->Logout(true);
    QVERIFY(m_pGui->IsAutoLoginAllowed());
}

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
