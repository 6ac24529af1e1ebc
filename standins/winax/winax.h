// The part of the Windows, COM and control-hosting platform that the Flash movie host stands on.
// Names, types and values follow the platform's, so its own headers can take this one's place.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#error "on Windows, build against the platform's own headers"
#endif

// Default visibility exports the layer's functions even when the rest is built with hidden
// symbols.
#define WINAX_API __attribute__((visibility("default")))
#define WINAPI
#define CALLBACK
#define APIENTRY

// The integer widths follow the platform's: 32-bit DWORD, UINT and LONG, with WPARAM, LPARAM and
// LRESULT as wide as a pointer.
typedef int BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef int32_t LONG;
typedef uint32_t ULONG;
// HRESULT is signed, so FAILED and SUCCEEDED test only the sign bit.
typedef int32_t HRESULT;
typedef uint16_t ATOM;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef void* LPVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
// WCHAR is a 16-bit UTF-16 unit rather than wchar_t, so wide literals need the u prefix.
typedef char16_t WCHAR;
typedef const WCHAR* LPCWSTR;
typedef WCHAR OLECHAR;
// A BSTR points at the characters, just past the 4-byte length prefix SysAllocString writes.
typedef OLECHAR* BSTR;
typedef short VARIANT_BOOL;

#define TRUE 1
#define FALSE 0
// VARIANT_TRUE is -1, all bits set, not 1.
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

// Handles are opaque pointers: HWND points at the layer's window record, and the other handle
// types are never defined, so their values serve only as identities.
struct HWND__;
typedef HWND__* HWND;
struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
struct HICON__;
typedef HICON__* HICON;
typedef HICON HCURSOR;
struct HBRUSH__;
typedef HBRUSH__* HBRUSH;
struct HMENU__;
typedef HMENU__* HMENU;

// Every window message goes to the class procedure through this pointer type.
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

struct POINT {
    LONG x;
    LONG y;
};

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

// Posted messages carry time 0 and point 0,0.
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

// RegisterClassExA accepts this structure only when cbSize equals its size.
struct WNDCLASSEXA {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
};

// cy precedes cx and y precedes x, so any brace initialisation must keep this order.
struct CREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};

// Messages
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_SIZE 0x0005
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012

// Window styles
#define WS_OVERLAPPED 0x00000000L
// A window with WS_CAPTION or WS_THICKFRAME is framed: its client size is its outer size less the
// frame.
#define WS_CAPTION 0x00C00000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
// WS_OVERLAPPEDWINDOW holds both bits, so such a window is always framed.
#define WS_OVERLAPPEDWINDOW \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L

// SW_HIDE is the only command that hides; any other shows.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define COLOR_WINDOW 5
// GW_CHILD is the only GetWindow command answered.
#define GW_CHILD 5

#define MB_OK 0x00000000L
#define MB_ICONERROR 0x00000010L
// IDOK is what an unscripted box answers when no display is active.
#define IDOK 1
#define IDCANCEL 2

#define PM_NOREMOVE 0x0000
// Only the PM_REMOVE bit decides whether a peeked message leaves the queue.
#define PM_REMOVE 0x0001

// A small number becomes a pointer value: 32512 gives the address 0x7F00, which is never
// dereferenced, only compared.
#define MAKEINTRESOURCEA(i) ((LPSTR)((uintptr_t)((WORD)(i))))
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
#define IDC_ARROW MAKEINTRESOURCEA(32512)

#define LOWORD(l) ((WORD)(((uintptr_t)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((uintptr_t)(l)) >> 16) & 0xffff))
// MAKELPARAM(624, 441) is 441 << 16 | 624; LOWORD and HIWORD take the halves back, and each half
// keeps only 16 bits, so values over 65535 are cut.
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)(((DWORD)(WORD)(l)) | (((DWORD)(WORD)(h)) << 16)))

// WINAX_DLL_ENTRY passes only DLL_PROCESS_ATTACH.
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1

// Error codes of GetLastError
#define ERROR_NOT_ENOUGH_MEMORY 8L
// These values are what GetLastError returns after the layer's calls fail.
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L

// Result codes
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#define S_OK ((HRESULT)0)
// S_FALSE is a success, so SUCCEEDED is true for a nested CoInitialize.
#define S_FALSE ((HRESULT)1)
#define E_NOINTERFACE ((HRESULT)0x80004002L)
#define E_POINTER ((HRESULT)0x80004003L)
#define E_FAIL ((HRESULT)0x80004005L)
#define E_UNEXPECTED ((HRESULT)0x8000FFFFL)
#define E_INVALIDARG ((HRESULT)0x80070057L)
#define RPC_E_CHANGED_MODE ((HRESULT)0x80010106L)
#define CO_E_NOTINITIALIZED ((HRESULT)0x800401F0L)
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154L)

// CoCreateInstance needs the in-process server bit; other bits may be set alongside it.
#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4

// CP_ACP and CP_UTF8 both convert to UTF-8.
#define CP_ACP 0
#define CP_UTF8 65001

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
typedef GUID IID;
typedef GUID CLSID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

// GUIDs compare field by field, all 16 bytes.
inline bool operator==(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}

inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
};

// The Flash control as its type library publishes it, as far as the host uses it.
inline constexpr CLSID CLSID_ShockwaveFlash = {
    0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr IID IID_IShockwaveFlash = {
    0xD27CDB6C, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// Only the four members the host calls; their order fixes the virtual table layout after
// IUnknown's three.
struct IShockwaveFlash : IUnknown {
    virtual HRESULT put_Movie(BSTR bsPath) = 0;
    virtual HRESULT Play() = 0;
    virtual HRESULT get_Movie(BSTR* pbsPath) = 0;
    virtual HRESULT put_Menu(VARIANT_BOOL bMenu) = 0;
};

extern "C" {

// Errors and system values
WINAX_API DWORD GetLastError();
WINAX_API void SetLastError(DWORD dwError);
WINAX_API int GetSystemMetrics(int iIndex);
WINAX_API BOOL DisableThreadLibraryCalls(HMODULE hModule);
WINAX_API HICON LoadIconA(HINSTANCE hInstance, LPCSTR pszName);
WINAX_API HCURSOR LoadCursorA(HINSTANCE hInstance, LPCSTR pszName);

// Window classes and windows
WINAX_API ATOM RegisterClassExA(const WNDCLASSEXA* pClass);
WINAX_API BOOL GetClassInfoExA(HINSTANCE hInstance, LPCSTR pszClass, WNDCLASSEXA* pClass);
WINAX_API BOOL UnregisterClassA(LPCSTR pszClass, HINSTANCE hInstance);
WINAX_API HWND CreateWindowExA(DWORD dwExStyle, LPCSTR pszClass, LPCSTR pszTitle, DWORD dwStyle, int x, int y,
                               int cx, int cy, HWND hParent, HMENU hMenu, HINSTANCE hInstance, LPVOID pParam);
WINAX_API BOOL DestroyWindow(HWND hWnd);
WINAX_API BOOL IsWindow(HWND hWnd);
WINAX_API BOOL ShowWindow(HWND hWnd, int iCmdShow);
WINAX_API BOOL MoveWindow(HWND hWnd, int x, int y, int cx, int cy, BOOL bRepaint);
WINAX_API BOOL GetClientRect(HWND hWnd, RECT* pRect);
WINAX_API HWND GetWindow(HWND hWnd, UINT uCmd);
WINAX_API HWND FindWindowA(LPCSTR pszClass, LPCSTR pszTitle);
WINAX_API LRESULT DefWindowProcA(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

// The thread's message queue
WINAX_API BOOL GetMessageA(MSG* pMsg, HWND hWnd, UINT uFilterMin, UINT uFilterMax);
WINAX_API BOOL PeekMessageA(MSG* pMsg, HWND hWnd, UINT uFilterMin, UINT uFilterMax, UINT uRemove);
WINAX_API BOOL TranslateMessage(const MSG* pMsg);
WINAX_API LRESULT DispatchMessageA(const MSG* pMsg);
WINAX_API BOOL PostMessageA(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
WINAX_API void PostQuitMessage(int iExitCode);

// Message boxes
WINAX_API int MessageBoxA(HWND hOwner, LPCSTR pszText, LPCSTR pszCaption, UINT uType);
WINAX_API int MessageBoxW(HWND hOwner, LPCWSTR pszText, LPCWSTR pszCaption, UINT uType);

// COM
WINAX_API HRESULT CoInitialize(LPVOID pReserved);
WINAX_API void CoUninitialize();
WINAX_API HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pOuter, DWORD dwClsContext, REFIID riid, void** ppv);
WINAX_API BSTR SysAllocString(const OLECHAR* psz);
WINAX_API void SysFreeString(BSTR bs);
WINAX_API UINT SysStringLen(BSTR bs);
WINAX_API int WideCharToMultiByte(UINT uCodePage, DWORD dwFlags, LPCWSTR pszWide, int iWide, LPSTR pszOut, int iOut,
                                  LPCSTR pszDefault, BOOL* pbUsedDefault);

// Control hosting
WINAX_API BOOL AtlAxWinInit();
WINAX_API HRESULT AtlAxAttachControl(IUnknown* pControl, HWND hWnd, IUnknown** ppContainer);

// The loader's part: the module a code address belongs to
WINAX_API HMODULE winax_ModuleOfAddress(const void* pAddress);
}

// The hosting framework's module object.
struct _ATL_OBJMAP_ENTRY;
class WINAX_API CComModule
{
public:
    HRESULT Init(_ATL_OBJMAP_ENTRY* pObjMap, HINSTANCE hInstance, const GUID* pLibId = nullptr);
    void Term();

    // The instance handle the module was given, null until then.
    HINSTANCE m_hInst = nullptr;
};

// Stands for the loader calling a library's entry point when the library is loaded into a process.
#define WINAX_DLL_ENTRY(fn)                                                                                  \
    __attribute__((constructor)) static void winaxProcessAttach_##fn()                                      \
    {                                                                                                        \
        fn(winax_ModuleOfAddress(reinterpret_cast<const void*>(&winaxProcessAttach_##fn)), DLL_PROCESS_ATTACH, \
           nullptr);                                                                                         \
    }
