#include "CRoomRelay.h"
#include "CEuchreDealer.h"
#include "CLobbySim.h"
#include "CPayload.h"
#include "CRoomConnection.h"
#include "CService.h"

void CRoomRelay::DataIn(CRoomConnection& room, int iType, const CPayload* pPayload)
{
    if (!pPayload || !room.Current())
        return;
    Service().Pump();
    SLobby* pLobby = Service().World().FindLobby(room.LobbyName());
    if (!pLobby || CEuchreDealer::Deals(*pLobby) || !pLobby->rooms.contains(room.Game()))
        return;
    const QList<int>& members = pLobby->rooms[room.Game()].members;
    if (!members.contains(room.Me()))
        return;
    // The whole body, whatever the sender had read of it: the payload is the caller's
    // and goes away with the call.
    const QByteArray aBody(pPayload->Data(), pPayload->Length());
    const qint64 iNow = Service().Now();
    for (CRoomConnection* pOther : CLobbySim::RoomListeners(room.LobbyName(), room.Game()))
        if (pOther != &room && pOther->Me() != room.Me() && members.contains(pOther->Me()))
            pOther->SendGameData(iNow, iType, aBody);
}
