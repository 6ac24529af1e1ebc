// The calling thread's message queue and the scripted input that feeds it.
#include "CWinAxState.h"

using winax::CScriptedInput;
using winax::CWinAxState;
using winax::Op;
using winax::SendSize;
using winax::ThisThread;

namespace {

// A null hWnd matches any window, and a 0,0 range matches any message; otherwise the range is
// inclusive at both ends.
bool Matches(const MSG& m, HWND hWnd, UINT uMin, UINT uMax)
{
    if (hWnd && m.hwnd != hWnd)
        return false;
    return (uMin == 0 && uMax == 0) || (m.message >= uMin && m.message <= uMax);
}

bool TakeQueued(MSG* pMsg, HWND hWnd, UINT uMin, UINT uMax, bool bRemove)
{
    winax::CThreadState& t = ThisThread();
    for (auto it = t.dqMessages.begin(); it != t.dqMessages.end(); ++it) {
        if (Matches(*it, hWnd, uMin, uMax)) {
            *pMsg = *it;
            if (bRemove)
                t.dqMessages.erase(it);
            return true;
        }
    }
    // The quit flag lives outside the queue and ignores hWnd; it is delivered only when no queued
    // message passes the filter, so earlier posts are taken first.
    const bool bQuitWanted = (uMin == 0 && uMax == 0) || (WM_QUIT >= uMin && WM_QUIT <= uMax);
    if (t.bQuit && bQuitWanted) {
        *pMsg = MSG{nullptr, WM_QUIT, WPARAM(t.iQuitCode), 0, 0, {0, 0}};
        // A peek without PM_REMOVE leaves the quit pending.
        if (bRemove)
            t.bQuit = false;
        return true;
    }
    return false;
}

} // namespace

extern "C" {

BOOL GetMessageA(MSG* pMsg, HWND hWnd, UINT uFilterMin, UINT uFilterMax)
{
    CWinAxState& s = CWinAxState::Get();
    if (!pMsg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    s.m_desktop.Idle();
    if (s.Fails(Op::GetMessage)) {
        s.Write("getmessage: error");
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // Each pass either returns a matching queued message or consumes one scripted input, which may
    // post a message that the next pass finds; the loop leaves only with a message or with -1.
    for (;;) {
        if (TakeQueued(pMsg, hWnd, uFilterMin, uFilterMax, true))
            return pMsg->message == WM_QUIT ? FALSE : TRUE;
        // With no scripted input and the desktop active, a true Wait sends the loop back to look
        // at the queue again.
        if (s.m_dqInputs.empty() && s.m_desktop.Active() && s.m_desktop.Wait())
            continue;
        if (s.m_dqInputs.empty()) {
            // A test that scripts the user and gave too little input must not hang (one that never
            // reset the layer ends in the desktop's wait, CDesktop::NoUserInTest).
            s.Write("getmessage: no input");
            SetLastError(ERROR_INVALID_PARAMETER);
            return -1;
        }
        CScriptedInput in = std::move(s.m_dqInputs.front());
        s.m_dqInputs.pop_front();
        // The target is looked up anew for each input, so a window created by an earlier input is
        // the one reached.
        HWND hTop = s.NewestTopLevel();
        switch (in.eKind) {
        case CScriptedInput::Close:
            s.Write("input: close");
            if (hTop)
                PostMessageA(hTop, WM_CLOSE, 0, 0);
            break;
        case CScriptedInput::Resize:
            s.Write("input: resize " + std::to_string(in.iA) + "x" + std::to_string(in.iB));
            if (hTop) {
                // The scripted size is the outer size; SendSize reports the client size with the
                // frame taken off.
                hTop->cx = in.iA;
                hTop->cy = in.iB;
                SendSize(hTop);
            }
            break;
        case CScriptedInput::Quit:
            s.Write("input: quit");
            // Only the flag is set; the next pass returns WM_QUIT, which makes GetMessageA return
            // FALSE.
            PostQuitMessage(in.iA);
            break;
        case CScriptedInput::MessageError:
            s.Write("getmessage: error");
            SetLastError(ERROR_INVALID_PARAMETER);
            return -1;
        case CScriptedInput::Call:
            if (in.fn)
                in.fn();
            break;
        }
    }
}

BOOL PeekMessageA(MSG* pMsg, HWND hWnd, UINT uFilterMin, UINT uFilterMax, UINT uRemove)
{
    if (!pMsg)
        return FALSE;
    // Peeking never consumes scripted input, so a scripted test only sees what was already posted.
    CWinAxState& s = CWinAxState::Get();
    if (s.m_desktop.Active()) {
        s.m_desktop.Look();
        s.m_desktop.Idle();
    }
    return TakeQueued(pMsg, hWnd, uFilterMin, uFilterMax, (uRemove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageA(const MSG* pMsg)
{
    if (!pMsg || !CWinAxState::Get().IsLive(pMsg->hwnd))
        return 0;
    return pMsg->hwnd->pfnProc(pMsg->hwnd, pMsg->message, pMsg->wParam, pMsg->lParam);
}

BOOL PostMessageA(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // A null hWnd is queued as a thread message without any liveness check.
    if (hWnd && !CWinAxState::Get().IsLive(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    ThisThread().dqMessages.push_back(MSG{hWnd, uMsg, wParam, lParam, 0, {0, 0}});
    return TRUE;
}

void PostQuitMessage(int iExitCode)
{
    CWinAxState::Get().Write("quit: " + std::to_string(iExitCode));
    ThisThread().bQuit = true;
    ThisThread().iQuitCode = iExitCode;
}

} // extern "C"
