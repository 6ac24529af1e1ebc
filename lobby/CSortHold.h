#pragma once
#include <QObject>
#include <QPoint>

class QTableWidget;

// Keeps the rows of a sorted table where they are while the pointer rests on them: a
// row that moved between aiming and pressing, or between pressing and letting go, took
// the click to another room. What changes meanwhile is sorted in once the pointer
// leaves the rows or moves on, and at the latest LIMIT_MS after the first change held
// back, though never while a mouse button is down.
class CSortHold : public QObject {
public:
    static constexpr int LIMIT_MS = 8000;

    explicit CSortHold(QTableWidget* pTable);
    // The window's heartbeat: a hold that has kept a change back for its limit lets go.
    void Check();
    bool IsHolding() const { return m_bHolding; }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void Enter(const QPoint& globalPos);
    void Leave();
    void Hold();
    void Release();
    bool OverRows(QObject* pObject) const;

    QTableWidget* m_pTable;
    bool m_bInside = false;
    bool m_bPressed = false;
    bool m_bHolding = false;
    bool m_bHeldBack = false;       // a change came while holding
    qint64 m_iHeldBackAt = 0;       // CClock::TickMs of the first one
    QPoint m_restAt;                // global position the pointer rests at
};
