// The skin shows every state of what it draws: check boxes ticked, half ticked, off and
// disabled tell apart at a glance, the lobby list's auto-join boxes fit their cells, and
// the list's headers read whole at the widths the launcher gives its columns.
#include "CCustomStyle.h"
#include "ColourContrast.h"
#include "CGUI.h"
#include "CLobby.h"
#include "CLobbyLauncher.h"
#include "AddFriendDlg.h"
#include "COptions.h"
#include "CGameRoom.h"
#include "FieldText.h"
#include "CTestEnvironment.h"
#include "IPlatform.h"
#include "LobbyTestWorld.h"
#include "NaviroControl.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolTip>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QHeaderView>
#include <QPointer>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <cmath>

namespace {

// The indicator of a check box or radio button in one state, as the skin draws it.
QImage Indicator(QAbstractButton* pButton, Qt::CheckState state, bool bEnabled)
{
    pButton->setEnabled(bEnabled);
    QStyleOptionButton option;
    option.initFrom(pButton);
    QStyle::SubElement element = QStyle::SE_CheckBoxIndicator;
    if (QCheckBox* pBox = qobject_cast<QCheckBox*>(pButton)) {
        pBox->setCheckState(state);
    } else {
        // Off by choosing another of its group.
        for (QRadioButton* pOther : pButton->window()->findChildren<QRadioButton*>())
            if (pOther != pButton && state != Qt::Checked)
                pOther->setChecked(true);
        pButton->setChecked(state == Qt::Checked);
        element = QStyle::SE_RadioButtonIndicator;
    }
    const QRect rect = pButton->style()->subElementRect(element, &option, pButton);
    return pButton->grab(rect).toImage().convertToFormat(QImage::Format_RGB32);
}

double Lightness(QRgb rgb)
{
    return (0.299 * qRed(rgb) + 0.587 * qGreen(rgb) + 0.114 * qBlue(rgb)) / 255.0;
}

// How far apart two pictures of the same size look: the mean difference of lightness.
double Difference(const QImage& a, const QImage& b)
{
    double dSum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            dSum += qAbs(Lightness(a.pixel(x, y)) - Lightness(b.pixel(x, y)));
    return dSum / (a.width() * a.height());
}

double Mean(const QImage& image)
{
    double dSum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dSum += Lightness(image.pixel(x, y));
    return dSum / (image.width() * image.height());
}

// The spread of lightness inside one picture: a mark shows against its ground.
double Spread(const QImage& image)
{
    double dMin = 1, dMax = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            dMin = qMin(dMin, Lightness(image.pixel(x, y)));
            dMax = qMax(dMax, Lightness(image.pixel(x, y)));
        }
    return dMax - dMin;
}

// Where the text of a header section ends: the last column, from its left edge, with a
// pixel that stands apart from the section's ground in the same row.
int TextEnd(QHeaderView* pHeader, int iSection)
{
    const QRect rect(pHeader->sectionViewportPosition(iSection), 0, pHeader->sectionSize(iSection), pHeader->height());
    const QImage image = pHeader->viewport()->grab(rect).toImage().convertToFormat(QImage::Format_RGB32);
    int iEnd = -1;
    // Rows clear of the top and bottom borders; the ground sampled near the right edge.
    for (int y = 2; y < image.height() - 2; ++y) {
        const double dGround = Lightness(image.pixel(image.width() - 6, y));
        for (int x = 0; x < image.width() - 6; ++x)
            if (qAbs(Lightness(image.pixel(x, y)) - dGround) > 0.3)
                iEnd = qMax(iEnd, x);
    }
    return iEnd;
}

// Qt's own tray balloon, where the desktop has no notification service (an X desktop's
// tray): a tool tip window in the tool tips' palette, painted in its window colour, with
// a bold title, a close button and the text, all plain text. Offscreen Qt makes none, so
// the suite makes one of the same class name, which is what a style sheet sees.
class QBalloonTip : public QWidget {
    Q_OBJECT
public:
    QBalloonTip(const QString& sTitle, const QString& sText) : QWidget(nullptr, Qt::ToolTip)
    {
        QLabel* pTitle = new QLabel(sTitle);
        QFont font = pTitle->font();
        font.setBold(true);
        pTitle->setFont(font);
        pTitle->setTextFormat(Qt::PlainText);
        QPushButton* pClose = new QPushButton;
        pClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
        pClose->setFixedSize(15, 15);
        QLabel* pText = new QLabel(sText);
        pText->setTextFormat(Qt::PlainText);
        QGridLayout* pLayout = new QGridLayout(this);
        pLayout->addWidget(pTitle, 0, 0);
        pLayout->addWidget(pClose, 0, 1);
        pLayout->addWidget(pText, 1, 0, 1, 2);
        setPalette(QToolTip::palette());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Window));
    }
};

} // namespace

class tst_skinstates : public QObject {
    Q_OBJECT
private:
    CTestEnvironment m_env;

private slots:
    void initTestCase()
    {
        CGUI* pGUI = CGUI::Instance();
        pGUI->SetUsername(QStringLiteral("bob"), false);
        pGUI->SetPassword(QStringLiteral("secret"), false);
        // As the main loop dresses the application at the default performance level.
        CCustomStyle::ApplyForPerfLevel(0);
        QVERIFY(!pGUI->GetStyle(QStringLiteral("QLabel"), QStringLiteral("color")).isEmpty());
        qApp->setStyleSheet(pGUI->LoadStyleSheet(QStringLiteral("0xVexa.xsx")));
    }
    void cleanupTestCase() { qApp->setStyleSheet(QString()); }

    void checkBoxStatesTellApart_data()
    {
        QTest::addColumn<bool>("radio");
        QTest::addColumn<int>("stateA");
        QTest::addColumn<bool>("enabledA");
        QTest::addColumn<int>("stateB");
        QTest::addColumn<bool>("enabledB");
        QTest::newRow("ticked, off") << false << int(Qt::Checked) << true << int(Qt::Unchecked) << true;
        QTest::newRow("half, off") << false << int(Qt::PartiallyChecked) << true << int(Qt::Unchecked) << true;
        QTest::newRow("ticked, half") << false << int(Qt::Checked) << true << int(Qt::PartiallyChecked) << true;
        QTest::newRow("ticked disabled, off disabled") << false << int(Qt::Checked) << false << int(Qt::Unchecked) << false;
        QTest::newRow("ticked, ticked disabled") << false << int(Qt::Checked) << true << int(Qt::Checked) << false;
        // The group choice of Add Friend.
        QTest::newRow("radio on, off") << true << int(Qt::Checked) << true << int(Qt::Unchecked) << true;
        QTest::newRow("radio on disabled, off disabled") << true << int(Qt::Checked) << false << int(Qt::Unchecked) << false;
        QTest::newRow("radio on, on disabled") << true << int(Qt::Checked) << true << int(Qt::Checked) << false;
    }
    void checkBoxStatesTellApart()
    {
        QFETCH(bool, radio);
        QFETCH(int, stateA);
        QFETCH(bool, enabledA);
        QFETCH(int, stateB);
        QFETCH(bool, enabledB);
        // A box of the settings dialog, where the faint tick was seen, or Add Friend's
        // group choice, where the two choices looked alike.
        QPointer<QDialog> pDialog;
        QAbstractButton* pButton = nullptr;
        if (radio) {
            pDialog = new AddFriendDlg({QStringLiteral("Main")}, nullptr, {});
            pButton = pDialog->findChild<QRadioButton*>();
        } else {
            pDialog = new COptions;
            QCheckBox* pBox = pDialog->findChild<QCheckBox*>();
            if (pBox)
                pBox->setTristate(true);
            pButton = pBox;
        }
        pDialog->show();
        QVERIFY(pButton);
        const QImage a = Indicator(pButton, Qt::CheckState(stateA), enabledA);
        const QImage b = Indicator(pButton, Qt::CheckState(stateB), enabledB);
        delete pDialog;
        QCOMPARE(a.size(), b.size());
        QVERIFY(!a.isNull());
        const double dDifference = Difference(a, b);
        QVERIFY2(dDifference >= 0.15, qPrintable(QStringLiteral("lightness apart by %1").arg(dDifference)));
        // A tick or a dash stands out from its box.
        if (stateA != Qt::Unchecked && enabledA)
            QVERIFY2(Spread(a) >= 0.5, qPrintable(QStringLiteral("mark against its box: %1").arg(Spread(a))));
    }

    // Where the keys go shows plainly on every kind of widget that takes them: a ring
    // of changed pixels at least as long as the widget's width and height together (a
    // faint dotted rectangle inside a button is not that), in a dialog as in the friends
    // window and the lobby window, which wear the same sheet.
    void focusShows_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char* pKind : {"QPushButton", "QLineEdit", "QComboBox", "QCheckBox", "QRadioButton", "QSlider",
                                  "QTreeWidget", "QListWidget", "QTableWidget", "QTextBrowser", "QTabBar", "QToolButton",
                                  "QScrollArea#TableView"})
            QTest::newRow(pKind) << QString::fromLatin1(pKind);
    }
    void focusShows()
    {
        QFETCH(QString, kind);
        QDialog dialog;
        QVBoxLayout* pLayout = new QVBoxLayout(&dialog);
        QLineEdit* pOther = new QLineEdit;
        pLayout->addWidget(pOther);
        QWidget* pWidget = nullptr;
        QWidget* pShown = nullptr;
        if (kind == QLatin1String("QPushButton")) {
            pWidget = new QPushButton(QStringLiteral("Add friend"));
        } else if (kind == QLatin1String("QLineEdit")) {
            pWidget = new QLineEdit(QStringLiteral("Zo\u00eb"));
        } else if (kind == QLatin1String("QComboBox")) {
            QComboBox* pBox = new QComboBox;
            pBox->addItems({QStringLiteral("Main"), QStringLiteral("Work")});
            pWidget = pBox;
        } else if (kind == QLatin1String("QCheckBox")) {
            pWidget = new QCheckBox(QStringLiteral("Auto Hide Launcher"));
        } else if (kind == QLatin1String("QRadioButton")) {
            pWidget = new QRadioButton(QStringLiteral("Main"));
        } else if (kind == QLatin1String("QSlider")) {
            pWidget = new QSlider(Qt::Horizontal);
        } else if (kind == QLatin1String("QTreeWidget")) {
            QTreeWidget* pTree = new QTreeWidget;
            new QTreeWidgetItem(pTree, {QStringLiteral("Ann")});
            pWidget = pTree;
        } else if (kind == QLatin1String("QListWidget")) {
            QListWidget* pList = new QListWidget;
            pList->addItem(QStringLiteral("Ann"));
            pWidget = pList;
        } else if (kind == QLatin1String("QTableWidget")) {
            pWidget = new QTableWidget(3, 3);
        } else if (kind == QLatin1String("QTextBrowser")) {
            pWidget = new QTextBrowser;
        } else if (kind == QLatin1String("QScrollArea#TableView")) {
            // The lobby's table view, with a frame of its own.
            pWidget = new QScrollArea;
            pWidget->setObjectName(QStringLiteral("TableView"));
        } else if (kind == QLatin1String("QTabBar")) {
            QTabBar* pBar = new QTabBar;
            pBar->addTab(QStringLiteral("All"));
            pBar->addTab(QStringLiteral("Lobby"));
            pWidget = pBar;
        } else {
            QToolBar* pBar = new QToolBar;
            pBar->addAction(QStringLiteral("Go To Game"));
            pShown = pBar->widgetForAction(pBar->actions().first());
            pShown->setFocusPolicy(Qt::TabFocus);
            pLayout->addWidget(pBar);
        }
        if (pWidget)
            pLayout->addWidget(pWidget);
        if (!pShown)
            pShown = pWidget;
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        const auto Grab = [pShown, &dialog] {
            QCoreApplication::processEvents();
            return dialog.grab(QRect(pShown->mapTo(&dialog, QPoint(0, 0)), pShown->size())).toImage()
                .convertToFormat(QImage::Format_RGB32);
        };
        pOther->setFocus(Qt::TabFocusReason);
        const QImage away = Grab();
        pShown->setFocus(Qt::TabFocusReason);
        QVERIFY(pShown->hasFocus());
        const QImage focused = Grab();
        QCOMPARE(focused.size(), away.size());
        int iChanged = 0;
        for (int y = 0; y < away.height(); ++y)
            for (int x = 0; x < away.width(); ++x)
                iChanged += qAbs(Lightness(away.pixel(x, y)) - Lightness(focused.pixel(x, y))) >= 0.3 ? 1 : 0;
        const int iWanted = kind == QLatin1String("QTabBar") ? pShown->height() + static_cast<QTabBar*>(pShown)->tabRect(0).width()
                                                              : pShown->width() + pShown->height();
        QVERIFY2(iChanged >= iWanted, qPrintable(QStringLiteral("%1 pixels changed of %2 wanted").arg(iChanged).arg(iWanted)));
    }

    // A tab that can't be chosen looks it: drawn dimmer than the same tab enabled, in a
    // dialog and in a lobby window (which wears the skin's sheet of its own).
    void disabledTabsLookDimmed_data()
    {
        QTest::addColumn<bool>("lobby");
        QTest::addColumn<int>("tab");
        QTest::newRow("settings dialog, Fonts") << false << 3;
        QTest::newRow("lobby window, Clan") << true << 2;
    }
    void disabledTabsLookDimmed()
    {
        QFETCH(bool, lobby);
        QFETCH(int, tab);
        QPointer<QWidget> pWindow;
        QTabWidget* pTabs = nullptr;
        if (lobby) {
            NaviroControl::Reset();
            NaviroControl::UseManualClock();
            QString sError;
            QVERIFY2(NaviroControl::LoadScenario(QStringLiteral(
                "logindelay 100\nsimulate 0\nlobby name=\"Parlor\" group=\"Cards\" host=h port=15001 rooms=4 mode=2\n"),
                &sError), qPrintable(sError));
            CLobby* pLobby = LobbyTest::Join(LobbyTest::Record(QStringLiteral("Parlor"), QStringLiteral("Cards"),
                                                               QStringLiteral("h"), 15001, QString(), 2, 4));
            QVERIFY(pLobby);
            pWindow = pLobby;
            pTabs = pLobby->ChatTab;
        } else {
            COptions* pOptions = new COptions;
            pWindow = pOptions;
            pTabs = pOptions->OptionsTab;
        }
        pWindow->show();
        QTabBar* pBar = pTabs->tabBar();
        const auto Tab = [&](bool bEnabled) {
            pTabs->setTabEnabled(tab, bEnabled);
            return pBar->grab(pBar->tabRect(tab)).toImage().convertToFormat(QImage::Format_RGB32);
        };
        const QImage enabled = Tab(true);
        const QImage disabled = Tab(false);
        // Clicked, it stays where it was.
        const int iCurrent = pTabs->currentIndex();
        QTest::mouseClick(pBar, Qt::LeftButton, {}, pBar->tabRect(tab).center());
        QCOMPARE(pTabs->currentIndex(), iCurrent);
        delete pWindow;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!enabled.isNull());
        QCOMPARE(disabled.size(), enabled.size());
        const double dDifference = Difference(enabled, disabled);
        QVERIFY2(dDifference >= 0.05, qPrintable(QStringLiteral("lightness apart by %1").arg(dDifference)));
        QVERIFY2(Mean(disabled) < Mean(enabled),
                 qPrintable(QStringLiteral("%1 disabled, %2 enabled").arg(Mean(disabled)).arg(Mean(enabled))));
    }

    // The Performance slider shows its marks on both sides, one for each level.
    void sliderShowsTickMarks()
    {
        QPointer<COptions> pOptions = new COptions;
        pOptions->OptionsTab->setCurrentWidget(pOptions->tab_6);
        pOptions->show();
        QVERIFY(QTest::qWaitForWindowExposed(pOptions));
        QSlider* pSlider = pOptions->horizontalSlider;
        QCOMPARE(pSlider->tickPosition(), QSlider::TicksBothSides);
        QCOMPARE(pSlider->tickInterval(), 1);
        pSlider->setValue(pSlider->minimum());
        QStyleOptionSlider option;
        option.initFrom(pSlider);
        option.orientation = pSlider->orientation();
        option.minimum = pSlider->minimum();
        option.maximum = pSlider->maximum();
        option.sliderPosition = pSlider->sliderPosition();
        option.sliderValue = pSlider->value();
        option.tickPosition = pSlider->tickPosition();
        option.tickInterval = pSlider->tickInterval();
        const QRect groove = pSlider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, pSlider);
        const QRect handle = pSlider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, pSlider);
        const QImage image = pSlider->grab().toImage().convertToFormat(QImage::Format_RGB32);
        delete pOptions;
        // Marks above and below the handle's reach: runs of columns that stand apart from the ground.
        const auto Marks = [&image, &handle](int iTop, int iBottom) {
            const QRgb ground = image.pixel(image.width() - 1, iTop);
            int iMarks = 0;
            bool bInMark = false;
            for (int x = handle.right() + 1; x < image.width(); ++x) {
                bool bMark = false;
                for (int y = iTop; y <= iBottom; ++y)
                    bMark = bMark || qAbs(Lightness(image.pixel(x, y)) - Lightness(ground)) > 0.15;
                iMarks += bMark && !bInMark ? 1 : 0;
                bInMark = bMark;
            }
            return iMarks;
        };
        const int iAbove = Marks(0, qMin(groove.top(), handle.top()) - 1);
        const int iBelow = Marks(qMax(groove.bottom(), handle.bottom()) + 1, image.height() - 1);
        // Six levels, the first under the handle.
        QVERIFY2(iAbove >= 5 && iBelow >= 5, qPrintable(QStringLiteral("%1 marks above, %2 below").arg(iAbove).arg(iBelow)));
    }

    // The room's Launch is drawn in the weight of Settings and Exit beside it, and
    // "Launch Again" shows whole.
    void roomButtonsShareTheirWeight()
    {
        NaviroControl::Reset();
        NaviroControl::UseManualClock();
        QString sError;
        QVERIFY2(NaviroControl::LoadScenario(QStringLiteral(
            "logindelay 100\nsimulate 0\nlobby name=\"Parlor\" group=\"Cards\" host=h port=15003 rooms=4 perroom=4 "
            "gid=lobbygame mode=1\n"), &sError), qPrintable(sError));
        CLobby* pLobby = LobbyTest::Join(LobbyTest::Record(QStringLiteral("Parlor"), QStringLiteral("Cards"),
                                                           QStringLiteral("h"), 15003, QStringLiteral("lobbygame"), 1, 4));
        QVERIFY(pLobby);
        pLobby->show();
        QPointer<CGameRoom> pRoom = LobbyTest::HostRoom(pLobby, 0);
        QVERIFY(pRoom);
        pRoom->show();
        QVERIFY(QTest::qWaitForWindowExposed(pRoom));
        const int iLaunch = pRoom->qpbLaunch->fontInfo().weight();
        QCOMPARE(iLaunch, pRoom->qpbSettings->fontInfo().weight());
        QCOMPARE(iLaunch, pRoom->qpbExit->fontInfo().weight());
        pRoom->qpbLaunch->setText(QStringLiteral("Launch Again"));
        QCoreApplication::processEvents();
        const int iNeeded = pRoom->qpbLaunch->fontMetrics().horizontalAdvance(pRoom->qpbLaunch->text());
        const QStyleOptionButton option = [&] {
            QStyleOptionButton o;
            o.initFrom(pRoom->qpbLaunch);
            return o;
        }();
        const QRect contents = pRoom->qpbLaunch->style()->subElementRect(QStyle::SE_PushButtonContents, &option,
                                                                        pRoom->qpbLaunch);
        QVERIFY2(iNeeded <= contents.width(), qPrintable(QStringLiteral("%1 needed, %2 given").arg(iNeeded).arg(contents.width())));
        LobbyTest::CloseLobbies();
    }

    // A tray balloon that Qt draws itself (a desktop without a notification service)
    // reads plainly: its title and text stand apart from its ground, whatever the skin
    // does to its own labels.
    void trayBalloonReads_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("friend online") << "Status" << "Zo\u00eb is now online.";
        QTest::newRow("hidden to the tray") << "Kavo Friends"
                                            << "Kavo Friends has been minimized to this system tray icon.";
        QTest::newRow("hostile") << "<b>%1 & \"q\"</b>" << "\u202e<i>x</i> %2 &amp;";
    }
    void trayBalloonReads()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        QBalloonTip tip(title, text);
        tip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tip));
        QWidget* pTip = &tip;
        const QImage image = pTip->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int iLabels = 0;
        for (QLabel* pLabel : pTip->findChildren<QLabel*>()) {
            if (pLabel->text().isEmpty())
                continue;
            ++iLabels;
            const QRect rect(pLabel->mapTo(pTip, QPoint(0, 0)), pLabel->size());
            const QImage part = image.copy(rect);
            const QColor ground = Ground(part);
            double dBest = 1;
            for (int y = 0; y < part.height(); ++y)
                for (int x = 0; x < part.width(); ++x)
                    dBest = qMax(dBest, ContrastRatio(QColor(part.pixel(x, y)), ground));
            QVERIFY2(dBest >= 4.5, qPrintable(QStringLiteral("\"%1\": at best %2 against %3")
                                                  .arg(pLabel->text(), QString::number(dBest), ground.name())));
        }
        QCOMPARE(iLabels, 2);
    }

    // A launcher row's Auto Join box reads ticked only when it is, on a plain row and on
    // the selected one: off, its inside is the row's own ground (a dark square on the
    // selection's light one read as ticked); ticked, its mark stands out.
    void autoJoinBoxReadsOnItsRow_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("plain row, off") << false << false;
        QTest::newRow("plain row, ticked") << false << true;
        QTest::newRow("selected row, off") << true << false;
        QTest::newRow("selected row, ticked") << true << true;
    }
    void autoJoinBoxReadsOnItsRow()
    {
        QFETCH(bool, selected);
        QFETCH(bool, ticked);
        NaviroControl::Reset();
        NaviroControl::UseManualClock();
        QString sError;
        QVERIFY2(NaviroControl::LoadScenario(QStringLiteral(
            "logindelay 100\nsimulate 0\n"
            "lobby name=\"Parlor\" group=\"Cards\" max=50 port=15001\n"
            "lobby name=\"Ranked\" group=\"Cards\" max=600 port=15002\n"), &sError), qPrintable(sError));
        QPointer<CLobbyLauncher> pLauncher = new CLobbyLauncher(false);
        pLauncher->show();
        NaviroControl::Advance(1000);
        pLauncher->procTimer();
        QTreeWidget* pTree = pLauncher->treeWidget;
        QTreeWidgetItem* pRow = pTree->topLevelItem(0)->child(0);
        pTree->setCurrentItem(selected ? pRow : pTree->topLevelItem(0)->child(1));
        QCheckBox* pBox = qobject_cast<QCheckBox*>(pTree->itemWidget(pRow, 2));
        QVERIFY(pBox);
        pBox->setChecked(ticked);
        QCoreApplication::processEvents();
        QStyleOptionButton option;
        option.initFrom(pBox);
        const QRect indicator = pBox->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, pBox)
                                    .translated(pBox->pos());
        // The row as drawn, the box over it; its ground just right of the indicator.
        const QImage image = pTree->viewport()->grab(indicator.adjusted(0, 0, 4, 0)).toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        delete pLauncher;
        const QImage inside = image.copy(QRect(2, 2, indicator.width() - 4, indicator.height() - 4));
        const double dGround = Lightness(image.pixel(image.width() - 1, image.height() / 2));
        if (ticked)
            QVERIFY2(Spread(inside) >= 0.4, qPrintable(QStringLiteral("mark against its box: %1").arg(Spread(inside))));
        else
            QVERIFY2(qAbs(Mean(inside) - dGround) <= 0.1,
                     qPrintable(QStringLiteral("inside %1, row %2").arg(Mean(inside)).arg(dGround)));
    }

    void launcherListReadsWhole()
    {
        NaviroControl::Reset();
        NaviroControl::UseManualClock();
        QString sError;
        QVERIFY2(NaviroControl::LoadScenario(QStringLiteral(
            "logindelay 100\nsimulate 0\n"
            "lobby name=\"Parlor\" group=\"Cards\" max=50 port=15001\ncrowd count=3\n"
            "lobby name=\"Ranked\" group=\"Cards\" max=600 port=15002\ncrowd count=5\n"), &sError),
            qPrintable(sError));
        m_env.GetPlatform()->SetBool("User", "Cards-Parlor", true);
        QPointer<CLobbyLauncher> pLauncher = new CLobbyLauncher(false);
        pLauncher->show();
        NaviroControl::Advance(1000);
        pLauncher->procTimer();
        QTreeWidget* pTree = pLauncher->treeWidget;

        QHeaderView* pHeader = pTree->header();
        // Every auto-join box fits its cell, ticked or not.
        int iBoxes = 0;
        for (int iGroup = 0; iGroup < pTree->topLevelItemCount(); ++iGroup) {
            QTreeWidgetItem* pGroup = pTree->topLevelItem(iGroup);
            for (int iRow = 0; iRow < pGroup->childCount(); ++iRow) {
                QTreeWidgetItem* pItem = pGroup->child(iRow);
                QCheckBox* pBox = qobject_cast<QCheckBox*>(pTree->itemWidget(pItem, 2));
                QVERIFY(pBox);
                const QRect cell = pTree->visualItemRect(pItem).intersected(
                    QRect(pHeader->sectionViewportPosition(2), 0, pHeader->sectionSize(2), INT_MAX));
                QVERIFY2(pBox->sizeHint().height() <= cell.height() && pBox->sizeHint().width() <= cell.width(),
                         qPrintable(QStringLiteral("box %1x%2 in a cell of %3x%4").arg(pBox->sizeHint().width())
                                        .arg(pBox->sizeHint().height()).arg(cell.width()).arg(cell.height())));
                QVERIFY(cell.contains(pBox->geometry()));
                // The indicator lies inside its box with room to spare above and below, so
                // nothing of it is cut and the boxes of two rows never run together.
                QStyleOptionButton option;
                option.initFrom(pBox);
                const QRect indicator = pBox->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, pBox);
                QVERIFY2(pBox->rect().adjusted(0, 1, 0, -1).contains(indicator),
                         qPrintable(QStringLiteral("indicator %1,%2 %3x%4 in a box of %5x%6").arg(indicator.x())
                                        .arg(indicator.y()).arg(indicator.width()).arg(indicator.height())
                                        .arg(pBox->width()).arg(pBox->height())));
                ++iBoxes;
            }
        }
        QCOMPARE(iBoxes, 2);

        // "Population" reads whole in the pixels its column has (70 at the least): drawn in
        // a wide section, its text ends short of where the narrow one ends.
        const int iColumn = pHeader->sectionSize(1);
        QVERIFY(iColumn >= 70);
        pHeader->resizeSection(1, 300);
        const int iTextEnd = TextEnd(pHeader, 1);
        pHeader->resizeSection(1, iColumn);
        QVERIFY(iTextEnd > 0);
        QVERIFY2(iTextEnd < iColumn - 2, qPrintable(QStringLiteral("text ends at %1 of %2").arg(iTextEnd).arg(iColumn)));
        delete pLauncher;
        QCOMPARE(NaviroControl::OpenConnections(QStringLiteral("list")), 0);
    }
};

QTEST_MAIN(tst_skinstates)
#include "tst_skinstates.moc"
