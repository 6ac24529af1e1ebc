#pragma once
// The game list suites' world: a lobby whose rooms show every join state, a twin of it
// that lets players into running games, and the steps that read a room's row and box.
#include "CGUI.h"
#include "CLobby.h"
#include "CListViewItem.h"
#include "LobbyTestWorld.h"
#include <QPushButton>
#include <QTableWidget>

namespace GameListTest {

// Room numbers as users see them are one more than these.
// 0 open, 1 full, 2 playing, 3 clan only (the user's clan), 4 clan only (another clan),
// 5 playing and full, 6 and 7 free, 8 one seat left, 9 clan only (host without clan),
// 10 locked, 11 free.
inline QString RoomsOf(const QString& sLobby)
{
    return QStringLiteral(
               "room lobby=\"%1\" number=0 title=\"Cid's table\" members=Cid\n"
               "room lobby=\"%1\" number=1 title=\"Full house\" max=2 members=Dee,Eve\n"
               "room lobby=\"%1\" number=2 title=\"Running\" state=1 members=Gus\n"
               "room lobby=\"%1\" number=3 title=\"Clan X\" clanonly=1 members=Ann\n"
               "room lobby=\"%1\" number=4 title=\"Clan Y\" clanonly=1 members=Fay\n"
               "room lobby=\"%1\" number=5 title=\"Running full\" max=2 state=1 members=Hal,Ida\n"
               "room lobby=\"%1\" number=8 title=\"One seat\" max=2 members=Jon\n"
               "room lobby=\"%1\" number=9 title=\"No tag\" clanonly=1 members=Kim\n"
               "room lobby=\"%1\" number=10 title=\"Locked\" password=pw members=Lou\n")
        .arg(sLobby);
}

inline QString Players(const QString& sLobby)
{
    QString sText;
    for (const char* pName : {"Ann clan=X", "Cid", "Dee", "Eve", "Fay clan=Y", "Gus", "Hal", "Ida", "Jon", "Kim", "Lou",
                              "Mia", "Ned"})
        sText += QStringLiteral("player lobby=\"%1\" name=%2 quiet=1\n").arg(sLobby, QLatin1String(pName));
    return sText;
}

inline const QString WORLD = QStringLiteral(
    "logindelay 100\n"
    "simulate 0\n"
    "account name=bob clan=X\n"
    "lobby name=\"Room 1\" group=\"Cards\" host=h port=99 rooms=12 perroom=4 gid=lobbygame mode=1\n"
    "lobby name=\"Ladder\" group=\"Cards\" host=h port=97 rooms=12 perroom=4 gid=lobbygame mode=1 joinplaying=1\n"
    "lobby name=\"Front\" group=\"Strategy\" host=h port=98 rooms=10 mode=2\n")
    + Players(QStringLiteral("Room 1")) + RoomsOf(QStringLiteral("Room 1")) + Players(QStringLiteral("Ladder"))
    + RoomsOf(QStringLiteral("Ladder"));

// The lobby as the world has it, or as a service that gives it another count of rooms.
inline LobbyDescriptor RoomOne(int nRooms = 12)
{
    return LobbyTest::Record(QStringLiteral("Room 1"), QStringLiteral("Cards"), QStringLiteral("h"), 99,
                             QStringLiteral("lobbygame"), 1, nRooms);
}

inline LobbyDescriptor Ladder()
{
    LobbyDescriptor record = LobbyTest::Record(QStringLiteral("Ladder"), QStringLiteral("Cards"), QStringLiteral("h"),
                                               97, QStringLiteral("lobbygame"), 1, 12);
    record.joinWhilePlaying = 1;
    return record;
}

inline LobbyDescriptor NoGameLobby()
{
    return LobbyTest::Record(QStringLiteral("Front"), QStringLiteral("Strategy"), QStringLiteral("h"), 98, QString(),
                             2, 10);
}

// The window connected and its first refresh delivered.
inline CLobby* OpenConnected(const LobbyDescriptor& record)
{
    CLobby* pLobby = LobbyTest::Join(record);
    LobbyTest::Tick(200);
    return pLobby;
}

// The user's window on the lobby or its twin, inside a game when one is given (-1: none);
// none when the user did not get in.
inline CLobby* OpenAs(const QString& sUser, bool bLadder, int iEnter)
{
    CGUI::Instance()->SetUsername(sUser, false);
    CLobby* pLobby = OpenConnected(bLadder ? Ladder() : RoomOne());
    if (iEnter < 0)
        return pLobby;
    pLobby->glLaunchGame(iEnter);
    LobbyTest::Tick();
    return pLobby->IsPlayerInGame(iEnter, pLobby->GetLocalPlayerId()) ? pLobby : nullptr;
}

inline QString RowText(CLobby* pLobby, int iGame, int iColumn)
{
    const QTableWidgetItem* pItem = pLobby->GameList->item(pLobby->GetGameRow(iGame)->GetRow(), iColumn);
    return pItem ? pItem->text() : QStringLiteral("<none>");
}

} // namespace GameListTest
