// libFuzzer harness for CPayload: the input fills a payload and chooses a
// sequence of reads, skips, writes and nested-payload operations, each checked
// against a model (see PayloadScript.h). Built by build.sh, not by CMake.

#include "FuzzMain.h"
#include "PayloadScript.h"

#include <cstdio>
#include <cstdlib>

KAVORIA_FUZZ_ASAN_OPTIONS

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string sFail = PayloadScript::Run(data, size);
    if (!sFail.empty()) {
        std::fprintf(stderr, "payload_fuzz: %s\n", sFail.c_str());
        std::abort();
    }
    return 0;
}
