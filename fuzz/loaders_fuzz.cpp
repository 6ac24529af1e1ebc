// libFuzzer harness of the smiley file and word list loaders (see CheckLoaders.cpp).
#include "FuzzMain.h"
KAVORIA_FUZZ_MAIN(Loaders, FuzzChecks::Setup())
