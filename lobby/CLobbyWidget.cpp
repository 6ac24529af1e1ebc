#include "CLobby.h"
#include "Trace.h"
#include <QLayout>
#include <QResizeEvent>

CLobby::Widget::Widget(QWidget* pParent) : QWidget(pParent)
{
}

bool CLobby::Widget::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // Installed on the table view's scroll area only.
    if (pEvent->type() == QEvent::Resize && pWatched->isWidgetType()) {
        TRACE_FUNC_QUIET("CLobby::Widget::eventFilter");
        // Room for the vertical scroll bar.
        const int iWidth = static_cast<QResizeEvent*>(pEvent)->size().width() - 20;
        const int iHeight = layout() ? layout()->heightForWidth(iWidth) : height();
        setFixedSize(qMax(0, iWidth), qMax(0, iHeight));
    }
    return false;
}
