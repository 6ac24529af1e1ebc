/*
 * Logs each server message's type and length (0 with no payload) before the card table handles it;
 * NewIGame makes the game object.
 */
#include "CEuchre.h"

#include "CGameFactory.h"
#include "CPayload.h"

void CEuchre::HandleData(int32_t iType, CPayload* pPayload)
{
    Log("CEuchre::HandleData. type = 0x%x len = %d", static_cast<unsigned>(iType),
        pPayload ? pPayload->Length() : 0);
    CCardGame::HandleData(iType, pPayload);
}

IGame* NewIGame()
{
    return new CEuchre;
}

int32_t GetIGameVersion()
{
    return 0x30002;
}
