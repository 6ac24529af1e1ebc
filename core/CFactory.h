#pragma once
#include "IFactory.h"

// Code kept when the anti-cheat start-up check did not pass; the login dialog shows it.
extern int g_iNetworkStartupError;

// Binds the five components and brings them up and down in their fixed orders.
class CFactory : public IFactory {
public:
    IGUI* GetGUI() override { return m_pGUI; }
    INetwork* GetNetwork() override { return m_pNetwork; }
    ILaunch* GetLaunch() override { return m_pLaunch; }
    IPlatform* GetPlatform() override { return m_pPlatform; }
    IAntiCheatFactory* GetAntiCheat() override { return m_pAntiCheat; }

    bool Init();
    void DeInit();

private:
    IGUI* m_pGUI = nullptr;
    INetwork* m_pNetwork = nullptr;
    IPlatform* m_pPlatform = nullptr;
    ILaunch* m_pLaunch = nullptr;
    IAntiCheatFactory* m_pAntiCheat = nullptr;
};
