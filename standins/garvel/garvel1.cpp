// Stand-in for the anti-cheat library. Every check passes unless a switch in the
// environment asks for a failure:
//   GARVEL_FAIL_INIT=1          Init fails
//   GARVEL_STARTUP_ERROR=<code> the start-up check fails with that code (decimal or 0x hex)
//   GARVEL_FAIL_CREATE=1        no anti-cheat object can be made
//   GARVEL_REFUSE_LAUNCH=1      the pre-launch check refuses
#include "IAntiCheat.h"
#include <cstdlib>
#include <cstring>

namespace {

bool Switch(const char* pName)
{
    const char* pValue = std::getenv(pName);
    return pValue && *pValue && std::strcmp(pValue, "0") != 0;
}

class CAntiCheat final : public IAntiCheat {
public:
    void Release() override { delete this; }
    void Poll() override {}
    void* Query(void* pQuery) override { return pQuery; }
    bool PreLaunchCheck() override { return !Switch("GARVEL_REFUSE_LAUNCH"); }
    void ProcessResult(LaunchResult*) override {}
};

class CAntiCheatFactory final : public IAntiCheatFactory {
public:
    bool Init(IFactory*) override { return !Switch("GARVEL_FAIL_INIT"); }
    void DeInit() override {}
    int StartupCheck() override
    {
        const char* pValue = std::getenv("GARVEL_STARTUP_ERROR");
        return pValue ? int(std::strtoul(pValue, nullptr, 0)) : 0;
    }
    IAntiCheat* CreateAntiCheat(const char* pGameId, ILobbyNetwork*) override
    {
        if (!pGameId || Switch("GARVEL_FAIL_CREATE"))
            return nullptr;
        return new CAntiCheat;
    }
};

} // namespace

extern "C" IAntiCheatFactory* GetIAntiCheatFactory()
{
    static CAntiCheatFactory s_factory;
    return &s_factory;
}
