/*
 * Arranges its items in rows, starting a new row where the next item's hint would reach the
 * rectangle's last pixel column, so height follows width. heightForWidth runs doLayout to measure
 * only, and setGeometry runs it again to place the items. The layout deletes the items it still
 * holds when destroyed.
 */
#include "FlowLayout.h"
#include <QWidget>

FlowLayout::FlowLayout(QWidget* pParent, int iMargin, int iSpacing) : QLayout(pParent)
{
    setContentsMargins(iMargin, iMargin, iMargin, iMargin);
    setSpacing(iSpacing);
}

FlowLayout::FlowLayout(int iSpacing)
{
    setSpacing(iSpacing);
}

FlowLayout::~FlowLayout()
{
    // takeAt returns null once the list is empty, which ends the loop; each item leaves the list
    // before it is deleted.
    while (QLayoutItem* pItem = takeAt(0))
        delete pItem;
}

void FlowLayout::addItem(QLayoutItem* pItem)
{
    m_aItems.append(pItem);
}

int FlowLayout::count() const
{
    return int(m_aItems.size());
}

QLayoutItem* FlowLayout::itemAt(int iIndex) const
{
    return iIndex >= 0 && iIndex < m_aItems.size() ? m_aItems.at(iIndex) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int iIndex)
{
    return iIndex >= 0 && iIndex < m_aItems.size() ? m_aItems.takeAt(iIndex) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int iWidth) const
{
    return doLayout(QRect(0, 0, iWidth, 0), true);
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, false);
}

QSize FlowLayout::sizeHint() const
{
    return minimumSize();
}

QSize FlowLayout::minimumSize() const
{
    QSize size(-1, -1);
    for (const QLayoutItem* pItem : m_aItems)
        size = size.expandedTo(pItem->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

int FlowLayout::doLayout(const QRect& rect, bool bMeasureOnly) const
{
    int y = rect.y();
    int iHeight = 0;
    for (qsizetype iFirst = 0; iFirst < m_aItems.size();) {
        // A row: the items whose right edges stay left of the rectangle's last pixel column;
        // its first item stays on it however wide it is.
        qsizetype iEnd = iFirst;
        int iRight = rect.x();
        int iRowHeight = 0;
        for (; iEnd < m_aItems.size(); ++iEnd) {
            const QSize hint = m_aItems.at(iEnd)->sizeHint();
            // Example: x 0, width 100 (right() 99), spacing 5, hints 30 wide: the first spans 0–30
            // and the second 35–65; the third would end at 100 > 99, so it opens the next row.
            const int iLeft = iEnd == iFirst ? rect.x() : iRight + spacing();
            if (iEnd > iFirst && iLeft + hint.width() > rect.right())
                break;
            iRight = iLeft + hint.width();
            iRowHeight = qMax(iRowHeight, hint.height());
        }
        if (!bMeasureOnly) {
            const int iGrowth = m_bFillRows ? RowGrowth(rect.width(), m_aItems.at(iFirst)->sizeHint().width()) : 0;
            int x = rect.x();
            for (qsizetype i = iFirst; i < iEnd; ++i) {
                QLayoutItem* pItem = m_aItems.at(i);
                const QSize hint = pItem->sizeHint();
                // An item grows by the row's share but not past its maximum width, and never below
                // its hint; the row was already broken using hints alone.
                const int iWidth = qMax(hint.width(), qMin(hint.width() + iGrowth, pItem->maximumSize().width()));
                pItem->setGeometry(QRect(QPoint(x, y), QSize(iWidth, hint.height())));
                x += iWidth + spacing();
            }
        }
        // Height runs to the bottom of the last row, without the spacing below it; with no items
        // it stays 0.
        iHeight = y + iRowHeight - rect.y();
        y += iRowHeight + spacing();
        iFirst = iEnd;
    }
    return iHeight;
}

int FlowLayout::RowGrowth(int iRoom, int iItemWidth) const
{
    // As many such items as a row holds, their right edge left of the last pixel column.
    const int iGap = qMax(0, spacing());
    // Example: room 100, item 30, gap 5: (99 + 5) / 35 = 2 columns; growth (100 − 60 − 5) / 2 =
    // 17, so two 47-wide items end at 47 and 99.
    const int iColumns = qMax(1, (iRoom - 1 + iGap) / qMax(1, iItemWidth + iGap));
    return qMax(0, (iRoom - iColumns * iItemWidth - (iColumns - 1) * iGap) / iColumns);
}
