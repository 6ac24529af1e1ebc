// libFuzzer harness of the skin style file (see CheckStyleSheet.cpp).
#include "FuzzMain.h"
KAVORIA_FUZZ_MAIN(StyleSheet, FuzzChecks::Setup())
