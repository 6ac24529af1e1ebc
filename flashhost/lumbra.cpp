// The export of lumbra and the run of its movie window on the caller's thread.
#include "AxHost.h"

#include <atomic>

HINSTANCE g_hInst = nullptr;
AxLogSink* g_pLogSink = nullptr;
IShockwaveFlash* g_pFlash = nullptr;
HWND g_hAxWnd = nullptr;
bool g_bWndCreated = false;

namespace {

const char kClassName[] = "SWFWin";
const char kTitle[] = "WoW THIS WAS COMPLEX AS SHIT";
constexpr int kWidth = 400;
constexpr int kHeight = 340;

HINSTANCE s_hModule = nullptr;
CComModule s_module;
std::atomic<bool> s_bBusy{false};

bool RegisterWindowClass()
{
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = 0;
    wc.lpfnWndProc = SWFWinProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = g_hInst;
    wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOW + 1));
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = kClassName;
    wc.hIconSm = nullptr;
    if (RegisterClassExA(&wc))
        return true;
    // The class outlives a run: a later run in this process uses it again while it still leads here.
    if (GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return false;
    WNDCLASSEXA existing{};
    existing.cbSize = sizeof existing;
    return GetClassInfoExA(g_hInst, kClassName, &existing) && existing.lpfnWndProc == SWFWinProc;
}

void RunWindow()
{
    const int x = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
    HWND hWnd = CreateWindowExA(0, kClassName, kTitle, WS_OVERLAPPEDWINDOW, x, y, kWidth, kHeight, nullptr, nullptr,
                                g_hInst, nullptr);
    if (!hWnd) {
        MessageBoxA(nullptr, "Could not create window!", "Error", MB_ICONERROR);
        return;
    }
    g_bWndCreated = true;
    ShowWindow(hWnd, SW_SHOWNORMAL);

    MSG msg{};
    BOOL bRet;
    while ((bRet = GetMessageA(&msg, nullptr, 0, 0)) != 0) {
        if (bRet == -1) {
            AxLog("lumbra: GetMessageA failed, error %u", unsigned(GetLastError()));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // An error or someone else's quit can end the loop with the window still up: close it here,
    // releasing the control, without posting a quit that nobody would read.
    g_bWndCreated = false;
    if (IsWindow(hWnd))
        DestroyWindow(hWnd);
    AxLog("lumbra: thread OUT");
}

DWORD WINAPI AxWindowThreadProc(LPVOID)
{
    const HRESULT hrCom = CoInitialize(nullptr);
    AtlAxWinInit();
    s_module.Init(nullptr, s_hModule);
    g_hInst = s_hModule;
    AxLog("lumbra: thread IN, g_hInst = %x", unsigned(reinterpret_cast<uintptr_t>(g_hInst)));
    if (FAILED(hrCom))
        AxLog("lumbra: CoInitialize failed, hr = 0x%08x", unsigned(hrCom));

    if (RegisterWindowClass())
        RunWindow();
    else
        MessageBoxA(nullptr, "Could not register class!", "Error", MB_ICONERROR);

    s_module.Term();
    // A failed CoInitialize leaves nothing to undo; S_FALSE still counts.
    if (SUCCEEDED(hrCom))
        CoUninitialize();
    return 0;
}

} // namespace

BOOL APIENTRY DllMain(HMODULE hModule, DWORD dwReason, LPVOID)
{
    if (dwReason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(hModule);
        s_hModule = hModule;
    }
    return TRUE;
}
WINAX_DLL_ENTRY(DllMain)

extern "C" int CreateAxWindow(AxLogSink* pSink)
{
    // The window's state is the process's: a second window while one is open would tear it apart.
    bool bIdle = false;
    if (!s_bBusy.compare_exchange_strong(bIdle, true)) {
        AxLogTo(pSink, "lumbra: a window is already open");
        return 0;
    }
    g_pLogSink = pSink;
    AxWindowThreadProc(nullptr);
    g_pLogSink = nullptr; // the record is the caller's and may be gone after the return
    s_bBusy = false;
    return 0;
}
