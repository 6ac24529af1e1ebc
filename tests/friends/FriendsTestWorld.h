#pragma once
// What the friends window's suites share: a quiet world with friends in groups, the
// credentials the login hands over, and the steps that let the service answer.
#include "CClock.h"
#include "CGUI.h"
#include "CLobby.h"
#include "CTrayIcon.h"
#include "FieldText.h"
#include "MyInstantMessenger.h"
#include "MyTreeView.h"
#include "NaviroControl.h"
#include "TestBoxes.h"
#include <QCoreApplication>
#include <QMenu>
#include <QTest>
#include <QWidgetAction>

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

// The world's one lobby, as the lobby list gives it.
inline LobbyDescriptor Hall()
{
    LobbyDescriptor record = {};
    FieldText::Write(record.name, QStringLiteral("Hall"));
    FieldText::Write(record.group, QStringLiteral("Cards"));
    FieldText::Write(record.host, QStringLiteral("h"));
    record.port = 99;
    record.mode = 2;
    record.gameRooms = 4;
    record.playersPerRoom = 4;
    return record;
}

inline qint64 ManualClock()
{
    return NaviroControl::Now();
}

// What the login hands over for the messenger; timers run on the service's clock.
inline void SignIn()
{
    CGUI::Instance()->SetUsername(QStringLiteral("bob"), false);
    CGUI::Instance()->SetPassword(QStringLiteral("secret"), false);
    CGUI::Instance()->SetImHost(QStringLiteral("im.test"));
    CGUI::Instance()->SetImPort(5222);
    CClock::SetSource(&ManualClock);
}

// A fresh service on the manual clock, with the world loaded; a world that does not
// load says why.
inline bool LoadWorld(const QString& sWorld)
{
    NaviroControl::Reset();
    NaviroControl::UseManualClock();
    QString sError;
    if (NaviroControl::LoadScenario(sWorld, &sError))
        return true;
    qWarning("world not loaded: %s", qPrintable(sError));
    return false;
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

// Service time passes, then every lobby window and the friends tree take a tick.
inline void TickAll(int iMilliseconds = 50)
{
    NaviroControl::Advance(iMilliseconds);
    for (CLobby* pLobby : CGUI::Instance()->GetLobbies())
        pLobby->procLobbyTimer();
    // A lobby opens a link's room from a queued call after its poll.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    if (MyTreeView* pTree = Tree())
        pTree->Timer();
}

// A lobby of the record joined with the friends window open, both connected.
inline CLobby* JoinWithFriends(const LobbyDescriptor& record)
{
    CGUI::Instance()->JoinLobby(&record, -1);
    CLobby* pLobby = CGUI::Instance()->GetLobbies().last();
    CGUI::Instance()->ShowFriends();
    TickAll(0);
    TickAll(200);
    TickAll();
    return pLobby;
}

inline void CloseFriends()
{
    if (MyInstantMessenger* pWindow = Window())
        pWindow->Exit();
    CloseBoxes();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The friends window and every lobby window closed, and gone.
inline void CloseAll()
{
    CloseFriends();
    for (CLobby* pLobby : CGUI::Instance()->GetLobbies())
        pLobby->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CloseBoxes();
}

inline QStringList JournalWith(const QString& sPrefix)
{
    QStringList aLines;
    for (const QString& sLine : NaviroControl::Journal())
        if (sLine.startsWith(sPrefix))
            aLines << sLine;
    return aLines;
}

// The journal's requests, polls left out.
inline QStringList Journal(const QString& sPrefix = QStringLiteral("IM."))
{
    QStringList aLines;
    for (const QString& sLine : NaviroControl::Journal())
        if (sLine.startsWith(sPrefix) && !sLine.startsWith(QLatin1String("IM.Poll")))
            aLines << sLine;
    return aLines;
}

// The journal's quoting of a text.
inline QString Quoted(QString sText)
{
    sText.replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\"")).replace(u'\n', QLatin1String("\\n"));
    return u'"' + sText + u'"';
}

inline QString AddRequest(const QString& sName, const QString& sGroup)
{
    return QStringLiteral("IM.AddFriend player=%1 group=%2").arg(Quoted(sName), Quoted(sGroup));
}

inline QString RemoveRequest(const QString& sName)
{
    return QStringLiteral("IM.RemoveFriend player=%1").arg(Quoted(sName));
}

inline QString SentLine(const QString& sTo, const QString& sText)
{
    return QStringLiteral("IM.SendMessage to=%1 text=%2").arg(Quoted(sTo), Quoted(sText));
}

// Key by key, as typed: QTest's own typing takes Latin-1 only.
inline void KeyClicks(QWidget* pWidget, const QString& sText)
{
    for (const QChar ch : sText) {
        QTest::sendKeyEvent(QTest::Press, pWidget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, pWidget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

template <class T>
T* Child(QWidget* pDialog, const char* pName)
{
    T* pChild = pDialog->findChild<T*>(QLatin1String(pName));
    if (!pChild)
        qFatal("no widget %s", pName);
    return pChild;
}

// The menu's entries as texts: "-" for a separator, "[header]" for a widget entry,
// "<title>" for a submenu.
inline QStringList Entries(const QMenu* pMenu)
{
    QStringList aTexts;
    for (QAction* pAction : pMenu->actions()) {
        if (qobject_cast<const QWidgetAction*>(pAction))
            aTexts << QStringLiteral("[header]");
        else if (pAction->isSeparator())
            aTexts << QStringLiteral("-");
        else if (pAction->menu())
            aTexts << QLatin1Char('<') + pAction->menu()->title() + QLatin1Char('>');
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
