/*
 * Looks up the five components through their exported getters, then starts them in the order
 * platform, anti-cheat, network, launch, GUI, each handed this factory. A start that fails stops
 * every component already started and leaves a text in m_sFailure: the component's own reason when
 * it implements IStartFailure, otherwise where its library lies. A failed anti-cheat startup check
 * is not fatal; the network is then left null and the code is kept for the login dialog.
 */
#include "CFactory.h"
#include "Assert.h"
#include "IAntiCheat.h"
#include "IGUI.h"
#include "ILaunch.h"
#include "INetwork.h"
#include "IPlatform.h"
#include "IStartFailure.h"
#include "EscapedText.h"
#include <dlfcn.h>
#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace {

// The file of the library that exports pGetter, or empty when it is the program itself.
std::string LibraryFile(const char* pGetter)
{
    // Finds the getter by name in the global scope, then asks the dynamic linker which loaded
    // object holds that address.
    void* pAddress = ::dlsym(RTLD_DEFAULT, pGetter);
    Dl_info info;
    if (!pAddress || !::dladdr(pAddress, &info) || !info.dli_fname || !*info.dli_fname)
        return std::string();
    char aFile[PATH_MAX], aProgram[PATH_MAX];
    // readlink ends the text with no zero, so its length n is used wherever aProgram is read.
    const ssize_t n = ::readlink("/proc/self/exe", aProgram, sizeof aProgram - 1);
    if (!::realpath(info.dli_fname, aFile))
        return info.dli_fname;
    // Both paths are resolved before they are compared, so a getter found in the executable itself
    // gives an empty name and the message names no file.
    if (n > 0 && std::string(aProgram, size_t(n)) == aFile)
        return std::string();
    return aFile;
}

// An outside library tells only that its start failed; where it lies is known here.
std::string LibraryFailure(const char* pKind, const char* pGetter)
{
    const std::string sFile = LibraryFile(pGetter);
    // For example "The network library <path> could not be started; it gave no reason.", with the
    // path escaped.
    return std::string("The ") + pKind + (sFile.empty() ? std::string() : ' ' + EscapedText(sFile))
           + " could not be started; it gave no reason.";
}

// The component's own reason where it can give one.
template <class T>
std::string ComponentFailure(T* pComponent, const char* pWhat)
{
    if (const auto* pReason = dynamic_cast<const IStartFailure*>(pComponent)) {
        const std::string sReason = pReason->StartFailure();
        if (!sReason.empty())
            return sReason;
    }
    return std::string("The ") + pWhat + " could not be started.";
}

} // namespace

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

    m_sFailure.clear();
    // The platform's failure is not passed to Failed, because Failed logs through the platform,
    // which is not up.
    if (!m_pPlatform->Init(this)) {
        m_sFailure = ComponentFailure(m_pPlatform, "platform (log and settings)");
        return false;
    }
    if (!m_pAntiCheat->Init(this)) {
        Failed(LibraryFailure("anti-cheat library", "GetIAntiCheatFactory"));
        m_pPlatform->DeInit();
        return false;
    }
    // Any nonzero result turns the network off instead of failing the start; every later step
    // checks m_pNetwork for null and skips it.
    const int iCheck = m_pAntiCheat->StartupCheck();
    if (iCheck != 0) {
        m_pNetwork = nullptr;
        g_iNetworkStartupError = iCheck;
    } else if (!m_pNetwork->Init(this)) {
        Failed(LibraryFailure("network library", "GetINetwork"));
        m_pAntiCheat->DeInit();
        m_pPlatform->DeInit();
        return false;
    }
    if (!m_pLaunch->Init(this)) {
        Failed(LibraryFailure("game-launch library", "GetILaunch"));
        if (m_pNetwork)
            m_pNetwork->DeInit();
        m_pAntiCheat->DeInit();
        m_pPlatform->DeInit();
        return false;
    }
    if (m_pGUI->Init(this))
        return true;
    // Everything started before the GUI is stopped, the launch library first and the platform
    // last.
    Failed(ComponentFailure(m_pGUI, "GUI manager"));
    m_pLaunch->DeInit();
    if (m_pNetwork)
        m_pNetwork->DeInit();
    m_pAntiCheat->DeInit();
    m_pPlatform->DeInit();
    return false;
}

void CFactory::Failed(const std::string& sText)
{
    m_sFailure = sText;
    m_pPlatform->Log("Start failed: %s", sText.c_str());
}

void CFactory::DeInit()
{
    // Not the reverse of Init: the GUI goes after the libraries it drives.
    m_pAntiCheat->DeInit();
    // Null when the startup check turned the network off, in which case it was never started.
    if (m_pNetwork)
        m_pNetwork->DeInit();
    m_pLaunch->DeInit();
    m_pGUI->DeInit();
    m_pPlatform->DeInit();
}
