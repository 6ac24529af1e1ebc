#pragma once
#include "LaunchRecords.h"

class IFactory;

enum { LE_GameRunning = 0, LE_GameTerminated = 1 };

// Errors of ILaunch::CreateLauncher.
enum { LAUNCH_ERR_NETWORK = 0, LAUNCH_ERR_NOT_INSTALLED = 1 };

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
