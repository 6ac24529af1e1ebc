#pragma once
#include <QItemDelegate>
#include <QPointer>

class QAbstractItemView;

// Hover selection for item views: the cell (or, with whole-row, the row) under the
// mouse is the selection; leaving the view clears it. Installed both as the view's
// item delegate and as an event filter on its viewport.
class Delegate : public QItemDelegate {
    Q_OBJECT
public:
    Delegate(QAbstractItemView* pView, bool bWholeRow);
    ~Delegate() override;

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    bool editorEvent(QEvent* pEvent, QAbstractItemModel* pModel, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    void SelectUnderMouse(QAbstractItemView* pView, const QModelIndex& index);

    bool m_bWholeRow;
    QPointer<QWidget> m_pViewport;
};
