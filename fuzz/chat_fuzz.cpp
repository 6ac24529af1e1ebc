// libFuzzer harness of the chat text road and the chat view (see CheckChat.cpp).
#include "FuzzMain.h"
KAVORIA_FUZZ_MAIN(Chat, FuzzChecks::Setup())
