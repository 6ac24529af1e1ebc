#pragma once

// The factory a game plug-in hands out through its one export. The host keeps it
// for the life of a lobby and asks it for one game object per room. The order
// of the operations is binding across the library boundary.

#include "PluginExport.h"

#include <cstdint>

class IGame;
class IGameHost;

class IGameFactory
{
public:
    virtual bool IsReady() { return true; }
    virtual void Release() = 0;
    virtual int32_t GetVersion() = 0;
    // A game bound to the room's host, or null.
    virtual IGame* CreateGame(IGameHost* pHost) = 0;
    // Whether the game has a widget for the room's board area.
    virtual bool HasBoard() = 0;

protected:
    ~IGameFactory() = default;
};

// The export of a game plug-in, looked up by this name and called without
// arguments when a lobby of its game opens; each call returns a new, independent
// factory (or null, and the lobby has no game).
#define KAVORIA_GAME_FACTORY_EXPORT "CreateIGameFactory"
using PFN_CreateIGameFactory = IGameFactory* (*)();
KAVORIA_PLUGIN_EXPORT IGameFactory* CreateIGameFactory();
