#pragma once
#include <QLayout>
#include <QList>

// Places its items left to right in insertion order and starts a new row whenever the
// next item would pass the right edge; its height therefore depends on its width.
class FlowLayout : public QLayout {
public:
    FlowLayout(QWidget* pParent, int iMargin, int iSpacing);
    explicit FlowLayout(int iSpacing);
    ~FlowLayout() override;

    void addItem(QLayoutItem* pItem) override;
    Qt::Orientations expandingDirections() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    QLayoutItem* itemAt(int iIndex) const override;
    QLayoutItem* takeAt(int iIndex) override;
    int count() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int iWidth) const override;
    QSize sizeHint() const override;

    // Places the items in the rectangle (or only measures) and returns the height used.
    int doLayout(const QRect& rect, bool bMeasureOnly) const;

    // With rows filled, the items of each row widen (up to their maximum) to share what the
    // row leaves at its right, as a row full of items as wide as its first would share it:
    // like items line up in columns, the last row's too. Off, each item keeps its hint.
    void SetFillRows(bool bFill) { m_bFillRows = bFill; }

private:
    // What each item of a row grows by when rows are filled.
    int RowGrowth(int iRoom, int iItemWidth) const;

    QList<QLayoutItem*> m_aItems;
    bool m_bFillRows = false;
};
