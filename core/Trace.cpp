#include "Trace.h"
#include "TraceSink.h"
#include "CPlatform.h"

int g_iTraceFlag = 1;

// Tracing text reaches the log once the platform is up; before that it is dropped.
void TraceTextSink(const char* pText)
{
    CPlatform* pPlatform = CPlatform::Instance();
    if (pPlatform->IsReady() && pText)
        pPlatform->LogText(pText);
}

void TraceLogLine(const char* pName, bool bIn)
{
    CPlatform* pPlatform = CPlatform::Instance();
    if (pPlatform->IsReady() && pName)
        pPlatform->Log("%s %s", pName, bIn ? "IN" : "OUT");
}
