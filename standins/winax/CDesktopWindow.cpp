#include "CDesktopWindow.h"

#include "CWinAxState.h"

#include <QCloseEvent>
#include <QWindow>

namespace winax {

CDesktopWindow::CDesktopWindow(HWND hWnd) : m_hWnd(hWnd)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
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
        TakeDisplayFrame();
        --m_iInHandler;
    }
}

void CDesktopWindow::moveEvent(QMoveEvent* pEvent)
{
    QWidget::moveEvent(pEvent);
    if (isVisible() && CWinAxState::Get().IsLive(m_hWnd) && !m_hWnd->bDestroying) {
        m_hWnd->x = frameGeometry().x();
        m_hWnd->y = frameGeometry().y();
        ++m_iInHandler;
        TakeDisplayFrame();
        --m_iInHandler;
    }
}

void CDesktopWindow::showEvent(QShowEvent* pEvent)
{
    QWidget::showEvent(pEvent);
    if (CWinAxState::Get().IsLive(m_hWnd) && !m_hWnd->bDestroying) {
        ++m_iInHandler;
        TakeDisplayFrame();
        --m_iInHandler;
    }
}

void CDesktopWindow::TakeDisplayFrame()
{
    if (isVisible() && windowHandle())
        TakeFrame(m_hWnd, windowHandle()->frameMargins());
}

} // namespace winax
