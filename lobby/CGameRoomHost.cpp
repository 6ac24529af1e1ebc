// What a game plug-in may do through its room, the room's game data, the invitation
// to the room, and the host's settings dialog.
#include "CGameRoom.h"
#include "CLobby.h"

void CGameRoom::Log(const char* pszText)
{
    Q_UNUSED(pszText);
}

void CGameRoom::ShowMessage(const char* pszText)
{
    Q_UNUSED(pszText);
}

void CGameRoom::SendData(int32_t iType, CPayload* pPayload)
{
    Q_UNUSED(iType);
    Q_UNUSED(pPayload);
}

void CGameRoom::GameDataIn(int iType, CPayload* pPayload)
{
    Q_UNUSED(iType);
    Q_UNUSED(pPayload);
}

QString CGameRoom::GetInviteText() const
{
    return QString();
}

void CGameRoom::grSettings()
{
}
