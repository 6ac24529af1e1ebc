// libFuzzer harness of the windows under any sequence of service events (see CheckEvents.cpp).
#include "FuzzMain.h"
#include <sys/stat.h>
#include <vector>

namespace {

// Every input named on the command line is a file: a replay, where a history may be one of
// them. A fuzzing run names its corpus folders.
bool OnlyFiles(int iArgc, char** ppArgv)
{
    bool bAny = false;
    for (int i = 1; i < iArgc; ++i) {
        if (ppArgv[i][0] == '-')
            continue;
        struct stat info;
        if (stat(ppArgv[i], &info) != 0 || !S_ISREG(info.st_mode))
            return false;
        bAny = true;
    }
    return bAny;
}

// What every run of this harness needs, ahead of the command line's own flags, which win:
// no leak check after each input (the windows live on from input to input); the plain
// power schedule, as the entropic one's bookkeeping of the thousands of features a sequence
// touches cost more than a short sequence; and short inputs, a dozen steps or so: the
// windows live on, so a sequence's depth comes from their past, and each step into a real
// window costs, where a long input bought little coverage for its time.
char s_aNoLeaks[] = "-detect_leaks=0";
char s_aPlain[] = "-entropic=0";
char s_aShort[] = "-max_len=32";
std::vector<char*> s_aArgs;

void Prepare(int* pArgc, char*** pArgv)
{
    FuzzChecks::EventsTakeHistories(OnlyFiles(*pArgc, *pArgv));
    s_aArgs.assign(*pArgv, *pArgv + *pArgc);
    s_aArgs.insert(s_aArgs.begin() + 1, {s_aNoLeaks, s_aPlain, s_aShort});
    s_aArgs.push_back(nullptr);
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
