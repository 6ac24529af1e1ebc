#include "CGameFactory.h"

#include "CBaseGame.h"

#include <new>

void CGameFactory::Release()
{
    delete this;
}

int32_t CGameFactory::GetVersion()
{
    return GetIGameVersion();
}

IGame* CGameFactory::CreateGame(IGameHost* pHost)
{
    // No exception may cross into the host.
    try {
        auto* pGame = static_cast<CBaseGame*>(NewIGame());
        if (!pGame)
            return nullptr;
        if (pGame->Init(pHost))
            return pGame;
        // Release leaves the object to its widget's owner; nobody owns it yet.
        pGame->Release();
        delete pGame;
    } catch (...) {
    }
    return nullptr;
}

bool CGameFactory::HasBoard()
{
    return true;
}

IGameFactory* CreateIGameFactory()
{
    return new (std::nothrow) CGameFactory;
}
