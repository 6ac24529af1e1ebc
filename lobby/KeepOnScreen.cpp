#include "KeepOnScreen.h"
#include "CGUI.h"
#include "IFactory.h"
#include "IPlatform.h"
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <climits>

namespace {

// The gap between a window placed beside another and that one.
const int BESIDE_GAP = 2;
// How long after showing a window the window manager may still frame and move it.
const int SETTLE_MS = 1500;

IPlatform* Platform()
{
    return CGUI::Instance()->GetFactory()->GetPlatform();
}

int Bounded(qint64 iValue)
{
    return int(qBound(qint64(INT_MIN), iValue, qint64(INT_MAX)));
}

bool IsFramed(const QWidget* pWindow)
{
    return pWindow->isVisible() && pWindow->frameGeometry() != pWindow->geometry();
}

QMargins FrameOf(const QWidget* pWindow)
{
    const QRect frame = pWindow->frameGeometry();
    const QRect inner = pWindow->geometry();
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                    frame.bottom() - inner.bottom());
}

// Until the window manager has framed a window its frame is unknown: a window of the
// program that it has framed tells what it will be.
QMargins ExpectedFrame(const QWidget* pWindow)
{
    if (IsFramed(pWindow))
        return FrameOf(pWindow);
    for (const QWidget* pOther : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = pOther->windowType();
        if (pOther != pWindow && (type == Qt::Window || type == Qt::Dialog) && IsFramed(pOther))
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
            return pScreen->availableGeometry();
    }
    QScreen* pPrimary = QGuiApplication::primaryScreen();
    return pPrimary ? pPrimary->availableGeometry() : QRect();
}

QSize MinimumOf(const QWidget* pWindow)
{
    return pWindow->minimumSize().expandedTo(pWindow->minimumSizeHint());
}

// The window's client area at the size, its frame's top-left at the place, all of it
// fitted to the screen it stands on.
void Fit(QWidget* pWindow, qint64 iX, qint64 iY, qint64 iWidth, qint64 iHeight, bool bPlace)
{
    const QMargins frame = ExpectedFrame(pWindow);
    const QRect area = AvailableAt(iX, iY, iWidth + frame.left() + frame.right(), iHeight + frame.top() + frame.bottom());
    if (area.isEmpty())
        return;
    const QRect fitted = FitFrameInto(iX, iY, iWidth, iHeight, MinimumOf(pWindow), frame, area);
    if (pWindow->size() != fitted.size())
        pWindow->resize(fitted.size());
    if (bPlace && pWindow->pos() != fitted.topLeft())
        pWindow->move(fitted.topLeft());
}

// Fits its window whenever it is shown, moved or resized, and beside its anchor while it
// has one, for a moment after the window is first shown and until the window manager has
// framed it: a window manager frames and places windows only after they are shown, and
// only then their frames are known.
class CScreenKeeper : public QObject {
public:
    explicit CScreenKeeper(QWidget* pWindow) : QObject(pWindow), m_pWindow(pWindow)
    {
        pWindow->installEventFilter(this);
        if (pWindow->isVisible())
            StartSettling();
    }

    void SetAnchor(QWidget* pAnchor)
    {
        if (m_pAnchor)
            m_pAnchor->removeEventFilter(this);
        m_pAnchor = pAnchor;
        if (pAnchor)
            pAnchor->installEventFilter(this);
    }

    bool IsFinished() const { return m_bFinished; }

    void Place()
    {
        // An anchor that went or was hidden leaves the window where it is.
        m_bPlacing = true;
        if (m_pAnchor && m_pAnchor->isVisible()) {
            const QRect anchor = m_pAnchor->frameGeometry();
            Fit(m_pWindow, qint64(anchor.right()) + 1 + BESIDE_GAP, anchor.top(), m_pWindow->width(),
                m_pAnchor->height(), true);
        } else {
            Fit(m_pWindow, m_pWindow->x(), m_pWindow->y(), m_pWindow->width(), m_pWindow->height(), true);
        }
        m_bPlacing = false;
        if (m_bSettled && IsFramed(m_pWindow))
            Finish();
    }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        const QEvent::Type type = pEvent->type();
        if (type == QEvent::Show && pWatched == m_pWindow && !m_bSettling)
            StartSettling();
        if ((type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize) && !m_bPlacing
            && m_pWindow->isVisible())
            Place();
        return QObject::eventFilter(pWatched, pEvent);
    }

private:
    void StartSettling()
    {
        m_bSettling = true;
        QTimer::singleShot(SETTLE_MS, this, [this] {
            m_bSettled = true;
            if (IsFramed(m_pWindow))
                Finish();
        });
    }

    void Finish()
    {
        m_bFinished = true;
        SetAnchor(nullptr);
        m_pWindow->removeEventFilter(this);
        deleteLater();
    }

    QWidget* m_pWindow;
    QPointer<QWidget> m_pAnchor;
    bool m_bPlacing = false;
    bool m_bSettling = false;
    bool m_bSettled = false;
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

void KeepOnScreen(QWidget* pWindow)
{
    CScreenKeeper* pKeeper = Keeper(pWindow);
    if (pWindow->isVisible())
        pKeeper->Place();
}

void PlaceBeside(QWidget* pWindow, QWidget* pAnchor)
{
    CScreenKeeper* pKeeper = Keeper(pWindow);
    pKeeper->SetAnchor(pAnchor);
    pKeeper->Place();
}

void RestoreGeometry(QWidget* pWindow, const char* pGroup, const QSize& defaultSize, bool bPlace)
{
    IPlatform* pPlatform = Platform();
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
    Fit(pWindow, bPlace ? read("pos.x", 0) : pWindow->x(), bPlace ? read("pos.y", 0) : pWindow->y(), iWidth, iHeight,
        bPlace);
    KeepOnScreen(pWindow);
}

void StoreGeometry(const QWidget* pWindow, const char* pGroup, bool bPlace)
{
    IPlatform* pPlatform = Platform();
    pPlatform->SetInt(pGroup, "size.x", pWindow->width());
    pPlatform->SetInt(pGroup, "size.y", pWindow->height());
    if (!bPlace)
        return;
    pPlatform->SetInt(pGroup, "pos.x", pWindow->x());
    pPlatform->SetInt(pGroup, "pos.y", pWindow->y());
}
