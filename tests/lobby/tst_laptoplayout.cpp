// Places and sizes on a laptop's and a netbook's screen (LaptopScreens): the euchre board fits
// its pane at every size of the room, every seat's name and score in view and clear of the
// cards, and grows with the room; the lobby's splitter gives the game view all the room down
// to the chat's least and stays where the user left it at the next start; the lobby opens
// wholly on the screen when the window manager's frame comes late; and the table view's boxes
// fill its width. The suite runs itself again on each screen.
#include "CFakeWindowManager.h"
#include "CGUI.h"
#include "CGameRoom.h"
#include "CLobby.h"
#include "CPayload.h"
#include "CTestEnvironment.h"
#include "CardGameMessages.h"
#include "IGame.h"
#include "LaptopScreens.h"
#include "LobbyTestWorld.h"
#include "TestBoxes.h"
#include "TextCuts.h"
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QtMath>

using LaptopScreens::FrameOf;
using LaptopScreens::ShownPart;

namespace {

const QString LAYOUT_WORLD = LobbyTest::WORLD
    + QStringLiteral("crowd lobby=\"Room 1\" count=60 rooms=2\n"
                     "lobby name=\"Euchre Parlor\" group=\"Card Games\" host=h port=96 rooms=8 perroom=4 gid=euchre mode=1\n");

LobbyDescriptor Parlor()
{
    return LobbyTest::Record(QStringLiteral("Euchre Parlor"), QStringLiteral("Card Games"), QStringLiteral("h"), 96,
                             QStringLiteral("euchre"), 1);
}

QString Text(const QRect& rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// A game message from the table's server, its fields in order.
void Send(IGame* pGame, int32_t iType, const QList<QVariant>& aFields)
{
    CPayload payload;
    for (const QVariant& field : aFields) {
        if (field.typeId() == QMetaType::QByteArray) {
            const QByteArray aText = field.toByteArray();
            payload.WriteInt(int32_t(aText.size()));
            payload.WriteBytes(aText.constData(), int32_t(aText.size()));
        } else {
            payload.WriteInt(field.toInt());
        }
    }
    pGame->HandleData(iType, &payload);
}

// The frame's rectangle in the screen's own pixels, which a scale of a fraction rounds.
QRect NativeFrame(const QWidget* pWindow)
{
    const QRect framed = pWindow->geometry().marginsAdded(FrameOf(pWindow));
    const qreal dRatio = pWindow->devicePixelRatioF();
    return QRect(QPoint(qFloor(framed.left() * dRatio), qFloor(framed.top() * dRatio)),
                 QPoint(qCeil((framed.right() + 1) * dRatio) - 1, qCeil((framed.bottom() + 1) * dRatio) - 1));
}

} // namespace

class tst_laptoplayout : public QObject {
    Q_OBJECT
private:
    CTestEnvironment m_env;

    static CLobby* OpenLobby(const LobbyDescriptor& record, CFakeWindowManager& manager)
    {
        CLobby* pLobby = LobbyTest::Join(record);
        if (!pLobby)
            return nullptr;
        manager.Frame(pLobby, FrameOf(pLobby));
        LobbyTest::Tick(2000);
        CloseBoxes();
        return pLobby;
    }

    // Where the board shows less than all of itself, or puts a label out of sight or under a card.
    static QStringList BoardFaults(CGameRoom* pRoom)
    {
        QStringList aFaults;
        QScrollArea* pArea = pRoom->findChild<QScrollArea*>(QStringLiteral("BoardGameArea"));
        if (!pArea)
            return {QStringLiteral("no board area")};
        QWidget* pBoard = pArea->widget();
        const QString sAt = QStringLiteral("room %1, board %2: ").arg(Text(pRoom->geometry()), Text(pBoard->geometry()));
        if (pArea->verticalScrollBar()->maximum() > 0 || pArea->horizontalScrollBar()->maximum() > 0)
            aFaults << sAt + QStringLiteral("the board scrolls");
        if (ShownPart(pArea) != QRect(pArea->mapTo(pRoom, QPoint()), pArea->size()))
            aFaults << sAt + QStringLiteral("the board's area is cut by the room");
        QList<QPushButton*> aCards;
        for (QPushButton* pCard : pBoard->findChildren<QPushButton*>(QStringLiteral("cardButton")))
            if (pCard->isVisibleTo(pBoard))
                aCards << pCard;
        const qreal dRatio = pBoard->devicePixelRatioF();
        int iHandLeft = -1;
        for (QPushButton* pCard : std::as_const(aCards)) {
            if (!QRect(QPoint(), pArea->viewport()->size()).contains(pCard->geometry().translated(pBoard->pos())))
                aFaults << sAt + QStringLiteral("card at %1 out of view").arg(Text(pCard->geometry()));
            // A card's corner reads: a played card keeps 41 of the screen's pixels between the
            // picture's 12-pixel corners, where the suit under the rank lies; each hand card
            // shows a strip of 13 beside the next, its whole corner.
            if (!pCard->group() && (pCard->height() - 24) * dRatio < 41)
                aFaults << sAt + QStringLiteral("played card %1 below the least").arg(Text(pCard->geometry()));
            if (pCard->group() && iHandLeft >= 0 && pCard->x() - iHandLeft < 13)
                aFaults << sAt + QStringLiteral("hand card %1 too close to the one before").arg(Text(pCard->geometry()));
            if (pCard->group())
                iHandLeft = pCard->x();
        }
        for (const char* pName : {"playerNameN", "playerNameE", "playerNameS", "playerNameW"}) {
            const QLabel* pLabel = pBoard->findChild<QLabel*>(QLatin1String(pName));
            const QString sLabel = QStringLiteral("%1 %2 (\"%3\")").arg(QLatin1String(pName), Text(pLabel->geometry()),
                                                                       pLabel->text().section(u'\n', 0, 0));
            if (!pLabel->isVisibleTo(pBoard))
                aFaults << sAt + sLabel + QStringLiteral(" hidden");
            if (!QRect(QPoint(), pArea->viewport()->size()).contains(pLabel->geometry().translated(pBoard->pos())))
                aFaults << sAt + sLabel + QStringLiteral(" out of view");
            const QSize need = pLabel->sizeHint();
            if (need.width() > pLabel->width() || need.height() > pLabel->height())
                aFaults << sAt + sLabel + QStringLiteral(" needs %1x%2").arg(need.width()).arg(need.height());
            for (const QPushButton* pCard : std::as_const(aCards))
                if (pCard->geometry().intersects(pLabel->geometry()))
                    aFaults << sAt + sLabel + QStringLiteral(" under the card at %1").arg(Text(pCard->geometry()));
        }
        return aFaults;
    }

    static int HandCardWidth(CGameRoom* pRoom)
    {
        for (QPushButton* pCard : pRoom->GetGame()->GetWidget()->findChildren<QPushButton*>(QStringLiteral("cardButton")))
            if (pCard->isVisible() && pCard->group())
                return pCard->width();
        return 0;
    }

    static QWidget* GameView(CLobby* pLobby)
    {
        return pLobby->TableView && pLobby->TableView->isVisible() ? static_cast<QWidget*>(pLobby->TableView)
                                                                   : pLobby->GameList;
    }

    // The user drags the splitter's handle above the chat to the height, in the splitter's terms.
    static void DragSplitter(QSplitter* pSplitter, int iTo)
    {
        QSplitterHandle* pHandle = pSplitter->handle(pSplitter->count() - 1);
        const QPoint grip = pHandle->rect().center();
        const QPoint to = pHandle->mapFrom(pSplitter, QPoint(pHandle->mapTo(pSplitter, grip).x(), iTo));
        const auto send = [pHandle](QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, pHandle->mapToGlobal(at), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(pHandle, &event);
        };
        send(QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        QCoreApplication::processEvents();
    }

    static void CloseAll()
    {
        CloseBoxes();
        LobbyTest::CloseEveryWindow();
    }

private slots:
    void initTestCase() { LobbyTest::StartSuite(); }
    void cleanupTestCase() { CClock::SetSource(nullptr); }
    void init()
    {
        m_env.ClearSettings();
        if (LaptopScreens::IsScreenRun()) {
            QString sError;
            QVERIFY2(LobbyTest::StartWorld(LAYOUT_WORLD, &sError), qPrintable(sError));
        }
    }
    void cleanup() { CloseAll(); }

    // A hand of euchre in a room the user hosts: every seat named (a plain, a non-ASCII, a
    // hostile and a long name), a card played at each, the turn marked. At the size the room
    // opens at, at its least and at the whole screen the board shows whole without scrolling,
    // the hand whole, every label whole, in view and clear of every card; the larger room has
    // the larger cards.
    void euchreBoardFitsItsPane()
    {
        if (!LaptopScreens::IsScreenRun())
            QSKIP("Run on the screens of onTheScreens");
        LobbyTest::CProgramSkin skin;
        CFakeWindowManager manager(60000);
        CLobby* pLobby = OpenLobby(Parlor(), manager);
        QVERIFY(pLobby);
        CGameRoom* pRoom = LobbyTest::HostRoom(pLobby, 3);
        QVERIFY(pRoom && pRoom->GetGame());
        manager.Frame(pRoom, FrameOf(pRoom));
        QCoreApplication::processEvents();
        IGame* pGame = pRoom->GetGame();
        Send(pGame, PLT_CARD_STATE, {PLT_CARD_STATE_PLAYING});
        const QList<QByteArray> aNames{QByteArray("Ann"), QByteArray("J\xf6rg \xc9mile \xdf\xf1"), QByteArray("bob"),
                                       QByteArray("<b>&</b> %1 \"q\" ") + QByteArray(30, 'W')};
        for (int iSeat = 0; iSeat < kCardSeats; ++iSeat) {
            QList<QVariant> aFields{iSeat, 2, aNames.at(iSeat), 0};
            const QList<int> aHand = iSeat == 2 ? QList<int>{0x109, 0x10A, 0x20B, 0x30C, 0x401} : QList<int>{};
            aFields << int(aHand.size());
            for (int iCode : aHand)
                aFields << iCode;
            Send(pGame, PLT_CARD_SEAT, aFields);
        }
        for (int iSeat : {3, 0, 1})
            Send(pGame, PLT_CARD_GAME_USE_CARD, {iSeat, 0x301 + iSeat});
        Send(pGame, PLT_CARD_GAME_TURN, {2});
        for (int i = 0; i < 10; ++i)
            Send(pGame, PLT_CARD_GAME_POINT, {i % kCardSeats});
        QCoreApplication::processEvents();
        const QString sShots = qEnvironmentVariable("KAVORIA_SCREENSHOT_DIR");
        const QString sScreen = qEnvironmentVariable("KAVORIA_SCREEN_RUN") + QStringLiteral("-") + qEnvironmentVariable("QT_FONT_DPI");

        QStringList aFaults = BoardFaults(pRoom);
        if (!sShots.isEmpty())
            pRoom->grab().save(sShots + QStringLiteral("/board-%1-open.png").arg(sScreen));

        pRoom->resize(1, 1);
        QCoreApplication::processEvents();
        aFaults << BoardFaults(pRoom);
        const int iLeast = HandCardWidth(pRoom);
        if (!sShots.isEmpty())
            pRoom->grab().save(sShots + QStringLiteral("/board-%1-least.png").arg(sScreen));

        const QRect area = pRoom->screen()->availableGeometry();
        CFakeWindowManager::Drag(pRoom, area.marginsRemoved(FrameOf(pRoom)));
        aFaults << BoardFaults(pRoom);
        if (!sShots.isEmpty())
            pRoom->grab().save(sShots + QStringLiteral("/board-%1-whole.png").arg(sScreen));
        QVERIFY2(aFaults.isEmpty(), qPrintable(aFaults.join(u'\n')));
        QVERIFY2(HandCardWidth(pRoom) > iLeast,
                 qPrintable(QStringLiteral("hand cards %1 wide at the least, %2 on the whole screen")
                                .arg(iLeast).arg(HandCardWidth(pRoom))));
    }

    // The user drags the splitter above the chat as far down as it goes: the chat keeps its
    // least (three lines in each pane and the line to type in, its tabs above them), the game
    // view takes the rest. The next lobby window, at the next start, has it where he left it.
    void splitterGivesTheGameViewRoom_data()
    {
        QTest::addColumn<bool>("table");
        QTest::newRow("list view") << false;
        QTest::newRow("table view") << true;
    }
    void splitterGivesTheGameViewRoom()
    {
        QFETCH(bool, table);
        if (!LaptopScreens::IsScreenRun())
            QSKIP("Run on the screens of onTheScreens");
        LobbyTest::CProgramSkin skin;
        CFakeWindowManager manager(60000);
        CLobby* pLobby = OpenLobby(LobbyTest::Cards(), manager);
        QVERIFY(pLobby);
        if (table)
            pLobby->mTableView();
        QCoreApplication::processEvents();
        QWidget* pView = GameView(pLobby);
        const int iView = pView->height();
        QSplitter* pSplitter = pLobby->splitter;
        DragSplitter(pSplitter, pSplitter->height());
        const int iChatLeast = pLobby->ChatTab->minimumSizeHint().height();
        QCOMPARE(pLobby->ChatTab->height(), iChatLeast);
        QCOMPARE(pView->height() + pSplitter->handleWidth() + iChatLeast, pSplitter->height());
        QVERIFY(pView->height() > iView);
        const int iLine = pLobby->Chat_All->fontMetrics().lineSpacing();
        QVERIFY2(pLobby->Chat_All->viewport()->height() >= 3 * iLine,
                 qPrintable(QStringLiteral("%1 pixels for lines of %2").arg(pLobby->Chat_All->viewport()->height()).arg(iLine)));
        QCOMPARE(ShownPart(pLobby->ChatSend_All), QRect(pLobby->ChatSend_All->mapTo(pLobby, QPoint()), pLobby->ChatSend_All->size()));
        // Half way back up to the game view's least, and the next start.
        DragSplitter(pSplitter, (pView->minimumHeight() + pView->height()) / 2);
        const int iLeft = pView->height();
        QVERIFY(iLeft < pSplitter->height() - iChatLeast - pSplitter->handleWidth());
        LobbyTest::CloseLobbies();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        pLobby = OpenLobby(LobbyTest::Cards(), manager);
        QVERIFY(pLobby);
        QCoreApplication::processEvents();
        QCOMPARE(GameView(pLobby), pLobby->TableView && table ? static_cast<QWidget*>(pLobby->TableView) : pLobby->GameList);
        QCOMPARE(GameView(pLobby)->height(), iLeft);
    }

    // The lobby opens when no other window of the program is framed (the launcher hid as it
    // opened), so it is first fitted to the screen without a frame; the window manager puts
    // it into its frame before the frame is known, and the frame comes without a move (2 of
    // 5 starts under fluxbox): once it is drawn framed the whole frame lies on the screen's
    // available area, the status bar above the task bar.
    void lobbyOpensWhollyOnTheScreen()
    {
        if (!LaptopScreens::IsScreenRun())
            QSKIP("Run on the screens of onTheScreens");
        LobbyTest::CProgramSkin skin;
        CFakeWindowManager manager(60000);
        CLobby* pLobby = LobbyTest::Join(LobbyTest::Cards());
        QVERIFY(pLobby && pLobby->isVisible());
        QCoreApplication::processEvents();
        const QMargins frame = FrameOf(pLobby);
        const QPoint inFrame(frame.left(), frame.top());
        CFakeWindowManager::Drag(pLobby, QRect(pLobby->geometry().topLeft() + inFrame, QSize()));
        manager.Frame(pLobby, frame, -inFrame);
        pLobby->update();
        QCoreApplication::processEvents();
        const QRect area = pLobby->screen()->availableGeometry();
        const QRect framed = pLobby->geometry().marginsAdded(frame);
        QVERIFY2(area.contains(framed), qPrintable(QStringLiteral("framed %1 on %2").arg(Text(framed), Text(area))));
        const QRect native = NativeFrame(pLobby);
        const QSize screen = LaptopScreens::NativeScreen();
        QVERIFY2(native.right() < screen.width() && native.bottom() < screen.height(),
                 qPrintable(QStringLiteral("framed %1 in the screen's pixels on %2x%3").arg(Text(native)).arg(screen.width()).arg(screen.height())));
    }

    // The table view's boxes fill its width at the window's least size, as it opens and on the
    // whole screen: each row's boxes end at the view's right edge (within a pixel a box), all
    // of one width, so their columns line up; their buttons inside them, their labels whole.
    void tableViewBoxesFillTheWidth()
    {
        if (!LaptopScreens::IsScreenRun())
            QSKIP("Run on the screens of onTheScreens");
        LobbyTest::CProgramSkin skin;
        CFakeWindowManager manager(60000);
        CLobby* pLobby = OpenLobby(LobbyTest::Cards(), manager);
        QVERIFY(pLobby);
        pLobby->mTableView();
        QCoreApplication::processEvents();
        const QRect area = pLobby->screen()->availableGeometry();
        const QSize least = pLobby->minimumSize().expandedTo(pLobby->minimumSizeHint());
        for (const QSize& size : {least, pLobby->size(), area.marginsRemoved(FrameOf(pLobby)).size()}) {
            CFakeWindowManager::Drag(pLobby, QRect(pLobby->geometry().topLeft(), size));
            QWidget* pContent = pLobby->TestTableView;
            QList<QWidget*> aBoxes;
            for (QWidget* pBox : pContent->findChildren<QWidget*>(QStringLiteral("gameTable"), Qt::FindDirectChildrenOnly))
                aBoxes << pBox;
            QVERIFY(aBoxes.size() > 1);
            const QString sAt = QStringLiteral("window %1, view %2 wide: ").arg(Text(pLobby->geometry())).arg(pContent->width());
            int iColumns = 0;
            for (QWidget* pBox : std::as_const(aBoxes))
                iColumns += pBox->y() == aBoxes.first()->y() ? 1 : 0;
            for (QWidget* pBox : std::as_const(aBoxes)) {
                QVERIFY2(pBox->width() == aBoxes.first()->width(), qPrintable(sAt + Text(pBox->geometry())));
                const bool bRowEnd = pBox == aBoxes.last() ? false : aBoxes.at(aBoxes.indexOf(pBox) + 1)->y() != pBox->y();
                if (bRowEnd || (pBox == aBoxes.last() && aBoxes.size() % iColumns == 0))
                    QVERIFY2(pContent->width() - (pBox->geometry().right() + 1) < iColumns,
                             qPrintable(sAt + QStringLiteral("a row ends at %1").arg(pBox->geometry().right() + 1)));
                for (const QPushButton* pButton : pBox->findChildren<QPushButton*>())
                    QVERIFY2(QRect(QPoint(), pBox->size()).contains(pButton->geometry()),
                             qPrintable(sAt + pButton->objectName() + QStringLiteral(" at ") + Text(pButton->geometry())));
            }
            // The labels, which take the box's width (the buttons' height is the skin's).
            const QStringList aCuts = TextCuts(pLobby).filter(QStringLiteral("qlTV"));
            QVERIFY2(aCuts.isEmpty(), qPrintable(sAt + aCuts.join(QStringLiteral("; "))));
        }
    }

    // The laptop's and the netbook's screens (LaptopScreens): every test above on each.
    void onTheScreens_data() { LaptopScreens::AddScreens(); }
    void onTheScreens()
    {
        if (LaptopScreens::IsScreenRun())
            QSKIP("This run is the one on a laptop's screen");
        const QString sFailed = LaptopScreens::RunOnScreen({});
        QVERIFY2(sFailed.isEmpty(), qPrintable(sFailed));
    }
};

QTEST_MAIN(tst_laptoplayout)

#include "tst_laptoplayout.moc"
