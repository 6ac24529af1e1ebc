/*
 * Builds the style option the header would draw this section with, then asks the header's style
 * for that section's size and returns its width.
 */
#include "ColumnTitleWidth.h"
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>

int ColumnTitleWidth(const QHeaderView* pHeader, int iSection)
{
    QStyleOptionHeader option;
    option.initFrom(pHeader);
    option.section = iSection;
    option.orientation = pHeader->orientation();
    option.textAlignment = pHeader->defaultAlignment();
    // Without a model the title stays empty, and the width is the style's padding alone.
    if (pHeader->model())
        option.text = pHeader->model()->headerData(iSection, pHeader->orientation()).toString();
    // The sort mark counts only on the section that shows it; ascending order is given as
    // SortDown.
    if (pHeader->isSortIndicatorShown() && pHeader->sortIndicatorSection() == iSection)
        option.sortIndicator = pHeader->sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                                     : QStyleOptionHeader::SortUp;
    return pHeader->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), pHeader).width();
}
