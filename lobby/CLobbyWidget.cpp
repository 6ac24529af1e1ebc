#include "CLobby.h"
#include "Trace.h"
#include <QLayout>
#include <QEvent>

CLobby::Widget::Widget(QWidget* pParent) : QWidget(pParent)
{
}

bool CLobby::Widget::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // Installed on the table view's scroll area only.
    // Shown too: a view shown at the size it had while hidden (the list's, at the window's
    // least size) gets no resize, and its boxes would stay at none.
    const QEvent::Type type = pEvent->type();
    if ((type == QEvent::Resize || type == QEvent::Show) && pWatched->isWidgetType()) {
        TRACE_FUNC_QUIET("CLobby::Widget::eventFilter");
        // Room for the vertical scroll bar.
        const int iWidth = static_cast<QWidget*>(pWatched)->width() - 20;
        const int iHeight = layout() ? layout()->heightForWidth(iWidth) : height();
        setFixedSize(qMax(0, iWidth), qMax(0, iHeight));
    }
    return false;
}
