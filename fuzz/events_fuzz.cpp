// libFuzzer harness of the windows under any sequence of service events (see CheckEvents.cpp).
#include "FuzzMain.h"
KAVORIA_FUZZ_MAIN(Events, FuzzChecks::EventsSetup())
