#pragma once
// Stands in for the desktop's word of window frames while it lives: no frame ever, as on an
// X server without a window manager or under one that does not reparent; or a frame that
// comes only when the test frames a window, late as a window manager's does. The program
// waits for a frame as long as the test says.
#include "KeepOnScreen.h"
#include <QHash>
#include <QCoreApplication>
#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <QWindow>

class CFakeWindowManager {
public:
    explicit CFakeWindowManager(int iWaitMs)
    {
        s_pCurrent = this;
        SetFrameSource(&Reported);
        SetFrameWait(iWaitMs);
    }
    ~CFakeWindowManager()
    {
        SetFrameSource(nullptr);
        SetFrameWait(-1);
        s_pCurrent = nullptr;
    }
    CFakeWindowManager(const CFakeWindowManager&) = delete;
    CFakeWindowManager& operator=(const CFakeWindowManager&) = delete;

    // Frames the window as a reparenting window manager does: the frame's top-left where the
    // client's was, the client moved in by the frame, then as far as the manager's own
    // placing moves it. The platform reports it, as it reports every move below.
    void Frame(QWidget* pWindow, const QMargins& frame, const QPoint& shift = QPoint())
    {
        const QPoint client = pWindow->geometry().topLeft();
        m_frames.insert(pWindow, frame);
        Drag(pWindow, QRect(client + QPoint(frame.left(), frame.top()) + shift, QSize()));
    }

    // The user drags the window's client area to the place, through the window manager,
    // and makes it the size unless that is empty.
    static void Drag(QWidget* pWindow, const QRect& client)
    {
        QWindow* pHandle = pWindow->windowHandle();
        if (!client.isEmpty())
            pHandle->resize(client.size());
        pHandle->setPosition(client.topLeft());
        QCoreApplication::processEvents();
    }

    // Where the frame's top-left stands.
    QPoint FramePos(const QWidget* pWindow) const
    {
        const QMargins frame = m_frames.value(pWindow);
        return pWindow->geometry().topLeft() - QPoint(frame.left(), frame.top());
    }

private:
    static QMargins Reported(const QWidget* pWindow) { return s_pCurrent ? s_pCurrent->m_frames.value(pWindow) : QMargins(); }

    QHash<const QWidget*, QMargins> m_frames;
    static inline CFakeWindowManager* s_pCurrent = nullptr;
};
