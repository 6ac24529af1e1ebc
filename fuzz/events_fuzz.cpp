// libFuzzer harness of the windows under any sequence of service events (see CheckEvents.cpp).
// Every window built allocates thousands of blocks: a smaller quarantine still outlives
// a step's frees and hands out memory still in the cache.
#define KAVORIA_FUZZ_MORE_ASAN ":quarantine_size_mb=16"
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
