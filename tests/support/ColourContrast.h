#pragma once
// Measures of drawn colours, for tests that check a text reads on its ground (the
// contrast itself is the program's ContrastRatio).
#include "ChatTextColor.h"
#include <QColor>
#include <QHash>
#include <QImage>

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
