#include "CListKeys.h"
#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>
#include <QTreeView>

namespace {

// Whether the row of the index is in sight: no hidden row or column, no closed group above it.
bool IsShown(const QAbstractItemView* pView, const QModelIndex& index)
{
    if (const auto* pTable = qobject_cast<const QTableView*>(pView))
        return !pTable->isRowHidden(index.row()) && !pTable->isColumnHidden(index.column());
    if (const auto* pTree = qobject_cast<const QTreeView*>(pView)) {
        if (pTree->isColumnHidden(index.column()))
            return false;
        for (QModelIndex at = index; at.isValid(); at = at.parent()) {
            if (pTree->isRowHidden(at.row(), at.parent()) || (at.parent().isValid() && !pTree->isExpanded(at.parent())))
                return false;
        }
    }
    return true;
}

bool IsChoosable(const QAbstractItemView* pView, const QModelIndex& index)
{
    const Qt::ItemFlags needed = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return index.isValid() && (index.flags() & needed) == needed && IsShown(pView, index);
}

// The first row the user sees that can be chosen, top down, or the last.
QModelIndex FirstChoosable(const QAbstractItemView* pView, bool bLast = false)
{
    const QAbstractItemModel* pModel = pView->model();
    if (const auto* pTable = qobject_cast<const QTableView*>(pView)) {
        const QHeaderView* pColumns = pTable->horizontalHeader();
        int iColumn = -1;
        for (int i = 0; i < pColumns->count() && iColumn < 0; ++i) {
            if (!pTable->isColumnHidden(pColumns->logicalIndex(i)))
                iColumn = pColumns->logicalIndex(i);
        }
        const QModelIndex current = pView->currentIndex();
        if (current.isValid() && !pTable->isColumnHidden(current.column()))
            iColumn = current.column();
        const QHeaderView* pRows = pTable->verticalHeader();
        for (int i = 0; i < pRows->count() && iColumn >= 0; ++i) {
            const int iVisual = bLast ? pRows->count() - 1 - i : i;
            const QModelIndex index = pModel->index(pRows->logicalIndex(iVisual), iColumn, pView->rootIndex());
            if (IsChoosable(pView, index))
                return index;
        }
        return QModelIndex();
    }
    if (const auto* pTree = qobject_cast<const QTreeView*>(pView)) {
        for (QModelIndex index = pModel->index(0, 0, pView->rootIndex()); index.isValid(); index = pTree->indexBelow(index)) {
            if (IsChoosable(pView, index))
                return index;
        }
        return QModelIndex();
    }
    for (int iRow = 0; iRow < pModel->rowCount(pView->rootIndex()); ++iRow) {
        const QModelIndex index = pModel->index(iRow, 0, pView->rootIndex());
        if (IsChoosable(pView, index))
            return index;
    }
    return QModelIndex();
}

} // namespace

CListKeys::CListKeys(QAbstractItemView* pView, ERows eRows) : QObject(pView), m_pView(pView), m_eRows(eRows)
{
    pView->installEventFilter(this);
    // Rows that come while the keys wait in a list without a current row (the launcher's
    // lobbies after the log-in): one becomes current once they are all in. A list that has
    // one is left as it is, scrolled where the user has it.
    if (QAbstractItemModel* pModel = pView->model()) {
        const auto afterChange = [this] {
            if (m_bRowAwaited)
                return;
            m_bRowAwaited = true;
            QMetaObject::invokeMethod(this, [this] {
                m_bRowAwaited = false;
                if (m_pView->hasFocus() && !IsChoosable(m_pView, m_pView->currentIndex()))
                    MakeRowCurrent();
            }, Qt::QueuedConnection);
        };
        connect(pModel, &QAbstractItemModel::rowsInserted, this, afterChange);
        connect(pModel, &QAbstractItemModel::modelReset, this, afterChange);
    }
}

void CListKeys::Give(QAbstractItemView* pView, ERows eRows)
{
    // Arrows move within a list, Tab moves on.
    pView->setTabKeyNavigation(false);
    if (!pView->findChild<CListKeys*>(QString(), Qt::FindDirectChildrenOnly))
        new CListKeys(pView, eRows);
}

bool CListKeys::MoveOverChoosable(int iKey)
{
    const auto* pTree = qobject_cast<const QTreeView*>(m_pView);
    if (!pTree || m_eRows != ChoosableRows || !m_pView->model())
        return false;
    const QModelIndex first = m_pView->model()->index(0, 0, m_pView->rootIndex());
    QModelIndex at;
    bool bDown = true;
    switch (iKey) {
    case Qt::Key_Down:
        at = pTree->indexBelow(m_pView->currentIndex());
        break;
    case Qt::Key_Up:
        at = pTree->indexAbove(m_pView->currentIndex());
        bDown = false;
        break;
    case Qt::Key_Home:
        at = first;
        break;
    case Qt::Key_End:
        for (QModelIndex below = first; below.isValid(); below = pTree->indexBelow(below))
            at = below;
        bDown = false;
        break;
    default:
        return false;
    }
    while (at.isValid() && !IsChoosable(m_pView, at))
        at = bDown ? pTree->indexBelow(at) : pTree->indexAbove(at);
    // None further that way: the current row stays.
    ChooseRow(at);
    return true;
}

void CListKeys::MakeRowCurrent()
{
    if (!m_pView->selectionModel() || !m_pView->model())
        return;
    const QModelIndex current = m_pView->currentIndex();
    ChooseRow(IsChoosable(m_pView, current) ? current : FirstChoosable(m_pView));
}

void CListKeys::ChooseRow(const QModelIndex& row)
{
    QItemSelectionModel* pSelection = m_pView->selectionModel();
    if (!row.isValid() || !pSelection)
        return;
    // Chosen as an arrow chooses it: a row that is current but not marked is not seen.
    QItemSelectionModel::SelectionFlags command = QItemSelectionModel::NoUpdate;
    if (m_pView->selectionMode() != QAbstractItemView::NoSelection && !pSelection->isSelected(row)) {
        command = QItemSelectionModel::ClearAndSelect;
        if (m_pView->selectionBehavior() == QAbstractItemView::SelectRows)
            command |= QItemSelectionModel::Rows;
    }
    if (row != m_pView->currentIndex() || command != QItemSelectionModel::NoUpdate)
        pSelection->setCurrentIndex(row, command);
    m_pView->scrollTo(row);
}

void CListKeys::OpenMenu()
{
    // As the window system hands the Menu key to the focus widget.
    const QPoint at = m_pView->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, at, m_pView->mapToGlobal(at));
    QCoreApplication::sendEvent(m_pView, &menuKey);
}

bool CListKeys::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched != m_pView)
        return QObject::eventFilter(pWatched, pEvent);
    // A click makes its own row current; every other arrival finds one. The focus that
    // comes back as a menu over the list closes finds the row the menu was opened on.
    if (pEvent->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(pEvent)->reason();
        if (reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason)
            MakeRowCurrent();
    }
    if (pEvent->type() == QEvent::KeyPress) {
        const auto* pKey = static_cast<QKeyEvent*>(pEvent);
        const Qt::KeyboardModifiers modifiers = pKey->modifiers() & ~Qt::KeypadModifier;
        if (pKey->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier) {
            OpenMenu();
            return true;
        }
        if (modifiers == Qt::NoModifier && MoveOverChoosable(pKey->key()))
            return true;
        // A table of whole rows is a list: Home and End go to its first and last row, not
        // to the first and last cell of the current one.
        if ((pKey->key() == Qt::Key_Home || pKey->key() == Qt::Key_End) && modifiers == Qt::NoModifier
            && qobject_cast<QTableView*>(m_pView) && m_pView->selectionBehavior() == QAbstractItemView::SelectRows
            && m_pView->model()) {
            ChooseRow(FirstChoosable(m_pView, pKey->key() == Qt::Key_End));
            return true;
        }
    }
    return QObject::eventFilter(pWatched, pEvent);
}
