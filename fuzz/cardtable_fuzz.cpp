// libFuzzer harness of the euchre card table's message handling (see CheckCardTable.cpp).
#include "CheckCardTable.h"
#include "FuzzMain.h"

#include <cstdio>
#include <cstdlib>

KAVORIA_FUZZ_ASAN_OPTIONS

extern "C" const char* __lsan_default_suppressions()
{
    // Fontconfig keeps what it caches on the first text layout for the whole process.
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzChecks::CardTableSetup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const std::string sFail = FuzzChecks::CardTable(pData, nSize);
    if (!sFail.empty()) {
        std::fprintf(stderr, "CardTable: %s\n", sFail.c_str());
        std::abort();
    }
    return 0;
}
