// Last error, system values, message boxes and the loader.
#include "CWinAxState.h"

#include <dlfcn.h>
#include <optional>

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

// The local code page here is UTF-8, so both kinds of box show the same text.
int Box(HWND hOwner, const std::string& sText, const std::optional<std::string>& sCaption, UINT uType)
{
    CWinAxState& s = CWinAxState::Get();
    s.Write("box: " + sText + " | " + sCaption.value_or("<default>") + " | " + winax::Hex(uType));
    if (!s.m_desktop.Active())
        return NextBoxAnswer();
    // A box given no caption is titled as the system titles it.
    return s.m_desktop.Box(hOwner, QString::fromStdString(sText),
                           sCaption ? QString::fromStdString(*sCaption) : QStringLiteral("Error"), uType);
}

} // namespace

extern "C" {

DWORD GetLastError() { return ThisThread().dwLastError; }

void SetLastError(DWORD dwError) { ThisThread().dwLastError = dwError; }

int GetSystemMetrics(int iIndex)
{
    CWinAxState& s = CWinAxState::Get();
    const QSize screen = s.m_desktop.Active() ? s.m_desktop.ScreenSize() : QSize(s.m_iScreenWidth, s.m_iScreenHeight);
    return iIndex == SM_CXSCREEN ? screen.width() : iIndex == SM_CYSCREEN ? screen.height() : 0;
}

BOOL DisableThreadLibraryCalls(HMODULE hModule) { return hModule ? TRUE : FALSE; }

int MessageBoxA(HWND hOwner, LPCSTR pszText, LPCSTR pszCaption, UINT uType)
{
    return Box(hOwner, Text(pszText), pszCaption ? std::optional<std::string>(pszCaption) : std::nullopt, uType);
}

int MessageBoxW(HWND hOwner, LPCWSTR pszText, LPCWSTR pszCaption, UINT uType)
{
    return Box(hOwner, winax::Utf16ToUtf8(pszText),
               pszCaption ? std::optional<std::string>(winax::Utf16ToUtf8(pszCaption)) : std::nullopt, uType);
}

HMODULE winax_ModuleOfAddress(const void* pAddress)
{
    Dl_info info{};
    if (!dladdr(pAddress, &info))
        return nullptr;
    return static_cast<HMODULE>(info.dli_fbase);
}

} // extern "C"
