/*
 * Converts the control's UTF-16 text into the log's two text forms: local code-page bytes and the
 * platform's wide characters.
 */
#include "AxText.h"

std::string AxToLocal8Bit(const OLECHAR* psz)
{
    if (!psz)
        return {};
    // With length -1 the size counts the terminating null.
    const int iSize = WideCharToMultiByte(CP_ACP, 0, psz, -1, nullptr, 0, nullptr, nullptr);
    if (iSize <= 0)
        return {};
    std::string s(size_t(iSize), '\0');
    if (WideCharToMultiByte(CP_ACP, 0, psz, -1, s.data(), iSize, nullptr, nullptr) <= 0)
        return {};
    // Drops that terminator, which the -1 length also wrote.
    s.resize(s.find('\0') == std::string::npos ? s.size() : s.find('\0'));
    return s;
}

std::wstring AxToWide(const OLECHAR* psz)
{
    std::wstring s;
    for (; psz && *psz; ++psz) {
        uint32_t c = *psz;
        if constexpr (sizeof(wchar_t) >= 4) {
            if (c >= 0xD800 && c <= 0xDBFF && psz[1] >= 0xDC00 && psz[1] <= 0xDFFF) {
                // E.g. 0xD83D, 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (psz[1] - 0xDC00);
                ++psz;
            } else if (c >= 0xD800 && c <= 0xDFFF) {
                c = 0xFFFD; // half a pair cannot stand alone in wide text
            }
        }
        s += wchar_t(c);
    }
    return s;
}
