#pragma once
// What a driver that plays a user inside the program (a Qt generic plug-in) finds as a user
// does: windows by what they are, menu entries by the text they show.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QWidget>

namespace UserSteps {

// The shown top-level window of the class, or none.
inline QWidget* Window(const char* pClass)
{
    for (QWidget* pWidget : QApplication::topLevelWidgets())
        if (pWidget->isVisible() && QByteArray(pWidget->metaObject()->className()) == pClass)
            return pWidget;
    return nullptr;
}

// The top-level window of the class, shown or in the tray.
inline QWidget* AnyWindow(const char* pClass)
{
    for (QWidget* pWidget : QApplication::topLevelWidgets())
        if (QByteArray(pWidget->metaObject()->className()) == pClass)
            return pWidget;
    return nullptr;
}

// The menu's entry that reads sText, its letter's mark ("&") aside.
inline QAction* Entry(QMenu* pMenu, const QString& sText)
{
    for (QAction* pAction : pMenu ? pMenu->actions() : QList<QAction*>())
        if (QString(pAction->text()).remove(QLatin1Char('&')) == sText)
            return pAction;
    return nullptr;
}

} // namespace UserSteps
