#include "CSortHold.h"
#include "CClock.h"
#include <QApplication>
#include <QEnterEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableWidget>

CSortHold::CSortHold(QTableWidget* pTable) : QObject(pTable), m_pTable(pTable)
{
    m_pTable->viewport()->installEventFilter(this);
    connect(m_pTable->model(), &QAbstractItemModel::dataChanged, this, [this] {
        if (m_bHolding && !m_bHeldBack) {
            m_bHeldBack = true;
            m_iHeldBackAt = CClock::TickMs();
        }
    });
}

void CSortHold::Check()
{
    if (!m_bHolding || !m_bHeldBack || m_bPressed || CClock::TickMs() - m_iHeldBackAt < LIMIT_MS)
        return;
    Release();
    if (m_bInside)
        Hold();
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
            Enter(static_cast<QEnterEvent*>(pEvent)->globalPosition().toPoint());
        break;
    case QEvent::Leave:
    case QEvent::Hide:
        if (pWatched == m_pTable->viewport())
            Leave();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // The row under the press stays there until the button is let go.
        if (OverRows(pWatched)) {
            m_bPressed = true;
            Hold();
        }
        break;
    case QEvent::MouseButtonRelease:
        // The click comes after this: the rows stay until the pointer moves on.
        if (OverRows(pWatched))
            m_bPressed = static_cast<QMouseEvent*>(pEvent)->buttons() != Qt::NoButton;
        break;
    case QEvent::MouseMove: {
        const QMouseEvent* pMouse = static_cast<QMouseEvent*>(pEvent);
        if (m_bPressed || pMouse->buttons() != Qt::NoButton || !pWatched->isWidgetType())
            break;
        // A window shown over the rows takes the pointer without a leave for them.
        if (!OverRows(pWatched)) {
            Leave();
            break;
        }
        const QPoint pos = pMouse->globalPosition().toPoint();
        if ((pos - m_restAt).manhattanLength() < QApplication::startDragDistance())
            break;
        m_restAt = pos;
        if (m_bHeldBack) {
            Release();
            Hold();
        }
        break;
    }
    default:
        break;
    }
    return false;
}

void CSortHold::Enter(const QPoint& globalPos)
{
    m_restAt = globalPos;
    if (!m_bInside) {
        m_bInside = true;
        // The buttons in the rows take the moves over them: they are seen here.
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
    m_bPressed = false;
    Release();
}

void CSortHold::Hold()
{
    // A table that is not sorted has nothing to hold.
    if (m_bHolding || !m_pTable->isSortingEnabled())
        return;
    m_bHolding = true;
    m_bHeldBack = false;
    m_pTable->setSortingEnabled(false);
    // The header still shows the order the rows will take.
    m_pTable->horizontalHeader()->setSortIndicatorShown(true);
}

void CSortHold::Release()
{
    if (!m_bHolding)
        return;
    m_bHolding = false;
    m_bHeldBack = false;
    m_pTable->setSortingEnabled(true);
}
