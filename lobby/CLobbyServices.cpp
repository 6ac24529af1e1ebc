// The look-ups and accessors that rooms, plug-ins and the other windows use.
#include "Assert.h"
#include "CGUI.h"
#include "CLobby.h"
#include "FieldText.h"
#include "IFactory.h"
#include "IPlatform.h"
#include "Platform.h"

// Id -1 is the server's pseudo-player, kept in m_serverPlayer rather than in m_players. Any other
// id must be in m_players, or the assert trips.
CPlayerInfo* CLobby::FindPlayer(int iPlayer)
{
    if (iPlayer == -1)
        return &m_serverPlayer;
    CPlayerInfo* pInfo = m_players.value(iPlayer);
    KAVO_ASSERT(pInfo, "lobby/CLobby");
    return pInfo;
}

// Keeps a two-entry cache, most recent first. A hit in slot 1 swaps it to the front. A miss moves
// slot 0 to slot 1, dropping the old slot 1. Example: with ids [5,7], asking for 7 gives [7,5],
// then asking for 9 gives [9,7]. A slot whose pointer is null never counts as a hit.
CPlayerInfo* CLobby::FindPlayerInfo(int iPlayer)
{
    if (m_apCacheInfos[0] && m_aCacheIds[0] == iPlayer)
        return m_apCacheInfos[0];
    if (m_apCacheInfos[1] && m_aCacheIds[1] == iPlayer) {
        std::swap(m_aCacheIds[0], m_aCacheIds[1]);
        std::swap(m_apCacheInfos[0], m_apCacheInfos[1]);
        return m_apCacheInfos[0];
    }
    m_aCacheIds[1] = m_aCacheIds[0];
    m_apCacheInfos[1] = m_apCacheInfos[0];
    m_aCacheIds[0] = iPlayer;
    m_apCacheInfos[0] = FindPlayer(iPlayer);
    return m_apCacheInfos[0];
}

// After this, both slots miss for every id, including -1, so the next look-ups go through
// FindPlayer.
void CLobby::ClearPlayerCache()
{
    m_aCacheIds[0] = m_aCacheIds[1] = -1;
    m_apCacheInfos[0] = m_apCacheInfos[1] = nullptr;
}

// The lobby-wide silence holds only players whose access is 0. A player's own muted flag holds at
// any access.
bool CLobby::IsLocalPlayerMuted()
{
    const CPlayerInfo* pLocal = GetLocalPlayer();
    return (m_bSilenced && pLocal->access == 0) || pLocal->muted != 0;
}

const GameDesc& CLobby::GetGame(int iGame) const
{
    const auto it = m_games.constFind(iGame);
    KAVO_ASSERT(it != m_games.constEnd(), "lobby/CLobby");
    return *it;
}

// Both m_games and m_gamePlayers must hold the game; IsPlayerInGame is the form that answers false
// instead of asserting.
const QVector<int>& CLobby::GetGamePlayers(int iGame) const
{
    const auto it = m_gamePlayers.constFind(iGame);
    KAVO_ASSERT(m_games.contains(iGame) && it != m_gamePlayers.constEnd(), "lobby/CLobby");
    return *it;
}

bool CLobby::IsPlayerInGame(int iGame, int iPlayer) const
{
    const auto it = m_gamePlayers.constFind(iGame);
    return it != m_gamePlayers.constEnd() && m_games.contains(iGame) && it->contains(iPlayer);
}

void CLobby::OpenGame(int iGame)
{
    glLaunchGame(iGame);
}

// Keys a setting by user, lobby and field. Example: user 42 in group "G", lobby "N", field "Split"
// gives "uid:42,lobby:G-N,field:Split".
QString CLobby::RoomSettingKey(const QString& sField)
{
    return QStringLiteral("uid:%1,lobby:%2-%3,field:%4")
        .arg(QString::number(GetLocalPlayer()->userId), FieldText::Read(m_lobbyRecord.group),
             FieldText::Read(m_lobbyRecord.name), sField);
}

void CLobby::SendChat(const char16_t* pText)
{
    SendChat(0, FieldText::FromUtf16(pText));
}

void CLobby::Log(const char* pText)
{
    // A plug-in's text is written as it stands, never read as a format.
    Platform()->Log("%s", pText ? pText : "");
}
