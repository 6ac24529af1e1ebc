/*
 * Declares the game launcher. After Init, ILaunch makes one ILauncher per game identifier and
 * reports failure through pError. The launcher sends events to its ILauncherListener, starts a
 * hosted or joined launch and hands back its result.
 */
#pragma once
#include "LaunchRecords.h"
#include "ServiceCodes.h"

class IFactory;

class ILauncherListener {
public:
    virtual void LauncherEvent(int iCode) = 0;
protected:
    ~ILauncherListener() = default;
};

class ILauncher {
public:
    virtual void Release() = 0;
    virtual void Poll() = 0;
    // Requests are taken by value, so the launcher works on its own copy.
    virtual int HostLaunch(HostLaunchRequest request) = 0;   // non-zero: started
    virtual int JoinLaunch(JoinLaunchRequest request) = 0;   // non-zero: started
    virtual void GetResult(const void** ppData, int* pSize, int* pValue1, int* pValue2) = 0;
protected:
    ~ILauncher() = default;
};

class ILaunch {
public:
    virtual bool Init(IFactory* pFactory) = 0;
    virtual void DeInit() = 0;
    virtual ILauncher* CreateLauncher(const char* pGameId, int* pError, ILauncherListener* pListener) = 0;
protected:
    ~ILaunch() = default;
};

extern "C" ILaunch* GetILaunch();
