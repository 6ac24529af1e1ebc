/*
 * Provides a Flash control that keeps a movie path in UTF-16, shows it on its host's widget and
 * plays nothing. Each property call passes through Enter, which journals it and can fail as a test
 * scripted with FailCall. The constructor and destructor keep the state's live-control count,
 * which LiveControls reports. AtlAxAttachControl and the host's WM_DESTROY call SetHost, so the
 * host's label follows the control it holds.
 */
#include "CFlashControl.h"

#include "CWinAxState.h"

#include <stdexcept>

namespace winax {

namespace {

// The error a control wrapper raises for a failing result.
class CControlError : public std::runtime_error
{
public:
    explicit CControlError(const std::string& sWhat) : std::runtime_error(sWhat) {}
};

// Journals the call; a failing one returns E_FAIL or throws, as the test asked.
HRESULT Enter(Op op, const std::string& sCall)
{
    // Fails counts this call even when it passes, so an nth-call rule counts every call of the op.
    // Throw mode raises CControlError carrying the call text; the other mode returns E_FAIL.
    CWinAxState& s = CWinAxState::Get();
    const auto fail = s.Fails(op);
    if (!fail) {
        s.Write("flash: " + sCall);
        return S_OK;
    }
    s.Write("flash: " + sCall + " -> failed");
    if (*fail == FailMode::Throw)
        throw CControlError(sCall);
    return E_FAIL;
}

} // namespace

CFlashControl::CFlashControl() { ++CWinAxState::Get().m_iLiveControls; }

CFlashControl::~CFlashControl()
{
    --CWinAxState::Get().m_iLiveControls;
    CWinAxState::Get().Write("flash: released");
}

// Only IUnknown and IShockwaveFlash are answered. Both give the same pointer and add a reference,
// which the caller must release.
HRESULT CFlashControl::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (!(riid == IID_IUnknown) && !(riid == IID_IShockwaveFlash))
        return E_NOINTERFACE;
    *ppv = static_cast<IShockwaveFlash*>(this);
    AddRef();
    return S_OK;
}

ULONG CFlashControl::AddRef() { return ++m_uRefs; }

// The count starts at 1 on construction, so the creator's single Release deletes the object.
// Returns the new count, which is 0 after deletion.
ULONG CFlashControl::Release()
{
    const ULONG u = --m_uRefs;
    if (u == 0)
        delete this;
    return u;
}

// A failing call leaves the movie unchanged. A null BSTR clears it. The length comes from
// SysStringLen, so embedded zeros are kept.
HRESULT CFlashControl::put_Movie(BSTR bsPath)
{
    const HRESULT hr = Enter(Op::PutMovie, "put_Movie " + Utf16ToUtf8(bsPath));
    if (SUCCEEDED(hr)) {
        m_sMovie = bsPath ? std::u16string(bsPath, SysStringLen(bsPath)) : std::u16string();
        if (CWinAxState::Get().IsLive(m_hHost))
            CWinAxState::Get().m_desktop.ShowMovie(m_hHost, m_sMovie);
    }
    return hr;
}

void CFlashControl::SetHost(HWND hHost)
{
    m_hHost = hHost;
    if (CWinAxState::Get().IsLive(hHost))
        CWinAxState::Get().m_desktop.ShowMovie(hHost, m_sMovie);
}

HRESULT CFlashControl::Play()
{
    const HRESULT hr = Enter(Op::Play, "Play");
    if (SUCCEEDED(hr))
        m_bPlaying = true;
    return hr;
}

// The out string is nulled before Enter, so a failing call leaves null behind. A read-back text
// set by SetMovieReadBack takes the place of the stored movie. The caller owns the returned
// string.
HRESULT CFlashControl::get_Movie(BSTR* pbsPath)
{
    if (!pbsPath)
        return E_POINTER;
    *pbsPath = nullptr;
    const HRESULT hr = Enter(Op::GetMovie, "get_Movie");
    if (FAILED(hr))
        return hr;
    const CWinAxState& s = CWinAxState::Get();
    *pbsPath = SysAllocString(s.m_bReadBackSet ? s.m_sReadBack.c_str() : m_sMovie.c_str());
    return S_OK;
}

// Any non-zero VARIANT_BOOL turns the menu on.
HRESULT CFlashControl::put_Menu(VARIANT_BOOL bMenu)
{
    const HRESULT hr = Enter(Op::PutMenu, std::string("put_Menu ") + (bMenu ? "1" : "0"));
    if (SUCCEEDED(hr))
        m_bMenu = bMenu != VARIANT_FALSE;
    return hr;
}

} // namespace winax
