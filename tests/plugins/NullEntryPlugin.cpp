// A library whose entry points of all three kinds answer null.
#include "IGameFactory.h"
#include "IPlInstantMessenger.h"
#include "IPlLobby.h"

ILobbyPlugin* CreateLobbyPlugin(IPlLobby*)
{
    return nullptr;
}

IIMPlugin* CreateIMPlugin(IPlInstantMessenger*)
{
    return nullptr;
}

IGameFactory* CreateIGameFactory()
{
    return nullptr;
}
