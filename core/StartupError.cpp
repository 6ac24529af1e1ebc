#include "CFactory.h"

// Kept apart from CFactory so that every window can read it without the factory itself.
int g_iNetworkStartupError = 0;
