// Stand-in for the call-tracing library: a per-thread call stack that it can dump
// through the text sink it was given.
#include "IQuerna.h"
#include <atomic>
#include <string>
#include <vector>

namespace {
std::atomic<CS_TextSink> s_pSink{nullptr};
thread_local std::vector<const char*> t_aStack;
}

extern "C" {

void CS_Init(CS_TextSink pSink)
{
    s_pSink = pSink;
}

void CS_EnterFunc(const char* pName, int* pFrame)
{
    if (pFrame)
        *pFrame = int(t_aStack.size());
    t_aStack.push_back(pName);
}

void CS_LeaveFunc(const char* pName)
{
    // Unwind to the matching entry, so a missed leave cannot corrupt the rest.
    for (size_t i = t_aStack.size(); i > 0; --i) {
        if (t_aStack[i - 1] == pName || std::string(t_aStack[i - 1] ? t_aStack[i - 1] : "") == (pName ? pName : "")) {
            t_aStack.resize(i - 1);
            return;
        }
    }
}

void CS_DumpCallStack()
{
    CS_TextSink pSink = s_pSink;
    if (!pSink)
        return;
    std::string sText = "Call stack:";
    for (size_t i = t_aStack.size(); i > 0; --i) {
        sText += "\n  ";
        sText += t_aStack[i - 1] ? t_aStack[i - 1] : "?";
    }
    pSink(sText.c_str());
}

void CS_DeInit()
{
    s_pSink = nullptr;
}

}
