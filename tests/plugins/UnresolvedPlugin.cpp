// A library that needs a function nobody has: every entry point of the three kinds,
// each calling it.
#include "IGameFactory.h"
#include "IPlInstantMessenger.h"
#include "IPlLobby.h"

extern "C" void KavoriaNoSuchFunction();

ILobbyPlugin* CreateLobbyPlugin(IPlLobby*)
{
    KavoriaNoSuchFunction();
    return nullptr;
}

IIMPlugin* CreateIMPlugin(IPlInstantMessenger*)
{
    KavoriaNoSuchFunction();
    return nullptr;
}

IGameFactory* CreateIGameFactory()
{
    KavoriaNoSuchFunction();
    return nullptr;
}
