#include "CSplash.h"
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace {

// The message's distance from the picture's edges.
const int MESSAGE_MARGIN = 5;

} // namespace

CSplash::CSplash(const QPixmap& picture)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_picture(picture)
{
    setAttribute(Qt::WA_TranslucentBackground, picture.hasAlpha());
    // The picture at its size on any scale: a 2x picture is drawn at half its pixels.
    setFixedSize(picture.deviceIndependentSize().toSize());
    if (const QScreen* pScreen = QGuiApplication::primaryScreen())
        move(pScreen->geometry().center() - rect().center());
}

void CSplash::ShowMessage(const QString& sMessage)
{
    m_sMessage = sMessage;
    if (isVisible())
        repaint();
}

void CSplash::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(rect(), m_picture);
    painter.setPen(Qt::black);
    painter.drawText(rect().adjusted(MESSAGE_MARGIN, MESSAGE_MARGIN, -MESSAGE_MARGIN, -MESSAGE_MARGIN), Qt::AlignLeft,
                     m_sMessage);
}

void CSplash::mousePressEvent(QMouseEvent*)
{
    hide();
}
