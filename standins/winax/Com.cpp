// COM initialisation, object creation, strings and text conversion.
#include "CFlashControl.h"
#include "CWinAxState.h"

#include <cstdlib>
#include <cstring>

using winax::CWinAxState;
using winax::Op;
using winax::ThisThread;

extern "C" {

HRESULT CoInitialize(LPVOID)
{
    CWinAxState& s = CWinAxState::Get();
    if (s.Fails(Op::CoInitialize)) {
        s.Write("com: CoInitialize failed");
        return RPC_E_CHANGED_MODE;
    }
    s.Write("com: CoInitialize");
    // The depth counts nested initialisations on this thread: the first call returns S_OK and each
    // later one S_FALSE, and a forced failure returns before the depth changes.
    return ++ThisThread().iComDepth == 1 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    CWinAxState::Get().Write("com: CoUninitialize");
    CWinAxState::Get().m_desktop.Idle();
    // The depth never drops below zero, so an unmatched CoUninitialize leaves it at zero.
    if (ThisThread().iComDepth > 0)
        --ThisThread().iComDepth;
}

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pOuter, DWORD dwClsContext, REFIID riid, void** ppv)
{
    CWinAxState& s = CWinAxState::Get();
    const std::string sCall = "com: CoCreateInstance " + winax::GuidText(rclsid) + " ctx=" +
                              std::to_string(dwClsContext) + " iid=" + winax::GuidText(riid);
    // Every exit goes through this lambda, so each call leaves one journal entry, with the result
    // in hex appended only when it failed.
    const auto result = [&](HRESULT hr) {
        s.Write(sCall + (FAILED(hr) ? " -> " + winax::Hex(uint32_t(hr)) : std::string()));
        return hr;
    };
    if (!ppv)
        return result(E_POINTER);
    *ppv = nullptr;
    if (ThisThread().iComDepth == 0)
        return result(CO_E_NOTINITIALIZED);
    if (s.Fails(Op::CoCreateInstance))
        return result(E_FAIL);
    // Only the Flash class can be created, only when the test has it installed, only with the
    // in-process server bit set, and only without an outer object.
    if (!s.m_bControlInstalled || !(rclsid == CLSID_ShockwaveFlash) || !(dwClsContext & CLSCTX_INPROC_SERVER) || pOuter)
        return result(REGDB_E_CLASSNOTREG);
    auto* pControl = new winax::CFlashControl;
    const HRESULT hr = pControl->QueryInterface(riid, ppv);
    // The caller keeps what QueryInterface put in ppv; this Release gives up the reference the
    // creation took.
    pControl->Release();
    return result(hr);
}

// A string is its length in bytes, the characters and a terminating zero, handed out past the length.
BSTR SysAllocString(const OLECHAR* psz)
{
    if (!psz)
        return nullptr;
    const size_t n = std::char_traits<char16_t>::length(psz);
    // For "ab", n is 2, so the block is 4 + 3 * 2 = 10 bytes: the prefix holds 4, the byte length
    // without the terminator, and the caller gets the address just past it.
    auto* p = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) + (n + 1) * sizeof(OLECHAR)));
    if (!p)
        return nullptr;
    *p = uint32_t(n * sizeof(OLECHAR));
    auto* bs = reinterpret_cast<BSTR>(p + 1);
    std::memcpy(bs, psz, (n + 1) * sizeof(OLECHAR));
    ++CWinAxState::Get().m_iLiveStrings;
    return bs;
}

void SysFreeString(BSTR bs)
{
    if (!bs)
        return;
    --CWinAxState::Get().m_iLiveStrings;
    // Freeing steps back over the length prefix to the block malloc returned.
    std::free(reinterpret_cast<uint32_t*>(bs) - 1);
}

// The stored byte count halved gives characters, e.g. 4 gives 2.
UINT SysStringLen(BSTR bs) { return bs ? reinterpret_cast<uint32_t*>(bs)[-1] / sizeof(OLECHAR) : 0; }

// The local code page here is UTF-8.
int WideCharToMultiByte(UINT uCodePage, DWORD, LPCWSTR pszWide, int iWide, LPSTR pszOut, int iOut, LPCSTR,
                        BOOL* pbUsedDefault)
{
    if (!pszWide || (uCodePage != CP_ACP && uCodePage != CP_UTF8) || iOut < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (pbUsedDefault)
        *pbUsedDefault = FALSE;
    // A negative iWide counts the terminating zero too, so it is converted and counted in the
    // result: "hi" gives iLength 3 and returns 3.
    const int iLength = iWide < 0 ? int(std::char_traits<char16_t>::length(pszWide)) + 1 : iWide;
    const std::string s = winax::Utf16ToUtf8(pszWide, iLength);
    // A zero iOut only asks for the size needed; nothing is written.
    if (iOut == 0)
        return int(s.size());
    // A buffer too small gets nothing at all, not a partial copy.
    if (int(s.size()) > iOut) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(pszOut, s.data(), s.size());
    return int(s.size());
}

} // extern "C"
