// The window procedure of the movie window.
#include "AxHost.h"
#include "AxText.h"

namespace {

const OLECHAR kMovie[] = u"C:\\temp\\testMovie.swf";

// A failing control call is reported in the log and goes no further, thrown or not.
template <typename Call>
HRESULT ControlCall(const char* pszName, Call call)
{
    HRESULT hr;
    try {
        hr = call();
    } catch (...) {
        hr = E_UNEXPECTED;
    }
    if (FAILED(hr))
        AxLog("lumbra: %s failed, hr = 0x%08x", pszName, unsigned(hr));
    return hr;
}

void ReleaseControl()
{
    if (g_pFlash) {
        g_pFlash->Release();
        g_pFlash = nullptr;
    }
}

LRESULT OnCreate(HWND hWnd)
{
    AxLog("lumbra: WM_CREATE");
    RECT rc{};
    GetClientRect(hWnd, &rc);
    g_hAxWnd = CreateWindowExA(0, "AtlAxWin71", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, rc.right - rc.left,
                               rc.bottom - rc.top, hWnd, nullptr, g_hInst, nullptr);

    void* pv = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShockwaveFlash, nullptr,
                                CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                                IID_IShockwaveFlash, &pv))) {
        AxLog("lumbra: WM_CREATE2");
        MessageBoxA(nullptr, "WM_CREATE", "WM_CREATE", MB_OK);
        return -1;
    }
    g_pFlash = static_cast<IShockwaveFlash*>(pv);
    if (FAILED(AtlAxAttachControl(g_pFlash, g_hAxWnd, nullptr))) {
        MessageBoxA(nullptr, "WM_CREATE2", "WM_CREATE2", MB_OK);
        AxLog("lumbra: WM_CREATE3");
        ReleaseControl();
        return -1;
    }

    // Without its movie the window has nothing to show: it is not made.
    const CAxBstr bsSet(kMovie);
    if (FAILED(ControlCall("put_Movie", [&] { return g_pFlash->put_Movie(bsSet.Get()); })) ||
        FAILED(ControlCall("Play", [&] { return g_pFlash->Play(); }))) {
        ReleaseControl();
        return -1;
    }

    CAxBstr bsRead;
    if (SUCCEEDED(ControlCall("get_Movie", [&] { return g_pFlash->get_Movie(bsRead.Out()); }))) {
        const std::string sRead8 = AxToLocal8Bit(bsRead.Text());
        CAxBstr bsShown;
        if (SUCCEEDED(ControlCall("get_Movie", [&] { return g_pFlash->get_Movie(bsShown.Out()); })))
            MessageBoxW(nullptr, bsShown.Text(), nullptr, MB_OK);
        AxLog("lumbra: v1 %s", sRead8.c_str());
        AxLog("lumbra: v1 %S   - %S", AxToWide(bsRead.Text()).c_str(), AxToWide(bsSet.Text()).c_str());
    }

    ControlCall("put_Menu", [&] { return g_pFlash->put_Menu(VARIANT_FALSE); });
    return 0;
}

LRESULT OnDestroy()
{
    if (g_hAxWnd) {
        DestroyWindow(g_hAxWnd);
        g_hAxWnd = nullptr;
    }
    ReleaseControl();
    MessageBoxA(nullptr, "WM_DESTROY", "WM_DESTROY", MB_OK);
    // A window that never got past its creation has no loop waiting for the quit.
    if (g_bWndCreated)
        PostQuitMessage(0);
    return 0;
}

} // namespace

LRESULT CALLBACK SWFWinProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Nothing may leave a window procedure: the platform's code is between it and the caller.
    try {
        switch (uMsg) {
        case WM_CREATE:
            return OnCreate(hWnd);
        case WM_SIZE:
            if (g_hAxWnd)
                MoveWindow(g_hAxWnd, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
            return 0;
        case WM_DESTROY:
            return OnDestroy();
        default:
            return DefWindowProcA(hWnd, uMsg, wParam, lParam);
        }
    } catch (...) {
        AxLog("lumbra: message 0x%04x failed", uMsg);
        if (uMsg == WM_CREATE) {
            ReleaseControl();
            return -1;
        }
        return 0;
    }
}
