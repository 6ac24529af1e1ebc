#include "CKeysStay.h"
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

namespace {

// Longer than a window manager takes to manage a new window, shorter than a user takes
// to find it and click into it.
constexpr qint64 FIRST_MOMENTS_MS = 1500;

} // namespace

CKeysStay::CKeysStay(QWidget* pNewcomer, QWidget* pKeeper) : QObject(pNewcomer), m_pKeeper(pKeeper)
{
    pNewcomer->installEventFilter(this);
    m_shown.start();
}

void CKeysStay::ShowBeside(QWidget* pNewcomer, QWidget* pKeeper)
{
    if (!pKeeper || !pKeeper->isVisible()) {
        pNewcomer->show();
        return;
    }
    new CKeysStay(pNewcomer, pKeeper);
    // A window manager that honours the wish leaves the keys where they are.
    pNewcomer->setAttribute(Qt::WA_ShowWithoutActivating);
    pNewcomer->show();
    pNewcomer->setAttribute(Qt::WA_ShowWithoutActivating, false);
    pKeeper->activateWindow();
}

void CKeysStay::GiveBack()
{
    if (m_pKeeper && m_pKeeper->isVisible())
        m_pKeeper->activateWindow();
}

bool CKeysStay::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    const QEvent::Type eType = pEvent->type();
    const bool bLate = m_shown.elapsed() > FIRST_MOMENTS_MS;
    if (eType == QEvent::WindowActivate && !bLate && QGuiApplication::mouseButtons() == Qt::NoButton)
        GiveBack();
    // The user's own doing, or the first moments are over: the newcomer is a window like any.
    if (bLate || eType == QEvent::MouseButtonPress || eType == QEvent::KeyPress || eType == QEvent::WindowActivate) {
        pWatched->removeEventFilter(this);
        deleteLater();
    }
    return QObject::eventFilter(pWatched, pEvent);
}
