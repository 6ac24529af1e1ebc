/*
 * Attaches to a window an event filter, parented to the window so it dies with it, that on each
 * resize, show or layout request sets the window's minimum height to what its height-for-width
 * layout needs at the current width.
 */
#include "KeepWrappedTextsWhole.h"
#include <QEvent>
#include <QLayout>
#include <QWidget>

namespace {

class CWrappedTextsKeeper : public QObject {
public:
    explicit CWrappedTextsKeeper(QWidget* pWindow) : QObject(pWindow), m_pWindow(pWindow)
    {
        pWindow->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        const QEvent::Type type = pEvent->type();
        if (type == QEvent::Resize || type == QEvent::Show || type == QEvent::LayoutRequest)
            Hold();
        return QObject::eventFilter(pWatched, pEvent);
    }

private:
    void Hold()
    {
        QLayout* pLayout = m_pWindow->layout();
        if (!pLayout || !pLayout->hasHeightForWidth())
            return;
        const int iLeast = qMax(pLayout->minimumHeightForWidth(m_pWindow->width()), pLayout->totalMinimumSize().height());
        // Only a positive, changed value is set, so repeated events leave the window untouched.
        if (iLeast > 0 && iLeast != m_pWindow->minimumHeight())
            m_pWindow->setMinimumHeight(iLeast);
    }

    QWidget* m_pWindow;
};

} // namespace

void KeepWrappedTextsWhole(QWidget* pWindow)
{
    new CWrappedTextsKeeper(pWindow);
}
