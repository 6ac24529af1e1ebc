// The control host window classes, attaching a control and the module object.
#include "CFlashControl.h"
#include "CWinAxState.h"

using winax::CWinAxState;
using winax::Op;

namespace {

// The control pointer is cleared before the release, so a message arriving during it sees no
// control. A Flash control is detached first so that it stops updating a widget that is going
// away. Every other message goes to the default procedure.
LRESULT CALLBACK HostWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_DESTROY && hWnd->pControl) {
        IUnknown* p = hWnd->pControl;
        hWnd->pControl = nullptr;
        if (auto* pFlash = dynamic_cast<winax::CFlashControl*>(p))
            pFlash->SetHost(nullptr);
        p->Release();
        return 0;
    }
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

// Compares class names exactly, case included, while class registration in CWinAxState looks names
// up in lower case.
bool IsHost(HWND hWnd) { return hWnd->sClass == "AtlAxWin71" || hWnd->sClass == "AtlAxWinLic71"; }

} // namespace

extern "C" {

BOOL AtlAxWinInit()
{
    CWinAxState& s = CWinAxState::Get();
    // A test can make this call fail through FailCall. The failure is journaled and no class is
    // registered. A second successful call changes nothing, because RegisterHostClass skips a name
    // it already knows.
    if (s.Fails(Op::AtlAxWinInit)) {
        s.Write("atl: AtlAxWinInit failed");
        return FALSE;
    }
    s.Write("atl: AtlAxWinInit");
    s.RegisterHostClass("AtlAxWin71", HostWindowProc);
    s.RegisterHostClass("AtlAxWinLic71", HostWindowProc);
    return TRUE;
}

HRESULT AtlAxAttachControl(IUnknown* pControl, HWND hWnd, IUnknown** ppContainer)
{
    CWinAxState& s = CWinAxState::Get();
    if (ppContainer)
        *ppContainer = nullptr;
    // The checks run in order (scripted failure, then null control, then a window that is not live
    // or not a host class), and the first that matches decides the code. *ppContainer is left null
    // even on success.
    HRESULT hr = S_OK;
    if (s.Fails(Op::AttachControl))
        hr = E_FAIL;
    else if (!pControl)
        hr = E_POINTER;
    else if (!s.IsLive(hWnd) || !IsHost(hWnd))
        hr = E_INVALIDARG;
    if (FAILED(hr)) {
        s.Write("atl: attach failed " + winax::Hex(uint32_t(hr)));
        return hr;
    }
    // The new control gets its reference before the old one is released, so attaching the same
    // control twice keeps it alive. The host then holds one reference, which WM_DESTROY drops.
    pControl->AddRef();
    if (hWnd->pControl) {
        if (auto* pOld = dynamic_cast<winax::CFlashControl*>(hWnd->pControl))
            pOld->SetHost(nullptr);
        hWnd->pControl->Release();
    }
    hWnd->pControl = pControl;
    if (auto* pFlash = dynamic_cast<winax::CFlashControl*>(pControl))
        pFlash->SetHost(hWnd);
    s.Write("atl: attach control to " + hWnd->sClass);
    return S_OK;
}

} // extern "C"

// Keeps only the instance handle and journals the call. The object map and the library id are
// ignored.
HRESULT CComModule::Init(_ATL_OBJMAP_ENTRY*, HINSTANCE hInstance, const GUID*)
{
    m_hInst = hInstance;
    CWinAxState::Get().Write("atl: module Init");
    return S_OK;
}

void CComModule::Term()
{
    m_hInst = nullptr;
    CWinAxState::Get().Write("atl: module Term");
}
