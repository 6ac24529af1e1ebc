#include "KeepColumnsAcross.h"
#include "ColumnTitleWidth.h"
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTreeView>

void KeepColumnsAcross(QAbstractItemView* pList, int iLeastRow)
{
    QHeaderView* pColumns = nullptr;
    if (QTreeView* pTree = qobject_cast<QTreeView*>(pList))
        pColumns = pTree->header();
    else if (QTableView* pTable = qobject_cast<QTableView*>(pList))
        pColumns = pTable->horizontalHeader();
    if (!pColumns)
        return;
    pList->ensurePolished();
    pColumns->ensurePolished();
    int iLast = -1;
    for (int iVisual = pColumns->count() - 1; iVisual >= 0 && iLast < 0; --iVisual) {
        if (!pColumns->isSectionHidden(pColumns->logicalIndex(iVisual)))
            iLast = pColumns->logicalIndex(iVisual);
    }
    int iAcross = 0;
    for (int i = 0; i < pColumns->count(); ++i) {
        if (pColumns->isSectionHidden(i))
            continue;
        // The header gives no section less than its least size.
        const int iTitle = qMax(ColumnTitleWidth(pColumns, i), pColumns->minimumSectionSize());
        if (pColumns->sectionResizeMode(i) == QHeaderView::Stretch) {
            // It takes what the others leave, however little: its title is what it needs.
            iAcross += iTitle;
        } else if (i == iLast && pColumns->stretchLastSection()) {
            pColumns->resizeSection(i, iTitle);
            iAcross += iTitle;
        } else {
            pColumns->resizeSection(i, qMax(pColumns->sectionSize(i), iTitle));
            iAcross += pColumns->sectionSize(i);
        }
    }
    // The bar the list lays out beside its rows, in the list's style.
    QScrollBar* pBar = pList->verticalScrollBar();
    pBar->ensurePolished();
    pList->setMinimumWidth(qMax(pList->minimumWidth(),
                                qMax(iAcross, iLeastRow) + 2 * pList->frameWidth() + pBar->sizeHint().width()));
}
