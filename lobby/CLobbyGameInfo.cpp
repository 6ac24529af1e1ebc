// The lobby window's side of the game-information popup: opening it from a room's Info
// button and keeping it in step with the game model.
#include "CGUI.h"
#include "CGameInfo.h"
#include "CLobby.h"
#include "IFactory.h"
#include "IPlatform.h"
#include "Platform.h"
#include <QCursor>

void CLobby::OpenGameInfo(int iGame)
{
    OpenGameInfo(iGame, QCursor::pos());
}

void CLobby::OpenGameInfo(int iGame, const QPoint& at)
{
    if (!IsValidGame(iGame)) {
        Platform()->Log("glInfoGame(%d): no such room in a lobby of %d; refused",
                                                           iGame, GetGameRooms());
        return;
    }
    // One popup at a time: further presses wait until it has gone.
    if (m_pGameInfo || !HasGame(iGame))
        return;
    m_pGameInfo = new CGameInfo(this, iGame);
    m_pGameInfo->ShowAt(at);
}

void CLobby::UpdateGameInfo(int iGame)
{
    if (m_pGameInfo && m_pGameInfo->GetGameId() == iGame)
        m_pGameInfo->GameChanged();
}

void CLobby::UpdateGameInfoPlayer(int iPlayer)
{
    if (m_pGameInfo)
        m_pGameInfo->UpdatePlayer(iPlayer);
}
