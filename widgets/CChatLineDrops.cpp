/*
 * An event filter, made the line's child, turns away any drag or drop whose data holds a local
 * file or an address that is not http or https; everything else reaches the line.
 */
#include "CChatLineDrops.h"
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

CChatLineDrops::CChatLineDrops(QLineEdit* pLine) : QObject(pLine)
{
    pLine->installEventFilter(this);
}

void CChatLineDrops::Give(QLineEdit* pLine)
{
    new CChatLineDrops(pLine);
}

bool CChatLineDrops::Refuses(const QMimeData* pData)
{
    if (!pData || !pData->hasUrls())
        return false;
    const QList<QUrl> aUrls = pData->urls();
    for (const QUrl& url : aUrls) {
        const QString sScheme = url.scheme().toLower();
        // One such address refuses the whole drop; the scheme is lowercased first, so 'HTTP'
        // passes.
        if (url.isLocalFile() || (sScheme != QLatin1String("http") && sScheme != QLatin1String("https")))
            return true;
    }
    return false;
}

bool CChatLineDrops::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    switch (pEvent->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        QDropEvent* pDrop = static_cast<QDropEvent*>(pEvent);
        // Refused alike on enter, move and drop, so the drag never shows as accepted.
        if (!Refuses(pDrop->mimeData()))
            break;
        pDrop->setDropAction(Qt::IgnoreAction);
        pDrop->ignore();
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(pWatched, pEvent);
}
