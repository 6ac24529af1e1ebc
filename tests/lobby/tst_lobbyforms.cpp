// The lobby window's forms, its splitter, the table view's content widget and the
// status report, on their own; and every dialog's texts whole in the program's skin.
#include "AddFriendDlg.h"
#include "AddFriendToGroupDlg.h"
#include "CGUI.h"
#include "CGameInfo.h"
#include "CGameRoom.h"
#include "CGameSettings.h"
#include "CLaunchDlg.h"
#include "CLobby.h"
#include "CLobbyLauncher.h"
#include "CLogin.h"
#include "COptions.h"
#include "CPlayerList.h"
#include "CSplitter.h"
#include "CStatusReport.h"
#include "CTestEnvironment.h"
#include "FatalChild.h"
#include "FieldText.h"
#include "FlowLayout.h"
#include "IPlatform.h"
#include "MyInstantMessenger.h"
#include "MyTreeView.h"
#include "LobbyTestWorld.h"
#include "MoveFriendDlg.h"
#include "NewGroupDlg.h"
#include "PrivateChatDlg.h"
#include "RenameGroupDlg.h"
#include "TestBoxes.h"
#include "TextCuts.h"
#include "ui_GameInfo.h"
#include "ui_GoToGame.h"
#include "ui_MainWindow.h"
#include "ui_Password.h"
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QStyle>
#include <QCursor>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSplitter>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <climits>

namespace {

const QString NON_ASCII = QString::fromUtf8("Grüße ✓ Ελλάδα 😀 Zoë");
const QString HOSTILE = QStringLiteral("<b>Tom & \"Jerry\"</b> %1 &amp; <i>x");
// Words no line holds, as long as a description field takes.
const QString LONG_WORD = QString(256, QLatin1Char('W'));
const QString LONG_NON_ASCII = QString::fromUtf8("Grüße😀Ελλάδαe\u0301").repeated(20);
const QString LONG_HOSTILE = QStringLiteral("<b>&amp;\"%1</b>&").repeated(20);
const QString LONG_LINK = QStringLiteral("http://example.com/") + QString(237, QLatin1Char('w'));
// A name with a mark that turns the rest of a line around.
const QString HOSTILE_NAME = HOSTILE + QChar(0x202E) + QStringLiteral("evE");

// A text as a value of the service's world, within its quotes.
QString Quoted(QString sText)
{
    sText.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    sText.replace(QLatin1String("\""), QLatin1String("\\\""));
    return sText;
}

} // namespace

class tst_lobbyforms : public QObject {
    Q_OBJECT
private:
    CTestEnvironment m_env;

    // A dialog of the program as its owner opens it, showing the caller's text where it
    // shows one; the lobby window for those that belong to it.
    QWidget* OpenDialog(const QString& sDialog, const QString& sText, CLobby* pLobby)
    {
        const QStringList aGroups({QStringLiteral("Main"), sText.isEmpty() ? QStringLiteral("Pals") : sText});
        QWidget* pDialog = nullptr;
        if (sDialog.startsWith(QLatin1String("MainWindow"))) {
            // The lobby window itself, its list holding the user's own room too; the
            // caller's text a player's name in its player list.
            if (sDialog.contains(QLatin1String("hosting")))
                LobbyTest::HostRoom(pLobby, 4);
            pLobby->activateWindow();
            // Once the list has shown the players' arrivals.
            LobbyTest::Tick(2000);
            const bool bListed = sText.isEmpty()
                || !pLobby->UserList->findItems(sText, Qt::MatchContains | Qt::MatchRecursive, 1).isEmpty();
            return bListed ? pLobby : nullptr;
        } else if (sDialog == QLatin1String("Friends")) {
            // The friends window, the caller's text a friend's name and group in its list.
            const QString sQuoted = Quoted(sText);
            CGUI::Instance()->SetImHost(QStringLiteral("im.test"));
            CGUI::Instance()->SetImPort(5222);
            if (!NaviroControl::ExtendScenario(QStringLiteral("messenger im.test 5222\n"
                                                              "friend name=\"%1\" group=\"%1\" presence=0\n")
                                                   .arg(sQuoted)))
                return nullptr;
            // At the size of a first start, not the one the last row's window stored.
            m_env.ClearSettings();
            CGUI::Instance()->ShowFriends();
            MyInstantMessenger* pFriends = CGUI::Instance()->GetMessenger();
            // Connected at the first tick, the list there once the service's login delay is over.
            for (const int iMilliseconds : {0, 100, 100}) {
                NaviroControl::Advance(iMilliseconds);
                pFriends->GetTreeView()->Timer();
            }
            return sText.isEmpty() || pFriends->GetTreeView()->GetFriendRow(sText) ? pFriends : nullptr;
        } else if (sDialog == QLatin1String("GoToGame")) {
            pLobby->mGoToGame();
            pDialog = pLobby->findChild<QDialog*>(QStringLiteral("GoToGame"));
        } else if (sDialog == QLatin1String("Password")) {
            pDialog = pLobby->findChild<QDialog*>(QStringLiteral("Password"));
        } else if (sDialog == QLatin1String("GameSettings")) {
            const GameDesc desc = pLobby->GetGame(0);
            pDialog = new CGameSettings(pLobby, 0, &desc, nullptr, pLobby);
        } else if (sDialog == QLatin1String("GameInfo")) {
            GameDesc desc = pLobby->GetGame(0);
            FieldText::Write(desc.description, sText);
            pLobby->GameDescription(0, &desc);
            pLobby->glInfoGame(0);
            pDialog = pLobby->GetGameInfo();
        } else if (sDialog.startsWith(QLatin1String("GameRoom"))) {
            // Hosting an empty room (the caller's text its title and description), or
            // joining Ann's as a member; the host counting down to the launch.
            const bool bJoin = sDialog.startsWith(QLatin1String("GameRoom, joined"));
            const int iGame = bJoin ? 0 : 2;
            if (bJoin && !sText.isEmpty()) {
                GameDesc desc = pLobby->GetGame(iGame);
                FieldText::Write(desc.title, sText);
                FieldText::Write(desc.description, sText);
                pLobby->GameDescription(iGame, &desc);
            }
            pLobby->glLaunchGame(iGame);
            LobbyTest::Tick();
            CGameRoom* pRoom = pLobby->GetGameRoom();
            if (pRoom && !bJoin && !sText.isEmpty()) {
                GameDesc desc = pRoom->GetGameDesc();
                FieldText::Write(desc.title, sText);
                FieldText::Write(desc.description, sText);
                pRoom->GameDescription(&desc);
            }
            if (pRoom && sDialog == QLatin1String("GameRoom, counting down"))
                pRoom->qpbLaunch->click();
            // The room is the lobby's: it goes with it.
            return pRoom;
        } else if (sDialog == QLatin1String("PrivateChatDlg")) {
            pDialog = new PrivateChatDlg(sText.isEmpty() ? QStringLiteral("Ann") : sText, nullptr);
        } else if (sDialog == QLatin1String("Launch")) {
            CLaunchDlg* pLaunch = new CLaunchDlg(pLobby);
            if (!sText.isEmpty())
                pLaunch->SetStatus(sText);
            pDialog = pLaunch;
        } else if (sDialog == QLatin1String("ProgressStatus")) {
            CStatusReport* pReport = new CStatusReport(pLobby);
            pReport->SetStatus(40, sText);
            pDialog = pReport;
        } else if (sDialog == QLatin1String("Options")) {
            pDialog = new COptions;
        } else if (sDialog == QLatin1String("LoginDialog")) {
            pDialog = new CLogin;
        } else if (sDialog == QLatin1String("LobbyLaunchDialog")) {
            pDialog = new CLobbyLauncher(false);
        } else if (sDialog == QLatin1String("AddFriendDlg")) {
            pDialog = new AddFriendDlg(aGroups, nullptr, Qt::Tool);
        } else if (sDialog == QLatin1String("AddFriendToGroupDlg")) {
            pDialog = new AddFriendToGroupDlg(nullptr);
        } else if (sDialog == QLatin1String("MoveFriendDlg")) {
            pDialog = new MoveFriendDlg(aGroups, nullptr, Qt::Tool);
        } else if (sDialog == QLatin1String("NewGroupDlg")) {
            pDialog = new NewGroupDlg(nullptr, Qt::Tool);
        } else if (sDialog == QLatin1String("RenameGroupDlg")) {
            pDialog = new RenameGroupDlg(sText.isEmpty() ? QStringLiteral("Pals") : sText, nullptr, Qt::Tool);
        }
        if (pDialog) {
            pDialog->setAttribute(Qt::WA_DeleteOnClose, false);
            pDialog->show();
        }
        return pDialog;
    }

    // Opens the dialog over a fresh lobby window and notes what of its texts is cut, on
    // each page of a tabbed one; under KAVORIA_SCREENSHOT_DIR it saves its picture too.
    // The test world's card lobby, joined and its first boxes closed; null when the world
    // does not start.
    // With bRated the lobby is a rated one, its player lists showing ratings; its room 3 is
    // for a clan the user is not in. sMore adds to the world.
    static CLobby* OpenCards(bool bRated = false, const QString& sMore = QString())
    {
        QString sError;
        const QString sWorld = LobbyTest::WORLD
            + QStringLiteral("player lobby=\"Room 1\" name=Eve clan=\"[KV]\" quiet=1\n"
                             "room lobby=\"Room 1\" number=3 title=\"Clan table\" clanonly=1 members=Eve\n")
            + sMore;
        if (!LobbyTest::StartWorld(sWorld, &sError)) {
            qWarning("%s", qPrintable(sError));
            return nullptr;
        }
        LobbyDescriptor record = LobbyTest::Cards();
        record.rated = bRated ? 1 : 0;
        CLobby* pLobby = LobbyTest::Join(record);
        LobbyTest::Tick(200);
        CloseBoxes();
        return pLobby;
    }
    void Measure(const QString& sDialog, const QString& sText, const QString& sFont, QStringList& aCuts)
    {
        // The lobby window's player list holds more players than it shows at once, the
        // caller's text one of them, so that its scroll bar takes a side of it.
        QString sPlayers;
        if (sDialog.startsWith(QLatin1String("MainWindow"))) {
            sPlayers = QStringLiteral("crowd lobby=\"Room 1\" count=40\n");
            if (!sText.isEmpty())
                sPlayers += QStringLiteral("player lobby=\"Room 1\" name=\"%1\" quiet=1\n").arg(Quoted(sText));
        }
        CLobby* pLobby = OpenCards(sDialog.contains(QLatin1String("rated lobby")), sPlayers);
        QVERIFY(pLobby);
        QPointer<QWidget> pDialog = OpenDialog(sDialog, sText, pLobby);
        QVERIFY(pDialog);
        QCoreApplication::processEvents();
        const QList<QTabWidget*> aTabs = pDialog->findChildren<QTabWidget*>();
        QTabWidget* pTabs = aTabs.isEmpty() ? nullptr : aTabs.first();
        // As it opens, then as small as the user can make it; one size for every page.
        for (const bool bLeast : {false, true}) {
            if (bLeast)
                pDialog->resize(1, 1);
            QSize first;
            for (int iPage = 0; iPage < (pTabs ? pTabs->count() : 1); ++iPage) {
                if (pTabs)
                    pTabs->setCurrentIndex(iPage);
                QCoreApplication::processEvents();
                if (iPage == 0)
                    first = pDialog->size();
                else if (pDialog->size() != first)
                    aCuts << QStringLiteral("%1x%2 on page \"%3\", %4x%5 on the first")
                                 .arg(pDialog->width()).arg(pDialog->height()).arg(pTabs->tabText(iPage))
                                 .arg(first.width()).arg(first.height());
                for (const QString& sCut : TextCuts(pDialog))
                    aCuts << (bLeast ? QStringLiteral("at %1x%2: %3").arg(pDialog->width()).arg(pDialog->height()).arg(sCut) : sCut);
            }
        }
        const QString sShots = qEnvironmentVariable("KAVORIA_SCREENSHOT_DIR");
        if (!sShots.isEmpty()) {
            QString sTag = QString::fromLatin1(QTest::currentDataTag()) + QLatin1Char('-') + sFont;
            const QString sName = QStringLiteral("dialog-%1.png").arg(sTag.replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("-")));
            QVERIFY(pDialog->grab().save(QDir(sShots).filePath(sName)));
        }
        if (MyInstantMessenger* pFriends = qobject_cast<MyInstantMessenger*>(pDialog)) {
            pFriends->Exit();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } else if (pDialog != pLobby && pDialog->parent() != pLobby && !qobject_cast<CGameRoom*>(pDialog)) {
            delete pDialog;
        }
        CloseBoxes();
        LobbyTest::CloseLobbies();
    }

private slots:
    void initTestCase() { LobbyTest::StartSuite(); }
    void cleanupTestCase() { CClock::SetSource(nullptr); }

    // Every label, button and spin box of every dialog shows its whole text in the program's
    // skin and fonts, the caller's texts too: the forms' sizes are the least they take.
    void dialogsShowWholeTexts_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("text");
        // A private chat shows its partner's name in its title only.
        for (const char* pDialog : {"MainWindow", "MainWindow, hosting", "MainWindow, rated lobby", "GoToGame",
                                    "Password", "GameSettings", "Options", "LoginDialog", "LobbyLaunchDialog",
                                    "AddFriendDlg", "AddFriendToGroupDlg", "NewGroupDlg", "PrivateChatDlg",
                                    "GameRoom, joined", "GameRoom, joined, rated lobby", "GameRoom, counting down"})
            QTest::newRow(pDialog) << QString::fromLatin1(pDialog) << QString();
        for (const char* pDialog :
             {"GameInfo", "ProgressStatus", "MoveFriendDlg", "RenameGroupDlg", "GameRoom", "Friends"}) {
            QTest::addRow("%s", pDialog) << QString::fromLatin1(pDialog) << QStringLiteral("Come and play");
            QTest::addRow("%s, non-ASCII", pDialog) << QString::fromLatin1(pDialog) << NON_ASCII;
            QTest::addRow("%s, hostile", pDialog) << QString::fromLatin1(pDialog) << HOSTILE;
        }
        QTest::newRow("MainWindow, a player with a non-ASCII name") << "MainWindow" << NON_ASCII;
        QTest::newRow("MainWindow, a player with a hostile name") << "MainWindow" << HOSTILE_NAME;
        QTest::newRow("MainWindow, rated lobby, a player with a hostile name")
            << "MainWindow, rated lobby" << HOSTILE_NAME;
        QTest::newRow("GameInfo, one long word") << "GameInfo" << LONG_WORD;
        QTest::newRow("GameInfo, one long non-ASCII word") << "GameInfo" << LONG_NON_ASCII;
        QTest::newRow("GameInfo, one long hostile word") << "GameInfo" << LONG_HOSTILE;
        QTest::newRow("GameInfo, one long link") << "GameInfo" << LONG_LINK;
        QTest::newRow("GameRoom, one long word") << "GameRoom" << LONG_WORD;
        QTest::newRow("Launch") << "Launch" << QString();
        QTest::newRow("Launch, game exited")
            << "Launch" << "Game was exited -- press resume to return to the lobby.";
        QTest::newRow("Launch, non-ASCII") << "Launch" << NON_ASCII;
        QTest::newRow("Launch, hostile") << "Launch" << HOSTILE;
    }
    void dialogsShowWholeTexts()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, text);
        LobbyTest::CProgramSkin skin;
        const QFont desktop = QApplication::font();
        QStringList aCuts;
        // The desktop's font, then a larger one as another desktop may set.
        for (const qreal dScale : {1.0, 1.5}) {
            QFont font = desktop;
            font.setPointSizeF(desktop.pointSizeF() * dScale);
            QApplication::setFont(font);
            QStringList aShown;
            Measure(dialog, text, QStringLiteral("%1pt").arg(font.pointSizeF()), aShown);
            for (const QString& sCut : std::as_const(aShown))
                aCuts << QStringLiteral("%1pt: %2").arg(font.pointSizeF()).arg(sCut);
        }
        QApplication::setFont(desktop);
        QVERIFY2(aCuts.isEmpty(), qPrintable(aCuts.join(QStringLiteral("; "))));
    }

    // The same at 120 dots an inch with the scale kept at 1, as a desktop's font setting
    // gives: the style sheet's fonts set in points and the style's measures grow with it,
    // which a larger application font does not show. Qt reads the resolution only as it
    // starts, so the suite measures in a second run of itself.
    void dialogsShowWholeTextsAt120Dpi()
    {
        if (qEnvironmentVariableIsSet("QT_FONT_DPI"))
            QSKIP("This run is the one at 120 dots an inch");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_FONT_DPI"), QStringLiteral("120"));
        environment.insert(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"), QStringLiteral("0"));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("dialogsShowWholeTexts")});
        QVERIFY(child.waitForFinished(240000));
        const QStringList aLines = QString::fromLocal8Bit(child.readAll()).split(QLatin1Char('\n'));
        const QStringList aFailed = aLines.filter(QRegularExpression(QStringLiteral("^FAIL!|^Totals")));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 qPrintable(aFailed.join(QLatin1Char('\n'))));
    }

    // A stored place and size, whatever the settings file says, gives a window wholly on the
    // available screen, no larger than it and no smaller than the window's minimum; and
    // what the window stores again at its end reads back the same.
    void storedPlacesLandOnTheScreen_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("stored");
        const QString sMin = QString::number(INT_MIN), sMax = QString::number(INT_MAX);
        const struct {
            const char* pName;
            QStringList aValues; // pos.x, pos.y, size.x, size.y
        } aCases[] = {
            {"negative", {"-300", "-200", "-50", "-40"}},
            {"zero", {"0", "0", "0", "0"}},
            {"INT_MIN", {sMin, sMin, sMin, sMin}},
            {"INT_MAX", {sMax, sMax, sMax, sMax}},
            {"beyond int", {"99999999999", "-99999999999", "99999999999", "99999999999"}},
            {"off the left", {"-5000", "100", "300", "250"}},
            {"off the right", {"5000", "100", "300", "250"}},
            {"off the top", {"100", "-5000", "300", "250"}},
            {"off the bottom", {"100", "5000", "300", "250"}},
            {"larger than the screen", {"-1", "-1", "32767", "32767"}},
            {"across the right edge", {"700", "500", "400", "300"}},
            {"not numbers", {"left", "1e3", "12px", ""}},
            {"non-ASCII", {QString::fromUtf8("Zoë"), QString::fromUtf8("٣٠٠"), QString::fromUtf8("５００"), "x"}},
            {"hostile", {"<b>%1</b>", "&amp;", QString::fromUtf8("\"7\u202E"), "%n"}},
        };
        for (const char* pGroup : {"WM", "GRDLG", "IMDLG", "PVTDLG"})
            for (const auto& stored : aCases)
                QTest::addRow("%s, %s", pGroup, stored.pName) << QString::fromLatin1(pGroup) << stored.aValues;
    }
    void storedPlacesLandOnTheScreen()
    {
        QFETCH(QString, group);
        QFETCH(QStringList, stored);
        m_env.ClearSettings();
        IPlatform* pPlatform = m_env.GetPlatform();
        const QByteArray aGroup = group.toLatin1();
        const char* const apKeys[] = {"pos.x", "pos.y", "size.x", "size.y"};
        for (int i = 0; i < 4; ++i)
            pPlatform->SetString(aGroup.constData(), apKeys[i], stored.at(i).toUtf8().constData());
        QPointer<QWidget> pWindow;
        // A failing row leaves nothing open that would store its place over the next row's.
        const auto fnCloseAll = [&pWindow] {
            if (MyInstantMessenger* pFriends = CGUI::Instance()->GetMessenger())
                pFriends->Exit();
            if (qobject_cast<PrivateChatDlg*>(pWindow))
                delete pWindow.data();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            CloseBoxes();
            LobbyTest::CloseLobbies();
        };
        const auto closeAll = qScopeGuard(fnCloseAll);
        CLobby* pLobby = OpenCards();
        QVERIFY(pLobby);
        if (group == QLatin1String("WM")) {
            pWindow = pLobby;
        } else if (group == QLatin1String("GRDLG")) {
            pWindow = LobbyTest::HostRoom(pLobby, 2);
        } else if (group == QLatin1String("IMDLG")) {
            CGUI::Instance()->ShowFriends();
            pWindow = CGUI::Instance()->GetMessenger();
        } else {
            pWindow = new PrivateChatDlg(QStringLiteral("Ann"), nullptr);
            pWindow->show();
        }
        QVERIFY(pWindow);
        QCoreApplication::processEvents();
        QVERIFY(pWindow->isVisible());
        const QRect area = pWindow->screen()->availableGeometry();
        const QString sPlace = QStringLiteral("%1,%2 %3x%4 in %5x%6, minimum %7x%8")
                                   .arg(pWindow->x()).arg(pWindow->y()).arg(pWindow->frameGeometry().width())
                                   .arg(pWindow->frameGeometry().height()).arg(area.width()).arg(area.height())
                                   .arg(pWindow->minimumWidth()).arg(pWindow->minimumHeight());
        QVERIFY2(area.contains(pWindow->frameGeometry()), qPrintable(sPlace));
        QVERIFY2(pWindow->width() >= pWindow->minimumSizeHint().width()
                     && pWindow->height() >= pWindow->minimumSizeHint().height(), qPrintable(sPlace));
        const QRect shown(pWindow->pos(), pWindow->size());
        const bool bPlace = group == QLatin1String("WM") || group == QLatin1String("IMDLG");

        // The window's end stores what it had, read back as it stood.
        pWindow->close();
        fnCloseAll();
        QVERIFY(!pWindow);
        QCOMPARE(QSize(pPlatform->GetInt(aGroup.constData(), "size.x", -1), pPlatform->GetInt(aGroup.constData(), "size.y", -1)),
                 shown.size());
        if (bPlace)
            QCOMPARE(QPoint(pPlatform->GetInt(aGroup.constData(), "pos.x", -1), pPlatform->GetInt(aGroup.constData(), "pos.y", -1)),
                     shown.topLeft());
    }

    // A second lobby window opened while another is shown stands where the first stays in
    // sight: on the screen, never at its place nor over its title bar, and clear of it where
    // the screen has room for both; none over the pointer. Sizes and places come from the
    // windows and the screen.
    void secondLobbyStandsClearOfTheFirst_data()
    {
        QTest::addColumn<bool>("storedPlace");
        QTest::addColumn<bool>("leastSize");
        QTest::newRow("fresh settings") << false << false;
        QTest::newRow("a stored place") << true << false;
        QTest::newRow("a stored place and the least size") << true << true;
    }
    void secondLobbyStandsClearOfTheFirst()
    {
        QFETCH(bool, storedPlace);
        QFETCH(bool, leastSize);
        m_env.ClearSettings();
        const auto closeAll = qScopeGuard([] {
            CloseBoxes();
            LobbyTest::CloseLobbies();
        });
        IPlatform* pPlatform = m_env.GetPlatform();
        if (storedPlace) {
            pPlatform->SetInt("WM", "pos.x", 0);
            pPlatform->SetInt("WM", "pos.y", 0);
        }
        CLobby* pFirst = OpenCards();
        QVERIFY(pFirst);
        if (leastSize) {
            const QSize least = pFirst->minimumSizeHint().expandedTo(pFirst->minimumSize());
            pFirst->resize(least);
            pPlatform->SetInt("WM", "size.x", least.width());
            pPlatform->SetInt("WM", "size.y", least.height());
        }
        QVERIFY(QTest::qWaitForWindowExposed(pFirst));
        const QPoint pointerWas = QCursor::pos();
        const auto pointerBack = qScopeGuard([pointerWas] { QCursor::setPos(pointerWas); });
        // The user just opened the second from the first's menu.
        const QPoint pointer = pFirst->frameGeometry().topLeft() + QPoint(10, 10);
        QCursor::setPos(pointer);
        CLobby* pSecond = LobbyTest::Join(LobbyTest::Cards());
        QVERIFY(pSecond && pSecond != pFirst);
        LobbyTest::Tick(200);
        CloseBoxes();
        QVERIFY(QTest::qWaitForWindowExposed(pSecond));
        const QRect first = pFirst->frameGeometry(), second = pSecond->frameGeometry();
        const QRect area = pFirst->screen()->availableGeometry();
        const QString sAt = QStringLiteral("%1,%2 %3x%4 and %5,%6 %7x%8 in %9x%10")
                                .arg(first.x()).arg(first.y()).arg(first.width()).arg(first.height())
                                .arg(second.x()).arg(second.y()).arg(second.width()).arg(second.height())
                                .arg(area.width()).arg(area.height());
        QVERIFY2(area.contains(second), qPrintable(sAt));
        QVERIFY2(second.topLeft() != first.topLeft(), qPrintable(sAt));
        QVERIFY2(!second.contains(pointer), qPrintable(sAt));
        const int iTitle = pSecond->style()->pixelMetric(QStyle::PM_TitleBarHeight);
        QVERIFY2(!second.intersects(QRect(first.topLeft(), QSize(first.width(), iTitle))), qPrintable(sAt));
        const bool bRoom = first.width() + second.width() <= area.width() || first.height() + second.height() <= area.height();
        QVERIFY2(!bRoom || !second.intersects(first), qPrintable(sAt));
    }

    void mainWindowForm()
    {
        QMainWindow window;
        Ui::MainWindow form;
        form.setupUi(&window);
        QCOMPARE(window.objectName(), QStringLiteral("MainWindow"));
        QCOMPARE(window.size(), QSize(819, 639));
        QCOMPARE(form.GameList->columnCount(), 10);
        QCOMPARE(form.GameList->rowCount(), 75);
        QStringList aHeaders;
        for (int i = 0; i < 10; ++i)
            aHeaders << form.GameList->horizontalHeaderItem(i)->text();
        QCOMPARE(aHeaders, QStringList({"#", "Game Title", "Players", "Host/Join", "Info", "GP", "GR", "CO", "AC",
                                        "Dummy"}));
        QStringList aTabs;
        for (int i = 0; i < form.ChatTab->count(); ++i)
            aTabs << form.ChatTab->widget(i)->objectName() + QLatin1Char('=') + form.ChatTab->tabText(i);
        QCOMPARE(aTabs, QStringList({"All=All", "Lobby=Lobby", "Clan=Clan", "Sys=System"}));
        QCOMPARE(form.ChatTab->currentIndex(), 0);
        QCOMPARE(form.splitter_2->widget(1), static_cast<QWidget*>(form.UserList));
        QCOMPARE(form.UserList->columnCount(), 3);
        QCOMPARE(form.UserList->headerItem()->text(2), QStringLiteral("Rating"));
        QCOMPARE(form.splitter->widget(0), static_cast<QWidget*>(form.GameList));
        QCOMPARE(form.splitter->widget(1), static_cast<QWidget*>(form.ChatTab));
        QCOMPARE(form.advertisement->minimumSize(), QSize(234, 85));
        QCOMPARE(form.advertisement->maximumSize(), QSize(234, 85));
        QCOMPARE(form.Send_Sys->text(), QStringLiteral("Send"));
        QList<QAction*> aMenus = form.menubar->actions();
        QCOMPARE(aMenus.size(), 3);
        // Each with the mnemonic of its first letter (Alt+F, Alt+O, Alt+H), shown as before.
        QCOMPARE(aMenus[0]->text() + aMenus[1]->text() + aMenus[2]->text(), QStringLiteral("&File&Options&Help"));
        QStringList aBar;
        for (QAction* pAction : form.toolBar->actions())
            aBar << (pAction->isSeparator() ? QStringLiteral("|") : pAction->objectName());
        QCOMPARE(aBar, QStringList({"actionLobby_Launcher", "|", "actionFriends", "|", "actionSettings", "|",
                                    "actionQuick_Host", "actionQuick_Join", "|", "actionGo_To_Game",
                                    "actionList_View", "actionTable_View"}));
        QCOMPARE(form.actionTessaly->text(), QStringLiteral("Tessaly"));
        // A second translation pass keeps a larger list as it is.
        form.GameList->setRowCount(90);
        form.retranslateUi(&window);
        QCOMPARE(form.GameList->rowCount(), 90);
    }

    void mainWindowKeepsItsName()
    {
        QMainWindow window;
        window.setObjectName(QStringLiteral("Mine"));
        Ui::MainWindow form;
        form.setupUi(&window);
        QCOMPARE(window.objectName(), QStringLiteral("Mine"));
    }

    void goToGameForm()
    {
        QDialog dialog;
        Ui::GoToGame form;
        form.setupUi(&dialog);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Go To Game"));
        QCOMPARE(dialog.size(), QSize(175, 41));
        QCOMPARE(form.GameNum->prefix(), QStringLiteral("Game "));
        QCOMPARE(form.GameNum->value(), 1);
        form.GameNum->setValue(0);
        QCOMPARE(form.GameNum->value(), 1);
        form.GameNum->setValue(99);
        QCOMPARE(form.GameNum->value(), 75);
        QCOMPARE(form.qpbJoin->text(), QStringLiteral("Join Game"));
        // The form's sizes are the least the widgets take, side by side.
        QCOMPARE(form.GameNum->minimumSize(), QSize(71, 22));
        QCOMPARE(form.qpbJoin->minimumSize(), QSize(75, 23));
        dialog.show();
        QVERIFY(dialog.width() >= 175 && dialog.height() >= 41);
        QCOMPARE(form.GameNum->x(), 10);
        QCOMPARE(form.qpbJoin->x(), form.GameNum->geometry().right() + 10);
    }

    void passwordForm()
    {
        QDialog dialog;
        Ui::Password form;
        form.setupUi(&dialog);
        QCOMPARE(dialog.objectName(), QStringLiteral("Password"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Enter Password"));
        QCOMPARE(form.lblPassword->alignment(), Qt::AlignCenter);
        // The form's sizes are the least the widgets take: the label over the line edit
        // and the button beside it.
        QCOMPARE(form.lblPassword->minimumSize(), QSize(301, 16));
        QCOMPARE(form.lePassword->minimumSize(), QSize(221, 20));
        QCOMPARE(form.pbEnter->minimumSize(), QSize(75, 23));
        dialog.show();
        QCOMPARE(form.lblPassword->pos(), QPoint(10, 0));
        QCOMPARE(form.lePassword->x(), 10);
        QVERIFY(form.lePassword->y() >= form.lblPassword->geometry().bottom() + 4);
        QCOMPARE(form.pbEnter->x(), form.lePassword->geometry().right() + 10);
        QApplication::setActiveWindow(&dialog);
        form.lePassword->setFocus();
        QTest::keyClick(form.lePassword, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form.pbEnter));
    }

    void gameInfoForm()
    {
        QDialog dialog;
        dialog.setObjectName(QStringLiteral("GameInfo"));
        Ui::GameInfo form;
        form.setupUi(&dialog);
        QCOMPARE(dialog.size(), QSize(210, 227));
        QCOMPARE(dialog.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(form.GameInfoDesc->text(), QStringLiteral("text here"));
        // The description is as tall as its text, within the popup's width.
        QCOMPARE(form.GameInfoDesc->maximumSize(), QSize(197, QWIDGETSIZE_MAX));
        QCOMPARE(form.UserList->minimumSize(), QSize(200, 200));
        QCOMPARE(form.UserList->maximumWidth(), 202);
        QVERIFY(form.UserList->isSortingEnabled());
        QCOMPARE(form.UserList->headerItem()->text(0), QStringLiteral("Ping"));
    }

    void splitterKeepsTheListWidth()
    {
        QWidget window;
        CSplitter* pSplitter = new CSplitter(&window);
        QWidget* pMain = new QWidget;
        CPlayerList* pList = new CPlayerList;
        pList->setObjectName(QStringLiteral("UserList"));
        pSplitter->addWidget(pMain);
        pSplitter->addWidget(pList);
        pSplitter->resize(800, 400);
        window.show();
        QCoreApplication::processEvents();
        QCOMPARE(pSplitter->sizes().at(1), 211);
        QCOMPARE(pSplitter->sizes().at(0), pSplitter->contentsRect().width() - 211 - pSplitter->handleWidth());
        // The user drags the handle; the window then grows and shrinks.
        pSplitter->setSizes({500, 250});
        const int iList = pSplitter->sizes().at(1);
        for (int iWidth : {1000, 700, 900}) {
            pSplitter->resize(iWidth, 400);
            QCoreApplication::processEvents();
            QCOMPARE(pSplitter->sizes().at(1), iList);
        }
    }

    // A window squeezed to its least size keeps every pane usable, and grown again gives
    // each pane back the share it had.
    void panesComeBackWhenTheWindowGrows_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("view");
        QTest::newRow("lobby, list view") << "lobby" << 0;
        QTest::newRow("lobby, table view") << "lobby" << 1;
        QTest::newRow("room") << "room" << 0;
    }
    void panesComeBackWhenTheWindowGrows()
    {
        QFETCH(QString, window);
        QFETCH(int, view);
        m_env.ClearSettings();
        m_env.GetPlatform()->SetInt("User", "View", view);
        const auto closeAll = qScopeGuard([] {
            CloseBoxes();
            LobbyTest::CloseLobbies();
        });
        CLobby* pLobby = OpenCards();
        QVERIFY(pLobby);
        QWidget* pWindow = pLobby;
        if (window == QLatin1String("room"))
            pWindow = LobbyTest::HostRoom(pLobby, 2);
        QVERIFY(pWindow);
        const auto panes = [pWindow] {
            QStringList aPanes;
            for (const QSplitter* pSplitter : pWindow->findChildren<QSplitter*>()) {
                if (pSplitter->window() != pWindow || !pSplitter->isVisible())
                    continue;
                const bool bAcross = pSplitter->orientation() == Qt::Horizontal;
                for (int i = 0; i < pSplitter->count(); ++i) {
                    const QWidget* pPane = pSplitter->widget(i);
                    if (pPane->isHidden())
                        continue;
                    const int iSize = bAcross ? pPane->width() : pPane->height();
                    const QSize least = pPane->minimumSize().expandedTo(pPane->minimumSizeHint());
                    const int iLeast = qMax(bAcross ? least.width() : least.height(), 1);
                    aPanes << QStringLiteral("%1 %2%3").arg(pPane->objectName()).arg(iSize).arg(iSize < iLeast ? QStringLiteral(" < %1").arg(iLeast) : QString());
                }
            }
            return aPanes;
        };
        pWindow->resize(760, 700);
        QCoreApplication::processEvents();
        const QStringList aBefore = panes();
        QVERIFY(!aBefore.isEmpty());
        pWindow->resize(1, 1);
        QCoreApplication::processEvents();
        const QStringList aSmall = panes();
        pWindow->resize(760, 700);
        QCoreApplication::processEvents();
        QCOMPARE(panes(), aBefore);
        QVERIFY2(aSmall.filter(QStringLiteral(" < ")).isEmpty(), qPrintable(aSmall.join(QStringLiteral(", "))));
    }

    // However narrow the lobby window, every command of its tool bar shows as a button or
    // the bar's overflow button shows, where the rest wait.
    void toolBarHidesNothingUnsaid_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<qreal>("fontScale");
        for (const qreal dScale : {1.0, 1.5}) {
            QTest::addRow("the least width, font x%.1f", dScale) << 1 << dScale;
            QTest::addRow("the default width, font x%.1f", dScale) << 807 << dScale;
        }
    }
    void toolBarHidesNothingUnsaid()
    {
        QFETCH(int, width);
        QFETCH(qreal, fontScale);
        LobbyTest::CProgramSkin skin;
        const QFont desktop = QApplication::font();
        QFont font = desktop;
        font.setPointSizeF(desktop.pointSizeF() * fontScale);
        QApplication::setFont(font);
        const auto restoreFont = qScopeGuard([desktop] { QApplication::setFont(desktop); });
        const auto closeAll = qScopeGuard([] {
            CloseBoxes();
            LobbyTest::CloseLobbies();
        });
        CLobby* pLobby = OpenCards();
        QVERIFY(pLobby);
        pLobby->resize(width, pLobby->height());
        QCoreApplication::processEvents();
        QToolBar* pBar = pLobby->toolBar;
        const QToolButton* pMore = pBar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        const bool bMore = pMore && pMore->isVisible() && pBar->rect().contains(pMore->geometry());
        QStringList aHidden;
        for (QAction* pAction : pBar->actions()) {
            const QWidget* pButton = pBar->widgetForAction(pAction);
            if (!pAction->isSeparator() && (!pButton || !pButton->isVisible() || !pBar->rect().contains(pButton->geometry())))
                aHidden << pAction->objectName();
        }
        QVERIFY2(aHidden.isEmpty() || bMore,
                 qPrintable(QStringLiteral("%1 wide, hidden without a sign: %2").arg(pLobby->width()).arg(aHidden.join(QStringLiteral(", ")))));
        if (aHidden.isEmpty())
            return;
        // The overflow button is seen: its sign stands out from the bar behind it.
        const QImage shot = pBar->grab(pMore->geometry()).toImage();
        const int iBar = shot.pixelColor(0, 0).lightness();
        int nSign = 0;
        for (int iY = 0; iY < shot.height(); ++iY)
            for (int iX = 0; iX < shot.width(); ++iX)
                nSign += qAbs(shot.pixelColor(iX, iY).lightness() - iBar) > 100 ? 1 : 0;
        QVERIFY2(nSign >= 6, qPrintable(QStringLiteral("%1 pixels of the overflow sign stand out").arg(nSign)));
    }

    void splitterWithoutAPlayerListIsFatal()
    {
        const QString sLog = FatalChildLog();
        QVERIFY2(sLog.contains(QStringLiteral("of lobby/CSplitter.")), qPrintable(sLog));
    }

    void tableViewContentFitsItsArea()
    {
        QScrollArea area;
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        CLobby::Widget* pContent = new CLobby::Widget;
        FlowLayout* pFlow = new FlowLayout(pContent, 0, -1);
        for (int i = 0; i < 20; ++i) {
            QWidget* pBox = new QWidget;
            pBox->setFixedSize(100, 60);
            pFlow->addWidget(pBox);
        }
        area.setWidget(pContent);
        area.installEventFilter(pContent);
        area.resize(600, 300);
        area.show();
        QCoreApplication::processEvents();
        QCOMPARE(pContent->width(), 580);
        QCOMPARE(pContent->height(), pFlow->heightForWidth(580));
        const QSize before = pContent->size();
        QEvent other(QEvent::Show);
        QVERIFY(!pContent->eventFilter(&area, &other));
        QCOMPARE(pContent->size(), before);
    }

    void statusReport()
    {
        CStatusReport report(nullptr);
        QVERIFY(report.isVisible());
        QCOMPARE(report.windowTitle(), QStringLiteral("Status Report"));
        report.SetStatus(40, QStringLiteral("<b>Stage</b> & \"%1\""));
        QCOMPARE(report.progressBar->value(), 40);
        QCOMPARE(report.lblStage->text(), QStringLiteral("<b>Stage</b> & \"%1\""));
        QCOMPARE(report.lblStage->textFormat(), Qt::PlainText);
        report.Done();
        QVERIFY(!report.isVisible());
    }
};

// The child of splitterWithoutAPlayerListIsFatal: a splitter whose second pane is no player list.
static int RunFatalChild()
{
    CTestEnvironment env;
    AnnounceChildFolder(env.Folder());
    CSplitter splitter;
    splitter.addWidget(new QWidget);
    splitter.addWidget(new QWidget);
    splitter.resize(300, 200);
    splitter.show();
    QCoreApplication::processEvents();
    return 0;
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (IsFatalChild())
        return RunFatalChild();
    tst_lobbyforms test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lobbyforms.moc"
