#pragma once

// The factory shared by game plug-ins. Each plug-in compiles it in (through the
// kavoria_game_plugin target) and supplies NewIGame and GetIGameVersion.

#include "IGameFactory.h"

class CBaseGame;

// Supplied by the game's own unit: a new game object (a CBaseGame) and the game's version.
IGame* NewIGame();
int32_t GetIGameVersion();

class CGameFactory final : public IGameFactory
{
public:
    void Release() override;
    int32_t GetVersion() override;
    IGame* CreateGame(IGameHost* pHost) override;
    bool HasBoard() override;
};

KAVORIA_PLUGIN_EXPORT IGameFactory* CreateIGameFactory();
