#include "EscapedText.h"
#include <cstdio>

namespace {

// The code point of the UTF-8 sequence at p (at most n bytes) and its length; 0 when
// the bytes there are no whole, shortest sequence.
int DecodeUtf8(const unsigned char* p, int n, char32_t* pCode)
{
    const unsigned char b = p[0];
    int nLength = 0;
    char32_t code = 0;
    if (b >= 0xC2 && b <= 0xDF) {
        nLength = 2;
        code = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        nLength = 3;
        code = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        nLength = 4;
        code = b & 0x07;
    } else {
        return 0;
    }
    if (nLength > n)
        return 0;
    for (int i = 1; i < nLength; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    if ((nLength == 3 && code < 0x800) || (nLength == 4 && (code < 0x10000 || code > 0x10FFFF))
        || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    *pCode = code;
    return nLength;
}

// Characters that act on a terminal or a viewer rather than show: C1 controls (CSI and
// NEL among them), the bidirectional controls, the line and paragraph separators, and the
// invisible ones that would make two names that read alike differ (zero-width spaces and
// joiners, word joiner, invisible operators, byte order mark).
bool IsHiddenControl(char32_t code)
{
    return (code >= 0x80 && code <= 0x9F) || code == 0x061C || (code >= 0x200B && code <= 0x200F)
           || (code >= 0x2028 && code <= 0x202E) || (code >= 0x2060 && code <= 0x2064)
           || (code >= 0x2066 && code <= 0x2069) || code == 0xFEFF;
}

} // namespace

// Outside text reaches the log too (links, names, chat): a control character in it
// would drive the terminal or viewer that shows the log, so it is written as an escape.
void AppendEscaped(std::string& sLine, const char* pText, int nLength)
{
    const auto* p = reinterpret_cast<const unsigned char*>(pText);
    char aEscape[12];
    for (int i = 0; i < nLength;) {
        const unsigned char b = p[i];
        if (b >= 0x20 && b < 0x7F) {
            sLine += char(b);
            ++i;
            continue;
        }
        if (b == '\t') {
            sLine += '\t';
            ++i;
            continue;
        }
        char32_t code = 0;
        const int nSequence = b >= 0x80 ? DecodeUtf8(p + i, nLength - i, &code) : 0;
        if (nSequence == 0) {
            std::snprintf(aEscape, sizeof(aEscape), "\\x%02x", unsigned(b));
            sLine += aEscape;
            ++i;
        } else if (IsHiddenControl(code)) {
            std::snprintf(aEscape, sizeof(aEscape), "\\u%04x", unsigned(code));
            sLine += aEscape;
            i += nSequence;
        } else {
            sLine.append(pText + i, size_t(nSequence));
            i += nSequence;
        }
    }
}


std::string EscapedText(const std::string& sText)
{
    std::string sEscaped;
    AppendEscaped(sEscaped, sText.data(), int(sText.size()));
    return sEscaped;
}
