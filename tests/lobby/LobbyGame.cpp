// A game module for the lobby window's tests, built into "Games/lobbygame": it counts
// the factories it hands out and tells a hook of the test's when one is released.
#include "IGameFactory.h"

namespace {

int g_iLive = 0;
int g_iMade = 0;
void (*g_pfnHook)(const char*) = nullptr;

class CLobbyGameFactory final : public IGameFactory {
public:
    void Release() override
    {
        --g_iLive;
        if (g_pfnHook)
            g_pfnHook("GameFactory.Release");
        delete this;
    }
    int32_t GetVersion() override { return 1; }
    IGame* CreateGame(IGameHost*) override { return nullptr; }
    bool HasBoard() override { return false; }
};

} // namespace

KAVORIA_PLUGIN_EXPORT IGameFactory* CreateIGameFactory()
{
    ++g_iLive;
    ++g_iMade;
    return new CLobbyGameFactory;
}

KAVORIA_PLUGIN_EXPORT int LobbyGameLive()
{
    return g_iLive;
}

KAVORIA_PLUGIN_EXPORT int LobbyGameMade()
{
    return g_iMade;
}

KAVORIA_PLUGIN_EXPORT void SetLobbyGameHook(void (*pfnHook)(const char*))
{
    g_pfnHook = pfnHook;
}
