// Stand-in for the game-launch library. BRISOL_FAIL_INIT=1 makes Init fail.
#include "ILaunch.h"
#include <cstdlib>
#include <cstring>

namespace {

// True when the variable is set, not empty and not exactly "0", so "1" or "no" both switch it on.
bool Switch(const char* pName)
{
    const char* pValue = std::getenv(pName);
    return pValue && *pValue && std::strcmp(pValue, "0") != 0;
}

class CLauncher final : public ILauncher {
public:
    void Release() override { delete this; }
    void Poll() override {}
    int HostLaunch(HostLaunchRequest) override { return 0; }
    int JoinLaunch(JoinLaunchRequest) override { return 0; }
    void GetResult(const void** ppData, int* pSize, int* pValue1, int* pValue2) override
    {
        *ppData = nullptr;
        *pSize = *pValue1 = *pValue2 = 0;
    }
};

class CLaunch final : public ILaunch {
public:
    bool Init(IFactory*) override { return !Switch("BRISOL_FAIL_INIT"); }
    void DeInit() override {}
    // Never makes a launcher: it returns null and, when pError is given, reports
    // LAUNCH_ERR_NOT_INSTALLED.
    ILauncher* CreateLauncher(const char*, int* pError, ILauncherListener*) override
    {
        if (pError)
            *pError = LAUNCH_ERR_NOT_INSTALLED;
        return nullptr;
    }
};

} // namespace

extern "C" ILaunch* GetILaunch()
{
    // One function-local static serves every call, so all callers share the object and must not
    // delete it.
    static CLaunch s_launch;
    return &s_launch;
}
