#pragma once
#include <QObject>

class QAbstractItemView;
class QEvent;
class QModelIndex;

// The keys of a list (a table or a tree): focus that arrives by the keyboard finds a row
// current and chosen, the one current before or else the first that can be chosen, so the
// arrows, Return and the Menu key act at once and the user sees on which row; Home and End
// go to the first and the last row of a table of rows too; Tab and Shift+Tab leave the
// list in one press; Shift+F10 opens the current row's menu as the Menu key does.
class CListKeys : public QObject {
    Q_OBJECT
public:
    // Given to the view for as long as it lives; given twice, it is there once.
    static void Give(QAbstractItemView* pView);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    explicit CListKeys(QAbstractItemView* pView);
    void MakeRowCurrent();
    // Current and chosen, as an arrow makes a row, and in sight.
    void ChooseRow(const QModelIndex& row);
    void OpenMenu();

    QAbstractItemView* m_pView;
};
