#pragma once
// Measures of drawn colours, for tests that check a text reads on its ground.
#include <QColor>
#include <QHash>
#include <QImage>
#include <cmath>

// The contrast of two colours as the web's accessibility guidelines measure it, 1 to 21.
inline double Contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double dA = luminance(a) + 0.05, dB = luminance(b) + 0.05;
    return qMax(dA, dB) / qMin(dA, dB);
}

// The colour most of a picture has: its ground.
inline QColor Ground(const QImage& image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(most))
            most = it.key();
    return QColor(most);
}
