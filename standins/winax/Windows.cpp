// Window classes and windows.
#include "CWinAxState.h"

#include <cstdlib>

using winax::CWinAxState;
using winax::Op;
using winax::ThisThread;
using winax::SendSize;

namespace {

// The stock icon and cursor handles are the addresses of these two objects, so the journal can
// name them and compare them by address.
struct CStockHandle {
    const char* pszName;
};
CStockHandle g_appIcon{"application"};
CStockHandle g_arrowCursor{"arrow"};

// Null gives "-", a stock handle its name, any other handle its address in decimal.
std::string Describe(const void* pHandle)
{
    if (!pHandle)
        return "-";
    if (pHandle == &g_appIcon)
        return g_appIcon.pszName;
    if (pHandle == &g_arrowCursor)
        return g_arrowCursor.pszName;
    return std::to_string(reinterpret_cast<uintptr_t>(pHandle));
}

std::string Text(LPCSTR psz) { return psz ? psz : ""; }

// A window is framed when it has a caption or a thick frame. With the default frame 8,31,8,8, a
// framed 640x480 window has a 624x441 client area; a frame larger than the window clamps to 0.
void ClientSize(HWND h, int& cx, int& cy)
{
    const bool bFramed = (h->dwStyle & (WS_CAPTION | WS_THICKFRAME)) != 0;
    cx = bFramed ? h->cx - h->frame.left() - h->frame.right() : h->cx;
    cy = bFramed ? h->cy - h->frame.top() - h->frame.bottom() : h->cy;
    cx = cx < 0 ? 0 : cx;
    cy = cy < 0 ? 0 : cy;
}

} // namespace

void winax::TakeClientSize(HWND h, int cx, int cy)
{
    int iClientX = 0;
    int iClientY = 0;
    ClientSize(h, iClientX, iClientY);
    // A report equal to the client size the window already has is no change and sends nothing.
    if (cx == iClientX && cy == iClientY)
        return;
    // A scaled display rounds the size it was given: that is no resize by the user.
    const auto asked = [cx, cy](const QSize& size) {
        // Two pixels either way are allowed: after asking for 624x441, a report of 625x440 counts
        // as the display's rounding.
        return std::abs(cx - size.width()) <= 2 && std::abs(cy - size.height()) <= 2;
    };
    if (asked(h->askedClient) || asked(h->askedBefore))
        return;
    const bool bFramed = (h->dwStyle & (WS_CAPTION | WS_THICKFRAME)) != 0;
    // The two newest sizes are kept so that a late confirmation of the older one is still
    // recognised.
    h->askedBefore = h->askedClient;
    h->askedClient = QSize(cx, cy);
    // The outer size is the client size plus the frame: a 700x500 client with the default frame
    // gives 716x539.
    h->cx = bFramed ? cx + h->frame.left() + h->frame.right() : cx;
    h->cy = bFramed ? cy + h->frame.top() + h->frame.bottom() : cy;
    CWinAxState::Get().Write("user: resize " + h->sClass + " " + std::to_string(h->cx) + "x" + std::to_string(h->cy));
    SendSize(h);
}

void winax::TakeFrame(HWND h, const QMargins& frame)
{
    // A window without a caption or thick frame has no frame to take.
    if (!(h->dwStyle & (WS_CAPTION | WS_THICKFRAME)))
        return;
    // Taken once, and again only when a window manager frames a window shown bare: a scaled
    // display's margins shift by rounding as the window moves, and following them would make
    // each change of size cause the next.
    const bool bFramedLate = h->frame.isNull() && !frame.isNull();
    // Once known, a changed frame is ignored unless framed late; an equal frame just marks it
    // known.
    if ((h->bFrameKnown && !bFramedLate) || frame == h->frame) {
        h->bFrameKnown = true;
        return;
    }
    h->bFrameKnown = true;
    // The outer size stays, so the client area changes by the frame difference, and the window
    // hears it through SendSize.
    h->frame = frame;
    CWinAxState::Get().m_desktop.Place(h);
    SendSize(h);
}

void winax::SendSize(HWND h)
{
    int cx = 0;
    int cy = 0;
    ClientSize(h, cx, cy);
    // MAKELPARAM packs the width into the low 16 bits and the height into the high ones.
    h->pfnProc(h, WM_SIZE, 0, MAKELPARAM(cx, cy));
}

extern "C" {

HICON LoadIconA(HINSTANCE hInstance, LPCSTR pszName)
{
    // The name is compared as a pointer, so only the MAKEINTRESOURCEA form with a null instance
    // gets the stock icon.
    if (!hInstance && pszName == IDI_APPLICATION)
        return reinterpret_cast<HICON>(&g_appIcon);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

HCURSOR LoadCursorA(HINSTANCE hInstance, LPCSTR pszName)
{
    // IDC_ARROW has the same number as IDI_APPLICATION, but each loader returns its own object.
    if (!hInstance && pszName == IDC_ARROW)
        return reinterpret_cast<HCURSOR>(&g_arrowCursor);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

ATOM RegisterClassExA(const WNDCLASSEXA* pClass)
{
    CWinAxState& s = CWinAxState::Get();
    // cbSize must be exactly the structure's size, and the name and procedure must be present.
    if (!pClass || pClass->cbSize != sizeof(WNDCLASSEXA) || !pClass->lpszClassName || !pClass->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::string sName = pClass->lpszClassName;
    // Invalid arguments return before Fails, so the nth call of FailCall counts only valid
    // registrations.
    if (s.Fails(Op::RegisterClass)) {
        s.Write("class failed: " + sName);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    if (s.FindClass(sName)) {
        s.Write("class exists: " + sName);
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    s.RegisterHostClass(sName.c_str(), pClass->lpfnWndProc);
    winax::CRegisteredClass& c = *s.FindClass(sName);
    c.sMenu = Text(pClass->lpszMenuName);
    c.wc = *pClass;
    // The copied structure's string pointers are moved onto the registered entry's own strings, so
    // GetClassInfoExA never hands back the caller's memory.
    c.wc.lpszClassName = c.sName.c_str();
    c.wc.lpszMenuName = pClass->lpszMenuName ? c.sMenu.c_str() : nullptr;
    s.Write("class: " + sName + " style=" + winax::Hex(pClass->style) + " extra=" +
            std::to_string(pClass->cbClsExtra) + "," + std::to_string(pClass->cbWndExtra) +
            " icon=" + Describe(pClass->hIcon) + " cursor=" + Describe(pClass->hCursor) +
            " brush=" + std::to_string(reinterpret_cast<uintptr_t>(pClass->hbrBackground)) +
            " menu=" + (pClass->lpszMenuName ? c.sMenu : "-") + " smallicon=" + Describe(pClass->hIconSm));
    // The atom is the one RegisterHostClass gave the entry.
    return c.atom;
}

BOOL GetClassInfoExA(HINSTANCE, LPCSTR pszClass, WNDCLASSEXA* pClass)
{
    winax::CRegisteredClass* c = pszClass ? CWinAxState::Get().FindClass(pszClass) : nullptr;
    if (!c || !pClass) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *pClass = c->wc;
    return TRUE;
}

BOOL UnregisterClassA(LPCSTR pszClass, HINSTANCE)
{
    // Forgetting a class leaves existing windows of it running with their procedure.
    if (!pszClass || !CWinAxState::Get().ForgetClass(pszClass)) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    return TRUE;
}

HWND CreateWindowExA(DWORD, LPCSTR pszClass, LPCSTR pszTitle, DWORD dwStyle, int x, int y, int cx, int cy,
                     HWND hParent, HMENU hMenu, HINSTANCE hInstance, LPVOID pParam)
{
    CWinAxState& s = CWinAxState::Get();
    const std::string sClass = Text(pszClass);
    // The forced failure is checked before the class lookup, so it is counted even for an unknown
    // class.
    if (s.Fails(Op::CreateWindow)) {
        s.Write("window failed: " + sClass);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    const winax::CRegisteredClass* c = s.FindClass(sClass);
    if (!c) {
        s.Write("window failed: " + sClass + " (no such class)");
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    if (hParent && !s.IsLive(hParent)) {
        s.Write("window failed: " + sClass + " (no parent)");
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // The window is owned by m_vWindows; DestroyWindow only clears bAlive and frees nothing, so a
    // stale handle stays a readable record.
    auto p = std::make_unique<HWND__>();
    HWND h = p.get();
    h->sClass = c->sName;
    h->sTitle = Text(pszTitle);
    h->dwStyle = dwStyle;
    h->x = x;
    h->y = y;
    h->cx = cx;
    h->cy = cy;
    h->hParent = hParent;
    h->pfnProc = c->wc.lpfnWndProc;
    h->hInstance = hInstance;
    s.m_vWindows.push_back(std::move(p));
    if (hParent)
        hParent->children.push_back(h);
    // The display window exists before WM_CREATE runs.
    if (s.m_desktop.Active())
        s.m_desktop.Create(h);
    s.Write("window: " + h->sClass + " \"" + h->sTitle + "\" style=" + winax::Hex(dwStyle) + " at " +
            std::to_string(x) + "," + std::to_string(y) + " size " + std::to_string(cx) + "x" + std::to_string(cy) +
            " parent=" + (hParent ? hParent->sClass : "-"));

    // The fields follow CREATESTRUCTA's order, where cy comes before cx and y before x; the
    // extended style is not kept, so it is 0.
    CREATESTRUCTA cs{pParam, hInstance, hMenu, hParent, cy, cx, y, x, LONG(dwStyle), pszTitle, pszClass, 0};
    // A WM_CREATE result of -1 refuses the window: it is destroyed, WM_DESTROY included, and the
    // call returns null with last error 0.
    if (h->pfnProc(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        s.Write("window refused: " + h->sClass);
        DestroyWindow(h);
        SetLastError(0);
        return nullptr;
    }
    // The procedure may destroy the window during WM_CREATE or WM_SIZE; each check stops work on a
    // dead window.
    if (s.IsLive(h))
        SendSize(h);
    if (!s.IsLive(h))
        return nullptr;
    // Visibility is set only after the creation messages, so Show sees the final state.
    h->bVisible = (dwStyle & WS_VISIBLE) != 0;
    s.m_desktop.Show(h);
    return h;
}

BOOL DestroyWindow(HWND hWnd)
{
    CWinAxState& s = CWinAxState::Get();
    if (!s.IsLive(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A WM_DESTROY handler that destroys the window again gets TRUE without a second WM_DESTROY.
    if (hWnd->bDestroying)
        return TRUE;
    hWnd->bDestroying = true;
    hWnd->bVisible = false;
    s.m_desktop.Show(hWnd); // gone from the screen before it hears of its end
    s.Write("destroy: " + hWnd->sClass);
    hWnd->pfnProc(hWnd, WM_DESTROY, 0, 0);
    // A copy, since each child's destruction erases it from this list.
    const std::vector<HWND> children = hWnd->children;
    for (HWND hChild : children)
        if (s.IsLive(hChild))
            DestroyWindow(hChild);
    // The parent hears WM_DESTROY before its children, and is marked dead only after all of them.
    hWnd->bAlive = false;
    s.m_desktop.Destroy(hWnd);
    if (s.IsLive(hWnd->hParent))
        std::erase(hWnd->hParent->children, hWnd);
    // Messages still queued for the window are dropped, so none reach a dead window.
    std::erase_if(ThisThread().dqMessages, [hWnd](const MSG& m) { return m.hwnd == hWnd; });
    return TRUE;
}

BOOL IsWindow(HWND hWnd) { return CWinAxState::Get().IsLive(hWnd) ? TRUE : FALSE; }

BOOL ShowWindow(HWND hWnd, int iCmdShow)
{
    CWinAxState& s = CWinAxState::Get();
    if (!s.IsLive(hWnd))
        return FALSE;
    const BOOL bWasVisible = hWnd->bVisible;
    // Any command but SW_HIDE shows; the return value is the earlier visibility.
    hWnd->bVisible = iCmdShow != SW_HIDE;
    s.Write("show: " + hWnd->sClass + " " + std::to_string(iCmdShow));
    s.m_desktop.Show(hWnd);
    return bWasVisible;
}

BOOL MoveWindow(HWND hWnd, int x, int y, int cx, int cy, BOOL bRepaint)
{
    CWinAxState& s = CWinAxState::Get();
    if (!s.IsLive(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    hWnd->x = x;
    hWnd->y = y;
    hWnd->cx = cx;
    hWnd->cy = cy;
    s.Write("move: " + hWnd->sClass + " " + std::to_string(x) + "," + std::to_string(y) + " size " +
            std::to_string(cx) + "x" + std::to_string(cy) + (bRepaint ? " repaint" : ""));
    s.m_desktop.Place(hWnd);
    // The new size is the outer size, and WM_SIZE is sent even when it did not change.
    SendSize(hWnd);
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, RECT* pRect)
{
    if (!CWinAxState::Get().IsLive(hWnd) || !pRect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    int cx = 0;
    int cy = 0;
    ClientSize(hWnd, cx, cy);
    *pRect = RECT{0, 0, cx, cy};
    return TRUE;
}

HWND GetWindow(HWND hWnd, UINT uCmd)
{
    // Only GW_CHILD is answered, with the oldest live child, since children are added in creation
    // order and removed as they die.
    if (!CWinAxState::Get().IsLive(hWnd) || uCmd != GW_CHILD || hWnd->children.empty())
        return nullptr;
    return hWnd->children.front();
}

HWND FindWindowA(LPCSTR pszClass, LPCSTR pszTitle)
{
    for (const auto& p : CWinAxState::Get().m_vWindows) {
        // Only live top-level windows are searched, oldest first; a null class or title matches
        // any.
        if (!p->bAlive || p->hParent)
            continue;
        if (pszClass && p->sClass != pszClass)
            continue;
        if (pszTitle && p->sTitle != pszTitle)
            continue;
        return p.get();
    }
    return nullptr;
}

LRESULT DefWindowProcA(HWND hWnd, UINT uMsg, WPARAM, LPARAM)
{
    // Only WM_CLOSE does anything, destroying the window; every message returns 0.
    if (uMsg == WM_CLOSE)
        DestroyWindow(hWnd);
    return 0;
}

} // extern "C"
