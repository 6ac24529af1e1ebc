// A top-level window of the layer on the display: what the user does to it reaches the
// window procedure as the system would send it.
#pragma once

#include "winax.h"

#include <QWidget>

namespace winax {

class CDesktopWindow final : public QWidget
{
    Q_OBJECT

public:
    explicit CDesktopWindow(HWND hWnd);
    bool InHandler() const { return m_iInHandler > 0; }
    // The display's frame is known once the window is on it, or later, when a window manager
    // has framed it (which tells the window nothing): taken when the caller waits, outside
    // the window's own handlers.
    void TakeDisplayFrame();

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void moveEvent(QMoveEvent* pEvent) override;

    HWND m_hWnd;
    int m_iInHandler = 0; // handlers of this window running now, which may reach the window procedure
};

} // namespace winax
