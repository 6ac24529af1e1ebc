#pragma once
// The entry points of one libFuzzer harness around one of FuzzChecks: a failed check
// aborts with its reason, so the fuzzer keeps the input.
#include "FuzzChecks.h"
#include <cstdio>
#include <cstdlib>

// Qt's libraries keep no frame pointers, so the frames the sanitizer records past an
// allocation's or a free's caller are guesses, nearly each a new entry in its stack
// store, which it never empties: a harness's memory grew by nearly a megabyte a second
// while coverage stood still. Two frames name the call and its caller; ASAN_OPTIONS can
// ask for more. A harness may add options of its own ahead of the include.
#ifndef KAVORIA_FUZZ_MORE_ASAN
#define KAVORIA_FUZZ_MORE_ASAN ""
#endif
#define KAVORIA_FUZZ_ASAN_OPTIONS                                                   \
    extern "C" const char* __asan_default_options()                                  \
    {                                                                                \
        return "malloc_context_size=2" KAVORIA_FUZZ_MORE_ASAN;                       \
    }

// Fontconfig keeps what it caches on the first text layout for the whole process.
#define KAVORIA_FUZZ_MAIN(check, setup)                                             \
    KAVORIA_FUZZ_ASAN_OPTIONS                                                        \
    extern "C" const char* __lsan_default_suppressions()                             \
    {                                                                                \
        return "leak:libfontconfig.so\n";                                            \
    }                                                                                \
    extern "C" int LLVMFuzzerInitialize(int* pArgc, char*** pArgv)                   \
    {                                                                                \
        (void)pArgc;                                                                 \
        (void)pArgv;                                                                 \
        setup;                                                                       \
        return 0;                                                                    \
    }                                                                                \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)        \
    {                                                                                \
        const std::string sFail = FuzzChecks::check(pData, nSize);                   \
        if (!sFail.empty()) {                                                        \
            std::fprintf(stderr, "%s: %s\n", #check, sFail.c_str());                \
            std::abort();                                                            \
        }                                                                            \
        return 0;                                                                    \
    }
