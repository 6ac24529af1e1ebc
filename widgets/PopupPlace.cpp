/*
 * Computes a popup's top-left on the available area of the opener's screen: each axis tries the
 * preferred start, then the opposite side, and clamps the result into the area.
 */
#include "PopupPlace.h"
#include "KeepOnScreen.h"
#include <QGuiApplication>
#include <QScreen>

namespace {

// The popup's start along one axis: the preferred start, else the other, as near as the area lets.
int Along(int iPreferred, int iOther, int iLength, int iFirst, int iEnd)
{
    const bool bFits = iPreferred >= iFirst && iPreferred + iLength <= iEnd;
    // Example: length 100, area 0 to 1000, preferred 950 overflows so the other start is taken,
    // then bounded to 0..900; a length over 1000 makes the upper bound 0, pinning the popup at the
    // area's start.
    return qBound(iFirst, bFits ? iPreferred : iOther, qMax(iFirst, iEnd - iLength));
}

} // namespace

QPoint PopupPlace(const QPoint& pointer, const QSize& size)
{
    return PopupPlace(QRect(pointer, QSize(0, 0)), size, false);
}

QPoint PopupPlace(const QRect& opener, const QSize& size, bool bOver)
{
    QScreen* pScreen = QGuiApplication::screenAt(opener.isEmpty() ? opener.topLeft() : opener.center());
    if (!pScreen)
        pScreen = QGuiApplication::primaryScreen();
    if (!pScreen)
        return opener.topLeft();
    const QRect area = WholeAvailable(pScreen);
    const int iLeft = opener.left();
    const int iRight = opener.left() + opener.width();
    const int iTop = opener.top();
    const int iBottom = opener.top() + opener.height();
    const int iOver = iTop - size.height();
    return QPoint(Along(iLeft, iRight - size.width(), size.width(), area.left(), area.left() + area.width()),
                  Along(bOver ? iOver : iBottom, bOver ? iBottom : iOver, size.height(), area.top(),
                        area.top() + area.height()));
}
