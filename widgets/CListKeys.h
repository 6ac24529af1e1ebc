#pragma once
#include <QObject>

class QAbstractItemView;
class QEvent;
class QModelIndex;

// The keys of a list (a table or a tree): focus that arrives by the keyboard finds a row
// current and chosen, the one current before or else the first that can be chosen, so the
// arrows, Return and the Menu key act at once and the user sees on which row; Home and End
// go to the first and the last row of a table of rows too; Tab and Shift+Tab leave the
// list in one press; Shift+F10 opens the current row's menu as the Menu key does. The focus
// that comes back as a menu over the list closes leaves the current row where it was.
class CListKeys : public QObject {
    Q_OBJECT
public:
    // Given to the view for as long as it lives; given twice, it is there once. In a tree
    // of ChoosableRows, the arrows, Home and End pass over rows that cannot be chosen
    // (group titles that nothing is done with), which showed nothing when current.
    enum ERows { AllRows, ChoosableRows };
    static void Give(QAbstractItemView* pView, ERows eRows = AllRows);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    CListKeys(QAbstractItemView* pView, ERows eRows);
    void MakeRowCurrent();
    // Current and chosen, as an arrow makes a row, and in sight.
    void ChooseRow(const QModelIndex& row);
    void OpenMenu();
    // Up, Down, Home and End over the rows that can be chosen; false for another key.
    bool MoveOverChoosable(int iKey);

    QAbstractItemView* m_pView;
    const ERows m_eRows;
    // A look for a current row is on its way, after rows came.
    bool m_bRowAwaited = false;
};
