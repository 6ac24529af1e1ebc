#include "Delegate.h"
#include <QAbstractItemView>
#include <QMouseEvent>

Delegate::Delegate(QAbstractItemView* pView, bool bWholeRow)
    : QItemDelegate(pView), m_bWholeRow(bWholeRow), m_pViewport(pView->viewport())
{
}

Delegate::~Delegate() = default;

void Delegate::SelectUnderMouse(QAbstractItemView* pView, const QModelIndex& index)
{
    QItemSelectionModel* pSelection = pView->selectionModel();
    if (!pSelection || !index.isValid())
        return;
    if (!m_bWholeRow) {
        pSelection->select(index, QItemSelectionModel::Clear);
        pSelection->select(index, QItemSelectionModel::Select);
        return;
    }
    const QAbstractItemModel* pModel = index.model();
    const int nColumns = pModel->columnCount(index.parent());
    for (int c = 0; c < nColumns; ++c)
        pSelection->select(pModel->index(index.row(), c, index.parent()), QItemSelectionModel::Clear);
    for (int c = 0; c < nColumns; ++c)
        pSelection->select(pModel->index(index.row(), c, index.parent()), QItemSelectionModel::Select);
}

bool Delegate::editorEvent(QEvent* pEvent, QAbstractItemModel* pModel, const QStyleOptionViewItem& option,
                           const QModelIndex& index)
{
    QAbstractItemView* pView = qobject_cast<QAbstractItemView*>(parent());
    if (pEvent->type() == QEvent::MouseMove && pView) {
        SelectUnderMouse(pView, index);
        return true;
    }
    return QItemDelegate::editorEvent(pEvent, pModel, option, index);
}

bool Delegate::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // Known from the start: while the view is being destroyed it is no item view any more.
    if (pWatched == m_pViewport) {
        QAbstractItemView* pView = qobject_cast<QAbstractItemView*>(parent());
        if (!pView)
            return false;
        if (pEvent->type() == QEvent::Leave && pView->selectionModel())
            pView->selectionModel()->clearSelection();
        // Views hand mouse moves to their delegate only while editing, so the
        // viewport's moves are taken here.
        else if (pEvent->type() == QEvent::MouseMove)
            SelectUnderMouse(pView, pView->indexAt(static_cast<QMouseEvent*>(pEvent)->position().toPoint()));
        // The viewport is no editor: the base class would close it as one on a focus
        // loss or an Escape, and the view warns that it does not know that editor.
        return false;
    }
    return QItemDelegate::eventFilter(pWatched, pEvent);
}
