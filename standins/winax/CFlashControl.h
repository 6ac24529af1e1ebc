// A stand-in for the Flash control: it keeps the movie it is given and plays nothing.
#pragma once

#include "winax.h"

#include <string>

namespace winax {

class CFlashControl final : public IShockwaveFlash
{
public:
    CFlashControl();

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT put_Movie(BSTR bsPath) override;
    HRESULT Play() override;
    HRESULT get_Movie(BSTR* pbsPath) override;
    HRESULT put_Menu(VARIANT_BOOL bMenu) override;

    // The host window that shows the control, told of each movie it is given.
    void SetHost(HWND hHost);

private:
    ~CFlashControl();

    ULONG m_uRefs = 1;
    HWND m_hHost = nullptr;
    std::u16string m_sMovie;
    bool m_bPlaying = false;
    bool m_bMenu = true;
};

} // namespace winax
