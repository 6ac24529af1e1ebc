// Every window of the program on a small screen at a larger font, as on a laptop: none needs
// more than the screen has, each opens wholly on it, the parts that give way do and the rest
// stays whole (the room's chat keeps the game's lines); and the Game Info popup opens where
// all of it shows. The suite runs itself again on a screen of a laptop's size.
#include "CFakeWindowManager.h"
#include "CGUI.h"
#include "CGameInfo.h"
#include "CGameRoom.h"
#include "CGameSettings.h"
#include "CLaunchDlg.h"
#include "CLobby.h"
#include "CLobbyLauncher.h"
#include "CLogin.h"
#include "COptions.h"
#include "CTestEnvironment.h"
#include "LaptopScreens.h"
#include "LobbyTestWorld.h"
#include "MyInstantMessenger.h"
#include "PrivateChatDlg.h"
#include "TestBoxes.h"
#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QtMath>

namespace {

using LaptopScreens::FrameOf;
using LaptopScreens::ShownPart;

// The card lobby and a euchre lobby, with a crowd in each and rooms with members.
const QString SCREEN_WORLD = LobbyTest::WORLD
    + QStringLiteral("crowd lobby=\"Room 1\" count=60 rooms=2\n"
                     "lobby name=\"Euchre Parlor\" group=\"Card Games\" host=h port=96 rooms=8 perroom=4 gid=euchre mode=1\n"
                     "player name=Eve quiet=1\n"
                     "room number=1 title=\"Eve's table\" members=Eve\n");

LobbyDescriptor Parlor()
{
    return LobbyTest::Record(QStringLiteral("Euchre Parlor"), QStringLiteral("Card Games"), QStringLiteral("h"), 96,
                             QStringLiteral("euchre"), 1);
}

QString Describe(const QWidget* pWindow, const QRect& frame, const QRect& area)
{
    const QSize least = pWindow->minimumSize().expandedTo(pWindow->minimumSizeHint());
    return QStringLiteral("framed %1,%2 %3x%4, least %5x%6, on %7,%8 %9x%10")
        .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
        .arg(least.width()).arg(least.height())
        .arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height());
}

} // namespace

class tst_laptopscreen : public QObject {
    Q_OBJECT
private:
    CTestEnvironment m_env;

    // The window as the user opens it, each window framed by the manager as it shows; null
    // where it did not open.
    QWidget* Open(const QString& sWindow, CFakeWindowManager& manager)
    {
        QString sError;
        if (!LobbyTest::StartWorld(SCREEN_WORLD, &sError)) {
            qWarning("%s", qPrintable(sError));
            return nullptr;
        }
        const bool bEuchre = sWindow.contains(QLatin1String("euchre"));
        QWidget* pWindow = nullptr;
        if (sWindow == QLatin1String("LoginDialog")) {
            pWindow = new CLogin;
        } else if (sWindow == QLatin1String("LobbyLaunchDialog")) {
            pWindow = new CLobbyLauncher(false);
        } else if (sWindow == QLatin1String("Options")) {
            pWindow = new COptions;
        } else if (sWindow == QLatin1String("PrivateChatDlg")) {
            pWindow = new PrivateChatDlg(QStringLiteral("Ann"), nullptr);
        }
        if (pWindow) {
            pWindow->setAttribute(Qt::WA_DeleteOnClose);
            pWindow->show();
            return pWindow;
        }
        if (sWindow == QLatin1String("Friends")) {
            CGUI::Instance()->ShowFriends();
            return CGUI::Instance()->GetMessenger();
        }
        CLobby* pLobby = LobbyTest::Join(bEuchre ? Parlor() : LobbyTest::Cards());
        if (!pLobby)
            return nullptr;
        manager.Frame(pLobby, FrameOf(pLobby));
        LobbyTest::Tick(2000);
        CloseBoxes();
        if (sWindow == QLatin1String("MainWindow"))
            return pLobby;
        if (sWindow.startsWith(QLatin1String("GameRoom")))
            return LobbyTest::HostRoom(pLobby, 7);
        if (sWindow == QLatin1String("GameInfo")) {
            // From the table view, the window at its least size, where the view has the list's.
            pLobby->resize(1, 1);
            QCoreApplication::processEvents();
            pLobby->mTableView();
            QCoreApplication::processEvents();
            pLobby->glInfoGame(0);
            return pLobby->GetGameInfo();
        }
        if (sWindow == QLatin1String("GameSettings")) {
            const GameDesc desc = pLobby->GetGame(0);
            pWindow = new CGameSettings(pLobby, 0, &desc, nullptr, pLobby);
        } else if (sWindow == QLatin1String("Launch")) {
            pWindow = new CLaunchDlg(pLobby);
        } else if (sWindow == QLatin1String("GoToGame")) {
            pLobby->mGoToGame();
            return pLobby->findChild<QDialog*>(QStringLiteral("GoToGame"));
        }
        if (pWindow)
            pWindow->show();
        return pWindow;
    }

    static void CloseAll()
    {
        if (MyInstantMessenger* pFriends = CGUI::Instance()->GetMessenger())
            pFriends->Exit();
        CloseBoxes();
        LobbyTest::CloseEveryWindow();
    }

private slots:
    void initTestCase() { LobbyTest::StartSuite(); }
    void cleanupTestCase() { CClock::SetSource(nullptr); }
    void init() { m_env.ClearSettings(); }
    void cleanup() { CloseAll(); }

    // On the screen of the run (windowsFitALaptopScreen's), with a window manager's frame: no
    // window needs more than the screen has, and each opens wholly on it, framed.
    void windowsFitTheScreen_data()
    {
        QTest::addColumn<QString>("window");
        for (const char* pWindow : {"LoginDialog", "LobbyLaunchDialog", "Friends", "Options", "PrivateChatDlg",
                                    "MainWindow", "GameRoom", "GameRoom, euchre", "GameInfo", "GameSettings", "Launch",
                                    "GoToGame"})
            QTest::newRow(pWindow) << QString::fromLatin1(pWindow);
    }
    void windowsFitTheScreen()
    {
        QFETCH(QString, window);
        if (!LaptopScreens::IsScreenRun())
            QSKIP("Run on the screens of windowsFitALaptopScreen");
        LobbyTest::CProgramSkin skin;
        CFakeWindowManager manager(60000);
        QPointer<QWidget> pWindow = Open(window, manager);
        QVERIFY(pWindow);
        QCoreApplication::processEvents();
        QVERIFY(pWindow->isVisible());
        const bool bPopup = pWindow->windowFlags().testFlag(Qt::Popup);
        const QMargins frame = bPopup ? QMargins() : FrameOf(pWindow);
        // The lobby window was framed as it opened.
        if (!bPopup && !qobject_cast<CLobby*>(pWindow))
            manager.Frame(pWindow, frame);
        QCoreApplication::processEvents();
        const QRect area = pWindow->screen()->availableGeometry();
        const QRect framed = pWindow->geometry().marginsAdded(frame);
        const QSize least = pWindow->minimumSize().expandedTo(pWindow->minimumSizeHint()).grownBy(frame);
        QVERIFY2(least.width() <= area.width() && least.height() <= area.height(),
                 qPrintable(Describe(pWindow, framed, area)));
        QVERIFY2(area.contains(framed), qPrintable(Describe(pWindow, framed, area)));
        // In the screen's own pixels too, which a scale of a fraction rounds.
        const QSize native = LaptopScreens::NativeScreen();
        const qreal dRatio = pWindow->devicePixelRatioF();
        QVERIFY2(qCeil((framed.right() + 1) * dRatio) <= native.width() && qCeil((framed.bottom() + 1) * dRatio) <= native.height(),
                 qPrintable(Describe(pWindow, framed, area)));

        // At its least size the parts that give way have given way, and what the user
        // needs shows whole.
        if (!bPopup) {
            pWindow->resize(1, 1);
            QCoreApplication::processEvents();
        }
        QList<QWidget*> aWhole;
        if (CLobby* pLobby = qobject_cast<CLobby*>(pWindow))
            aWhole = {pLobby->ChatSend_All, pLobby->Send_All, pLobby->GameList, pLobby->UserList};
        if (CGameRoom* pRoom = qobject_cast<CGameRoom*>(pWindow)) {
            aWhole = {pRoom->Chat, pRoom->ChatSend, pRoom->qpbSend, pRoom->qpbLaunch, pRoom->qpbSettings,
                      pRoom->qpbExit, pRoom->PlayerList};
            // The game's own lines read in the chat: five of them at the least.
            const int iLines = pRoom->Chat->viewport()->height() / pRoom->Chat->fontMetrics().lineSpacing();
            QVERIFY2(iLines >= 5, qPrintable(QStringLiteral("%1 lines").arg(iLines)));
            if (QScrollArea* pBoard = pRoom->findChild<QScrollArea*>(QStringLiteral("BoardGameArea"))) {
                // A board cut in height scrolls to all of it, across whole.
                const QWidget* pTable = pBoard->widget();
                QVERIFY(pBoard->viewport()->width() >= pTable->width());
                QScrollBar* pBar = pBoard->verticalScrollBar();
                QCOMPARE(pBar->maximum(), qMax(0, pTable->height() - pBoard->viewport()->height()));
                // Its middle in sight, where the cards are played.
                QCOMPARE(pBar->value(), pBar->maximum() / 2);
                aWhole << pBoard;
            }
        }
        if (CGameInfo* pInfo = qobject_cast<CGameInfo*>(pWindow)) {
            // The table view it was opened from shows its rooms.
            const QScrollArea* pTables = pInfo->GetLobby()->TableView;
            QVERIFY(pTables->widget()->width() > 0 && pTables->widget()->height() > 0);
            QVERIFY(!pTables->widget()->visibleRegion().isEmpty());
        }
        for (const QWidget* pWidget : std::as_const(aWhole))
            QVERIFY2(ShownPart(pWidget) == QRect(pWidget->mapTo(pWindow, QPoint()), pWidget->size())
                         && pWidget->isVisible(),
                     qPrintable(pWidget->objectName()));
    }

    // The laptop's and the netbook's screens (LaptopScreens).
    void windowsFitALaptopScreen_data() { LaptopScreens::AddScreens(); }
    void windowsFitALaptopScreen()
    {
        if (LaptopScreens::IsScreenRun())
            QSKIP("This run is the one on a laptop's screen");
        const QString sFailed = LaptopScreens::RunOnScreen({QStringLiteral("windowsFitTheScreen")});
        QVERIFY2(sFailed.isEmpty(), qPrintable(sFailed));
    }
};

QTEST_MAIN(tst_laptopscreen)

#include "tst_laptopscreen.moc"
