#pragma once
// What the test plug-ins share: their export and a plain-ASCII view of UTF-16 text for the log.
#include <string>

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

inline std::string Narrow(const char16_t* pText)
{
    std::string sText;
    for (; pText && *pText; ++pText)
        sText += *pText < 0x80 ? char(*pText) : '?';
    return sText;
}
