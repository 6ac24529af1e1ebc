// The flow layout: rows that break before the right edge, height for width, item ownership.
#include "FlowLayout.h"
#include <QPointer>
#include <QSpacerItem>
#include <QTest>
#include <QWidget>
#include <memory>

namespace {

// Sizes as "WxH" texts, so the table rows stay readable.
QSize ParseSize(const QString& sText)
{
    // "100x30" splits into 100 and 30. A missing part reads as 0, because value() returns an empty
    // string.
    const QStringList aParts = sText.split(QLatin1Char('x'));
    return QSize(aParts.value(0).toInt(), aParts.value(1).toInt());
}

// The parent owns the widget, and a fixed size makes its minimum and maximum both equal to size.
QWidget* FixedWidget(QWidget* pParent, const QSize& size)
{
    QWidget* pWidget = new QWidget(pParent);
    pWidget->setFixedSize(size);
    return pWidget;
}

} // namespace

class TestFlowLayout : public QObject {
    Q_OBJECT
private slots:
    void placement_data();
    void placement();
    void filledRows_data();
    void filledRows();
    void heightForWidth_data();
    void heightForWidth();
    void measuringMovesNothing();
    void sizes();
    void indexBounds();
    void ownership();
    void widgetsOnAParent();
};

// Each row gives the item sizes, the gap, the rectangle laid into, each item's expected top-left
// corner and the height doLayout returns. An item breaks to a new row when it is not first in its
// row and its right end would pass rect.right(), the rectangle's last pixel column.
void TestFlowLayout::placement_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("gap");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QList<QPoint>>("positions");
    QTest::addColumn<int>("height");

    // The third item would start at 220 and end at 320, past column 219, so it moves to y = 30 +
    // 10 = 40, giving a height of 40 + 30 = 70.
    QTest::newRow("three of 100 with gap 10 in 220")
        << QStringList{"100x30", "100x30", "100x30"} << 10 << QRect(0, 0, 220, 500)
        << QList<QPoint>{{0, 0}, {110, 0}, {0, 40}} << 70;
    // The second item ends at 200, one past column 199, so it breaks. With width 201 it ends
    // exactly on column 200 and fits.
    QTest::newRow("right edge on the last pixel column breaks")
        << QStringList{"100x20", "100x20"} << 0 << QRect(0, 0, 200, 100) << QList<QPoint>{{0, 0}, {0, 20}} << 40;
    QTest::newRow("one pixel more fits") << QStringList{"100x20", "100x20"} << 0 << QRect(0, 0, 201, 100)
                                         << QList<QPoint>{{0, 0}, {100, 0}} << 20;
    // The first item of a row never breaks, even at 500 wide. The next item goes to y = 20 + 5 =
    // 25, giving a height of 25 + 10 = 35.
    QTest::newRow("wide first item stays, next breaks")
        << QStringList{"500x20", "10x10"} << 5 << QRect(0, 0, 100, 100) << QList<QPoint>{{0, 0}, {0, 25}} << 35;
    // The third item at 106 would end at 156, past 109, so the new row starts at 40 + 3 = 43 and
    // the total height is 43 + 20 = 63.
    QTest::newRow("row height is the tallest item")
        << QStringList{"50x10", "50x40", "50x20", "50x5"} << 3 << QRect(0, 0, 110, 300)
        << QList<QPoint>{{0, 0}, {53, 0}, {0, 43}, {53, 43}} << 63;
    // The last column is 7 + 95 - 1 = 101. The third item at 107 breaks to y = 9 + 10 + 10 = 29,
    // and the returned height, 30, is measured from the rectangle's top, not from 0.
    QTest::newRow("starts at the rectangle's corner, margin not applied")
        << QStringList{"40x10", "40x10", "40x10"} << 10 << QRect(7, 9, 95, 50)
        << QList<QPoint>{{7, 9}, {57, 9}, {7, 29}} << 30;
    // No items give height 0, whatever the gap.
    QTest::newRow("empty") << QStringList{} << 10 << QRect(0, 0, 100, 100) << QList<QPoint>{} << 0;
}

void TestFlowLayout::placement()
{
    QFETCH(QStringList, items);
    QFETCH(int, gap);
    QFETCH(QRect, rect);
    QFETCH(QList<QPoint>, positions);
    QFETCH(int, height);
    FlowLayout layout(gap);
    QList<QSize> aSizes;
    for (const QString& sItem : items) {
        aSizes << ParseSize(sItem);
        layout.addItem(new QSpacerItem(aSizes.last().width(), aSizes.last().height()));
    }
    // With false the items are actually moved, which the geometry checks below rely on.
    QCOMPARE(layout.doLayout(rect, false), height);
    QCOMPARE(layout.count(), positions.size());
    for (int i = 0; i < layout.count(); ++i)
        QCOMPARE(layout.itemAt(i)->geometry(), QRect(positions.at(i), aSizes.at(i)));
}

// With rows filled, items widen alike to share what a full row of them leaves, the last row's
// as the others' so their columns line up; an item that cannot grow keeps its width, and
// the rows break where they break unfilled.
void TestFlowLayout::filledRows_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<QList<QRect>>("geometries");
    // Five of 100 x 30, gap 10: three fit in 345 with 25 left, 8 for each.
    QTest::newRow("three a row, the last row alike") << 345 << false
        << QList<QRect>{{0, 0, 108, 30}, {118, 0, 108, 30}, {236, 0, 108, 30}, {0, 40, 108, 30}, {118, 40, 108, 30}};
    // Two items do not fit in 150 (110 + 100 runs past column 149), so each row holds one item and
    // that item takes all 50 spare pixels.
    QTest::newRow("one a row, as wide as the row") << 150 << false
        << QList<QRect>{{0, 0, 150, 30}, {0, 40, 150, 30}, {0, 80, 150, 30}, {0, 120, 150, 30}, {0, 160, 150, 30}};
    // Five items need 540 and 541 is given. The one spare pixel split five ways is 0 each, so the
    // widths stay 100.
    QTest::newRow("all in one row, the last pixel column free") << 541 << false
        << QList<QRect>{{0, 0, 100, 30}, {110, 0, 100, 30}, {220, 0, 100, 30}, {330, 0, 100, 30}, {440, 0, 100, 30}};
    // Fixed items cannot widen, so their positions match the unfilled layout.
    QTest::newRow("items that cannot grow") << 345 << true
        << QList<QRect>{{0, 0, 100, 30}, {110, 0, 100, 30}, {220, 0, 100, 30}, {0, 40, 100, 30}, {110, 40, 100, 30}};
}

void TestFlowLayout::filledRows()
{
    QFETCH(int, width);
    QFETCH(bool, fixed);
    QFETCH(QList<QRect>, geometries);
    FlowLayout layout(10);
    layout.SetFillRows(true);
    // Minimum lets a spacer grow past its hint; Fixed holds it at 100.
    const QSizePolicy::Policy policy = fixed ? QSizePolicy::Fixed : QSizePolicy::Minimum;
    for (int i = 0; i < geometries.size(); ++i)
        layout.addItem(new QSpacerItem(100, 30, policy, policy));
    // The returned height is the last row's bottom plus one: 70 for two rows of 30 with a gap of
    // 10.
    QCOMPARE(layout.doLayout(QRect(0, 0, width, 500), false), geometries.last().bottom() + 1);
    for (int i = 0; i < layout.count(); ++i)
        QCOMPARE(layout.itemAt(i)->geometry(), geometries.at(i));
    // Measuring gives the rows' height alike.
    QCOMPARE(layout.heightForWidth(width), geometries.last().bottom() + 1);
}

void TestFlowLayout::heightForWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // Five items of 100 x 30 with gap 10: one row needs x + w = 540 within the last column.
    QTest::newRow("one row") << 541 << 30;
    // The last column of 540 is 539, so the fifth item, ending at 540, wraps: 30 + 10 + 30 = 70.
    QTest::newRow("last pixel column breaks") << 540 << 70;
    // Rows of 2, 2 and 1 give three rows of 30 and two gaps: 110.
    QTest::newRow("two per row") << 220 << 110;
    // One item per row: 5 × 30 + 4 × 10 = 190.
    QTest::newRow("one per row") << 100 << 190;
    // The first item of a row never breaks, so any narrower width still gives one item per row and
    // 190.
    QTest::newRow("narrower than an item") << 10 << 190;
    QTest::newRow("zero width") << 0 << 190;
}

void TestFlowLayout::heightForWidth()
{
    QFETCH(int, width);
    QFETCH(int, height);
    FlowLayout layout(10);
    QVERIFY(layout.hasHeightForWidth());
    // An empty layout measures 0 at any width.
    QCOMPARE(layout.heightForWidth(width), 0);
    for (int i = 0; i < 5; ++i)
        layout.addItem(new QSpacerItem(100, 30));
    QCOMPARE(layout.heightForWidth(width), height);
    // The layout asks for no spare space in either direction.
    QCOMPARE(layout.expandingDirections(), Qt::Orientations());
}

void TestFlowLayout::measuringMovesNothing()
{
    FlowLayout layout(4);
    layout.addItem(new QSpacerItem(50, 10));
    layout.addItem(new QSpacerItem(50, 10));
    // setGeometry lays the items out, placing the second at 50 + 4 = 54.
    layout.setGeometry(QRect(0, 0, 200, 50));
    const QRect second = layout.itemAt(1)->geometry();
    QCOMPARE(second, QRect(54, 0, 50, 10));
    // At width 60 the second item (54 to 104) passes column 59 and wraps: 10 + 4 + 10 = 24.
    QCOMPARE(layout.heightForWidth(60), 24);
    // Measuring must not move the items or change the layout's own geometry.
    QCOMPARE(layout.itemAt(1)->geometry(), second);
    QCOMPARE(layout.geometry(), QRect(0, 0, 200, 50));
}

void TestFlowLayout::sizes()
{
    QWidget parent;
    FlowLayout* pLayout = new FlowLayout(&parent, 0, 5);
    // An empty layout reports the invalid size -1 by -1 as both minimum and hint.
    QCOMPARE(pLayout->minimumSize(), QSize(-1, -1));
    QCOMPARE(pLayout->sizeHint(), QSize(-1, -1));
    pLayout->addItem(new QSpacerItem(10, 10, QSizePolicy::Fixed, QSizePolicy::Fixed));

    QWidget other;
    // Margin 4 on every side and spacing 5.
    FlowLayout* pMargins = new FlowLayout(&other, 4, 5);
    QWidget* pWide = FixedWidget(&other, QSize(120, 10));
    QWidget* pTall = FixedWidget(&other, QSize(30, 60));
    pMargins->addWidget(pWide);
    pMargins->addWidget(pTall);
    // The largest minimum in each direction, plus twice the margin.
    QCOMPARE(pMargins->minimumSize(), QSize(128, 68));
    // The hint equals the minimum, so the layout asks for no more room than its widest and tallest
    // items need.
    QCOMPARE(pMargins->sizeHint(), pMargins->minimumSize());
    // An explicit spacing is reported back unchanged.
    QCOMPARE(pMargins->spacing(), 5);
}

void TestFlowLayout::indexBounds()
{
    FlowLayout layout(0);
    // Index access on an empty layout returns null rather than failing.
    QCOMPARE(layout.itemAt(0), nullptr);
    QCOMPARE(layout.takeAt(0), nullptr);
    QSpacerItem* pFirst = new QSpacerItem(1, 1);
    QSpacerItem* pSecond = new QSpacerItem(2, 2);
    layout.addItem(pFirst);
    layout.addItem(pSecond);
    // Indexes below zero or at count return null and change nothing, as the count check below
    // shows.
    QCOMPARE(layout.itemAt(-1), nullptr);
    QCOMPARE(layout.itemAt(2), nullptr);
    QCOMPARE(layout.takeAt(-1), nullptr);
    QCOMPARE(layout.takeAt(2), nullptr);
    QCOMPARE(layout.count(), 2);
    QCOMPARE(layout.itemAt(1), pSecond);
    // takeAt hands the item to the caller, which deletes it here, and the remaining item moves
    // down to index 0.
    std::unique_ptr<QLayoutItem> pTaken(layout.takeAt(0));
    QCOMPARE(pTaken.get(), pFirst);
    QCOMPARE(layout.count(), 1);
    QCOMPARE(layout.itemAt(0), pSecond);
}

void TestFlowLayout::ownership()
{
    QWidget parent;
    FlowLayout* pLayout = new FlowLayout(&parent, 0, 2);
    QPointer<QWidget> pWidget = FixedWidget(&parent, QSize(10, 10));
    pLayout->addWidget(pWidget);
    pLayout->addItem(new QSpacerItem(5, 5));
    QCOMPARE(pLayout->count(), 2);
    // Deleting the layout deletes its items, never the widgets behind them.
    delete pLayout;
    // QPointer becomes null when its widget is deleted, so non-null proves the widget survived.
    QVERIFY(!pWidget.isNull());
    // After deletion the parent no longer has a layout.
    QCOMPARE(parent.layout(), nullptr);
}

void TestFlowLayout::widgetsOnAParent()
{
    // As the table view uses it: margin 0, no explicit spacing, boxes added as widgets.
    QWidget content;
    // Spacing -1 sets no explicit value, so the gap is read back from the layout instead of being
    // assumed.
    FlowLayout* pLayout = new FlowLayout(&content, 0, -1);
    const int iGap = pLayout->spacing();
    QList<QWidget*> aBoxes;
    for (int i = 0; i < 4; ++i) {
        aBoxes << FixedWidget(&content, QSize(157, 70));
        pLayout->addWidget(aBoxes.last());
    }
    // At 170 only one 157-wide box fits a row. The other widths depend on the gap read above.
    for (int iWidth : {700, 400, 170}) {
        content.resize(iWidth, 500);
        pLayout->setGeometry(QRect(0, 0, iWidth, 500));
        int x = 0;
        int y = 0;
        for (QWidget* pBox : aBoxes) {
            // Uses the same break rule as the layout: the box is not first in its row and would
            // end past column iWidth - 1.
            if (x > 0 && x + 157 > iWidth - 1) {
                x = 0;
                // A new row starts one box height plus the gap lower.
                y += 70 + iGap;
            }
            QCOMPARE(pBox->geometry(), QRect(x, y, 157, 70));
            x += 157 + iGap;
        }
        // The measured height equals the last row's top plus the box height.
        QCOMPARE(pLayout->heightForWidth(iWidth), y + 70);
    }
}

QTEST_MAIN(TestFlowLayout)
#include "tst_flowlayout.moc"
