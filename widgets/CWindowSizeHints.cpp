/*
 * An application-wide event filter catches each top-level widget's show event. Before the window
 * is mapped, it raises any negative dimension of the window's base size to zero.
 */
#include "CWindowSizeHints.h"
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

CWindowSizeHints::CWindowSizeHints()
{
    QCoreApplication::instance()->installEventFilter(this);
}

CWindowSizeHints::~CWindowSizeHints()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool CWindowSizeHints::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // A widget's show event comes after its window is made and before it is mapped.
    if (pEvent->type() == QEvent::Show && pWatched->isWidgetType()) {
        QWindow* pWindow = static_cast<QWidget*>(pWatched)->windowHandle();
        if (pWindow && static_cast<QWidget*>(pWatched)->isWindow()) {
            const QSize base = pWindow->baseSize();
            // Only a negative (unset) dimension changes: (-1, -1) becomes (0, 0), and (-1, 40)
            // becomes (0, 40).
            if (base.width() < 0 || base.height() < 0)
                pWindow->setBaseSize(base.expandedTo(QSize(0, 0)));
        }
    }
    // The event is never consumed, so every widget still handles its own show.
    return QObject::eventFilter(pWatched, pEvent);
}
