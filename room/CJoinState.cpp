/*
 * Works out, from the lobby's data for one game, which of five kinds the local player's Host/Join
 * button shows, whether it may be pressed, and where that player stands. A game the lobby no
 * longer has leaves the Free defaults, with the lobby's room size as the maximum.
 */
#include "CJoinState.h"
#include "CLobby.h"
#include <cstring>

namespace {

// A clan tag only counts when it is not empty.
bool SameClan(const CPlayerInfo& a, const CPlayerInfo& b)
{
    const QString sTag = FieldText::Read(a.clanTag);
    return !sTag.isEmpty() && sTag == FieldText::Read(b.clanTag);
}

} // namespace

CJoinState::CJoinState(CLobby& lobby, int iGame)
{
    if (!lobby.HasGame(iGame)) {
        m_iMaxPlayers = lobby.GetLobbyRecord().playersPerRoom;
        return;
    }
    const GameDesc& desc = lobby.GetGame(iGame);
    const QVector<int>& aPlayers = lobby.GetGamePlayers(iGame);
    m_iPlayers = int(aPlayers.size());
    m_iMaxPlayers = desc.maxPlayers;
    m_bPlaying = desc.state == 1;

    CPlayerInfo* pLocal = lobby.GetLocalPlayer();
    const int iHost = aPlayers.isEmpty() ? -1 : aPlayers.first();
    const bool bSameClan = iHost != -1 && lobby.HasPlayer(iHost) && SameClan(*pLocal, *lobby.FindPlayerInfo(iHost));

    // The order decides: a full, running game in a lobby without join-while-playing is Closed, not
    // Full. The host is the first listed player, and only a shared, non-empty clan tag enables
    // ClanOnly.
    if (m_bPlaying && !lobby.GetLobbyRecord().joinWhilePlaying) {
        m_eKind = Closed;
        m_bEnabled = false;
    } else if (m_iPlayers >= m_iMaxPlayers) {
        m_eKind = Full;
        m_bEnabled = false;
    } else if (desc.clanOnly) {
        m_eKind = ClanOnly;
        m_bEnabled = bSameClan;
    } else {
        m_eKind = Open;
    }
    m_bInside = pLocal->game == iGame && lobby.GetLocalPlayerId() != -1;
    m_bOwnGame = m_bInside && iHost == lobby.GetLocalPlayerId();
}
