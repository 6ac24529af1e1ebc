/*
 * Tests the smiley picker: the grid it builds from the shared smiley codes, the code its modal run
 * returns, where it opens beside its button, how clicks and keys choose, its hover delegate, and
 * the application style picked by performance level. Each test loads codes into the CGUI instance
 * before it builds a picker. The picker runs its own event loop, so WhenPickerRuns queues the
 * presses and keys that drive it to run once that loop starts, and the checks after ExecAt or
 * PickSmiley see what it left behind. Grid cells are 29 pixels square, and the picker is one pixel
 * more each way.
 */
#include "CCustomStyle.h"
#include "CGUI.h"
#include "CSmileyBrowser.h"
#include "CTestEnvironment.h"
#include "CWarningRecorder.h"
#include "Delegate.h"
#include "PickSmiley.h"
#include "ActiveWindow.h"
#include "SmileyPickerPlace.h"
#include <QApplication>
#include <QScreen>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStyleFactory>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>

// The smiley picker, its hover delegate, the shared smiley routine and the
// application style.
class TestSmileys : public QObject {
    Q_OBJECT
private slots:
    void grid_data();
    void grid();
    void duplicateCodeGetsTwoCells();
    void execAtReturnsChoice_data();
    void execAtReturnsChoice();
    void pickSmileyAppends();
    void opensBesideItsButtonOnScreen_data();
    void opensBesideItsButtonOnScreen();
    void keysPickAndGoBackToTheLine_data();
    void keysPickAndGoBackToTheLine();
    void delegateSelectsUnderMouse_data();
    void delegateSelectsUnderMouse();
    void delegateTakesNoViewportForAnEditor_data();
    void delegateTakesNoViewportForAnEditor();
    void customStyle();

private:
    // Gives the picker n codes, ":0" to ":n-1" in that order, all drawn with one image.
    static void SetCodes(int n);
    // Runs fn on the picker once its event loop runs.
    static void WhenPickerRuns(std::function<void(CSmileyBrowser*)> fn);
    // Presses the left button at the cell's centre, without a release.
    static void PressCell(CSmileyBrowser* pPicker, int iRow, int iColumn);
    CTestEnvironment m_env;
};

namespace {

// A chat line with its smiley button in a frameless window, the button first.
struct SChatRow {
    SChatRow()
    {
        // Frameless, so the button's global top-left is the window's own position, which
        // opensBesideItsButtonOnScreen compares.
        window.setWindowFlags(Qt::FramelessWindowHint);
        pButton->setGeometry(0, 0, 23, 22);
        pLine->setGeometry(25, 0, 200, 22);
        // 225 is the line's right edge: 25 plus its 200.
        window.resize(225, 22);
    }
    QWidget window;
    QPushButton* pButton = new QPushButton(&window);
    QLineEdit* pLine = new QLineEdit(&window);
};

// Counts the Escape presses a widget hears.
class CEscapeCount : public QObject {
public:
    int m_iCount = 0;

protected:
    // Returns false so every event still reaches its widget; the filter only counts.
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Escape)
            ++m_iCount;
        return false;
    }
};

} // namespace

void TestSmileys::SetCodes(int n)
{
    QMap<QString, QString> smileyMap;
    QStringList aCodes;
    for (int i = 0; i < n; ++i) {
        const QString sCode = QStringLiteral(":%1").arg(i);
        aCodes << sCode;
        smileyMap.insert(sCode, QStringLiteral("Resources/smileys/smile.png"));
    }
    // The code list fixes the cells' order, and the map gives each code its image.
    CGUI::Instance()->SetTextData(smileyMap, aCodes, {});
}

void TestSmileys::WhenPickerRuns(std::function<void(CSmileyBrowser*)> fn)
{
    // A zero-delay timer fires only when an event loop processes it, here the picker's own loop
    // inside ExecAt or PickSmiley, so fn runs while the picker is open.
    QTimer::singleShot(0, [fn]() {
        // Sought first as the active modal widget, then as the active popup, since the picker
        // carries the Popup flag checked in grid.
        CSmileyBrowser* pPicker = qobject_cast<CSmileyBrowser*>(QApplication::activeModalWidget());
        if (!pPicker)
            pPicker = qobject_cast<CSmileyBrowser*>(QApplication::activePopupWidget());
        // QVERIFY returns from this lambda only: fn is skipped and the failure is recorded.
        QVERIFY(pPicker);
        fn(pPicker);
    });
}

void TestSmileys::PressCell(CSmileyBrowser* pPicker, int iRow, int iColumn)
{
    QTableWidget* pTable = pPicker->Table();
    // visualRect is in viewport coordinates, which is where the press is sent.
    const QRect cell = pTable->visualRect(pTable->model()->index(iRow, iColumn));
    QTest::mousePress(pTable->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

// The expected shapes: 10 codes need 4 columns, since 3 by 3 holds only 9, and then 10 / 4 rounded
// up = 3 rows. No codes still gives one empty cell.
void TestSmileys::grid_data()
{
    QTest::addColumn<int>("nCodes");
    QTest::addColumn<int>("nColumns");
    QTest::addColumn<int>("nRows");
    QTest::newRow("none") << 0 << 1 << 1;
    QTest::newRow("one") << 1 << 1 << 1;
    QTest::newRow("nine") << 9 << 3 << 3;
    QTest::newRow("ten") << 10 << 4 << 3;
    QTest::newRow("sixteen") << 16 << 4 << 4;
    QTest::newRow("seventeen") << 17 << 5 << 4;
}

void TestSmileys::grid()
{
    QFETCH(int, nCodes);
    QFETCH(int, nColumns);
    QFETCH(int, nRows);
    SetCodes(nCodes);
    CSmileyBrowser picker;
    QTableWidget* pTable = picker.Table();
    QCOMPARE(pTable->columnCount(), nColumns);
    QCOMPARE(pTable->rowCount(), nRows);
    // For 10 codes: 4 * 29 + 1 = 117 wide, 3 * 29 + 1 = 88 high.
    QCOMPARE(picker.size(), QSize(nColumns * 29 + 1, nRows * 29 + 1));
    QVERIFY(picker.windowFlags().testFlag(Qt::Popup));
    QVERIFY(picker.testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(qobject_cast<Delegate*>(pTable->itemDelegate()));
    // Every cell exists; those past the last code have an empty tooltip, for 10 codes in 4 by 3
    // cells 10 and 11.
    for (int i = 0; i < nColumns * nRows; ++i) {
        QTableWidgetItem* pItem = pTable->item(i / nColumns, i % nColumns);
        QVERIFY(pItem);
        QCOMPARE(pItem->toolTip(), i < nCodes ? QStringLiteral(":%1").arg(i) : QString());
        QCOMPARE(pTable->columnWidth(i % nColumns), 29);
        QCOMPARE(pTable->rowHeight(i / nColumns), 29);
    }
}

void TestSmileys::duplicateCodeGetsTwoCells()
{
    QMap<QString, QString> smileyMap{{QStringLiteral(":)"), QStringLiteral("Resources/smileys/grin.png")}};
    // The same code listed twice yields two cells, both showing it.
    CGUI::Instance()->SetTextData(smileyMap, {QStringLiteral(":)"), QStringLiteral(":)")}, {});
    CSmileyBrowser picker;
    QCOMPARE(picker.Table()->item(0, 0)->toolTip(), QStringLiteral(":)"));
    QCOMPARE(picker.Table()->item(0, 1)->toolTip(), QStringLiteral(":)"));
}

// With 10 codes in 4 by 3, cell (2, 1) is index 2 * 4 + 1 = 9 and (2, 3) is index 11, past the
// last code; row -1 closes the picker by a focus loss instead of a press.
void TestSmileys::execAtReturnsChoice_data()
{
    QTest::addColumn<int>("iRow");
    QTest::addColumn<int>("iColumn");
    QTest::addColumn<QString>("sExpected");
    QTest::newRow("first cell") << 0 << 0 << ":0";
    QTest::newRow("last smiley") << 2 << 1 << ":9";
    QTest::newRow("empty cell") << 2 << 3 << "";
    QTest::newRow("focus lost") << -1 << -1 << "";
}

void TestSmileys::execAtReturnsChoice()
{
    QFETCH(int, iRow);
    QFETCH(int, iColumn);
    QFETCH(QString, sExpected);
    SetCodes(10);
    // QPointer turns null once the picker deletes itself on close, which the last check relies on.
    QPointer<CSmileyBrowser> pPicker = new CSmileyBrowser(nullptr, Qt::WindowFlags());
    QPoint seenAt;
    WhenPickerRuns([&](CSmileyBrowser* p) {
        seenAt = p->pos();
        if (iRow < 0) {
            // Losing focus to another window must close the picker with no choice.
            QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            QApplication::sendEvent(p, &out);
        } else {
            PressCell(p, iRow, iColumn);
        }
    });
    // 3 rows make the picker 3 * 29 + 1 = 88 pixels tall, so opened above (300, 400) its top-left
    // is (300, 312).
    const QString sCode = pPicker->ExecAt(QPoint(300, 400));
    QCOMPARE(sCode, sExpected);
    // The picker, frameless, opened above the point and is gone; the code outlived it.
    QCOMPARE(seenAt, QPoint(300, 400 - (3 * 29 + 1)));
    QVERIFY(pPicker.isNull());
}

void TestSmileys::pickSmileyAppends()
{
    SetCodes(4);
    QWidget window;
    QLineEdit* pLine = new QLineEdit(&window);
    QPushButton* pButton = new QPushButton(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    pLine->setText(QStringLiteral("hello "));
    // The cursor at the start does not matter: the code goes at the end of the text.
    pLine->setCursorPosition(0);
    // 4 codes make 2 by 2, so cell (1, 1) is index 1 * 2 + 1 = 3 and gives ":3".
    WhenPickerRuns([](CSmileyBrowser* p) { PressCell(p, 1, 1); });
    // Returns once the picker closes; the chosen code has been appended and the line has the focus
    // back.
    PickSmiley(pLine, pButton);
    QCOMPARE(pLine->text(), QStringLiteral("hello :3"));
    QCOMPARE(window.focusWidget(), pLine);
    // Nothing chosen: the line stays as it was.
    WhenPickerRuns([](CSmileyBrowser* p) { p->reject(); });
    PickSmiley(pLine, pButton);
    QCOMPARE(pLine->text(), QStringLiteral("hello :3"));
}

// Wherever the button stands, the picker opens beside it (over it where the screen has
// room, under it else; in line with its left edge, or with its right edge where the screen has
// no room on the right), wholly on the screen's available area.
void TestSmileys::opensBesideItsButtonOnScreen_data()
{
    QTest::addColumn<QString>("edges"); // those of the screen's area the button stands against
    QTest::addColumn<bool>("over");
    QTest::addColumn<bool>("leftInLine");
    // With room all round the picker opens over the button, left edges in line; only the top edge
    // sends it under, and only the right edge lines up right edges.
    QTest::newRow("middle") << "" << true << true;
    QTest::newRow("top") << "top" << false << true;
    QTest::newRow("right") << "right" << true << false;
    QTest::newRow("bottom") << "bottom" << true << true;
    QTest::newRow("left") << "left" << true << true;
    QTest::newRow("top right corner") << "top right" << false << false;
    QTest::newRow("bottom right corner") << "bottom right" << true << false;
    QTest::newRow("top left corner") << "top left" << false << true;
}

void TestSmileys::opensBesideItsButtonOnScreen()
{
    QFETCH(QString, edges);
    QFETCH(bool, over);
    QFETCH(bool, leftInLine);
    SetCodes(49); // 7 x 7 cells, 204 pixels a side
    SChatRow row;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize buttonSize = row.pButton->size();
    // Centres the button, then pushes it against each named edge; right and bottom are the area's
    // last pixels, so +1 minus the size makes the button touch them.
    QPoint at = area.center() - QPoint(buttonSize.width() / 2, buttonSize.height() / 2);
    if (edges.contains(QLatin1String("top")))
        at.setY(area.top());
    if (edges.contains(QLatin1String("bottom")))
        at.setY(area.bottom() + 1 - buttonSize.height());
    if (edges.contains(QLatin1String("left")))
        at.setX(area.left());
    if (edges.contains(QLatin1String("right")))
        at.setX(area.right() + 1 - buttonSize.width());
    row.window.move(at);
    row.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row.window));
    const QRect button(row.pButton->mapToGlobal(QPoint(0, 0)), buttonSize);
    QCOMPARE(button.topLeft(), at);
    // Stays non-empty if the picker never ran, so the check below fails.
    QString sMisplaced = QStringLiteral("no picker");
    QRect picker;
    WhenPickerRuns([&](CSmileyBrowser* p) {
        // Empty when the picker stands where it should; else a message naming what is wrong.
        sMisplaced = SmileyPickerMisplaced(p, row.pButton);
        picker = p->frameGeometry();
        p->reject();
    });
    PickSmiley(row.pLine, row.pButton);
    QVERIFY2(sMisplaced.isEmpty(), qPrintable(sMisplaced));
    QCOMPARE(picker.size(), QSize(204, 204));
    // Over means touching: the picker's last row of pixels lies just above the button's first.
    QCOMPARE(picker.bottom() + 1 == button.top(), over);
    QCOMPARE(picker.left() == button.left(), leftInLine);
}

// The picker taken by keys alone: the arrows move, Return, Enter and Space pick, Escape closes;
// the window under it hears none of them, and the keys typed next go on into the line.
void TestSmileys::keysPickAndGoBackToTheLine_data()
{
    QTest::addColumn<QString>("typed"); // in the line before the picker opens
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("appended");
    // 10 smileys: 4 columns, 3 rows, the last two cells empty.
    QTest::newRow("Return picks the first") << "hi " << QList<int>{Qt::Key_Return} << ":0";
    // Right, Right, Down ends at (1, 2): index 1 * 4 + 2 = 6.
    QTest::newRow("arrows, Return") << "hi " << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Return}
                                    << ":6";
    QTest::newRow("Space") << "hi " << QList<int>{Qt::Key_Down, Qt::Key_Space} << ":4";
    QTest::newRow("Enter") << "hi " << QList<int>{Qt::Key_Right, Qt::Key_Enter} << ":1";
    // Left and Up from (0, 0) stay there; Down reaches (1, 0), index 4.
    QTest::newRow("arrows stop at the edges") << "" << QList<int>{Qt::Key_Left, Qt::Key_Up, Qt::Key_Down, Qt::Key_Return}
                                              << ":4";
    // Two Downs reach the last row and End lands on an empty cell, so Return appends nothing.
    QTest::newRow("empty cell") << "hi " << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_End, Qt::Key_Return} << "";
    QTest::newRow("Escape") << "hi " << QList<int>{Qt::Key_Right, Qt::Key_Escape} << "";
    QTest::newRow("non-ASCII line") << QString::fromUtf8("Grüße ✓ 😀 ") << QList<int>{Qt::Key_Right, Qt::Key_Space}
                                    << ":1";
    // Markup, a literal %1 and a right-to-left override must come back unchanged, with the code
    // after them.
    QTest::newRow("hostile line") << QString::fromUtf8("<b>%1</b> & \"x\" \u202e ") << QList<int>{Qt::Key_Return} << ":0";
}

void TestSmileys::keysPickAndGoBackToTheLine()
{
    QFETCH(QString, typed);
    QFETCH(QList<int>, keys);
    QFETCH(QString, appended);
    SetCodes(10);
    SChatRow row;
    row.window.move(QGuiApplication::primaryScreen()->availableGeometry().center());
    QVERIFY(ShowActive(&row.window));
    row.pLine->setFocus();
    row.pLine->setText(typed);
    CEscapeCount escapes;
    // On the window, the line and the button, so an Escape reaching any of them while the picker
    // is up is counted.
    row.window.installEventFilter(&escapes);
    row.pLine->installEventFilter(&escapes);
    row.pButton->installEventFilter(&escapes);
    // Another window was active: the click on the button, which opened the picker, is where
    // the user is, whether or not the window system has told so yet.
    QWidget other;
    // 100 pixels lower, clear of the 22-pixel row; made active after it, so the picker must itself
    // bring back the button's window.
    other.move(row.window.pos() + QPoint(0, 100));
    QVERIFY(ShowActive(&other));
    bool bStayedOpen = false;
    QWidget* pActiveWhileOpen = nullptr;
    WhenPickerRuns([&](CSmileyBrowser* p) {
        // A picking key closes and deletes the picker mid-loop; the QPointer lets the next pass
        // see that.
        QPointer<CSmileyBrowser> pPicker = p;
        // The window whose keys the picker gives back when it closes.
        pActiveWhileOpen = QApplication::activeWindow();
        for (int iKey : keys) {
            QVERIFY(pPicker && pPicker->isVisible());
            // Keys go to the picker's window handle, as the window system delivers them.
            QTest::keyClick(pPicker->windowHandle(), Qt::Key(iKey));
        }
        bStayedOpen = pPicker && pPicker->isVisible();
        // A picker the keys left open is closed here so PickSmiley returns; bStayedOpen still
        // fails the test.
        if (bStayedOpen)
            pPicker->reject();
    });
    PickSmiley(row.pLine, row.pButton);
    QVERIFY(!bStayedOpen);
    QCOMPARE(pActiveWhileOpen, &row.window);
    QCOMPARE(row.pLine->text(), typed + appended);
    QCOMPARE(escapes.m_iCount, 0);
    QCOMPARE(row.window.focusWidget(), row.pLine);
    // Typed at the row's window, 'x' lands in the line only if the focus went back there.
    QTest::keyClick(row.window.windowHandle(), 'x');
    QCOMPARE(row.pLine->text(), typed + appended + QLatin1Char('x'));
}

void TestSmileys::delegateSelectsUnderMouse_data()
{
    QTest::addColumn<bool>("bWholeRow");
    QTest::newRow("cell") << false;
    QTest::newRow("whole row") << true;
}

void TestSmileys::delegateSelectsUnderMouse()
{
    QFETCH(bool, bWholeRow);
    QTableWidget table(3, 3);
    table.setSelectionMode(bWholeRow ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    // The second argument asks for whole-row hover; the delegate works as the viewport's event
    // filter, and mouse tracking makes moves arrive with no button held.
    Delegate* pDelegate = new Delegate(&table, bWholeRow);
    table.setItemDelegate(pDelegate);
    table.viewport()->installEventFilter(pDelegate);
    table.viewport()->setMouseTracking(true);
    table.resize(300, 200);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    auto moveTo = [&table](int iRow, int iColumn) {
        const QPoint at = table.visualRect(table.model()->index(iRow, iColumn)).center();
        // A plain move with no button, sent straight to the viewport for the delegate to filter.
        QMouseEvent move(QEvent::MouseMove, at, table.viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(table.viewport(), &move);
    };
    moveTo(1, 1);
    QModelIndexList aSelected = table.selectionModel()->selectedIndexes();
    // On a 3 by 3 table a whole row is 3 cells.
    QCOMPARE(aSelected.size(), bWholeRow ? 3 : 1);
    for (const QModelIndex& index : aSelected)
        QCOMPARE(index.row(), 1);
    moveTo(2, 0);
    aSelected = table.selectionModel()->selectedIndexes();
    QCOMPARE(aSelected.size(), bWholeRow ? 3 : 1);
    for (const QModelIndex& index : aSelected)
        QCOMPARE(index.row(), 2);
    // Leaving the viewport must clear the selection.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(table.viewport(), &leave);
    QVERIFY(table.selectionModel()->selectedIndexes().isEmpty());
}

// What a view's viewport hears (a focus loss as a window goes or a box takes the
// focus, the keys that end an edit) is no editor's event: the view, with its own
// editors, warns of none it does not know.
void TestSmileys::delegateTakesNoViewportForAnEditor_data()
{
    QTest::addColumn<int>("iType");
    QTest::addColumn<int>("iDetail");   // the focus reason or the key
    QTest::newRow("focus lost to another window") << int(QEvent::FocusOut) << int(Qt::ActiveWindowFocusReason);
    QTest::newRow("focus lost") << int(QEvent::FocusOut) << int(Qt::OtherFocusReason);
    QTest::newRow("Escape") << int(QEvent::KeyPress) << int(Qt::Key_Escape);
    QTest::newRow("Tab") << int(QEvent::KeyPress) << int(Qt::Key_Tab);
    QTest::newRow("Backtab") << int(QEvent::KeyPress) << int(Qt::Key_Backtab);
    QTest::newRow("Return") << int(QEvent::KeyPress) << int(Qt::Key_Return);
}

void TestSmileys::delegateTakesNoViewportForAnEditor()
{
    QFETCH(int, iType);
    QFETCH(int, iDetail);
    // Records warnings from here on, so any the view gives during the events below are caught.
    CWarningRecorder warnings;
    QTableWidget table(3, 3);
    Delegate* pDelegate = new Delegate(&table, true);
    table.setItemDelegate(pDelegate);
    table.viewport()->installEventFilter(pDelegate);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    if (iType == QEvent::FocusOut) {
        QFocusEvent focusOut(QEvent::FocusOut, Qt::FocusReason(iDetail));
        QApplication::sendEvent(table.viewport(), &focusOut);
    } else {
        QKeyEvent key(QEvent::KeyPress, iDetail, Qt::NoModifier);
        QApplication::sendEvent(table.viewport(), &key);
    }
    // Delivers events posted in reply to the sent one, so warnings they cause are recorded before
    // the check.
    QCoreApplication::processEvents();
    // No recorded warning may name QAbstractItemView.
    QCOMPARE(warnings.Matching(QStringLiteral("QAbstractItemView")), QStringList());
}

void TestSmileys::customStyle()
{
    CCustomStyle style;
    // The custom style builds on Fusion, turns off etched disabled text and leaves the other hints
    // as Fusion gives them.
    QCOMPARE(style.baseStyle()->name().toLower(), QStringLiteral("fusion"));
    QCOMPARE(style.styleHint(QStyle::SH_EtchDisabledText), 0);
    // A separate Fusion instance to compare hints with; QStyleFactory::create hands over
    // ownership, so it is deleted below.
    QStyle* pFusion = QStyleFactory::create(QStringLiteral("Fusion"));
    QCOMPARE(style.styleHint(QStyle::SH_DitherDisabledText), pFusion->styleHint(QStyle::SH_DitherDisabledText));
    QCOMPARE(style.styleHint(QStyle::SH_Menu_SubMenuPopupDelay), pFusion->styleHint(QStyle::SH_Menu_SubMenuPopupDelay));
    delete pFusion;
    // Levels 4 and 5 return false and leave the application's style as it was; level 3 installs a
    // CCustomStyle and returns true.
    QStyle* pBefore = QApplication::style();
    QVERIFY(!CCustomStyle::ApplyForPerfLevel(4));
    QVERIFY(!CCustomStyle::ApplyForPerfLevel(5));
    QCOMPARE(QApplication::style(), pBefore);
    QVERIFY(CCustomStyle::ApplyForPerfLevel(3));
    QVERIFY(qobject_cast<CCustomStyle*>(QApplication::style()));
}

QTEST_MAIN(TestSmileys)
#include "tst_smileys.moc"
