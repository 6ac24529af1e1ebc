/*
 * A Fusion-based style that draws disabled text flat instead of etched, installed for the whole
 * application by ApplyForPerfLevel when the level is 3 or lower.
 */
#include "CCustomStyle.h"
#include <QApplication>
#include <QStyleFactory>

CCustomStyle::CCustomStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

int CCustomStyle::styleHint(StyleHint hint, const QStyleOption* pOption, const QWidget* pWidget,
                            QStyleHintReturn* pReturn) const
{
    if (hint == QStyle::SH_EtchDisabledText)
        return 0;
    return QProxyStyle::styleHint(hint, pOption, pWidget, pReturn);
}

bool CCustomStyle::ApplyForPerfLevel(int iPerfLevel)
{
    // Higher levels leave the current style in place and return false.
    if (iPerfLevel > 3)
        return false;
    QApplication::setStyle(new CCustomStyle);
    return true;
}
