#pragma once
#include "IQuerna.h"

// Non-zero while verbose logging is on; starts at 1, the GUI manager sets it at each pass.
extern int g_iTraceFlag;

// "NAME IN" or "NAME OUT" in the log, once the platform is up.
void TraceLogLine(const char* pName, bool bIn);

// Enters and leaves a traced function with the tracing library while the flag is set,
// and, unless quiet, logs the entry and the exit. A scope entered leaves, whatever the
// flag has become meanwhile.
class CTraceScope {
public:
    CTraceScope(const char* pName, bool bLogged) : m_pName(pName), m_bEntered(g_iTraceFlag != 0), m_bLogged(bLogged)
    {
        if (!m_bEntered)
            return;
        CS_EnterFunc(m_pName, &m_iFrame);
        if (m_bLogged)
            TraceLogLine(m_pName, true);
    }
    ~CTraceScope()
    {
        if (!m_bEntered)
            return;
        if (m_bLogged)
            TraceLogLine(m_pName, false);
        CS_LeaveFunc(m_pName);
    }
    CTraceScope(const CTraceScope&) = delete;
    CTraceScope& operator=(const CTraceScope&) = delete;
private:
    const char* m_pName;
    bool m_bEntered;
    bool m_bLogged;
    int m_iFrame = 0;
};

#define TRACE_FUNC(name) CTraceScope traceScope_(name, true)
// For functions run for every event, line or row, and those that log their own IN
// and OUT: traced, never logged by the scope.
#define TRACE_FUNC_QUIET(name) CTraceScope traceScope_(name, false)
