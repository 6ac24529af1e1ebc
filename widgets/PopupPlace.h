#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>

// Where a frameless popup of the size opens by the pointer: its top-left corner at the
// pointer, left of it where the screen has no room on the right, above it where it has
// none below; wholly on the available area of the pointer's screen whatever the size.
QPoint PopupPlace(const QPoint& pointer, const QSize& size);

// Where a frameless popup of the size opens beside what opened it (a rectangle on the
// screen): over it when bOver, else under it, on the other side where the screen has no
// room; its left edge with the opener's, or its right edge with the opener's where the screen
// has no room on the right; wholly on the available area of the opener's screen whatever the size.
QPoint PopupPlace(const QRect& opener, const QSize& size, bool bOver);
