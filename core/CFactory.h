#pragma once
#include "IFactory.h"
#include <string>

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
    // After a failed Init: what failed and where, with the system's reason where one is known.
    const std::string& Failure() const { return m_sFailure; }

private:
    // Keeps the text and, while the platform is up, logs it.
    void Failed(const std::string& sText);

    IGUI* m_pGUI = nullptr;
    INetwork* m_pNetwork = nullptr;
    IPlatform* m_pPlatform = nullptr;
    ILaunch* m_pLaunch = nullptr;
    IAntiCheatFactory* m_pAntiCheat = nullptr;
    std::string m_sFailure;
};
