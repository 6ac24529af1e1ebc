// The table view of the game list: one box per room with the join state of its game,
// its skin values and button sheets, and the choice between the list and the table,
// kept in the settings; driven through the embedded service on its manual clock.
#include "CGUI.h"
#include "CGameRoom.h"
#include "CLobby.h"
#include "CTableViewItem.h"
#include "CLobbySuite.h"
#include "FieldText.h"
#include "FlowLayout.h"
#include "GameListWorld.h"
#include "IPlatform.h"
#include "TestBoxes.h"
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTextDocument>

using namespace LobbyTest;
using namespace GameListTest;

// Reaches the button maps the boxes read, as a skin with other values would fill them.
class CLobbyTestAccess {
public:
    static StyleMap& PlayingStyle(CLobby* pLobby) { return pLobby->m_playingStyle; }
};

namespace {

// Counts the state changes a button goes through (each one polishes it again).
class CStyleCounter : public QObject {
public:
    int m_nChanges = 0;
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::DynamicPropertyChange)
            ++m_nChanges;
        return false;
    }
};

// Counts, per widget, its changes of style (the first when it is made under a styled
// parent, one more each time it moves to another or a sheet above it changes) and its
// polishing.
class CStyleWatch : public QObject {
public:
    QHash<QObject*, int> m_polished;
    QHash<QObject*, int> m_restyled;
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Polish)
            ++m_polished[pObject];
        else if (pEvent->type() == QEvent::StyleChange)
            ++m_restyled[pObject];
        return false;
    }
};

} // namespace

class tst_tableview : public CLobbySuite {
    Q_OBJECT
public:
    tst_tableview() : CLobbySuite(GameListTest::WORLD) {}

private:
    IPlatform* Platform() { return m_env.GetPlatform(); }

    static void Inject(const QStringList& aCommands)
    {
        for (const QString& sCommand : aCommands) {
            QString sError;
            QVERIFY2(NaviroControl::Inject(sCommand, &sError), qPrintable(sCommand + QStringLiteral(": ") + sError));
        }
        Tick();
    }
    // The data row's name as a file name.
    static QString ShotName()
    {
        return QString::fromLatin1(QTest::currentDataTag())
            .replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("-"));
    }
    // The views as the window will show them.
    static QString ShownViews(CLobby* pLobby)
    {
        QStringList aShown;
        if (pLobby->TableView && !pLobby->TableView->isHidden())
            aShown << QStringLiteral("table");
        if (!pLobby->GameList->isHidden())
            aShown << QStringLiteral("list");
        return aShown.join(QLatin1Char(','));
    }

private slots:
    void init()
    {
        CGUI::Instance()->SetUsername(QStringLiteral("bob"), false);
        StartTest();
        // The boxes on screen: a hidden table view updates its boxes when it shows.
        Platform()->SetInt("User", "View", 1);
    }
    void cleanup()
    {
        CloseWindows();
        QVERIFY(CGUI::Instance()->GetLobbies().isEmpty());
        QCOMPARE(NaviroControl::OpenConnections(QStringLiteral("room")), 0);
    }

    // The rows' decision in the boxes' words: free, full, busy, clan only, inside, own game.
    void joinStateOfBoxes_data()
    {
        QTest::addColumn<bool>("ladder");
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("enter");
        QTest::addColumn<int>("game");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("style");
        const QString bob = QStringLiteral("bob");
        QTest::newRow("free") << false << bob << -1 << 6 << "Host" << true << "host";
        QTest::newRow("open") << false << bob << -1 << 0 << "Join" << true << "join";
        QTest::newRow("full") << false << bob << -1 << 1 << "Full" << false << "join";
        QTest::newRow("busy") << false << bob << -1 << 2 << "Busy" << false << "playing";
        QTest::newRow("busy, joinable while playing") << true << bob << -1 << 2 << "Busy" << true << "playing";
        QTest::newRow("busy and full, joinable while playing") << true << bob << -1 << 5 << "Busy" << false << "playing";
        QTest::newRow("clan only, own clan") << false << bob << -1 << 3 << "Clan" << true << "join";
        QTest::newRow("clan only, other clan") << false << bob << -1 << 4 << "Clan" << false << "join";
        QTest::newRow("clan only, neither has a clan") << false << "nan" << -1 << 9 << "Clan" << false << "join";
        QTest::newRow("inside") << false << bob << 0 << 0 << "Inside" << true << "join";
        QTest::newRow("inside, full now") << false << bob << 8 << 8 << "Inside" << false << "join";
        QTest::newRow("own game") << false << bob << 7 << 7 << "Inside" << true << "join";
    }
    void joinStateOfBoxes()
    {
        QFETCH(bool, ladder);
        QFETCH(QString, user);
        QFETCH(int, enter);
        QFETCH(int, game);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        QFETCH(QString, style);
        CLobby* pLobby = OpenAs(user, ladder, enter);
        QVERIFY(pLobby);
        const CTableViewItem* pBox = pLobby->GetTableBox(game);
        QCOMPARE(pBox->GetHostButton()->text(), text);
        QCOMPARE(pBox->GetHostButton()->isEnabled(), enabled);
        QCOMPARE(pBox->GetStyleClass(), style);
        const QString sSheet = style == QLatin1String("host")  ? pLobby->GetHostStyleSheet()
                               : style == QLatin1String("join") ? pLobby->GetJoinStyleSheet()
                                                                : pLobby->GetPlayingStyleSheet();
        QCOMPARE(pBox->GetButtonState(), style);
        // The state's own rules reach the buttons.
        QVERIFY(pLobby->TestTableView->styleSheet().contains(QStringLiteral("XHost[tvstate=\"%1\"]").arg(style)));
        QVERIFY(!sSheet.isEmpty());
        QCOMPARE(pBox->GetInfoButton()->isEnabled(), style != QLatin1String("host"));
        if (CGameRoom* pRoom = pLobby->GetGameRoom())
            pRoom->LobbyClose();
    }

    void aFreeBoxAsTheSkinBuildsIt()
    {
        CLobby* pLobby = OpenConnected(RoomOne());
        const CTableViewItem* pBox = pLobby->GetTableBox(6);
        QCOMPARE(pBox->objectName(), QStringLiteral("gameTable"));
        QCOMPARE(pBox->height(), 70);                     // Vivid: box-height 70
        // The skin's box is 157 wide; a wider one (the row shares its room) widens the host
        // button by as much and keeps the info button at its right edge.
        QVERIFY(pBox->width() >= 157);
        const int iWider = pBox->width() - 157;
        QCOMPARE(pBox->GetHostButton()->geometry(), QRect(8, 41, 86 + iWider, 23));
        QCOMPARE(pBox->GetInfoButton()->geometry(), QRect(99 + iWider, 41, 50, 23));
        QCOMPARE(pBox->GetHostButton()->metaObject()->className(), "XHost");
        QCOMPARE(pBox->GetInfoButton()->metaObject()->className(), "XInfo");
        QCOMPARE(pBox->GetHostButton()->objectName(), QStringLiteral("Host"));
        QCOMPARE(pBox->GetInfoButton()->objectName(), QStringLiteral("Info"));
        QCOMPARE(pBox->GetNumberLabel()->text(), QStringLiteral("Game 7"));
        QCOMPARE(pBox->GetHostButton()->text(), QStringLiteral("Host"));
        QCOMPARE(pBox->GetInfoButton()->text(), QStringLiteral("Info"));
        QVERIFY(!pBox->GetInfoButton()->isEnabled());
        QVERIFY(pBox->GetTitleLabel()->text().isEmpty());
        QVERIFY(pBox->GetIconsLabel()->text().isEmpty());
        QCOMPARE(pBox->GetPlayersLabel()->text(), QStringLiteral("0/4"));
        QCOMPARE(pBox->GetHostButton()->cursor().shape(), Qt::PointingHandCursor);
        // Every room has its box, in order, in the flow layout.
        QCOMPARE(pLobby->TestTableView2->count(), 12);
        for (int i = 0; i < 12; ++i)
            QCOMPARE(pLobby->TestTableView2->itemAt(i)->widget(), pLobby->GetTableBox(i));
        QCOMPARE(pLobby->splitter->widget(0), pLobby->TableView);
        QCOMPARE(pLobby->TableView->widget(), pLobby->TestTableView);
        QCOMPARE(pLobby->TableView->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }

    void iconsInTheirOrder_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QStringList>("icons");
        QTest::newRow("none") << 0 << QStringList();
        QTest::newRow("all four") << 15 << QStringList({"locktv", "ratedtv", "clanOnlytv", "antiCheattv"});
        QTest::newRow("rated and anti-cheat") << 10 << QStringList({"ratedtv", "antiCheattv"});
        QTest::newRow("password") << 1 << QStringList({"locktv"});
    }
    void iconsInTheirOrder()
    {
        QFETCH(int, flags);
        QFETCH(QStringList, icons);
        CLobby* pLobby = OpenConnected(RoomOne());
        GameDesc desc = {};
        desc.maxPlayers = 4;
        desc.hasPassword = flags & 1;
        desc.rated = (flags >> 1) & 1;
        desc.clanOnly = (flags >> 2) & 1;
        desc.antiCheat = (flags >> 3) & 1;
        const int32_t aList[] = {1, pLobby->FindPlayerId(QStringLiteral("Mia"))};
        pLobby->GameState(11, reinterpret_cast<const PlayerIdList*>(aList), &desc);
        QString sExpected;
        for (const QString& sIcon : icons)
            sExpected += QStringLiteral("<img src=\"%1Icons/%2.png\">").arg(CGUI::Instance()->GetThemeFolder(), sIcon);
        QCOMPARE(pLobby->GetTableBox(11)->GetIconsLabel()->text(), sExpected);
    }

    // Titles from the network show as text, elided to the box in the skin's font, and
    // then whole in the box's tool tip, on one line as typed.
    void titlesAreText_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");
        QTest::newRow("non-ASCII") << QString::fromUtf8("Grüße ✓ 😀") << QString::fromUtf8("Grüße ✓ 😀");
        QTest::newRow("hostile") << "<b>%1 & \"q\"</b><img src=x>" << "<b>%1 & \"q\"</b><img src=x>";
        QTest::newRow("line break") << "a\nb" << "a b";
        QTest::newRow("no terminator") << QString(32, QLatin1Char('t')) << QString(31, QLatin1Char('t'));
        QTest::newRow("plain, long") << "Weltmeisterschaft Finale heute" << "Weltmeisterschaft Finale heute";
        QTest::newRow("non-ASCII, long") << QString::fromUtf8("Größte Weltmeisterschaft ✓ 😀")
                                         << QString::fromUtf8("Größte Weltmeisterschaft ✓ 😀");
        QTest::newRow("hostile, long") << "<b>&</b> %1 \"q\" Weltmeisterschaft" << "<b>&</b> %1 \"q\" Weltmeisterscha";
        QTest::newRow("one long word") << QString(31, QLatin1Char('W')) << QString(31, QLatin1Char('W'));
    }
    void titlesAreText()
    {
        QFETCH(QString, title);
        QFETCH(QString, shown);
        CProgramSkin skin;
        // Closed while the skin is on: taking it off a window of a hundred rooms takes long.
        const auto closeFirst = qScopeGuard(&CloseLobbies);
        CLobby* pLobby = OpenConnected(RoomOne());
        GameDesc desc = {};
        desc.maxPlayers = 4;
        for (int i = 0; i < title.size() && i < 32; ++i)
            desc.title[i] = title.at(i).unicode();
        const int32_t aList[] = {1, pLobby->FindPlayerId(QStringLiteral("Mia"))};
        pLobby->GameState(11, reinterpret_cast<const PlayerIdList*>(aList), &desc);
        QCoreApplication::processEvents();
        CTableViewItem* pBox = pLobby->GetTableBox(11);
        const QLabel* pTitle = pBox->GetTitleLabel();
        QCOMPARE(pTitle->textFormat(), Qt::PlainText);
        const QFontMetrics metrics = pTitle->fontMetrics();
        const int iWidth = pTitle->contentsRect().width();
        QVERIFY2(metrics.horizontalAdvance(pTitle->text()) <= iWidth,
                 qPrintable(QStringLiteral("\"%1\" in %2 pixels").arg(pTitle->text(), QString::number(iWidth))));
        QVERIFY(metrics.height() <= pTitle->contentsRect().height());
        const bool bElided = metrics.horizontalAdvance(shown) > iWidth;
        if (!bElided) {
            QCOMPARE(pTitle->text(), shown);
            QCOMPARE(pBox->toolTip(), QString());
            return;
        }
        QVERIFY2(pTitle->text().endsWith(QChar(0x2026)) && shown.startsWith(pTitle->text().chopped(1)),
                 qPrintable(pTitle->text()));
        // Over the title, the tip shows the whole title as text, on one line.
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), pTitle->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(const_cast<QLabel*>(pTitle), &help);
        QLabel* pTip = nullptr;
        for (QWidget* pWidget : QApplication::topLevelWidgets()) {
            if (pWidget->isVisible() && pWidget->inherits("QTipLabel"))
                pTip = qobject_cast<QLabel*>(pWidget);
        }
        QVERIFY(pTip);
        QTextDocument tip;
        tip.setHtml(pTip->text());
        QCOMPARE(tip.toPlainText(), shown);
        const QFontMetrics tipMetrics = pTip->fontMetrics();
        const QString sLines = QStringLiteral("%1 pixels high, %2 wide for \"%3\"")
                                   .arg(QString::number(pTip->contentsRect().height()),
                                        QString::number(pTip->contentsRect().width()), shown);
        QVERIFY2(pTip->contentsRect().height() < 2 * tipMetrics.lineSpacing(), qPrintable(sLines));
        QVERIFY2(pTip->contentsRect().width() >= tipMetrics.horizontalAdvance(shown), qPrintable(sLines));
        const QString sDir = ScreenshotDir();
        if (!sDir.isEmpty()) {
            QVERIFY(pBox->grab().save(sDir + QStringLiteral("/boxtitle-%1.png").arg(ShotName())));
            QVERIFY(pTip->grab().save(sDir + QStringLiteral("/boxtip-%1.png").arg(ShotName())));
        }
        pTip->close();
    }

    // A box's look changes when its class changes (host, join, playing), not at every update.
    void sheetsOnlyWhenTheClassChanges()
    {
        CLobby* pLobby = OpenConnected(RoomOne());
        CTableViewItem* pBox = pLobby->GetTableBox(6);
        CStyleCounter counter;
        pBox->GetHostButton()->installEventFilter(&counter);
        const auto Changes = [&](const QStringList& aCommands) {
            const int iBefore = counter.m_nChanges;
            Inject(aCommands);
            return counter.m_nChanges - iBefore;
        };
        QCOMPARE(Changes({QStringLiteral("lobby host Mia 6")}), 1);                 // host -> join
        QCOMPARE(pBox->GetStyleClass(), QStringLiteral("join"));
        QCOMPARE(Changes({QStringLiteral("lobby enter Ned 6"), QStringLiteral("lobby enter Lou 6")}), 0);
        QCOMPARE(pBox->GetPlayersLabel()->text(), QStringLiteral("3/4"));
        QCOMPARE(Changes({QStringLiteral("lobby gamefield 6 0 1")}), 1);            // join -> playing
        QCOMPARE(Changes({QStringLiteral("lobby gamefield 6 0 1")}), 0);
        QCOMPARE(Changes({QStringLiteral("lobby exit Mia"), QStringLiteral("lobby exit Ned"),
                          QStringLiteral("lobby exit Lou")}), 1);                   // playing -> host
        QCOMPARE(pBox->GetStyleClass(), QStringLiteral("host"));
    }

    // "hide-host-text" of the current state's map hides the text in that state only.
    void hiddenHostTextFollowsTheState()
    {
        CLobby* pLobby = OpenConnected(RoomOne());
        CLobbyTestAccess::PlayingStyle(pLobby)[QStringLiteral("text")][QStringLiteral("hide-host-text")] = QStringLiteral("1");
        CLobbyTestAccess::PlayingStyle(pLobby)[QStringLiteral("text")][QStringLiteral("hide-info-text")] = QStringLiteral("1");
        CTableViewItem* pPlaying = pLobby->GetTableBox(2);
        pPlaying->Update();
        QCOMPARE(pPlaying->GetHostButton()->text(), QString());
        QCOMPARE(pPlaying->GetInfoButton()->text(), QString());
        CTableViewItem* pWaiting = pLobby->GetTableBox(0);
        pWaiting->Update();
        QCOMPARE(pWaiting->GetHostButton()->text(), QStringLiteral("Join"));
        QCOMPARE(pWaiting->GetInfoButton()->text(), QStringLiteral("Info"));
        // The game stops: the join map shows the text again.
        Inject({QStringLiteral("lobby gamefield 2 0 0")});
        QCOMPARE(pPlaying->GetHostButton()->text(), QStringLiteral("Join"));
        QCOMPARE(pPlaying->GetInfoButton()->text(), QStringLiteral("Info"));
    }

    void skinReloadKeepsTheBoxesStyled()
    {
        CLobby* pLobby = OpenConnected(RoomOne());
        QVERIFY(pLobby->ChatCommand(QStringLiteral("__skinhack")));
        QCOMPARE(pLobby->GetTableBox(2)->GetButtonState(), QStringLiteral("playing"));
        QVERIFY(pLobby->TestTableView->styleSheet().contains(QStringLiteral("XHost[tvstate=\"playing\"]:hover")));
        // The info button looks the same in every state of this skin: its rules stay unbound.
        QVERIFY(pLobby->TestTableView->styleSheet().contains(QStringLiteral("XInfo:hover")));
        QVERIFY(!pLobby->TestTableView->styleSheet().contains(QStringLiteral("XInfo[tvstate")));
        QVERIFY(!pLobby->GetPlayingStyleSheet().isEmpty());
        QCOMPARE(pLobby->GetHostStyle().value(QStringLiteral("text")).value(QStringLiteral("hide-host-text")),
                 QStringLiteral("0"));
        qApp->setStyleSheet(QString());
    }

    void boxButtonsReachTheLobby()
    {
        CLobby* pLobby = OpenConnected(RoomOne());
        pLobby->GetTableBox(6)->GetHostButton()->click();
        QVERIFY(pLobby->GetGameRoom());
        QCOMPARE(pLobby->GetGameRoom()->GetGameId(), 6);
        pLobby->GetGameRoom()->LobbyClose();
    }

    // Which view a new window shows, by the stored choice, the table view switch and the mode.
    void viewOfANewWindow_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<bool>("front");
        QTest::addColumn<QString>("shown");
        QTest::newRow("never chosen") << 0 << false << false << "list";
        QTest::newRow("table") << 1 << false << false << "table";
        QTest::newRow("list") << 2 << false << false << "list";
        QTest::newRow("table, but disabled") << 1 << true << false << "list";
        QTest::newRow("no local game") << 1 << false << true << "";
        QTest::newRow("no local game, list") << 2 << true << true << "";
    }
    void viewOfANewWindow()
    {
        QFETCH(int, view);
        QFETCH(bool, disabled);
        QFETCH(bool, front);
        QFETCH(QString, shown);
        Platform()->SetInt("User", "View", view);
        Platform()->SetBool("User", "DisableTV", disabled);
        CLobby* pLobby = OpenConnected(front ? NoGameLobby() : RoomOne());
        QCOMPARE(ShownViews(pLobby), shown);
        QCOMPARE(pLobby->TableView == nullptr, disabled);
        // The boxes come when the table view is first shown, not before.
        QCOMPARE(pLobby->GetTableBox(0) != nullptr, shown == QLatin1String("table"));
        if (!front) {
            // The rows follow the game either way; the boxes only while they exist.
            Inject({QStringLiteral("lobby host Mia 6")});
            QCOMPARE(pLobby->GetGameRow(6)->GetHostButton()->text(), QStringLiteral("Join"));
        }
    }

    // A window opened in the list view builds no boxes; the first showing of the table
    // view builds them with the games as they are, and boxes hidden again wait for the
    // next showing to catch up.
    void hiddenBoxesCatchUpWhenShown()
    {
        Platform()->SetInt("User", "View", 2);
        CLobby* pLobby = OpenConnected(RoomOne());
        QVERIFY(!pLobby->GetTableBox(6));
        QVERIFY(pLobby->TestTableView->findChildren<QWidget*>().isEmpty());
        Inject({QStringLiteral("lobby host Mia 6"), QStringLiteral("lobby gamefield 6 0 1")});
        pLobby->mTableView();
        CTableViewItem* pBox = pLobby->GetTableBox(6);
        QVERIFY(pBox);
        QCOMPARE(pBox->parentWidget(), pLobby->TestTableView);
        QCOMPARE(pBox->GetHostButton()->text(), QStringLiteral("Busy"));
        QCOMPARE(pBox->GetStyleClass(), QStringLiteral("playing"));
        QCOMPARE(pBox->GetPlayersLabel()->text(), QStringLiteral("1/4"));
        // Built before it was ever drawn, it is polished once, in its state's look.
        QVERIFY(!pBox->IsLookPending());

        pLobby->mListView();
        Inject({QStringLiteral("lobby gamefield 6 0 0")});
        QVERIFY(pBox->IsStale());
        QVERIFY(!pLobby->GetTableBox(7)->IsStale());
        pLobby->mTableView();
        QCOMPARE(pLobby->GetTableBox(6), pBox);
        QVERIFY(!pBox->IsStale());
        QCOMPARE(pBox->GetHostButton()->text(), QStringLiteral("Join"));
        QCOMPARE(pBox->GetStyleClass(), QStringLiteral("join"));
        QCoreApplication::processEvents();
        QVERIFY(!pBox->IsLookPending());
        // Shown, it follows at once.
        Inject({QStringLiteral("lobby exit Mia")});
        QCOMPARE(pBox->GetHostButton()->text(), QStringLiteral("Host"));
        QCOMPARE(pBox->GetStyleClass(), QStringLiteral("host"));
    }

    // Each box is styled once, inside the table view where it stays: its widgets take
    // their style when they are made there and are polished once, and neither putting the
    // table view in its place nor dressing the window styles them again.
    void boxesAreStyledOnce_data()
    {
        QTest::addColumn<int>("view");
        QTest::newRow("window opened in the table view") << 1;
        QTest::newRow("table view chosen later") << 2;
    }
    void boxesAreStyledOnce()
    {
        QFETCH(int, view);
        Platform()->SetInt("User", "View", view);
        CStyleWatch watch;
        qApp->installEventFilter(&watch);
        CLobby* pLobby = OpenConnected(RoomOne());
        if (view != 1)
            pLobby->mTableView();
        QCoreApplication::processEvents();
        qApp->removeEventFilter(&watch);
        int nButtons = 0;
        for (int i = 0; i < 12; ++i) {
            CTableViewItem* pBox = pLobby->GetTableBox(i);
            for (QObject* pButton : {static_cast<QObject*>(pBox->GetHostButton()), static_cast<QObject*>(pBox->GetInfoButton())}) {
                QCOMPARE(watch.m_polished.value(pButton), 1);
                QCOMPARE(watch.m_restyled.value(pButton), 1);
                ++nButtons;
            }
            QCOMPARE(watch.m_restyled.value(pBox->GetNumberLabel()), 1);
            QCOMPARE(watch.m_restyled.value(pBox), 1);
        }
        QCOMPARE(nButtons, 24);
        // The window wears the skin's sheet, put on once.
        QCOMPARE(pLobby->styleSheet(), CGUI::Instance()->GetStyleText());
        QCOMPARE(watch.m_restyled.value(pLobby), 1);
    }

    // Only a button whose rules differ between the states is polished again at a change
    // of state: in this skin the host button, not the info button, which looks the same.
    void onlyTheButtonThatChangesLookFollowsTheState()
    {
        CLobby* pLobby = OpenConnected(RoomOne());
        pLobby->resize(900, 700);
        QCoreApplication::processEvents();
        CTableViewItem* pBox = pLobby->GetTableBox(6);
        QVERIFY(pLobby->IsLookByState(pBox->GetHostButton()));
        QVERIFY(!pLobby->IsLookByState(pBox->GetInfoButton()));
        const QImage host = pBox->GetHostButton()->grab().toImage();
        Inject({QStringLiteral("lobby host Mia 6")});
        const QImage info = pBox->GetInfoButton()->grab().toImage();
        Inject({QStringLiteral("lobby gamefield 6 0 1")});
        QCOMPARE(pBox->GetStyleClass(), QStringLiteral("playing"));
        QCOMPARE(pBox->GetInfoButton()->grab().toImage(), info);
        QVERIFY(pBox->GetHostButton()->grab().toImage() != host);
    }

    // A box out of sight takes the look of a new state when it is next drawn: scrolled
    // to, it looks as a box that was in that state all along.
    void aBoxOutOfSightTakesItsLookWhenDrawn()
    {
        LobbyDescriptor record = Ladder();
        record.gameRooms = 120;
        CLobby* pLobby = OpenConnected(record);
        pLobby->resize(900, 700);
        QCoreApplication::processEvents();
        CTableViewItem* pFar = pLobby->GetTableBox(117);
        QVERIFY(pFar->visibleRegion().isEmpty());
        GameDesc desc = {};
        desc.maxPlayers = 4;
        desc.state = 1;
        pLobby->GameState(117, {pLobby->FindPlayerId(QStringLiteral("Mia"))}, true, desc, true);
        QCOMPARE(pFar->GetStyleClass(), QStringLiteral("playing"));
        QVERIFY(pFar->IsLookPending());
        pLobby->TableView->ensureWidgetVisible(pFar);
        QCoreApplication::processEvents();
        QVERIFY(!pFar->visibleRegion().isEmpty());
        QVERIFY(!pFar->IsLookPending());
        // Room 3 has played on screen from the start.
        const CTableViewItem* pNear = pLobby->GetTableBox(2);
        QCOMPARE(pNear->GetStyleClass(), QStringLiteral("playing"));
        QCOMPARE(pFar->GetHostButton()->text(), pNear->GetHostButton()->text());
        QCOMPARE(pFar->GetHostButton()->isEnabled(), pNear->GetHostButton()->isEnabled());
        QCOMPARE(pFar->GetHostButton()->grab().toImage(), pNear->GetHostButton()->grab().toImage());
        // Drawn on its own, a button also takes its box's look first.
        pLobby->TableView->ensureWidgetVisible(pLobby->GetTableBox(0));
        QCoreApplication::processEvents();
        pLobby->GameState(117, {}, true, desc, true);
        QCOMPARE(pFar->GetStyleClass(), QStringLiteral("host"));
        QVERIFY(pFar->IsLookPending());
        const QImage free = pLobby->GetTableBox(6)->GetHostButton()->grab().toImage();
        QCOMPARE(pFar->GetHostButton()->grab().toImage(), free);
        QVERIFY(!pFar->IsLookPending());
    }

    // Nothing in a box is cut or covered, in the program's skin: the room number at every
    // count of digits, the player count, the icons and the title beside them (four icons,
    // a three-digit room and a two-digit count included).
    void roomNumbersReadWhole_data()
    {
        QTest::addColumn<int>("rooms");
        QTest::addColumn<int>("game");
        QTest::addColumn<int>("players");
        QTest::addColumn<int>("max");
        QTest::addColumn<bool>("icons");
        QTest::addColumn<QString>("number");
        QTest::newRow("room 7, free") << 12 << 6 << 0 << 4 << false << "Game 7";
        QTest::newRow("room 9, a game") << 12 << 8 << 1 << 2 << false << "Game 9";
        QTest::newRow("room 10, a clan game") << 12 << 9 << 1 << 4 << false << "Game 10";
        QTest::newRow("room 12, free") << 12 << 11 << 0 << 4 << false << "Game 12";
        QTest::newRow("room 12, four icons") << 12 << 11 << 2 << 4 << true << "Game 12";
        QTest::newRow("room 100, free") << 120 << 99 << 0 << 4 << false << "Game 100";
        QTest::newRow("room 118, four icons") << 120 << 117 << 4 << 4 << true << "Game 118";
        QTest::newRow("room 118, four icons, 10 of 12") << 120 << 117 << 10 << 12 << true << "Game 118";
        QTest::newRow("room 120, 10 of 12") << 120 << 119 << 10 << 12 << false << "Game 120";
    }
    void roomNumbersReadWhole()
    {
        QFETCH(int, rooms);
        QFETCH(int, game);
        QFETCH(int, players);
        QFETCH(int, max);
        QFETCH(bool, icons);
        QFETCH(QString, number);
        CProgramSkin skin;
        // Closed while the skin is on: taking it off a window of a hundred rooms takes long.
        const auto closeFirst = qScopeGuard(&CloseLobbies);
        CLobby* pLobby = OpenConnected(RoomOne(rooms));
        if (game >= 11) {
            GameDesc desc = {};
            desc.maxPlayers = max;
            desc.hasPassword = desc.rated = desc.clanOnly = desc.antiCheat = icons ? 1 : 0;
            FieldText::Write(desc.title, QStringLiteral("Weltmeisterschaft"));
            QVector<int> aPlayers;
            for (const char* pName : {"Ann", "Cid", "Dee", "Eve", "Fay", "Gus", "Hal", "Ida", "Jon", "Kim", "Lou", "Mia"})
                aPlayers << pLobby->FindPlayerId(QLatin1String(pName));
            if (players > 0)
                pLobby->GameState(game, aPlayers.mid(0, players), true, desc, true);
        }
        pLobby->resize(900, 700);
        QCoreApplication::processEvents();
        CTableViewItem* pBox = pLobby->GetTableBox(game);
        const QLabel* pNumber = pBox->GetNumberLabel();
        QCOMPARE(pNumber->text(), number);
        const QLabel* pPlayers = pBox->GetPlayersLabel();
        QCOMPARE(pPlayers->text(), QStringLiteral("%1/%2").arg(players).arg(max));
        const QLabel* pIcons = pBox->GetIconsLabel();
        if (icons)
            QCOMPARE(pIcons->text().count(QLatin1String("<img")), 4);
        // What each part draws, where it draws it in the box: inside the box, clear of the
        // others, each as large as it needs.
        QList<QPair<QString, QRect>> aDrawn;
        for (const QLabel* pLabel : {pNumber, pIcons, pPlayers, static_cast<const QLabel*>(pBox->GetTitleLabel())}) {
            if (pLabel->isHidden() || pLabel->text().isEmpty())
                continue;
            const QSize needed = pLabel->textFormat() == Qt::RichText
                ? pLabel->sizeHint()
                : QSize(pLabel->fontMetrics().horizontalAdvance(pLabel->text()), pLabel->fontMetrics().height());
            const QRect contents = pLabel->contentsRect();
            QVERIFY2(contents.width() >= needed.width() && contents.height() >= needed.height(),
                     qPrintable(QStringLiteral("%1: %2x%3 pixels for %4x%5")
                                    .arg(pLabel->objectName()).arg(contents.width()).arg(contents.height())
                                    .arg(needed.width()).arg(needed.height())));
            const Qt::LayoutDirection eDirection = pLabel->layoutDirection();
            const QRect drawn = QStyle::alignedRect(
                eDirection, QStyle::visualAlignment(eDirection, pLabel->alignment()), needed, contents);
            aDrawn.append({pLabel->objectName(), QRect(pLabel->mapTo(pBox, drawn.topLeft()), drawn.size())});
        }
        for (const QWidget* pButton :
             {static_cast<QWidget*>(pBox->GetHostButton()), static_cast<QWidget*>(pBox->GetInfoButton())})
            aDrawn.append({pButton->objectName(), pButton->geometry()});
        for (int i = 0; i < aDrawn.size(); ++i) {
            QVERIFY2(pBox->rect().contains(aDrawn.at(i).second), qPrintable(aDrawn.at(i).first));
            for (int j = i + 1; j < aDrawn.size(); ++j)
                QVERIFY2(!aDrawn.at(i).second.intersects(aDrawn.at(j).second),
                         qPrintable(aDrawn.at(i).first + QStringLiteral(" over ") + aDrawn.at(j).first));
        }
        const QString sDir = ScreenshotDir();
        if (!sDir.isEmpty())
            QVERIFY(pBox->grab().save(sDir + QStringLiteral("/box-%1.png").arg(ShotName())));
    }

    // The choice from the menu is stored and a new window (as after a restart) shows it.
    void viewChoiceSurvivesARestart()
    {
        Platform()->SetInt("User", "View", 0);
        CLobby* pLobby = OpenConnected(RoomOne());
        QCOMPARE(ShownViews(pLobby), QStringLiteral("list"));
        pLobby->mTableView();
        QCOMPARE(ShownViews(pLobby), QStringLiteral("table"));
        QCOMPARE(Platform()->GetInt("User", "View", 0), 1);
        CloseLobbies();
        pLobby = OpenConnected(RoomOne());
        QCOMPARE(ShownViews(pLobby), QStringLiteral("table"));
        pLobby->mListView();
        QCOMPARE(ShownViews(pLobby), QStringLiteral("list"));
        QCOMPARE(Platform()->GetInt("User", "View", 0), 2);
        CloseLobbies();
        pLobby = OpenConnected(RoomOne());
        QCOMPARE(ShownViews(pLobby), QStringLiteral("list"));
    }

    void disabledTableViewIsNeitherShownNorStored()
    {
        Platform()->SetInt("User", "View", 2);
        Platform()->SetBool("User", "DisableTV", true);
        CLobby* pLobby = OpenConnected(RoomOne());
        pLobby->mTableView();
        QCOMPARE(ShownViews(pLobby), QStringLiteral("list"));
        QCOMPARE(Platform()->GetInt("User", "View", 0), 2);
        QVERIFY(!pLobby->findChild<QScrollArea*>(QStringLiteral("TableView")));
    }

    // Switching hands the list's share of the splitter to the table view and back.
    void switchingKeepsTheSplitterShare()
    {
        Platform()->SetInt("User", "View", 2);
        CLobby* pLobby = OpenConnected(RoomOne());
        pLobby->resize(900, 700);
        QCoreApplication::processEvents();
        QSplitter* pSplitter = pLobby->splitter;
        const QList<int> aList = pSplitter->sizes();
        QCOMPARE(aList.size(), 3);
        QCOMPARE(aList.at(0), 0);
        QVERIFY(aList.at(1) > 0);
        pLobby->mTableView();
        QCoreApplication::processEvents();
        const QList<int> aTable = pSplitter->sizes();
        // Within the width of a handle, which the splitter gives to a visible neighbour.
        const int iSlack = pSplitter->handleWidth() + 1;
        QVERIFY(qAbs(aTable.at(0) - aList.at(1)) <= iSlack);
        QCOMPARE(aTable.at(1), 0);
        QVERIFY(qAbs(aTable.at(2) - aList.at(2)) <= iSlack);
        pLobby->mListView();
        QCoreApplication::processEvents();
        const QList<int> aBack = pSplitter->sizes();
        QCOMPARE(aBack.at(0), 0);
        QVERIFY(qAbs(aBack.at(1) - aList.at(1)) <= iSlack);
    }

    // The table view wraps its boxes to the width of its scroll area.
    void boxesWrapToTheWidth()
    {
        Platform()->SetInt("User", "View", 1);
        CLobby* pLobby = OpenConnected(RoomOne());
        pLobby->resize(900, 700);
        QCoreApplication::processEvents();
        // A window opened in the table view gives it the list's share, not its minimum.
        QVERIFY2(pLobby->TableView->height() > pLobby->ChatTab->height(),
                 qPrintable(QStringLiteral("%1 over %2").arg(pLobby->TableView->height()).arg(pLobby->ChatTab->height())));
        const int iWidth = pLobby->TestTableView->width();
        QVERIFY(iWidth > 157);
        for (int i = 0; i < 12; ++i) {
            const QRect box = pLobby->GetTableBox(i)->geometry();
            QVERIFY2(box.right() < iWidth, qPrintable(QStringLiteral("box %1 at %2").arg(i).arg(box.right())));
        }
        QVERIFY(pLobby->GetTableBox(11)->y() > pLobby->GetTableBox(0)->y());
    }

    // Pictures of both views over the built-in world, for a look by eye: set
    // KAVORIA_SCREENSHOT_DIR (under Xvfb or a real display).
    void screenshots()
    {
        const QString sDir = qEnvironmentVariable("KAVORIA_SCREENSHOT_DIR");
        if (sDir.isEmpty())
            QSKIP("KAVORIA_SCREENSHOT_DIR not set");
        NaviroControl::Reset();
        NaviroControl::UseManualClock();
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        qApp->setStyleSheet(CGUI::Instance()->LoadStyleSheet(QStringLiteral("0xVexa.xsx")));
        for (int iView : {2, 1}) {
            Platform()->SetInt("User", "View", iView);
            LobbyDescriptor record = Record(QStringLiteral("Fortress Ladder"), QStringLiteral("Strategy"), QString(), 0,
                                            QStringLiteral("lobbygame"), 1, 30);
            record.joinWhilePlaying = 1;
            CLobby* pLobby = Join(record);
            pLobby->resize(1100, 760);
            for (int i = 0; i < 300; ++i)
                Tick(100);
            QCoreApplication::processEvents();
            const QString sFile = iView == 1 ? QStringLiteral("tableview.png") : QStringLiteral("listview.png");
            QVERIFY(pLobby->grab().save(QDir(sDir).filePath(sFile)));
            CloseLobbies();
        }
        qApp->setStyleSheet(QString());
    }
};

QTEST_MAIN(tst_tableview)
#include "tst_tableview.moc"
