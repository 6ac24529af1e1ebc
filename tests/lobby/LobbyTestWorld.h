#pragma once
// What the lobby window's suites share: a quiet world, lobby records for it and the
// steps that let the service answer.
#include "CClock.h"
#include "CGUI.h"
#include "CGameRoom.h"
#include "CLobby.h"
#include "CProgramSkin.h"
#include "FieldText.h"
#include "NaviroControl.h"
#include <QApplication>
#include <QStyleFactory>

namespace LobbyTest {

// Two lobbies of one host, both still unless a test says otherwise.
inline const QString WORLD = QStringLiteral(
    "logindelay 100\n"
    "simulate 0\n"
    "lobby name=\"Room 1\" group=\"Cards\" host=h port=99 rooms=8 perroom=4 gid=lobbygame mode=1\n"
    "player name=Ann rating=1700 quiet=1\n"
    "player name=Bob quiet=1\n"
    "player name=Cid quiet=1\n"
    "room number=0 title=\"Ann's table\" members=Ann,Bob\n"
    "room number=1 title=\"Locked\" password=pw members=Cid\n"
    "lobby name=\"Front\" group=\"Strategy\" host=h port=98 rooms=10 mode=2\n"
    "player name=Dee quiet=1\n");

inline LobbyDescriptor Record(const QString& sName, const QString& sGroup, const QString& sHost, int iPort,
                              const QString& sGameId, int iMode, int iRooms = 8)
{
    LobbyDescriptor record = {};
    FieldText::Write(record.name, sName);
    FieldText::Write(record.group, sGroup);
    FieldText::Write(record.host, sHost);
    FieldText::Write(record.GID, sGameId);
    record.port = iPort;
    record.mode = iMode;
    record.gameRooms = iRooms;
    record.playersPerRoom = 4;
    return record;
}

inline LobbyDescriptor Cards()
{
    return Record(QStringLiteral("Room 1"), QStringLiteral("Cards"), QStringLiteral("h"), 99,
                  QStringLiteral("lobbygame"), 1);
}

inline LobbyDescriptor Front()
{
    return Record(QStringLiteral("Front"), QStringLiteral("Strategy"), QStringLiteral("h"), 98, QString(), 2, 10);
}

// A launcher lobby some suites' worlds add to their own.
inline LobbyDescriptor Fortress()
{
    return Record(QStringLiteral("Fortress Front"), QStringLiteral("Strategy"), QStringLiteral("h"), 97,
                  QStringLiteral("demogame"), 0, 8);
}

// Lets service time pass and gives every open lobby window one timer tick.
inline void Tick(int iMilliseconds = 100)
{
    NaviroControl::Advance(iMilliseconds);
    for (CLobby* pLobby : CGUI::Instance()->GetLobbies())
        pLobby->procLobbyTimer();
}

// The user hosts game iGame of a lobby once it has connected: his room if he is in it.
inline CGameRoom* HostRoom(CLobby* pLobby, int iGame)
{
    Tick(200);
    pLobby->glLaunchGame(iGame);
    Tick();
    CGameRoom* pRoom = pLobby->GetGameRoom();
    return pRoom && pRoom->IsJoined() ? pRoom : nullptr;
}

inline CLobby* Join(const LobbyDescriptor& record, int iGame = -1)
{
    CGUI::Instance()->JoinLobby(&record, iGame);
    return CGUI::Instance()->GetLobbies().isEmpty() ? nullptr : CGUI::Instance()->GetLobbies().last();
}

// Closes every lobby window and lets the deferred deletions run.
inline void CloseLobbies()
{
    for (CLobby* pLobby : CGUI::Instance()->GetLobbies())
        pLobby->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (CLobby* pLobby : CGUI::Instance()->GetLobbies())
        delete pLobby;
}

// Closes every lobby window, then every other window still shown, and lets the deferred
// deletions run.
inline void CloseEveryWindow()
{
    CloseLobbies();
    for (QWidget* pWindow : QApplication::topLevelWidgets())
        if (pWindow->isVisible())
            pWindow->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline qint64 ManualClock()
{
    return NaviroControl::Now();
}

// Who the suites log in as, the skin loaded as before any window, the service's clock behind the windows'.
inline void StartSuite()
{
    CGUI::Instance()->SetUsername(QStringLiteral("bob"), false);
    CGUI::Instance()->SetPassword(QStringLiteral("secret"), false);
    CGUI::Instance()->GetStyle(QStringLiteral("QLabel"), QStringLiteral("color"));
    CClock::SetSource(&ManualClock);
}

// A fresh service on the manual clock holding the given world; false with the loader's fault.
inline bool StartWorld(const QString& sWorld, QString* pError)
{
    NaviroControl::Reset();
    NaviroControl::UseManualClock();
    if (!NaviroControl::LoadScenario(sWorld, pError))
        return false;
    CGUI::Instance()->ClearJoinRequests();
    return true;
}

// Where a test saves pictures for a look by eye, the program's own skin set for them;
// empty unless KAVORIA_SCREENSHOT_DIR names a folder.
inline QString ScreenshotDir()
{
    const QString sDir = qEnvironmentVariable("KAVORIA_SCREENSHOT_DIR");
    if (!sDir.isEmpty()) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        qApp->setStyleSheet(CGUI::Instance()->LoadStyleSheet(QStringLiteral("0xVexa.xsx")));
    }
    return sDir;
}

using ::CProgramSkin;

} // namespace LobbyTest
