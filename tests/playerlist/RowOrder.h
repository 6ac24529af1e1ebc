#pragma once
#include "CPlayerList.h"
#include <QHeaderView>
#include <QTreeWidgetItem>
#include <algorithm>

// The first row of the list that does not stand where the header's order puts it, each
// group (or the flat list) against its rows sorted whole: "<group>: <row> where <row>
// belongs"; empty when every row does.
inline QString MisplacedRow(const CPlayerList* pList)
{
    const bool bDescending = pList->header()->sortIndicatorOrder() == Qt::DescendingOrder;
    QList<const QTreeWidgetItem*> aParents{pList->invisibleRootItem()};
    for (int i = 0; i < pList->topLevelItemCount(); ++i)
        aParents << pList->topLevelItem(i);
    for (const QTreeWidgetItem* pParent : aParents) {
        QList<const QTreeWidgetItem*> aRows;
        for (int i = 0; i < pParent->childCount(); ++i)
            aRows << pParent->child(i);
        QList<const QTreeWidgetItem*> aSorted = aRows;
        std::stable_sort(aSorted.begin(), aSorted.end(), [bDescending](const QTreeWidgetItem* pA, const QTreeWidgetItem* pB) {
            return bDescending ? *pB < *pA : *pA < *pB;
        });
        const auto mismatch = std::mismatch(aRows.cbegin(), aRows.cend(), aSorted.cbegin());
        if (mismatch.first != aRows.cend())
            return pParent->text(0) + QStringLiteral(": ") + (*mismatch.first)->text(1) + QStringLiteral(" where ")
                   + (*mismatch.second)->text(1) + QStringLiteral(" belongs");
    }
    return QString();
}
