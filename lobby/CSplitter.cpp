#include "CSplitter.h"
#include "Assert.h"
#include <QResizeEvent>

CSplitter::CSplitter(QWidget* pParent) : QSplitter(pParent)
{
}

void CSplitter::resizeEvent(QResizeEvent* pEvent)
{
    Q_UNUSED(pEvent);
    QWidget* pList = widget(1);
    const QString sName = pList ? pList->objectName() : QString();
    KAVO_ASSERT(sName == QLatin1String("PlayerList") || sName == QLatin1String("UserList"), "lobby/CSplitter");

    QList<int> aSizes = sizes();
    if (aSizes.size() < 2)
        aSizes.resize(2);
    if (m_bFirstResize) {
        aSizes[1] = pList->sizeHint().width();
        m_bFirstResize = false;
    }
    aSizes[0] = qMax(0, contentsRect().width() - aSizes[1] - handleWidth());
    setSizes(aSizes);
}
