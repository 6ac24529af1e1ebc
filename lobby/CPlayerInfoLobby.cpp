// What a player record asks of the lobby window that owns it.
#include "CLobby.h"
#include "CPlayerInfo.h"

bool CPlayerInfo::IsLobbyRated() const
{
    return lobby && lobby->GetLobbyRecord().rated != 0;
}

int CPlayerInfo::GetViewerAccess() const
{
    // Before the local record arrives the lobby answers with its server player (level 0).
    return lobby ? lobby->GetLocalPlayer()->access : 0;
}
