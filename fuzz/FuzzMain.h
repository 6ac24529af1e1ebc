#pragma once
// The entry points of one libFuzzer harness around one of FuzzChecks: a failed check
// aborts with its reason, so the fuzzer keeps the input.
#include "FuzzChecks.h"
#include <cstdio>
#include <cstdlib>

// Fontconfig keeps what it caches on the first text layout for the whole process.
#define KAVORIA_FUZZ_MAIN(check, setup)                                             \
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
