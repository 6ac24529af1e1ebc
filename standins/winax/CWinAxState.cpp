/*
 * Holds the layer's state for the whole process, the state of each thread, text helpers and the
 * calls a test uses to steer the layer. Get hands out one static instance and ThisThread one
 * instance per thread. A test calls Reset first, then scripts failures, box answers and inputs
 * that the layer consumes later, and reads back with Journal what the layer wrote. Windows are
 * held in m_vWindows, and an HWND is the raw pointer to one of them, so IsLive finds a handle by
 * comparing pointers and never dereferences one that is not in the list.
 */
#include "CWinAxState.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace winax {

CWinAxState& CWinAxState::Get()
{
    static CWinAxState s;
    return s;
}

CThreadState& ThisThread()
{
    thread_local CThreadState s;
    return s;
}

std::optional<FailMode> CWinAxState::Fails(Op op)
{
    // The count goes up before the rule is looked up, so every call of the op since the last Reset
    // is counted, failing or not. With iNth 0 every call fails. Otherwise only the call whose
    // count equals iNth fails: with iNth 2, the first call (count 1) passes, the second fails and
    // the third passes.
    const int iCall = ++m_mapCalls[op];
    const auto it = m_mapFailures.find(op);
    if (it == m_mapFailures.end() || (it->second.iNth != 0 && it->second.iNth != iCall))
        return std::nullopt;
    return it->second.eMode;
}

// A handle that is in the list reports its bAlive flag, and one that is not in it reports false.
bool CWinAxState::IsLive(HWND hWnd) const
{
    if (!hWnd)
        return false;
    for (const auto& p : m_vWindows)
        if (p.get() == hWnd)
            return p->bAlive;
    return false;
}

// Walks from the newest end, so the most recently created top-level window that is still alive
// wins. Child windows are skipped.
HWND CWinAxState::NewestTopLevel() const
{
    for (auto it = m_vWindows.rbegin(); it != m_vWindows.rend(); ++it)
        if ((*it)->bAlive && !(*it)->hParent)
            return it->get();
    return nullptr;
}

// The byte is cast to unsigned char so that tolower stays defined for bytes above 0x7F. Class
// names are stored and found in this lowered form, which makes lookup ignore case.
std::string CWinAxState::Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

CRegisteredClass* CWinAxState::FindClass(const std::string& sName)
{
    const auto it = m_mapClasses.find(Lower(sName));
    return it == m_mapClasses.end() ? nullptr : &it->second;
}

// A name that is already registered, in any case, keeps its first registration and atom. New
// classes get atoms in the order they are registered.
void CWinAxState::RegisterHostClass(const char* pszName, WNDPROC pfnProc)
{
    if (FindClass(pszName))
        return;
    CRegisteredClass& c = m_mapClasses[Lower(pszName)];
    c.sName = pszName;
    c.wc.cbSize = sizeof(WNDCLASSEXA);
    c.wc.lpfnWndProc = pfnProc;
    c.wc.lpszClassName = c.sName.c_str();
    c.atom = m_iNextAtom++;
}

// A negative length means the text runs to its terminating zero. A pair such as 0xD83D 0xDE00
// gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is written as the four bytes F0 9F 98 80.
std::string Utf16ToUtf8(const char16_t* psz, int iLength)
{
    std::string s;
    if (!psz)
        return s;
    const size_t n = iLength < 0 ? std::char_traits<char16_t>::length(psz) : size_t(iLength);
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = psz[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && psz[i + 1] >= 0xDC00 && psz[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (psz[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD; // a lone half of a pair
        }
        if (c < 0x80) {
            s += char(c);
        } else if (c < 0x800) {
            s += char(0xC0 | (c >> 6));
            s += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            s += char(0xE0 | (c >> 12));
            s += char(0x80 | ((c >> 6) & 0x3F));
            s += char(0x80 | (c & 0x3F));
        } else {
            s += char(0xF0 | (c >> 18));
            s += char(0x80 | ((c >> 12) & 0x3F));
            s += char(0x80 | ((c >> 6) & 0x3F));
            s += char(0x80 | (c & 0x3F));
        }
    }
    return s;
}

std::string Hex(uint32_t u)
{
    char sz[16];
    // Lower-case hex without padding, so E_FAIL (0x80004005) becomes "0x80004005".
    std::snprintf(sz, sizeof sz, "0x%x", u);
    return sz;
}

std::string GuidText(const GUID& g)
{
    char sz[48];
    std::snprintf(sz, sizeof sz, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return sz;
}

// What a test steers

void Reset(Input input)
{
    // Input::Scripted makes the layer steered, and any other input leaves it taken but not
    // steered, with the user at the display. Only top-level widgets are deleted, since child
    // widgets go with their Qt parents. This happens before the window list is cleared. Only the
    // calling thread's state is reset.
    CWinAxState& s = CWinAxState::Get();
    s.m_desktop.Steer(input == Input::Scripted);
    for (const auto& p : s.m_vWindows)
        if (!p->hParent)
            delete p->pWidget.data();
    s.m_vJournal.clear();
    s.m_mapFailures.clear();
    s.m_mapCalls.clear();
    s.m_dqBoxAnswers.clear();
    s.m_dqInputs.clear();
    s.m_vWindows.clear();
    s.m_iScreenWidth = 1024;
    s.m_iScreenHeight = 768;
    s.m_bControlInstalled = true;
    s.m_bReadBackSet = false;
    s.m_sReadBack.clear();
    ThisThread() = CThreadState();
}

// Reset keeps class registrations. This call drops them, so the next AtlAxWinInit registers the
// host classes again.
void ForgetClasses() { CWinAxState::Get().m_mapClasses.clear(); }

// Returns a copy, so later writes do not change what the test holds.
std::vector<std::string> Journal() { return CWinAxState::Get().m_vJournal; }

void Note(const std::string& sEntry) { CWinAxState::Get().Write(sEntry); }

// There is one rule per op, and a later call replaces an earlier one. The call counts that Fails
// keeps are left as they are.
void FailCall(Op op, int iNth, FailMode mode) { CWinAxState::Get().m_mapFailures[op] = CFailure{iNth, mode}; }

void ScriptBoxAnswer(int iAnswer) { CWinAxState::Get().m_dqBoxAnswers.push_back(iAnswer); }

void ScriptClose() { CWinAxState::Get().m_dqInputs.push_back({CScriptedInput::Close, 0, 0, {}}); }

void ScriptResize(int cx, int cy) { CWinAxState::Get().m_dqInputs.push_back({CScriptedInput::Resize, cx, cy, {}}); }

void ScriptQuit(int iExitCode)
{
    CWinAxState::Get().m_dqInputs.push_back({CScriptedInput::Quit, iExitCode, 0, {}});
}

void ScriptMessageError() { CWinAxState::Get().m_dqInputs.push_back({CScriptedInput::MessageError, 0, 0, {}}); }

void ScriptCall(std::function<void()> fn)
{
    CWinAxState::Get().m_dqInputs.push_back({CScriptedInput::Call, 0, 0, std::move(fn)});
}

void SetScreenSize(int cx, int cy)
{
    CWinAxState::Get().m_iScreenWidth = cx;
    CWinAxState::Get().m_iScreenHeight = cy;
}

void SetControlInstalled(bool bInstalled) { CWinAxState::Get().m_bControlInstalled = bInstalled; }

void SetMovieReadBack(const std::u16string& sPath)
{
    CWinAxState::Get().m_bReadBackSet = true;
    CWinAxState::Get().m_sReadBack = sPath;
}

int LiveWindows()
{
    const auto& v = CWinAxState::Get().m_vWindows;
    return int(std::count_if(v.begin(), v.end(), [](const auto& p) { return p->bAlive; }));
}

int LiveControls() { return CWinAxState::Get().m_iLiveControls; }

int LiveStrings() { return CWinAxState::Get().m_iLiveStrings; }

int ComDepth() { return ThisThread().iComDepth; }

bool QuitPending() { return ThisThread().bQuit; }

int QueuedMessages() { return int(ThisThread().dqMessages.size()); }

std::optional<WindowInfo> Describe(HWND hWnd)
{
    if (!CWinAxState::Get().IsLive(hWnd))
        return std::nullopt;
    // A dead or unknown handle gives nothing. A live one gives a copy of its WindowInfo part.
    return static_cast<const WindowInfo&>(*hWnd);
}

} // namespace winax
