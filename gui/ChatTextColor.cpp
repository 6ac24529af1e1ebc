#include "ChatTextColor.h"
#include "CGUI.h"
#include <QApplication>
#include <QColor>
#include <QPalette>
#include <cmath>

namespace {

// The contrast a chat text keeps against its ground.
const double READABLE = 4.5;

double Luminance(const QColor& colour)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

QColor ReadableOn(QColor colour, const QColor& ground)
{
    const QColor target = ContrastRatio(Qt::black, ground) >= ContrastRatio(Qt::white, ground) ? QColor(Qt::black)
                                                                                               : QColor(Qt::white);
    // Small steps toward black (or white) keep the colour's hue as far as they can.
    for (int i = 0; i < 40 && ContrastRatio(colour, ground) < READABLE; ++i)
        colour = QColor::fromRgbF(colour.redF() * 0.9f + target.redF() * 0.1f,
                                  colour.greenF() * 0.9f + target.greenF() * 0.1f,
                                  colour.blueF() * 0.9f + target.blueF() * 0.1f);
    return colour;
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double dA = Luminance(a) + 0.05;
    const double dB = Luminance(b) + 0.05;
    return dA > dB ? dA / dB : dB / dA;
}

QString ChatTextColor(const QString& sProperty, bool bRequired)
{
    CGUI* pGUI = CGUI::Instance();
    const QString sValue = pGUI->GetStyle(QStringLiteral("ChatMessages"), sProperty, bRequired);
    // Below the plainest level the views wear the skin's sheet, made for these colours.
    if (pGUI->GetPerfLevel() != 5)
        return sValue;
    const QColor colour = QColor::fromString(sValue.trimmed());
    if (!colour.isValid())
        return sValue;
    const QPalette palette = qobject_cast<QApplication*>(QCoreApplication::instance())
                                 ? QApplication::palette("QTextBrowser") : QGuiApplication::palette();
    return ReadableOn(colour, palette.color(QPalette::Base)).name();
}
