#pragma once
// Keys and focus only reach a window the window system has made active.
#include <QApplication>
#include <QTest>
#include <QWidget>

// Makes the window active, as the user's click would; false when it never became so.
inline bool Activate(QWidget* pWindow)
{
    QApplication::setActiveWindow(pWindow);
    return QTest::qWaitForWindowActive(pWindow);
}

// Shows the window and makes it active.
inline bool ShowActive(QWidget* pWindow)
{
    pWindow->show();
    return Activate(pWindow);
}
