#include "CLobbyConnection.h"
#include "CService.h"

CLobbyConnection::CLobbyConnection(const QString&, int, bool, const LobbyDescriptor&, ILobbyGUI* pGUI)
    : CConnection(Lobby), m_pGUI(pGUI)
{
}

void CLobbyConnection::Release()
{
    DoRelease();
}

void CLobbyConnection::Poll()
{
    DoPoll();
}
