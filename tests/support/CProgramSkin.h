#pragma once
#include "CGUI.h"
#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

// The program's skin on the program's style while it lives, for what is measured in it.
class CProgramSkin {
public:
    CProgramSkin() : m_sStyle(QApplication::style()->name())
    {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        // A suite without the program's start-up has the skin found first, as its windows do.
        CGUI::Instance()->GetStyleText();
        qApp->setStyleSheet(CGUI::Instance()->LoadStyleSheet(QStringLiteral("0xVexa.xsx")));
    }
    ~CProgramSkin()
    {
        qApp->setStyleSheet(QString());
        QApplication::setStyle(QStyleFactory::create(m_sStyle));
    }
    CProgramSkin(const CProgramSkin&) = delete;
    CProgramSkin& operator=(const CProgramSkin&) = delete;

private:
    const QString m_sStyle;
};
