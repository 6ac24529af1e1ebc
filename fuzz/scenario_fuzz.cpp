// libFuzzer harness of the embedded service's scenario text (see CheckScenario.cpp).
#include "FuzzMain.h"
KAVORIA_FUZZ_MAIN(Scenario, (void)0)
