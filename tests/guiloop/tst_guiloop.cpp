// The main loop in this process: each test runs StartGUI, which makes its own
// application object; a timer made with that object plays the user at the dialogs.
#include "CCustomStyle.h"
#include "CGUI.h"
#include "../guisupport/CGUITestAccess.h"
#include "CFakeWindowManager.h"
#include "CTestEnvironment.h"
#include "IPlatform.h"
#include <QDialog>
#include <QClipboard>
#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QDesktopServices>
#include <QRegularExpression>
#include <QSettings>
#include <QWindow>
#include <QTest>
#include <QTimer>
#include <climits>
#include <functional>

namespace {

// What the user does; called every few milliseconds while the application runs.
std::function<void()> g_user;

// Catches web addresses the program opens instead of starting a browser.
class CUrlCatcher : public QObject {
    Q_OBJECT
public:
    QStringList m_aOpened;
public slots:
    void open(const QUrl& url) { m_aOpened.append(url.toString()); }
};
CUrlCatcher* g_pUrls = nullptr;

// Every window as the window manager first sees it: its class and the base size it is
// told, which it multiplies by the screen's scale.
class CShownWindows : public QObject {
public:
    QStringList m_aShown;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        QWidget* pWidget = pEvent->type() == QEvent::Show ? qobject_cast<QWidget*>(pWatched) : nullptr;
        if (pWidget && pWidget->isWindow() && pWidget->windowHandle()) {
            const QSize base = pWidget->windowHandle()->baseSize();
            m_aShown << QStringLiteral("%1 base %2x%3")
                            .arg(QLatin1String(pWidget->metaObject()->className()))
                            .arg(qMax(base.width(), -1))
                            .arg(qMax(base.height(), -1));
        }
        return QObject::eventFilter(pWatched, pEvent);
    }
};
CShownWindows* g_pShown = nullptr;

void StartUser()
{
    // Installed before the program's own filters, so it sees the windows after them.
    if (g_pShown)
        qApp->installEventFilter(g_pShown);
    QDesktopServices::setUrlHandler(QStringLiteral("http"), g_pUrls, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), g_pUrls, "open");
    QTimer* pTimer = new QTimer(qApp);
    QObject::connect(pTimer, &QTimer::timeout, [] {
        if (g_user)
            g_user();
    });
    pTimer->start(5);
}
Q_COREAPP_STARTUP_FUNCTION(StartUser)

// The windows are found by their class, as a user finds them on the screen.
QDialog* ActiveLogin()
{
    QWidget* pModal = QApplication::activeModalWidget();
    return pModal && QByteArray(pModal->metaObject()->className()) == "CLogin" ? qobject_cast<QDialog*>(pModal) : nullptr;
}

QWidget* VisibleWindow(const char* pClass)
{
    for (QWidget* pWidget : QApplication::topLevelWidgets())
        if (pWidget->isVisible() && QByteArray(pWidget->metaObject()->className()) == pClass)
            return pWidget;
    return nullptr;
}

} // namespace

class TestGUILoop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void firstRunAndRejectedLogin_data();
    void firstRunAndRejectedLogin();
    void performanceLevel_data();
    void performanceLevel();
    void chatHistoryFromTheStore_data();
    void chatHistoryFromTheStore();
    void verboseLoggingFollowsTheSetting_data();
    void verboseLoggingFollowsTheSetting();
    void splashWhileLoading();
    void logoutReturnsToLogin();
    void exitEndsTheLoop();
    void friendsStandBesideTheLauncher_data();
    void friendsStandBesideTheLauncher();
    void storedFriendsPositionIsLeftAlone();
    void updatePageAfterRejectedLogin();
    void copiesHoldNoShowingMarks();

private:
    int Run(QStringList aArgs = {});
    QStringList LogLines() const;
    CTestEnvironment m_env;
    CUrlCatcher m_urls;
    CShownWindows m_shown;
    qsizetype m_iLogStart = 0;
};

void TestGUILoop::initTestCase()
{
    g_pUrls = &m_urls;
    g_pShown = &m_shown;
}

void TestGUILoop::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    g_pUrls = nullptr;
    g_pShown = nullptr;
}

void TestGUILoop::init()
{
    m_env.ClearSettings();
    CGUI::Instance()->SetPendingLink(QString());
    m_iLogStart = m_env.ReadLog().size();
    m_urls.m_aOpened.clear();
    m_shown.m_aShown.clear();
}

void TestGUILoop::cleanup()
{
    g_user = nullptr;
}

int TestGUILoop::Run(QStringList aArgs)
{
    aArgs.prepend(QStringLiteral("kavoria"));
    QList<QByteArray> aBytes;
    for (const QString& sArg : aArgs)
        aBytes.append(sArg.toLocal8Bit());
    QVector<char*> aArgv;
    for (QByteArray& aArg : aBytes)
        aArgv.append(aArg.data());
    aArgv.append(nullptr);
    return CGUI::Instance()->StartGUI(int(aBytes.size()), aArgv.data());
}

// This test's lines of the log, without their time prefix.
QStringList TestGUILoop::LogLines() const
{
    QStringList aLines = m_env.ReadLog().mid(m_iLogStart).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& sLine : aLines)
        sLine = sLine.mid(9);
    return aLines;
}

void TestGUILoop::firstRunAndRejectedLogin_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QString>("pending");
    QTest::newRow("no argument") << QStringList{} << QString() << QString();
    QTest::newRow("link") << QStringList{"kavo://lobby.example:2001/?game=3"} << "kavo://lobby.example:2001/?game=3"
                          << "kavo://lobby.example:2001/?game=3";
    QTest::newRow("other first argument") << QStringList{"http://kavo://x"} << "http://kavo://x" << QString();
    QTest::newRow("upper-case scheme") << QStringList{"KAVO://h:1"} << "KAVO://h:1" << QString();
    QTest::newRow("link in a later argument") << QStringList{"-x", "kavo://h:1"} << "-x" << QString();
}

void TestGUILoop::firstRunAndRejectedLogin()
{
    QFETCH(QStringList, args);
    QFETCH(QString, logged);
    QFETCH(QString, pending);
    int iLogins = 0;
    g_user = [&] {
        if (QDialog* pLogin = ActiveLogin()) {
            ++iLogins;
            pLogin->reject();
        }
    };
    QCOMPARE(Run(args), 1);
    QCOMPARE(iLogins, 1);
    QCOMPARE(CGUI::Instance()->GetPendingLink(), pending);

    const QStringList aLines = LogLines();
    QStringList aExpected;
    if (!logged.isNull())
        aExpected << QStringLiteral("args=") + logged;
    aExpected << "PerfLevel=0" << "VerboseLogging=0" << "Using theme Template/Vivid/" << ":) -> smile.png"
              << "Loading plugins..." << "testimplugin.so [IM Plugin]" << "testlobbyplugin.so [Lobby Plugin]"
              << "CGUI::Update Finished" << "Login Started" << "loop done";
    qsizetype iAt = -1;
    for (const QString& sLine : aExpected) {
        const qsizetype iLine = aLines.indexOf(sLine, iAt + 1);
        QVERIFY2(iLine > iAt, qPrintable(sLine + QStringLiteral(" in\n") + aLines.join(QLatin1Char('\n'))));
        iAt = iLine;
    }
    QVERIFY(!aLines.join(QLatin1Char('\n')).contains(QStringLiteral("args=kavo")) || logged.startsWith("kavo"));

    // The first run wrote its defaults.
    IPlatform* pPlatform = m_env.GetPlatform();
    QVERIFY(pPlatform->Contains("User", "VerboseLogging"));
    QCOMPARE(pPlatform->GetInt("User", "ChatHistory", 0), 3000);
    QCOMPARE(pPlatform->GetInt("User", "PerformanceMode", 0), 1);
    QVERIFY(!CGUI::Instance()->GetMachineId() || *CGUI::Instance()->GetMachineId());
    QVERIFY(pPlatform->Contains("User", "Geometry"));
    QVERIFY(!CGUI::Instance()->GetSmileyCodes().isEmpty());
    QVERIFY(!CGUI::Instance()->GetWordList().isEmpty());
    QCOMPARE(CGUI::Instance()->GetLobbyPluginFactories().size(), 1);
    QCOMPARE(CGUI::Instance()->GetImPluginFactories().size(), 1);
    QVERIFY(m_urls.m_aOpened.isEmpty());
}

void TestGUILoop::performanceLevel_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("customStyle");
    QTest::addColumn<bool>("styleSheet");
    QTest::newRow("1: richest") << 1 << 0 << true << true;
    QTest::newRow("4") << 4 << 3 << true << true;
    QTest::newRow("5: platform style") << 5 << 4 << false << true;
    QTest::newRow("6: plainest") << 6 << 5 << false << false;
    // Stored values outside the settings dialog's range count as its nearest end.
    QTest::newRow("0: below the range") << 0 << 0 << true << true;
    QTest::newRow("lowest int") << int(INT_MIN) << 0 << true << true;
    QTest::newRow("7: above the range") << 7 << 5 << false << false;
    QTest::newRow("highest int") << int(INT_MAX) << 5 << false << false;
}

void TestGUILoop::performanceLevel()
{
    QFETCH(int, mode);
    QFETCH(int, level);
    QFETCH(bool, customStyle);
    QFETCH(bool, styleSheet);
    CGUI::Instance()->WriteFirstRunDefaults();
    m_env.GetPlatform()->SetInt("User", "PerformanceMode", mode);
    m_env.GetPlatform()->SetInt("User", "ChatHistory", 0);
    bool bSeen = false;
    int iLevel = -1;
    bool bCustom = false, bSheet = false, bMap = false;
    g_user = [&] {
        if (QDialog* pLogin = ActiveLogin()) {
            bSeen = true;
            iLevel = CGUI::Instance()->GetPerfLevel();
            bCustom = !qApp->findChildren<CCustomStyle*>().isEmpty();
            bSheet = !qApp->styleSheet().isEmpty();
            bMap = !CGUI::Instance()->GetStyle(QStringLiteral("QLabel"), QStringLiteral("color"), false).isEmpty();
            pLogin->reject();
        }
    };
    QCOMPARE(Run(), 1);
    QVERIFY(bSeen);
    QCOMPARE(iLevel, level);
    QCOMPARE(bCustom, customStyle);
    QCOMPARE(bSheet, styleSheet);
    QVERIFY(bMap); // the style map is parsed at every level
    QVERIFY(LogLines().contains(QStringLiteral("PerfLevel=%1").arg(level)));
    QCOMPARE(m_env.GetPlatform()->GetInt("User", "ChatHistory", 0), 3000);
}

// A bound edited by hand counts as the settings dialog shows it: above the dialog's
// range as its highest, none (0 or below) as the default.
void TestGUILoop::chatHistoryFromTheStore_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("bound");
    QTest::newRow("default") << 3000 << 3000;
    QTest::newRow("highest the dialog takes") << 10000 << 10000;
    QTest::newRow("above the dialog's range") << 50000 << 10000;
    QTest::newRow("highest int") << int(INT_MAX) << 10000;
    QTest::newRow("below the range") << -5 << 3000;
}

void TestGUILoop::chatHistoryFromTheStore()
{
    QFETCH(int, stored);
    QFETCH(int, bound);
    CGUI::Instance()->WriteFirstRunDefaults();
    m_env.GetPlatform()->SetInt("User", "ChatHistory", stored);
    int iBound = -1;
    g_user = [&] {
        if (QDialog* pLogin = ActiveLogin()) {
            iBound = CGUI::Instance()->GetChatHistory();
            pLogin->reject();
        }
    };
    QCOMPARE(Run(), 1);
    QCOMPARE(iBound, bound);
}

void TestGUILoop::verboseLoggingFollowsTheSetting_data()
{
    QTest::addColumn<bool>("first");
    QTest::addColumn<bool>("second");
    QTest::newRow("off, then on") << false << true;
    QTest::newRow("on, then off") << true << false;
    QTest::newRow("off, off") << false << false;
    QTest::newRow("on, on") << true << true;
}

// Two passes, the setting saved between them as Settings does before its restart: each
// pass logs the switch it has, and only a pass with it on logs the traced calls.
void TestGUILoop::verboseLoggingFollowsTheSetting()
{
    QFETCH(bool, first);
    QFETCH(bool, second);
    CGUI::Instance()->WriteFirstRunDefaults();
    m_env.GetPlatform()->SetBool("User", "VerboseLogging", first);
    int iLogins = 0;
    bool bLoggedOut = false;
    g_user = [&] {
        CGUI* pGUI = CGUI::Instance();
        if (QDialog* pLogin = ActiveLogin()) {
            ++iLogins;
            pGUI->ViewProfile(iLogins);
            if (iLogins == 1)
                pLogin->accept();
            else
                pLogin->reject();
        } else if (iLogins == 1 && !bLoggedOut && pGUI->GetMessenger()) {
            bLoggedOut = true;
            m_env.GetPlatform()->SetBool("User", "VerboseLogging", second);
            pGUI->Logout(false);
        }
    };
    QCOMPARE(Run(), 1);
    QCOMPARE(iLogins, 2);
    const QStringList aLines = LogLines();
    const QStringList aSwitches = aLines.filter(QRegularExpression(QStringLiteral("^VerboseLogging=")));
    QCOMPARE(aSwitches, QStringList({QStringLiteral("VerboseLogging=%1").arg(int(first)),
                                     QStringLiteral("VerboseLogging=%1").arg(int(second))}));
    const qsizetype iSecond = aLines.lastIndexOf(aSwitches.last());
    const QStringList aFirstPass = aLines.mid(0, iSecond);
    const QStringList aSecondPass = aLines.mid(iSecond);
    QCOMPARE(aFirstPass.contains(QStringLiteral("CGUI::ViewProfile IN")), first);
    QCOMPARE(aFirstPass.contains(QStringLiteral("CGUI::ViewProfile OUT")), first);
    QCOMPARE(aSecondPass.contains(QStringLiteral("CGUI::ViewProfile IN")), second);
    QCOMPARE(aSecondPass.contains(QStringLiteral("CGUI::ViewProfile OUT")), second);
    QCOMPARE(m_env.GetPlatform()->IsTracing(), second);
}

void TestGUILoop::splashWhileLoading()
{
    bool bSeen = false;
    bool bVisible = false;
    QString sMessage;
    QSize size;
    QSize shownSize;
    QPointer<CSplash> pSplash;
    g_user = [&] {
        if (!bSeen && ActiveLogin()) {
            bSeen = true;
            pSplash = CGUITestAccess::Splash();
            bVisible = pSplash && pSplash->isVisible();
            sMessage = pSplash ? pSplash->Message() : QString();
            size = pSplash ? pSplash->Picture().size() : QSize();
            shownSize = pSplash ? pSplash->size() : QSize();
        }
        // The splash closes itself a second after the log-in dialog came up.
        if (bSeen && pSplash && !pSplash->isVisible())
            ActiveLogin() ? ActiveLogin()->reject() : void();
    };
    QCOMPARE(Run(), 1);
    QVERIFY(bSeen);
    QVERIFY(bVisible);
    QCOMPARE(sMessage, QStringLiteral("Loading Processes..."));
    QCOMPARE(size, QSize(480, 300));
    QCOMPARE(shownSize, size);
    QVERIFY(!CGUITestAccess::Splash()); // nothing of the run outlives its application
    QVERIFY(!CGUI::Instance()->m_pSoundIM);
}

void TestGUILoop::logoutReturnsToLogin()
{
    int iLogins = 0;
    bool bLoggedOut = false;
    bool bAutoLoginAllowed = true;
    QRect launcher, friends, screen;
    int iFriendsFrameWidth = 0;
    g_user = [&] {
        CGUI* pGUI = CGUI::Instance();
        if (QDialog* pLogin = ActiveLogin()) {
            ++iLogins;
            if (iLogins == 1) {
                pLogin->accept();
            } else {
                bAutoLoginAllowed = pGUI->IsAutoLoginAllowed();
                pLogin->reject();
            }
            return;
        }
        QWidget* pFriends = VisibleWindow("MyInstantMessenger");
        if (!bLoggedOut && pFriends && pGUI->GetMessenger()) {
            QWidget* pLauncher = VisibleWindow("CLobbyLauncher");
            if (!pLauncher)
                return;
            launcher = QRect(pLauncher->pos(), QSize(pLauncher->frameGeometry().width(), pLauncher->height()));
            friends = QRect(pFriends->pos(), pFriends->size());
            screen = pFriends->screen()->availableGeometry();
            iFriendsFrameWidth = pFriends->frameGeometry().width();
            bLoggedOut = true;
            pGUI->Logout(false);
        }
    };
    QCOMPARE(Run(), 1);
    QCOMPARE(iLogins, 2);
    QVERIFY(bLoggedOut);
    QVERIFY(!bAutoLoginAllowed);
    // With no stored position the friends window stands right of the launcher, as tall as it,
    // moved left only as far as it takes to stay on the screen.
    QCOMPARE(friends.x(), qMin(launcher.x() + launcher.width() + 2, screen.right() + 1 - iFriendsFrameWidth));
    QCOMPARE(friends.y(), launcher.y());
    QCOMPARE(friends.height(), qMin(launcher.height(), screen.height()));
    // Each window is told a base size of no less than nothing: one less, multiplied by the
    // screen's scale, had a window manager grow every window to 65535 pixels at any scale but 1.
    QStringList aShown = m_shown.m_aShown;
    aShown.removeDuplicates();
    aShown.sort();
    QCOMPARE(aShown, QStringList({QStringLiteral("CLobbyLauncher base 0x0"), QStringLiteral("CLogin base 0x0"),
                                  QStringLiteral("CSplash base 0x0"), QStringLiteral("MyInstantMessenger base 0x0")}));

    const QStringList aLines = LogLines();
    QCOMPARE(aLines.count(QStringLiteral("Login Started")), 2);
    QCOMPARE(aLines.count(QStringLiteral("loop done")), 2);
    QCOMPARE(aLines.count(QStringLiteral("Loading plugins...")), 2);
    // A new pass starts its plug-in lists afresh.
    QCOMPARE(CGUI::Instance()->GetLobbyPluginFactories().size(), 1);
}

void TestGUILoop::exitEndsTheLoop()
{
    bool bAccepted = false, bExited = false;
    g_user = [&] {
        if (QDialog* pLogin = ActiveLogin()) {
            bAccepted = true;
            pLogin->accept();
        } else if (bAccepted && !bExited && CGUI::Instance()->GetMessenger()) {
            bExited = true;
            CGUI::Instance()->Exit();
        }
    };
    QCOMPARE(Run(), 0);
    QVERIFY(bExited);
    QCOMPARE(LogLines().count(QStringLiteral("Login Started")), 1);
}

// A window manager frames and places the launcher only after it was shown, which moves it
// as the program sees it: the friends window, framed after it, stands beside it all the same,
// top edges level; without a window manager it stands beside the launcher's client area.
// After that the user moves the launcher (by 168, 143) and the friends window stays.
void TestGUILoop::friendsStandBesideTheLauncher_data()
{
    QTest::addColumn<QMargins>("frame"); // none: no window manager
    QTest::addColumn<QPoint>("shift");
    QTest::newRow("no window manager") << QMargins() << QPoint(0, 0);
    QTest::newRow("a title bar") << QMargins(0, 20, 0, 0) << QPoint(0, 0);
    QTest::newRow("a frame") << QMargins(4, 24, 4, 4) << QPoint(0, 0);
    QTest::newRow("the window manager's own place") << QMargins(4, 24, 4, 4) << QPoint(-150, 90);
}

void TestGUILoop::friendsStandBesideTheLauncher()
{
    QFETCH(QMargins, frame);
    QFETCH(QPoint, shift);
    CFakeWindowManager manager(frame.isNull() ? 0 : 3600000);
    bool bAccepted = false, bFramed = false, bSeen = false, bDragged = false;
    int iTicks = 0;
    QRect launcher, friends, screen, moved;
    int iLauncherHeight = 0, iFriendsHeight = 0;
    g_user = [&] {
        if (QDialog* pLogin = ActiveLogin()) {
            bAccepted = true;
            pLogin->accept();
            return;
        }
        QWidget* pFriends = VisibleWindow("MyInstantMessenger");
        QWidget* pLauncher = VisibleWindow("CLobbyLauncher");
        if (!bAccepted || bDragged || !pFriends || !pLauncher)
            return;
        if (!bFramed) {
            bFramed = true;
            if (!frame.isNull()) {
                manager.Frame(pLauncher, frame, shift);
                manager.Frame(pFriends, frame);
            }
        } else if (!bSeen && ++iTicks == 3) {
            bSeen = true;
            launcher = pLauncher->geometry().marginsAdded(frame);
            iLauncherHeight = pLauncher->height();
            friends = pFriends->geometry().marginsAdded(frame);
            iFriendsHeight = pFriends->height();
            screen = pFriends->screen()->availableGeometry();
            CFakeWindowManager::Drag(pLauncher, QRect(pLauncher->geometry().topLeft() + QPoint(168, 143), QSize()));
            iTicks = 0;
        } else if (bSeen && ++iTicks == 3) {
            bDragged = true;
            moved = pFriends->geometry().marginsAdded(frame);
            CGUI::Instance()->Exit();
        }
    };
    QCOMPARE(Run(), 0);
    QVERIFY(bDragged);
    QCOMPARE(friends.top(), launcher.top());
    QCOMPARE(friends.left(), qMin(launcher.right() + 1 + 2, screen.right() + 1 - friends.width()));
    QCOMPARE(iFriendsHeight, iLauncherHeight);
    QCOMPARE(moved, friends);
}

void TestGUILoop::storedFriendsPositionIsLeftAlone()
{
    m_env.GetPlatform()->SetInt("IMDLG", "pos.x", 700);
    m_env.GetPlatform()->SetInt("IMDLG", "pos.y", 40);
    bool bAccepted = false, bSeen = false;
    QRect launcher, friends;
    g_user = [&] {
        if (QDialog* pLogin = ActiveLogin()) {
            bAccepted = true;
            pLogin->accept();
            return;
        }
        QWidget* pFriends = VisibleWindow("MyInstantMessenger");
        QWidget* pLauncher = VisibleWindow("CLobbyLauncher");
        if (bAccepted && !bSeen && pFriends && pLauncher) {
            bSeen = true;
            launcher = QRect(pLauncher->pos(), QSize(pLauncher->frameGeometry().width(), pLauncher->height()));
            friends = QRect(pFriends->pos(), pFriends->size());
            CGUI::Instance()->Exit();
        }
    };
    QCOMPARE(Run(), 0);
    QVERIFY(bSeen);
    // The friends window places itself; the main loop does not put it beside the launcher.
    QVERIFY(friends.x() != launcher.x() + launcher.width() + 2 || friends.height() != launcher.height());
}

// Last: once asked for, the update stays requested for the rest of the process.
void TestGUILoop::updatePageAfterRejectedLogin()
{
    int iLogins = 0;
    g_user = [&] {
        if (QDialog* pLogin = ActiveLogin()) {
            CGUI::Instance()->RequestUpdate();
            ++iLogins;
            pLogin->reject();
        }
    };
    QCOMPARE(Run(), 1);
    QCOMPARE(iLogins, 1);
    QCOMPARE(m_urls.m_aOpened, QStringList{QStringLiteral("http://www.kavoria.net/getupdate.php?ver=0.106")});
}

// A copy made in the program, from anything but a box the user types in, holds none of the
// marks it adds for showing a text: the main loop's application watches its clipboard.
void TestGUILoop::copiesHoldNoShowingMarks()
{
    QString sCopied;
    g_user = [&] {
        QDialog* pLogin = ActiveLogin();
        if (!pLogin || !sCopied.isNull())
            return;
        QWidget* pButton = pLogin->findChild<QAbstractButton*>();
        QVERIFY(pButton);
        pButton->setFocus();
        QGuiApplication::clipboard()->setText(QStringLiteral("http://x.example/a\u2060-b <i>\u00fc&%1\u202e\"q\"</i>"));
        sCopied = QGuiApplication::clipboard()->text();
        pLogin->reject();
    };
    QCOMPARE(Run(), 1);
    QCOMPARE(sCopied, QStringLiteral("http://x.example/a-b <i>\u00fc&%1\u202e\"q\"</i>"));
}

QTEST_APPLESS_MAIN(TestGUILoop)
#include "tst_guiloop.moc"
