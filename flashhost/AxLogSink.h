// What an outside caller of lumbra needs: the log record it hands in and the one export.
#pragma once

#include <cstddef>
#include <cstdint>

// Called as log(user value, printf-style format, arguments...); the result is ignored.
typedef int (*AxLogFn)(uint32_t uUser, const char* pszFormat, ...);

struct AxLogSink {
    uint32_t uUser; // handed back unchanged as the first argument of every log call
    AxLogFn pfnLog;
};
// 8 bytes where pointers have 32 bits; the pointer keeps its natural alignment where they are wider.
static_assert(offsetof(AxLogSink, uUser) == 0);
static_assert(offsetof(AxLogSink, pfnLog) == sizeof(void*));
static_assert(sizeof(AxLogSink) == 2 * sizeof(void*));

#define LUMBRA_EXPORT __attribute__((visibility("default")))

// Opens the movie window and returns 0 once it has closed or could not be made.
extern "C" LUMBRA_EXPORT int CreateAxWindow(AxLogSink* pSink);
