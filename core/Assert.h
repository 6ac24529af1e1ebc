#pragma once

class IFactory;

// Where the fatal assertion finds the log: the factory the GUI manager was given.
void SetAssertFactory(IFactory* pFactory);

// Logs "Debug assert failed on line %d of %s.", dumps the call stack when tracing,
// and ends the process with exit code 3 without any clean-up.
[[noreturn]] void FatalAssert(int iLine, const char* pSource);

#define KAVO_ASSERT_AT(cond, line, source) \
    do { if (!(cond)) FatalAssert((line), (source)); } while (0)
#define KAVO_ASSERT(cond, source) KAVO_ASSERT_AT(cond, __LINE__, source)
