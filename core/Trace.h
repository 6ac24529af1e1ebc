#pragma once
#include "IQuerna.h"

// Non-zero while verbose logging is on; starts at 1, the GUI manager may clear it.
extern int g_iTraceFlag;

// Enters and leaves a traced function with the tracing library while the flag is set.
class CTraceScope {
public:
    explicit CTraceScope(const char* pName) : m_pName(pName)
    {
        if (g_iTraceFlag)
            CS_EnterFunc(m_pName, &m_iFrame);
    }
    ~CTraceScope()
    {
        if (g_iTraceFlag)
            CS_LeaveFunc(m_pName);
    }
    CTraceScope(const CTraceScope&) = delete;
    CTraceScope& operator=(const CTraceScope&) = delete;
private:
    const char* m_pName;
    int m_iFrame = 0;
};

#define TRACE_FUNC(name) CTraceScope traceScope_(name)
