// libFuzzer harness of the windows under any sequence of service events (see CheckEvents.cpp).
#include "FuzzMain.h"
KAVORIA_FUZZ_MAIN(Events, FuzzChecks::EventsSetup())

// Every window built allocates thousands of blocks; keeping thirty frames of each made the
// sanitizer's stack store the largest cost of a long run, and a slower one as it filled.
// Five frames still name where freed memory came from; ASAN_OPTIONS can ask for more.
extern "C" const char* __asan_default_options()
{
    return "malloc_context_size=5";
}
