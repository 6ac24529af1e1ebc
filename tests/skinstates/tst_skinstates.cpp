// The skin shows every state of what it draws: check boxes ticked, half ticked, off and
// disabled tell apart at a glance, the lobby list's auto-join boxes fit their cells, and
// the list's headers read whole at the widths the launcher gives its columns.
#include "CCustomStyle.h"
#include "CGUI.h"
#include "CLobby.h"
#include "CLobbyLauncher.h"
#include "COptions.h"
#include "FieldText.h"
#include "CTestEnvironment.h"
#include "IPlatform.h"
#include "LobbyTestWorld.h"
#include "NaviroControl.h"
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QPointer>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

// The indicator of a check box in one state, as the skin draws it.
QImage Indicator(QCheckBox* pBox, Qt::CheckState state, bool bEnabled)
{
    pBox->setEnabled(bEnabled);
    pBox->setCheckState(state);
    QStyleOptionButton option;
    option.initFrom(pBox);
    const QRect rect = pBox->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, pBox);
    return pBox->grab(rect).toImage().convertToFormat(QImage::Format_RGB32);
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
        QTest::addColumn<int>("stateA");
        QTest::addColumn<bool>("enabledA");
        QTest::addColumn<int>("stateB");
        QTest::addColumn<bool>("enabledB");
        QTest::newRow("ticked, off") << int(Qt::Checked) << true << int(Qt::Unchecked) << true;
        QTest::newRow("half, off") << int(Qt::PartiallyChecked) << true << int(Qt::Unchecked) << true;
        QTest::newRow("ticked, half") << int(Qt::Checked) << true << int(Qt::PartiallyChecked) << true;
        QTest::newRow("ticked disabled, off disabled") << int(Qt::Checked) << false << int(Qt::Unchecked) << false;
        QTest::newRow("ticked, ticked disabled") << int(Qt::Checked) << true << int(Qt::Checked) << false;
    }
    void checkBoxStatesTellApart()
    {
        QFETCH(int, stateA);
        QFETCH(bool, enabledA);
        QFETCH(int, stateB);
        QFETCH(bool, enabledB);
        // A box of the settings dialog, where the faint tick was seen.
        QPointer<COptions> pOptions = new COptions;
        pOptions->show();
        QCheckBox* pBox = pOptions->findChild<QCheckBox*>();
        QVERIFY(pBox);
        pBox->setTristate(true);
        const QImage a = Indicator(pBox, Qt::CheckState(stateA), enabledA);
        const QImage b = Indicator(pBox, Qt::CheckState(stateB), enabledB);
        delete pOptions;
        QCOMPARE(a.size(), b.size());
        QVERIFY(!a.isNull());
        const double dDifference = Difference(a, b);
        QVERIFY2(dDifference >= 0.15, qPrintable(QStringLiteral("lightness apart by %1").arg(dDifference)));
        // A tick or a dash stands out from its box.
        if (stateA != Qt::Unchecked && enabledA)
            QVERIFY2(Spread(a) >= 0.5, qPrintable(QStringLiteral("mark against its box: %1").arg(Spread(a))));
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

        // "Population" reads whole in the 70 pixels its column has: drawn in a wide
        // section, its text ends short of where the narrow one ends.
        QCOMPARE(pHeader->sectionSize(1), 70);
        pHeader->resizeSection(1, 300);
        const int iTextEnd = TextEnd(pHeader, 1);
        pHeader->resizeSection(1, 70);
        QVERIFY(iTextEnd > 0);
        QVERIFY2(iTextEnd < 70 - 2, qPrintable(QStringLiteral("text ends at %1").arg(iTextEnd)));
        delete pLauncher;
        QCOMPARE(NaviroControl::OpenConnections(QStringLiteral("list")), 0);
    }
};

QTEST_MAIN(tst_skinstates)
#include "tst_skinstates.moc"
