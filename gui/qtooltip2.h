#pragma once
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QString>

class QScreen;

// The one label window of the program's own tool tip: shows at once, follows the
// pointer, has no time-out. It shows its text as given: callers escape network text.
class QTipLabel2 : public QLabel {
    Q_OBJECT
public:
    QTipLabel2(const QPoint& pos, const QString& sText, QWidget* pWidget);
    ~QTipLabel2() override;

    static QTipLabel2* current;

    void reuseTip(const QString& sText);
    void hideTip();
    void hideTipImmidiatly();
    void setTipRect(QWidget* pWidget, const QRect& rect);
    void placeTip(const QPoint& pos, QWidget* pWidget);
    bool differsFrom(const QPoint& pos, const QString& sText, QWidget* pWidget) const;
    static QScreen* screenFor(const QPoint& pos, QWidget* pWidget);
    // Where a tip of the size goes for the pointer position on a screen of the geometry.
    static QPoint tipPosition(const QPoint& pos, const QSize& size, const QRect& screen);

    bool eventFilter(QObject* pObject, QEvent* pEvent) override;

protected:
    void timerEvent(QTimerEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    QWidget* m_pWidget = nullptr;
    QRect m_rect;
    bool m_bHidden = false;
};

// Static front end of the tool tip. An empty text hides it.
class QToolTip2 {
public:
    static void showText(const QPoint& pos, const QString& sText, QWidget* pWidget, const QRect& rect);
    static void showText(const QPoint& pos, const QString& sText, QWidget* pWidget = nullptr);
    static QPalette palette();
    static void setPalette(const QPalette& palette);
    static QFont font();
    static void setFont(const QFont& font);
};
