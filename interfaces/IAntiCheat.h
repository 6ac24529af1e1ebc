#pragma once
#include "LaunchRecords.h"

class IFactory;
class ILobbyNetwork;

// The lobby's anti-cheat object.
class IAntiCheat {
public:
    virtual void Release() = 0;
    virtual void Poll() = 0;
    virtual void* Query(void* pQuery) = 0;              // the room connection's query, answered
    virtual bool PreLaunchCheck() = 0;                  // false refuses the launch
    virtual void ProcessResult(LaunchResult* pResult) = 0;
protected:
    ~IAntiCheat() = default;
};

class IAntiCheatFactory {
public:
    virtual bool Init(IFactory* pFactory) = 0;
    virtual void DeInit() = 0;
    virtual int StartupCheck() = 0;                     // 0 passes, else the error code
    virtual IAntiCheat* CreateAntiCheat(const char* pGameId, ILobbyNetwork* pLobby) = 0;
protected:
    ~IAntiCheatFactory() = default;
};

extern "C" IAntiCheatFactory* GetIAntiCheatFactory();
