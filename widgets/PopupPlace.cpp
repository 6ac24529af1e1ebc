#include "PopupPlace.h"
#include "KeepOnScreen.h"
#include <QGuiApplication>
#include <QRect>
#include <QScreen>

namespace {

// The popup's start along one axis: at the pointer, else ending at it, else as near as the area lets.
int Along(int iPointer, int iLength, int iFirst, int iEnd)
{
    int iStart = iPointer;
    if (iStart + iLength > iEnd)
        iStart = iPointer - iLength;
    return qBound(iFirst, iStart, qMax(iFirst, iEnd - iLength));
}

} // namespace

QPoint PopupPlace(const QPoint& pointer, const QSize& size)
{
    QScreen* pScreen = QGuiApplication::screenAt(pointer);
    if (!pScreen)
        pScreen = QGuiApplication::primaryScreen();
    if (!pScreen)
        return pointer;
    const QRect area = WholeAvailable(pScreen);
    return QPoint(Along(pointer.x(), size.width(), area.left(), area.left() + area.width()),
                  Along(pointer.y(), size.height(), area.top(), area.top() + area.height()));
}
