// The control's UTF-16 text in the forms the log takes.
#pragma once

#include "winax.h"

#include <string>

// 8-bit text of the local code page, for "%s".
std::string AxToLocal8Bit(const OLECHAR* psz);
// The platform's wide text, for "%S".
std::wstring AxToWide(const OLECHAR* psz);

// Owns a string the control hands out or is handed.
class CAxBstr
{
public:
    CAxBstr() = default;
    explicit CAxBstr(const OLECHAR* psz) : m_bs(SysAllocString(psz)) {}
    ~CAxBstr() { SysFreeString(m_bs); }
    CAxBstr(const CAxBstr&) = delete;
    CAxBstr& operator=(const CAxBstr&) = delete;

    BSTR Get() const { return m_bs; }
    BSTR* Out() { SysFreeString(m_bs); m_bs = nullptr; return &m_bs; }
    const OLECHAR* Text() const { return m_bs ? m_bs : u""; }

private:
    BSTR m_bs = nullptr;
};
