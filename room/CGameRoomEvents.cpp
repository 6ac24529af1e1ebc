// What the room connection reports about the join and the room, and the lobby's
// events that reach the room.
#include "CGUI.h"
#include "CGameRoom.h"
#include "CLobby.h"
#include "IAntiCheat.h"
#include "IPlatform.h"
#include "Platform.h"
#include "ServiceCodes.h"
#include "Trace.h"

void CGameRoom::NetworkError(unsigned int uCode)
{
    TRACE_FUNC("CGameRoom::NetworkError");
    Platform()->Log("Network error %d", int(uCode));
    // A room already on its way out adds no second box.
    if (m_bLeft)
        return;
    QString sTitle = tr("Unable to join room");
    QString sText;
    switch (uCode) {
    case GRE_BadPassword:
        sText = tr("Access Denied! Your password was incorrect.");
        break;
    case GRE_GameFull:
        sText = tr("Access Denied! Game is full.");
        break;
    case GRE_ClanOnly:
        sText = tr("Access Denied! Clan members only in this room.");
        break;
    case GRE_Kicked:
        sTitle = tr("Lobby Message");
        sText = tr("You were kicked from the room");
        break;
    case GRE_GameStarted:
        sTitle = tr("Lobby Message");
        sText = tr("The game has already started.");
        break;
    default:
        sTitle = tr("System Error");
        sText = tr("Unknown Error.\n\nError Code: %1").arg(uCode, 8, 16, QLatin1Char(' '));
        break;
    }
    // Over the lobby window: the box outlives the room.
    CGUI::Instance()->DisplayError(m_pLobby, false, sText, sTitle);
    Leave();
    close();
}

void CGameRoom::NetworkEvent(unsigned int uCode)
{
    TRACE_FUNC_QUIET("CGameRoom::NetworkEvent");
    IPlatform* pPlatform = Platform();
    pPlatform->Log("CGameRoom::NetworkEvent %d IN", int(uCode));
    if (uCode == unsigned(GRNE_Joined) && !m_bLeft && !m_bJoined && m_pLobby) {
        // Titled before it maps: a window manager may miss a title set just after, and keep
        // the form's "Game #" in the window's frame and the task bar.
        if (m_pLobby->HasGame(m_nGame)) {
            const GameDesc desc = m_pLobby->GetGame(m_nGame);
            GameDescription(&desc);
        } else {
            pPlatform->Log("CGameRoom::NetworkEvent: game %d not in the lobby", m_nGame);
        }
        show();
        for (int iPlayer : GamePlayers())
            PlayerConnect(iPlayer);
        m_bJoined = true;
        if (IsHost())
            SendStoredDefaults();
    }
    pPlatform->Log("CGameRoom::NetworkEvent %d OUT", int(uCode));
}

void CGameRoom::LobbyNetworkEvent(int iCode, int iValue)
{
    Q_UNUSED(iValue);
    Platform()->Log("CGameRoom::LobbyNetworkEvent(%x)", unsigned(iCode));
}

void* CGameRoom::AntiCheatQuery(void* pQuery)
{
    IAntiCheat* pAntiCheat = m_pLobby ? m_pLobby->GetAntiCheat() : nullptr;
    return pAntiCheat ? pAntiCheat->Query(pQuery) : nullptr;
}
