#pragma once
#include <QObject>

class QTableWidget;

// Keeps the rows of a sorted table where they are while the pointer is over them: a row
// that moved between aiming and pressing, or between pressing and letting go, took the
// click to another room. However long the pointer rests and however it moves among the
// rows (from a title to its button, from one row to another), no row changes its place;
// a room whose game starts or ends changes in its own row. What changed meanwhile is
// sorted in once the pointer leaves the rows.
class CSortHold : public QObject {
public:
    explicit CSortHold(QTableWidget* pTable);
    bool IsHolding() const { return m_bHolding; }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void Enter();
    void Leave();
    void Hold();
    void Release();
    bool OverRows(QObject* pObject) const;

    QTableWidget* m_pTable;
    bool m_bInside = false;
    bool m_bHolding = false;
};
