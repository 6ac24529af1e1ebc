#include "CSortHold.h"
#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableWidget>

CSortHold::CSortHold(QTableWidget* pTable) : QObject(pTable), m_pTable(pTable)
{
    m_pTable->viewport()->installEventFilter(this);
}

bool CSortHold::OverRows(QObject* pObject) const
{
    QWidget* pViewport = m_pTable->viewport();
    return pObject == pViewport || (pObject->isWidgetType() && pViewport->isAncestorOf(static_cast<QWidget*>(pObject)));
}

bool CSortHold::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    switch (pEvent->type()) {
    case QEvent::Enter:
        if (pWatched == m_pTable->viewport())
            Enter();
        break;
    case QEvent::Leave:
    case QEvent::Hide:
        if (pWatched == m_pTable->viewport())
            Leave();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A press that came without an enter (the window shown under a resting pointer).
        if (OverRows(pWatched))
            Enter();
        break;
    case QEvent::MouseMove:
        // A window shown over the rows takes the pointer without a leave for them; a move
        // with a button down belongs to the widget that took the press.
        if (pWatched->isWidgetType() && static_cast<QMouseEvent*>(pEvent)->buttons() == Qt::NoButton) {
            if (!OverRows(pWatched))
                Leave();
            else if (!m_bInside)
                Enter();
        }
        break;
    default:
        break;
    }
    return false;
}

void CSortHold::Enter()
{
    if (!m_bInside) {
        m_bInside = true;
        // The buttons in the rows and the windows over them take the moves: they are seen here.
        qApp->installEventFilter(this);
    }
    Hold();
}

void CSortHold::Leave()
{
    if (m_bInside) {
        m_bInside = false;
        qApp->removeEventFilter(this);
    }
    Release();
}

void CSortHold::Hold()
{
    // A table that is not sorted has nothing to hold.
    if (m_bHolding || !m_pTable->isSortingEnabled())
        return;
    m_bHolding = true;
    m_pTable->setSortingEnabled(false);
    // The header still shows the order the rows will take.
    m_pTable->horizontalHeader()->setSortIndicatorShown(true);
}

void CSortHold::Release()
{
    if (!m_bHolding)
        return;
    m_bHolding = false;
    m_pTable->setSortingEnabled(true);
}
