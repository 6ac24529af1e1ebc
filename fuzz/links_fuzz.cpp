// libFuzzer harness of "kavo://" links and the chat view's link routing (see CheckLinks.cpp).
#include "FuzzMain.h"
KAVORIA_FUZZ_MAIN(Links, FuzzChecks::Setup())
