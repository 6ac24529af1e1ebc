#include "CDesktopWindow.h"

#include "CWinAxState.h"

#include <QCloseEvent>
#include <QWindow>

namespace winax {

CDesktopWindow::CDesktopWindow(HWND hWnd) : m_hWnd(hWnd)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Qt's own largest size, scaled for the display, overflows what a window manager takes as
    // the largest, and the window would be made huge at the user's first resize.
    setMaximumSize(16384, 16384);
}

// The window procedure decides whether the window goes: the close only asks it.
void CDesktopWindow::closeEvent(QCloseEvent* pEvent)
{
    pEvent->ignore();
    if (!CWinAxState::Get().IsLive(m_hWnd) || m_hWnd->bDestroying)
        return;
    CWinAxState::Get().Write("user: close " + m_hWnd->sClass);
    PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
}

void CDesktopWindow::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    if (CWinAxState::Get().IsLive(m_hWnd) && !m_hWnd->bDestroying) {
        ++m_iInHandler;
        TakeClientSize(m_hWnd, width(), height());
        --m_iInHandler;
    }
}

void CDesktopWindow::moveEvent(QMoveEvent* pEvent)
{
    QWidget::moveEvent(pEvent);
    if (isVisible() && CWinAxState::Get().IsLive(m_hWnd) && !m_hWnd->bDestroying) {
        const bool bFramed = (m_hWnd->dwStyle & (WS_CAPTION | WS_THICKFRAME)) != 0;
        m_hWnd->x = geometry().x() - (bFramed ? m_hWnd->frame.left() : 0);
        m_hWnd->y = geometry().y() - (bFramed ? m_hWnd->frame.top() : 0);
    }
}

void CDesktopWindow::TakeDisplayFrame()
{
    if (isVisible() && windowHandle())
        TakeFrame(m_hWnd, windowHandle()->frameMargins());
}

} // namespace winax
