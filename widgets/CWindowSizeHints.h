#pragma once
#include <QObject>

// Gives every window a base size of nothing before the window manager first sees it. Qt
// hands the window manager a window's unset base size (-1) multiplied by the screen's
// scale, and a window manager that honours it (fluxbox) grows a window the program placed
// itself to 65535 pixels square at any scale but 1, never drawn, eating memory. One at a
// time, while the application object lives.
class CWindowSizeHints : public QObject {
public:
    CWindowSizeHints();
    ~CWindowSizeHints() override;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
};
