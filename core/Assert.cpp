#include "Assert.h"
#include "CPlatform.h"
#include "IFactory.h"
#include "IPlatform.h"
#include "Trace.h"
#include <cstdlib>

static IFactory* s_pAssertFactory = nullptr;

void SetAssertFactory(IFactory* pFactory)
{
    s_pAssertFactory = pFactory;
}

void FatalAssert(int iLine, const char* pSource)
{
    if (s_pAssertFactory) {
        if (IPlatform* pPlatform = s_pAssertFactory->GetPlatform())
            pPlatform->Log("Debug assert failed on line %d of %s.", iLine, pSource);
    }
    if (g_iTraceFlag)
        CS_DumpCallStack();
    // The run ends here, past the platform's own end: settings written before it still
    // reach their file.
    CPlatform::Instance()->FlushStore();
    std::_Exit(3);
}
