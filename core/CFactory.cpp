#include "CFactory.h"
#include "Assert.h"
#include "IAntiCheat.h"
#include "IGUI.h"
#include "ILaunch.h"
#include "INetwork.h"
#include "IPlatform.h"

bool CFactory::Init()
{
    m_pNetwork = GetINetwork();
    m_pLaunch = GetILaunch();
    m_pGUI = GetIGUI();
    m_pPlatform = GetIPlatform();
    m_pAntiCheat = GetIAntiCheatFactory();

    KAVO_ASSERT_AT(m_pNetwork, 336, "core/Entry");
    KAVO_ASSERT_AT(m_pGUI, 337, "core/Entry");
    KAVO_ASSERT_AT(m_pLaunch, 338, "core/Entry");
    KAVO_ASSERT_AT(m_pPlatform, 339, "core/Entry");
    KAVO_ASSERT_AT(m_pAntiCheat, 340, "core/Entry");

    if (!m_pPlatform->Init(this))
        return false;
    if (!m_pAntiCheat->Init(this)) {
        m_pPlatform->DeInit();
        return false;
    }
    const int iCheck = m_pAntiCheat->StartupCheck();
    if (iCheck != 0) {
        m_pNetwork = nullptr;
        g_iNetworkStartupError = iCheck;
    } else if (!m_pNetwork->Init(this)) {
        m_pAntiCheat->DeInit();
        m_pPlatform->DeInit();
        return false;
    }
    if (!m_pLaunch->Init(this)) {
        if (m_pNetwork)
            m_pNetwork->DeInit();
        m_pAntiCheat->DeInit();
        m_pPlatform->DeInit();
        return false;
    }
    if (m_pGUI->Init(this))
        return true;
    m_pLaunch->DeInit();
    if (m_pNetwork)
        m_pNetwork->DeInit();
    m_pAntiCheat->DeInit();
    m_pPlatform->DeInit();
    return false;
}

void CFactory::DeInit()
{
    // Not the reverse of Init: the GUI goes after the libraries it drives.
    m_pAntiCheat->DeInit();
    if (m_pNetwork)
        m_pNetwork->DeInit();
    m_pLaunch->DeInit();
    m_pGUI->DeInit();
    m_pPlatform->DeInit();
}
