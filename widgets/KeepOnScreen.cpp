#include "KeepOnScreen.h"
#include "IPlatform.h"
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QEvent>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <functional>
#include <optional>
#include <tuple>

QRect WholeAvailable(const QScreen* pScreen)
{
    // At a scale of a fraction Qt rounds the area's edges either way, and a window fitted
    // to them could end a screen pixel past them (under a panel).
    const QRect area = pScreen->availableGeometry();
    const qreal dRatio = pScreen->devicePixelRatio();
    if (qFuzzyCompare(dRatio, qreal(qRound(dRatio))))
        return area;
    return area.adjusted(area.left() != 0 ? 1 : 0, area.top() != 0 ? 1 : 0, -1, -1);
}

namespace {

// The gap between a window placed beside another and that one.
const int BESIDE_GAP = 2;
// How long after showing a window the program waits for the window manager to frame it.
const int FRAME_WAIT_MS = 1500;

FnFrameSource s_pfnFrameSource = nullptr;
int s_iFrameWaitMs = FRAME_WAIT_MS;

int Bounded(qint64 iValue)
{
    return int(qBound(qint64(INT_MIN), iValue, qint64(INT_MAX)));
}

// What Qt counts as the frame in pos() and move().
QMargins QtFrameOf(const QWidget* pWindow)
{
    const QRect frame = pWindow->frameGeometry();
    const QRect inner = pWindow->geometry();
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                    frame.bottom() - inner.bottom());
}

QMargins FrameOf(const QWidget* pWindow)
{
    return s_pfnFrameSource ? s_pfnFrameSource(pWindow) : QtFrameOf(pWindow);
}

bool IsFramed(const QWidget* pWindow)
{
    return pWindow->isVisible() && !FrameOf(pWindow).isNull();
}

QRect FrameRect(const QWidget* pWindow)
{
    return pWindow->geometry().marginsAdded(FrameOf(pWindow));
}

// Puts the frame's top-left at the place.
void MoveFrameTo(QWidget* pWindow, const QPoint& place)
{
    const QMargins frame = FrameOf(pWindow), qtFrame = QtFrameOf(pWindow);
    pWindow->move(place + QPoint(frame.left() - qtFrame.left(), frame.top() - qtFrame.top()));
}

// Until the window manager has framed a window its frame is unknown: another window or
// dialog of the program that it has framed tells what it will be. Not every top-level
// widget is one: the tray icon's sits inside the desktop's panel, its "frame" the panel.
QMargins ExpectedFrame(const QWidget* pWindow)
{
    if (IsFramed(pWindow))
        return FrameOf(pWindow);
    for (const QWidget* pOther : QApplication::topLevelWidgets()) {
        if (pOther != pWindow && (qobject_cast<const QMainWindow*>(pOther) || qobject_cast<const QDialog*>(pOther))
            && IsFramed(pOther))
            return FrameOf(pOther);
    }
    return QMargins();
}

// The available area of the screen a frame of this place and size stands on: the one under
// its centre, else under its top-left corner, else the primary one.
QRect AvailableAt(qint64 iX, qint64 iY, qint64 iWidth, qint64 iHeight)
{
    for (const QPoint point : {QPoint(Bounded(iX + iWidth / 2), Bounded(iY + iHeight / 2)),
                               QPoint(Bounded(iX), Bounded(iY))}) {
        if (QScreen* pScreen = QGuiApplication::screenAt(point))
            return WholeAvailable(pScreen);
    }
    QScreen* pPrimary = QGuiApplication::primaryScreen();
    return pPrimary ? WholeAvailable(pPrimary) : QRect();
}

QSize MinimumOf(const QWidget* pWindow)
{
    return pWindow->minimumSize().expandedTo(pWindow->minimumSizeHint());
}

// The window's client area at the size, its frame's top-left at the place, all of it
// fitted to the screen it stands on; what it was given (the frame's top-left, the client size).
QRect Fit(QWidget* pWindow, qint64 iX, qint64 iY, qint64 iWidth, qint64 iHeight, bool bPlace)
{
    const QMargins frame = ExpectedFrame(pWindow);
    const QRect area = AvailableAt(iX, iY, iWidth + frame.left() + frame.right(), iHeight + frame.top() + frame.bottom());
    if (!area.isEmpty()) {
        const QRect fitted = FitFrameInto(iX, iY, iWidth, iHeight, MinimumOf(pWindow), frame, area);
        if (pWindow->size() != fitted.size())
            pWindow->resize(fitted.size());
        if (bPlace && FrameRect(pWindow).topLeft() != fitted.topLeft())
            MoveFrameTo(pWindow, fitted.topLeft());
    }
    return QRect(FrameRect(pWindow).topLeft(), pWindow->size());
}

// What of a spot the frames cover, in pixels.
qint64 Covered(const QRect& spot, const QList<QRect>& aFrames)
{
    qint64 iCovered = 0;
    for (const QRect& frame : aFrames) {
        const QRect common = spot.intersected(frame);
        iCovered += qint64(common.width()) * common.height();
    }
    return iCovered;
}

// Where a window goes clear of the others' frames, never over the pointer: beside the
// previous one, else in the first free place on its screen. Without room clear of them all
// it stands clear of its own kind (the windows of a burst of messages each stay readable)
// over as little of the rest as it can; without room for that either, over as little of
// their title bars, then of them, as it can (a cascade's place is one it weighs).
QPoint ClearPlace(const QWidget* pWindow, const QSize& size, const QRect& previous, const QList<QRect>& aKin,
                  const QList<QRect>& aOthers, const QPoint& pointer)
{
    const QMargins frame = ExpectedFrame(pWindow);
    const QRect area = AvailableAt(previous.x(), previous.y(), previous.width(), previous.height());
    // As large as it will stand there.
    const QSize outer = size.boundedTo(area.size().shrunkBy(frame)).expandedTo(MinimumOf(pWindow)).grownBy(frame);
    const int iStep = qMax(frame.top(), pWindow->style()->pixelMetric(QStyle::PM_TitleBarHeight));
    const auto fits = [&](const QPoint& place) {
        const QRect spot(place, outer);
        return area.contains(spot) && !spot.contains(pointer);
    };
    QList<QPoint> aPlaces = {QPoint(previous.right() + 1 + BESIDE_GAP, previous.top()),
                             QPoint(previous.left(), previous.bottom() + 1 + BESIDE_GAP),
                             QPoint(previous.left() - BESIDE_GAP - outer.width(), previous.top()),
                             QPoint(previous.left(), previous.top() - BESIDE_GAP - outer.height())};
    // Then every place against the screen's edges or another window's, in reading order.
    QList<int> aXs = {area.left(), area.left() + area.width() - outer.width()};
    QList<int> aYs = {area.top(), area.top() + area.height() - outer.height()};
    QList<QRect> aTitles;
    for (const QRect& taken : aKin)
        aTitles << QRect(taken.topLeft(), QSize(taken.width(), iStep));
    for (const QList<QRect>* pFrames : {&aKin, &aOthers}) {
        for (const QRect& taken : *pFrames) {
            aXs << taken.right() + 1 + BESIDE_GAP << taken.left() - BESIDE_GAP - outer.width();
            aYs << taken.bottom() + 1 + BESIDE_GAP << taken.top() - BESIDE_GAP - outer.height();
            aYs << taken.top() + iStep;
        }
    }
    std::sort(aXs.begin(), aXs.end());
    std::sort(aYs.begin(), aYs.end());
    for (int iY : std::as_const(aYs))
        for (int iX : std::as_const(aXs))
            aPlaces << QPoint(iX, iY);
    QList<QPoint> aCascade;
    for (const QPoint& origin : {previous.topLeft(), area.topLeft()})
        for (int i = 1; i <= 8; ++i)
            aCascade << origin + QPoint(iStep, iStep) * i;
    aPlaces << aCascade;
    // What it covers of their title bars, of their frames, of the rest: the least wins, the
    // first of equals.
    using Cover = std::tuple<qint64, qint64, qint64>;
    std::optional<QPoint> best;
    Cover least;
    for (const QPoint& place : std::as_const(aPlaces)) {
        if (!fits(place))
            continue;
        const QRect spot(place, outer);
        const Cover covered(Covered(spot, aTitles), Covered(spot, aKin), Covered(spot, aOthers));
        if (!best || covered < least) {
            best = place;
            least = covered;
        }
        if (least == Cover(0, 0, 0))
            break;
    }
    // No place on the screen leaves the pointer uncovered: a cascade's step, as the screen takes it.
    return best ? *best : previous.topLeft() + QPoint(iStep, iStep);
}

// Where a window placed after others goes: its frame's top-left and its client size, from
// the size asked for.
using FnWanted = std::function<void(QPoint&, QSize&)>;

// Places its window when it is shown and once more when the window manager has framed it
// (only then its frame is known) or the wait for that is over, whichever comes first; a
// rule puts it by the windows it was placed after, as they stand then. A move or resize
// from the desktop that is not the echo of its own (the user's, the window manager's) ends
// its placing: at once when the window is framed, else once the frame is known, which tells
// whose it was. After that the window stands where it was put.
// What the program makes of the window is asked for. Each placing starts
// from the place and size asked for, never from an earlier fit: a frame or area read while
// the window manager is still at work (a margin of the desktop's panel) shapes the window
// only until the next one.
class CScreenKeeper : public QObject {
public:
    explicit CScreenKeeper(QWidget* pWindow)
        : QObject(pWindow), m_pWindow(pWindow), m_wantedPos(FrameRect(pWindow).topLeft()), m_wantedSize(pWindow->size())
    {
        pWindow->installEventFilter(this);
        if (pWindow->isVisible())
            StartWaiting();
    }

    // The rule goes with the first of the windows it reads that is hidden or gone.
    void SetRule(const QList<const QWidget*>& aWatched, const FnWanted& fnWanted)
    {
        m_aWatched.clear();
        for (const QWidget* pWatched : aWatched)
            m_aWatched << QPointer<const QWidget>(pWatched);
        m_fnWanted = fnWanted;
    }

    bool IsFinished() const { return m_bFinished; }

    void Ask(const QPoint& pos, const QSize& size)
    {
        m_wantedPos = pos;
        m_wantedSize = size;
    }

    // bPlace false leaves a window not shown yet to the system's placing.
    void Place(bool bPlace = true)
    {
        const bool bRule = m_fnWanted
            && std::all_of(m_aWatched.cbegin(), m_aWatched.cend(), [](const QPointer<const QWidget>& pWatched) {
                   return pWatched && pWatched->isVisible();
               });
        if (bRule)
            m_fnWanted(m_wantedPos, m_wantedSize);
        m_bPlacing = true;
        m_fitted = Fit(m_pWindow, m_wantedPos.x(), m_wantedPos.y(), m_wantedSize.width(), m_wantedSize.height(), bPlace);
        m_bPlacing = false;
        m_bFramed = IsFramed(m_pWindow);
    }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        const QEvent::Type type = pEvent->type();
        if ((type == QEvent::Expose && pWatched == m_pWindow->windowHandle())
            || (type == QEvent::UpdateRequest && pWatched == m_pWindow)) {
            // After the manager's move the frame may come without a move of the window: it is
            // seen as the framed window shows or is drawn again.
            if (m_bMovedUnframed && !m_bPlacing && m_pWindow->isVisible() && !m_bFramed && IsFramed(m_pWindow))
                PlaceFramed();
            return QObject::eventFilter(pWatched, pEvent);
        }
        if (pWatched != m_pWindow || m_bPlacing || (type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize))
            return QObject::eventFilter(pWatched, pEvent);
        if (type == QEvent::Show && m_pWindow->isVisible()) {
            Place();
            StartWaiting();
            if (m_bFramed)
                Finish();
        } else if (m_pWindow->isVisible() && !m_bFramed && IsFramed(m_pWindow)) {
            PlaceFramed();
        } else if (!m_pWindow->isVisible() || !pEvent->spontaneous()) {
            // The program's own (a dialog centred on its parent as it shows) is asked for; a
            // placing's, delivered late to a hidden window, is not.
            if (type == QEvent::Move && FrameRect(m_pWindow).topLeft() != m_fitted.topLeft())
                m_wantedPos = FrameRect(m_pWindow).topLeft();
            if (type == QEvent::Resize && m_pWindow->size() != m_fitted.size())
                m_wantedSize = m_pWindow->size();
            if (m_pWindow->isVisible() && !m_bMovedUnframed)
                Place();
        } else if ((type == QEvent::Move && FrameRect(m_pWindow).topLeft() != m_fitted.topLeft())
                   || (type == QEvent::Resize && m_pWindow->size() != m_fitted.size())) {
            // Not the echo of a placing: the user's or the window manager's. Before the frame
            // is known it may be the manager's putting the window into its frame, after which
            // the window, fitted without its frame, could still reach under a panel: the frame,
            // once known, tells (PlaceFramed).
            m_bMovedUnframed = true;
            if (m_bFramed)
                Finish();
        }
        return QObject::eventFilter(pWatched, pEvent);
    }

private:
    // The frame is known now, or the wait for it is over. A move or resize from outside before
    // it was the window manager's putting the window into its frame when the frame stands where
    // the window was placed, at the size it was given: the window is placed as any other is.
    // Any other was the user's, and the window stays as he put it.
    void PlaceFramed()
    {
        if (!m_bMovedUnframed
            || (FrameRect(m_pWindow).topLeft() == m_fitted.topLeft() && m_pWindow->size() == m_fitted.size()))
            Place();
        Finish();
    }

    void StartWaiting()
    {
        if (QWindow* pHandle = m_pWindow->windowHandle())
            pHandle->installEventFilter(this);
        // A frame that came without a move of the window is read here too. A placing that
        // ended in the same turn (the user's move) is only deleted later: it places no more.
        QTimer::singleShot(s_iFrameWaitMs, this, [this] {
            if (m_bFinished || !m_pWindow->isVisible())
                return;
            PlaceFramed();
        });
    }

    void Finish()
    {
        if (m_bFinished)
            return;
        m_bFinished = true;
        m_fnWanted = nullptr;
        m_pWindow->removeEventFilter(this);
        if (QWindow* pHandle = m_pWindow->windowHandle())
            pHandle->removeEventFilter(this);
        deleteLater();
    }

    QWidget* m_pWindow;
    QPoint m_wantedPos;
    QSize m_wantedSize;
    QRect m_fitted;
    QList<QPointer<const QWidget>> m_aWatched;
    FnWanted m_fnWanted;
    bool m_bPlacing = false;
    bool m_bFramed = false;
    // A move or resize from outside came before the frame was known.
    bool m_bMovedUnframed = false;
    bool m_bFinished = false;
};

CScreenKeeper* Keeper(QWidget* pWindow)
{
    for (QObject* pChild : pWindow->children()) {
        CScreenKeeper* pKeeper = dynamic_cast<CScreenKeeper*>(pChild);
        if (pKeeper && !pKeeper->IsFinished())
            return pKeeper;
    }
    return new CScreenKeeper(pWindow);
}

} // namespace

QRect FitFrameInto(qint64 iX, qint64 iY, qint64 iWidth, qint64 iHeight, const QSize& minimum, const QMargins& frame,
                   const QRect& area)
{
    const qint64 iFrameWidth = qint64(frame.left()) + frame.right();
    const qint64 iFrameHeight = qint64(frame.top()) + frame.bottom();
    const qint64 iWide = qMax<qint64>(qMin<qint64>(iWidth, area.width() - iFrameWidth), qMax(minimum.width(), 1));
    const qint64 iHigh = qMax<qint64>(qMin<qint64>(iHeight, area.height() - iFrameHeight), qMax(minimum.height(), 1));
    const qint64 iLeft = qBound<qint64>(area.left(), iX, qMax<qint64>(area.left(), qint64(area.left()) + area.width() - iWide - iFrameWidth));
    const qint64 iTop = qBound<qint64>(area.top(), iY, qMax<qint64>(area.top(), qint64(area.top()) + area.height() - iHigh - iFrameHeight));
    return QRect(int(iLeft), int(iTop), Bounded(iWide), Bounded(iHigh));
}

void SetFrameSource(FnFrameSource pfnSource)
{
    s_pfnFrameSource = pfnSource;
}

void SetFrameWait(int iMilliseconds)
{
    s_iFrameWaitMs = iMilliseconds < 0 ? FRAME_WAIT_MS : iMilliseconds;
}

void KeepOnScreen(QWidget* pWindow)
{
    CScreenKeeper* pKeeper = Keeper(pWindow);
    if (pWindow->isVisible())
        pKeeper->Place();
}

void PlaceBeside(QWidget* pWindow, QWidget* pAnchor)
{
    CScreenKeeper* pKeeper = Keeper(pWindow);
    pKeeper->SetRule({pAnchor}, [pAnchor](QPoint& pos, QSize& size) {
        const QRect anchor = FrameRect(pAnchor);
        pos = QPoint(anchor.right() + 1 + BESIDE_GAP, anchor.top());
        size.setHeight(pAnchor->height());
    });
    pKeeper->Place();
}

void PlaceClearOf(QWidget* pWindow, const QWidget* pPrevious, const QList<const QWidget*>& aOthers)
{
    CScreenKeeper* pKeeper = Keeper(pWindow);
    if (pPrevious) {
        QList<QPointer<const QWidget>> aGuarded;
        for (const QWidget* pOther : aOthers)
            aGuarded << pOther;
        // Where the pointer was as the window came: a window that moved there after the
        // user aimed at it would take his click.
        const QPoint pointer = QCursor::pos();
        pKeeper->SetRule({pPrevious}, [pWindow, pPrevious, aGuarded, pointer](QPoint& pos, const QSize& size) {
            QList<QRect> aKin, aTaken;
            for (const QPointer<const QWidget>& pOther : aGuarded)
                if (pOther && pOther->isVisible())
                    (pOther->metaObject() == pWindow->metaObject() ? aKin : aTaken) << FrameRect(pOther);
            pos = ClearPlace(pWindow, size.boundedTo(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)), FrameRect(pPrevious), aKin,
                             aTaken, pointer);
        });
        pKeeper->Place();
    }
}

QList<const QWidget*> ShownWindows(const QWidget* pExcept)
{
    QList<const QWidget*> aShown;
    for (const QWidget* pWidget : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = pWidget->windowType();
        if (pWidget != pExcept && pWidget->isVisible() && !pWidget->isMinimized()
            && (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool)
            && !pWidget->windowFlags().testFlag(Qt::FramelessWindowHint))
            aShown << pWidget;
    }
    return aShown;
}

void RestoreGeometry(QWidget* pWindow, IPlatform* pPlatform, const char* pGroup, const QSize& defaultSize, bool bPlace)
{
    const auto read = [pPlatform, pGroup](const char* pKey, qint64 iDefault) {
        if (!pPlatform->Contains(pGroup, pKey))
            return iDefault;
        QString sValue;
        pPlatform->GetString(pGroup, pKey, &sValue);
        bool bNumber = false;
        const qint64 iValue = sValue.trimmed().toLongLong(&bNumber);
        return bNumber ? iValue : iDefault;
    };
    qint64 iWidth = read("size.x", defaultSize.width());
    qint64 iHeight = read("size.y", defaultSize.height());
    if (iWidth <= 0 || iHeight <= 0) {
        iWidth = defaultSize.width();
        iHeight = defaultSize.height();
    }
    // A window placed by the system stays where the system puts it, fitted once shown.
    CScreenKeeper* pKeeper = Keeper(pWindow);
    const QPoint place = FrameRect(pWindow).topLeft();
    pKeeper->Ask(QPoint(Bounded(bPlace ? read("pos.x", 0) : place.x()), Bounded(bPlace ? read("pos.y", 0) : place.y())),
                 QSize(Bounded(iWidth), Bounded(iHeight)));
    pKeeper->Place(bPlace || pWindow->isVisible());
}

void StoreGeometry(const QWidget* pWindow, IPlatform* pPlatform, const char* pGroup, bool bPlace)
{
    pPlatform->SetInt(pGroup, "size.x", pWindow->width());
    pPlatform->SetInt(pGroup, "size.y", pWindow->height());
    if (!bPlace)
        return;
    pPlatform->SetInt(pGroup, "pos.x", pWindow->x());
    pPlatform->SetInt(pGroup, "pos.y", pWindow->y());
}

QSize ClientRoom(const QWidget* pWindow, const QWidget* pNear)
{
    const QWidget* pOn = pWindow->isVisible() || !pNear ? pWindow : pNear;
    const QScreen* pScreen = pOn->screen();
    if (!pScreen)
        pScreen = QGuiApplication::primaryScreen();
    if (!pScreen)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QMargins frame = ExpectedFrame(pWindow);
    if (frame.isNull()) {
        // No window framed yet (or no window manager): as much as a title bar and borders take.
        const int iTitle = pWindow->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, pWindow);
        const int iBorder = pWindow->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, pWindow);
        frame = QMargins(iBorder, iTitle + iBorder, iBorder, iBorder);
    }
    return WholeAvailable(pScreen).size().shrunkBy(frame);
}
