#pragma once
// What the friends window's suites share: a quiet world with friends in groups, the
// credentials the login hands over, and the steps that let the service answer.
#include "CClock.h"
#include "CGUI.h"
#include "CTrayIcon.h"
#include "MyInstantMessenger.h"
#include "MyTreeView.h"
#include "NaviroControl.h"
#include "TestBoxes.h"
#include <QCoreApplication>
#include <QMenu>
#include <QTest>

namespace FriendsTest {

inline const QString WORLD = QStringLiteral(
    "logindelay 100\n"
    "simulate 0\n"
    "messenger im.test 5222\n"
    "account name=bob access=0\n"
    "user Jürgen Zed <i>x&y%1</i>\n"
    "friend name=Ann group=Pals presence=0 access=1 clan=AB\n"
    "friend name=Anna group=Pals presence=3\n"
    "friend name=Cid group=Main presence=1\n"
    "friend name=Zoë group=Ünïcode presence=2\n"
    "lobby name=Hall group=Cards host=h port=99 rooms=4 perroom=4 mode=2\n"
    "player name=Ann quiet=1\n"
    "player name=Dee quiet=1\n");

inline qint64 ManualClock()
{
    return NaviroControl::Now();
}

inline MyInstantMessenger* Window()
{
    return CGUI::Instance()->GetMessenger();
}

inline MyTreeView* Tree()
{
    return Window() ? Window()->GetTreeView() : nullptr;
}

// Service time passes, then the friends tree takes one timer tick.
inline void Tick(int iMilliseconds = 50)
{
    NaviroControl::Advance(iMilliseconds);
    if (MyTreeView* pTree = Tree())
        pTree->Timer();
}

// A friends window whose friend list is synchronised.
inline MyInstantMessenger* OpenOnline()
{
    CGUI::Instance()->ShowFriends();
    Tick(0);
    Tick(100);
    return Window();
}

inline void CloseFriends()
{
    if (MyInstantMessenger* pWindow = Window())
        pWindow->Exit();
    CloseBoxes();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline QStringList JournalWith(const QString& sPrefix)
{
    QStringList aLines;
    for (const QString& sLine : NaviroControl::Journal())
        if (sLine.startsWith(sPrefix))
            aLines << sLine;
    return aLines;
}

// The menu's entries as texts: "-" for a separator, "[header]" for a widget entry,
// "<title>" for a submenu.
inline QStringList Entries(const QMenu* pMenu)
{
    QStringList aTexts;
    for (QAction* pAction : pMenu->actions()) {
        if (pAction->isSeparator())
            aTexts << QStringLiteral("-");
        else if (pAction->menu())
            aTexts << QLatin1Char('<') + pAction->menu()->title() + QLatin1Char('>');
        else if (pAction->text().isEmpty())
            aTexts << QStringLiteral("[header]");
        else
            aTexts << pAction->text();
    }
    return aTexts;
}

inline QAction* Entry(const QMenu* pMenu, const QString& sText)
{
    for (QAction* pAction : pMenu->actions())
        if (pAction->text() == sText || (pAction->menu() && pAction->menu()->title() == sText))
            return pAction;
    return nullptr;
}

} // namespace FriendsTest
