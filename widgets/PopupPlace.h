#pragma once
#include <QPoint>
#include <QSize>

// Where a frameless popup of the size opens by the pointer: its top-left corner at the
// pointer, left of it where the screen has no room on the right, above it where it has
// none below; wholly on the available area of the pointer's screen whatever the size.
QPoint PopupPlace(const QPoint& pointer, const QSize& size);
