/*
 * Exports an unmangled entry point that returns the process-wide platform instance.
 */
#include "CPlatform.h"

extern "C" __attribute__((visibility("default"))) IPlatform* GetIPlatform()
{
    return CPlatform::Instance();
}
