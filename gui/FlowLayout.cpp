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
    int x = rect.x();
    int y = rect.y();
    int iRowHeight = 0;
    for (QLayoutItem* pItem : m_aItems) {
        const QSize hint = pItem->sizeHint();
        int iNextX = x + hint.width() + spacing();
        // The first item of a row stays on it however wide it is.
        if (iNextX - spacing() > rect.right() && iRowHeight > 0) {
            x = rect.x();
            y = y + iRowHeight + spacing();
            iNextX = x + hint.width() + spacing();
            iRowHeight = 0;
        }
        if (!bMeasureOnly)
            pItem->setGeometry(QRect(QPoint(x, y), hint));
        x = iNextX;
        iRowHeight = qMax(iRowHeight, hint.height());
    }
    return y + iRowHeight - rect.y();
}
