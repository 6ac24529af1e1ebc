/*
 * A proxy over Qt's built-in Fusion style that overrides nothing.
 */
#include "CCustomStyle.h"
#include <QStyleFactory>

CCustomStyle::CCustomStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}
