/*
 * Shows one tool-tip label at a time. showText updates the label held in current or makes a new
 * one; the label watches every application event through an event filter and closes itself on
 * clicks, focus and window changes, wheel and leave events, or when the mouse leaves its optional
 * rectangle. Placement keeps the tip beside the cursor and inside the screen under the point.
 */
#include "qtooltip2.h"
#include "Assert.h"
#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QStylePainter>
#include <QTextDocument>

namespace {

const char* const SOURCE = "lobby/qtooltip2";

QPalette& TipPalette()
{
    // Window text and text are black, window and base the pale colour; only tips made after
    // setPalette see a new value, since the constructor reads it once.
    static QPalette s_palette(Qt::black, QColor(255, 255, 220), QColor(96, 96, 96), Qt::black, Qt::black,
                              Qt::black, QColor(255, 255, 220));
    return s_palette;
}

} // namespace

QTipLabel2* QTipLabel2::current = nullptr;

QTipLabel2::QTipLabel2(const QPoint& pos, const QString& sText, QWidget* pWidget)
    : QLabel(nullptr, Qt::ToolTip)
{
    if (QScreen* pScreen = screenFor(pos, pWidget))
        setScreen(pScreen);
    // Deleting the older label runs its destructor, which clears current, before this label takes
    // the slot.
    delete current;
    current = this;
    setPalette(QToolTip2::palette());
    ensurePolished();
    setMargin(1 + style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth, nullptr, this));
    setFrameStyle(QFrame::NoFrame);
    setAlignment(Qt::AlignLeft);
    setIndent(1);
    setWordWrap(Qt::mightBeRichText(sText));
    qApp->installEventFilter(this);
    // The style hint runs 0–255 and windowOpacity takes 0.0–1.0, so 255 is fully opaque.
    setWindowOpacity(style()->styleHint(QStyle::SH_ToolTipLabel_Opacity, nullptr, this) / 255.0);
    setMouseTracking(true);
    setAttribute(Qt::WA_DeleteOnClose);
    reuseTip(sText);
}

QTipLabel2::~QTipLabel2()
{
    // Also when something other than a newer tip or a hide deletes the label.
    if (current == this)
        current = nullptr;
}

void QTipLabel2::reuseTip(const QString& sText)
{
    setText(sText);
    QSize extra(1, 0);
    const QFontMetrics metrics(font());
    // Some fonts need a pixel more so their descenders are not cut.
    if (metrics.descent() == 2 && metrics.ascent() > 10)
        extra.setHeight(1);
    resize(sizeHint() + extra);
}

void QTipLabel2::hideTip()
{
    hideTipImmidiatly();
}

void QTipLabel2::hideTipImmidiatly()
{
    // Once the flag is set, later calls, including those from the event filter, do nothing.
    if (m_bHidden)
        return;
    m_bHidden = true;
    // Clearing current lets the next showText build a fresh label instead of reusing this dying
    // one.
    if (current == this)
        current = nullptr;
    setText(QStringLiteral("hidden"));
    close();
    deleteLater();
}

void QTipLabel2::setTipRect(QWidget* pWidget, const QRect& rect)
{
    if (!m_rect.isNull() && !pWidget) {
        qWarning("QToolTip2::setTipRect: Cannot pass null widget if rect is set");
        return;
    }
    m_pWidget = pWidget;
    m_rect = rect;
}

QPoint QTipLabel2::tipPosition(const QPoint& pos, const QSize& size, const QRect& screen)
{
    // Right and bottom are one past the screen's last pixel.
    const int iRight = screen.x() + screen.width();
    const int iBottom = screen.y() + screen.height();
    const int w = size.width();
    const int h = size.height();
    // Example: screen 1920×1080 at the origin, pos (1900, 500), tip 100×30: p is (1902, 521); 2002
    // > 1920, so x becomes 1902 − 104 = 1798, left of the cursor.
    QPoint p = pos + QPoint(2, 21);
    if (p.x() + w > iRight)
        p.rx() -= 4 + w;
    // Near the bottom the tip flips above the cursor: pos y 1070 gives 1091, then 1091 − 54 =
    // 1037.
    if (p.y() + h > iBottom)
        p.ry() -= 24 + h;
    // The clamps run top before bottom and right before left, so a tip larger than the screen
    // keeps its left and bottom edges on it.
    if (p.y() < screen.y())
        p.setY(screen.y());
    if (p.x() + w > iRight)
        p.setX(iRight - w);
    if (p.x() < screen.x())
        p.setX(screen.x());
    if (p.y() + h > iBottom)
        p.setY(iBottom - h);
    return p;
}

void QTipLabel2::placeTip(const QPoint& pos, QWidget* pWidget)
{
    QScreen* pScreen = screenFor(pos, pWidget);
    const QRect screen = pScreen ? pScreen->geometry() : QRect();
    move(screen.isNull() ? pos + QPoint(2, 21) : tipPosition(pos, size(), screen));
}

bool QTipLabel2::differsFrom(const QPoint& pos, const QString& sText, QWidget* pWidget) const
{
    if (sText != text() || pWidget != m_pWidget)
        return true;
    // The same text and widget with no rectangle count as unchanged, so the label is neither
    // resized nor moved.
    if (m_rect.isNull())
        return false;
    // The rectangle is in the widget's coordinates, as everywhere else in the tip.
    return !m_rect.contains(m_pWidget ? m_pWidget->mapFromGlobal(pos) : pos);
}

QScreen* QTipLabel2::screenFor(const QPoint& pos, QWidget* pWidget)
{
    // All screens of a Qt 6 desktop share one coordinate space: the point decides.
    if (QScreen* pScreen = QGuiApplication::screenAt(pos))
        return pScreen;
    if (pWidget && pWidget->screen())
        return pWidget->screen();
    return QGuiApplication::primaryScreen();
}

bool QTipLabel2::eventFilter(QObject* pObject, QEvent* pEvent)
{
    if (m_bHidden)
        return false;
    switch (pEvent->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Leave:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::Wheel:
        hideTipImmidiatly();
        break;
    case QEvent::MouseMove: {
        const QMouseEvent* pMouse = static_cast<const QMouseEvent*>(pEvent);
        // The event's position is in pObject's coordinates, here those of m_pWidget and so of
        // m_rect; mouse moves over any other object move the tip with the cursor.
        if (pObject == m_pWidget && !m_rect.isNull() && !m_rect.contains(pMouse->position().toPoint()))
            hideTip();
        else
            placeTip(pMouse->globalPosition().toPoint(), m_pWidget);
        break;
    }
    default:
        break;
    }
    // Never consumes an event: the application handles it as if the tip were not there.
    return false;
}

void QTipLabel2::timerEvent(QTimerEvent*)
{
    // A tip has no time-out: no timer of the label is ever started.
    KAVO_ASSERT_AT(false, 241, SOURCE);
}

void QTipLabel2::mouseMoveEvent(QMouseEvent* pEvent)
{
    if (m_rect.isNull())
        return;
    QPoint pos = mapToGlobal(pEvent->position().toPoint());
    if (m_pWidget)
        pos = m_pWidget->mapFromGlobal(pos);
    if (!m_rect.contains(pos))
        hideTip();
    QLabel::mouseMoveEvent(pEvent);
}

void QTipLabel2::paintEvent(QPaintEvent* pEvent)
{
    QStylePainter painter(this);
    QStyleOptionFrame option;
    option.initFrom(this);
    painter.drawPrimitive(QStyle::PE_PanelTipLabel, option);
    // The panel's painter ends before QLabel opens its own, since a widget takes one active
    // painter at a time.
    painter.end();
    QLabel::paintEvent(pEvent);
}

void QTipLabel2::resizeEvent(QResizeEvent* pEvent)
{
    QStyleHintReturnMask frameMask;
    QStyleOption option;
    option.initFrom(this);
    if (style()->styleHint(QStyle::SH_ToolTip_Mask, &option, this, &frameMask))
        setMask(frameMask.region);
    QLabel::resizeEvent(pEvent);
}

void QToolTip2::showText(const QPoint& pos, const QString& sText, QWidget* pWidget, const QRect& rect)
{
    if (QTipLabel2* pLabel = QTipLabel2::current) {
        if (sText.isEmpty()) {
            pLabel->hideTip();
            return;
        }
        // An unchanged request leaves the shown tip alone; a changed one reuses the label, which
        // is resized before placement reads its size.
        if (pLabel->differsFrom(pos, sText, pWidget)) {
            pLabel->reuseTip(sText);
            pLabel->setTipRect(pWidget, rect);
            pLabel->placeTip(pos, pWidget);
        }
        return;
    }
    if (sText.isEmpty())
        return;
    QTipLabel2* pLabel = new QTipLabel2(pos, sText, pWidget);
    pLabel->setTipRect(pWidget, rect);
    pLabel->placeTip(pos, pWidget);
    pLabel->setObjectName(QStringLiteral("QToolTip_label"));
    pLabel->show();
}

void QToolTip2::showText(const QPoint& pos, const QString& sText, QWidget* pWidget)
{
    showText(pos, sText, pWidget, QRect());
}

QPalette QToolTip2::palette()
{
    return TipPalette();
}

void QToolTip2::setPalette(const QPalette& palette)
{
    TipPalette() = palette;
}

QFont QToolTip2::font()
{
    return QApplication::font("QTipLabel2");
}

void QToolTip2::setFont(const QFont& font)
{
    QApplication::setFont(font, "QTipLabel2");
}
