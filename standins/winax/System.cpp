// Last error, system values, message boxes and the loader.
#include "CWinAxState.h"

#include <dlfcn.h>

using winax::CWinAxState;
using winax::ThisThread;

namespace {

std::string Text(LPCSTR psz) { return psz ? psz : ""; }

int NextBoxAnswer()
{
    auto& dq = CWinAxState::Get().m_dqBoxAnswers;
    if (dq.empty())
        return IDOK;
    const int i = dq.front();
    dq.pop_front();
    return i;
}

} // namespace

extern "C" {

DWORD GetLastError() { return ThisThread().dwLastError; }

void SetLastError(DWORD dwError) { ThisThread().dwLastError = dwError; }

int GetSystemMetrics(int iIndex)
{
    const CWinAxState& s = CWinAxState::Get();
    return iIndex == SM_CXSCREEN ? s.m_iScreenWidth : iIndex == SM_CYSCREEN ? s.m_iScreenHeight : 0;
}

BOOL DisableThreadLibraryCalls(HMODULE hModule) { return hModule ? TRUE : FALSE; }

int MessageBoxA(HWND, LPCSTR pszText, LPCSTR pszCaption, UINT uType)
{
    CWinAxState::Get().Write("box: " + Text(pszText) + " | " + (pszCaption ? pszCaption : "<default>") + " | " +
                             winax::Hex(uType));
    return NextBoxAnswer();
}

int MessageBoxW(HWND, LPCWSTR pszText, LPCWSTR pszCaption, UINT uType)
{
    CWinAxState::Get().Write("box: " + winax::Utf16ToUtf8(pszText) + " | " +
                             (pszCaption ? winax::Utf16ToUtf8(pszCaption) : "<default>") + " | " +
                             winax::Hex(uType));
    return NextBoxAnswer();
}

HMODULE winax_ModuleOfAddress(const void* pAddress)
{
    Dl_info info{};
    if (!dladdr(pAddress, &info))
        return nullptr;
    return static_cast<HMODULE>(info.dli_fbase);
}

} // extern "C"
