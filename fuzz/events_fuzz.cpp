// libFuzzer harness of the windows under any sequence of service events (see CheckEvents.cpp).
#include "FuzzMain.h"
#include <vector>

namespace {

std::vector<char*> s_aArgs;

void Prepare(int* pArgc, char*** pArgv)
{
    FuzzChecks::SEventsCommand command = FuzzChecks::EventsCommand(*pArgc, *pArgv);
    FuzzChecks::EventsTakeHistories(command.bHistories);
    s_aArgs = std::move(command.aArgs);
    *pArgc = int(s_aArgs.size()) - 1;
    *pArgv = s_aArgs.data();
}

} // namespace

KAVORIA_FUZZ_MAIN(Events, FuzzChecks::EventsSetup(); Prepare(pArgc, pArgv))

// Every window built allocates thousands of blocks. Qt's own libraries keep no frame
// pointers, so the frames past an allocation's caller are guesses, each a new entry in the
// sanitizer's stack store: the store became the largest cost of a long run, and a slower
// one as it filled. Two frames name the allocation and its caller. A smaller quarantine
// still outlives a step's frees and hands out memory still in the cache. ASAN_OPTIONS can
// ask for more of either.
extern "C" const char* __asan_default_options()
{
    return "malloc_context_size=2:quarantine_size_mb=16";
}
