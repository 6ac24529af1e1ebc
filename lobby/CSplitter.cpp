/*
 * On each resize the list (widget 1) keeps its remembered width, taken first from its size hint
 * and then from any drag, and the main pane (widget 0) takes the rest of the room.
 */
#include "CSplitter.h"
#include "Assert.h"
#include <QResizeEvent>

namespace {

int MinimumWidth(const QWidget* pWidget)
{
    return pWidget->minimumWidth() > 0 ? pWidget->minimumWidth() : qMax(0, pWidget->minimumSizeHint().width());
}

} // namespace

CSplitter::CSplitter(QWidget* pParent) : QSplitter(pParent)
{
    setChildrenCollapsible(false);
}

void CSplitter::resizeEvent(QResizeEvent* pEvent)
{
    Q_UNUSED(pEvent);
    QWidget* pList = widget(1);
    const QString sName = pList ? pList->objectName() : QString();
    KAVO_ASSERT(sName == QLatin1String("PlayerList") || sName == QLatin1String("UserList"), "lobby/CSplitter");

    if (m_bFirstResize) {
        m_iListWidth = pList->sizeHint().width();
        m_bFirstResize = false;
    } else if (sizes().value(1) != m_iListSet) {
        // The user dragged the handle since: his width is the one to keep.
        m_iListWidth = sizes().value(1);
    }
    const int iRoom = qMax(0, contentsRect().width() - handleWidth());
    const int iListMinimum = MinimumWidth(pList);
    // Room 600, main minimum 400, list minimum 150, wanted 250: the list gets min(250, 200) = 200
    // and the main pane 400; at room 900 it gets its 250 again.
    const int iList = qBound(iListMinimum, m_iListWidth, qMax(iListMinimum, iRoom - MinimumWidth(widget(0))));
    setSizes({qMax(0, iRoom - iList), iList});
    m_iListSet = sizes().value(1);
}
