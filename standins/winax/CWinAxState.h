// The layer's process-wide state, shared by its parts.
#pragma once

#include "CDesktop.h"
#include "WinAxTest.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A window: what a test may see of it, and the layer's own bookkeeping.
struct HWND__ : winax::WindowInfo {
    WNDPROC pfnProc = nullptr;
    HINSTANCE hInstance = nullptr;
    bool bAlive = true;
    bool bDestroying = false;
    std::vector<HWND> children;
    IUnknown* pControl = nullptr; // the control a host window holds
    QPointer<QWidget> pWidget;    // the window on the display, for a caller
    // The frame around a framed window's client area: the system's usual one until the
    // display's own is known.
    QMargins frame{8, 31, 8, 8};
    bool bFrameKnown = false;
    // The client sizes the layer last gave the window on the display, the newest first: the
    // display confirms each, the older one sometimes after the newer was asked.
    QSize askedClient;
    QSize askedBefore;
};

namespace winax {

struct CRegisteredClass {
    WNDCLASSEXA wc{};
    std::string sName;
    std::string sMenu;
    ATOM atom = 0;
};

struct CScriptedInput {
    enum Kind { Close, Resize, Quit, MessageError, Call } eKind = Close;
    int iA = 0;
    int iB = 0;
    std::function<void()> fn;
};

struct CFailure {
    int iNth = 0;
    FailMode eMode = FailMode::Result;
};

class CWinAxState
{
public:
    static CWinAxState& Get();

    void Write(const std::string& sEntry) { m_vJournal.push_back(sEntry); }
    // Counts the call and tells whether (and how) it is to fail.
    std::optional<FailMode> Fails(Op op);

    bool IsLive(HWND hWnd) const;
    HWND NewestTopLevel() const;
    CRegisteredClass* FindClass(const std::string& sName);
    void RegisterHostClass(const char* pszName, WNDPROC pfnProc);
    bool ForgetClass(const std::string& sName) { return m_mapClasses.erase(Lower(sName)) > 0; }
    static std::string Lower(std::string s);

    std::vector<std::string> m_vJournal;
    std::map<Op, CFailure> m_mapFailures;
    std::map<Op, int> m_mapCalls;
    std::deque<int> m_dqBoxAnswers;
    std::deque<CScriptedInput> m_dqInputs;
    std::map<std::string, CRegisteredClass> m_mapClasses; // by lower-case name
    std::vector<std::unique_ptr<HWND__>> m_vWindows;
    ATOM m_iNextAtom = 0xC000;
    int m_iScreenWidth = 1024;
    int m_iScreenHeight = 768;
    bool m_bControlInstalled = true;
    bool m_bReadBackSet = false;
    std::u16string m_sReadBack;
    int m_iLiveControls = 0;
    int m_iLiveStrings = 0;
    CDesktop m_desktop;
};

// The calling thread's message queue and COM apartment.
struct CThreadState {
    std::deque<MSG> dqMessages;
    bool bQuit = false;
    int iQuitCode = 0;
    int iComDepth = 0;
    DWORD dwLastError = 0;
};
CThreadState& ThisThread();

// Tells a window its client size, as a change of its size does.
void SendSize(HWND hWnd);
// The user gave the window on the display this client size.
void TakeClientSize(HWND hWnd, int cx, int cy);
// The display framed the window: its outer size stays, its client area is what is inside.
void TakeFrame(HWND hWnd, const QMargins& frame);

std::string Utf16ToUtf8(const char16_t* psz, int iLength = -1);
std::string Hex(uint32_t u);
std::string GuidText(const GUID& g);

} // namespace winax
