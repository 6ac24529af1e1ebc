// libFuzzer harness of the record field texts (see CheckFieldText.cpp).
#include "FuzzMain.h"
KAVORIA_FUZZ_MAIN(FieldText, (void)0)
