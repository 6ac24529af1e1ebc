#pragma once
#include <QString>

class QColor;

// The skin's colour for a kind of chat text ("ChatMessages" and the property, as
// "sys-text-color"), as it reads on the ground the chat views have at the current
// performance level: at the plainest level they keep the platform's ground, and a
// colour too close to it is taken darker (or lighter) until it reads.
QString ChatTextColor(const QString& sProperty, bool bRequired = true);

// How far two colours stand apart, from 1 (alike) to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);
