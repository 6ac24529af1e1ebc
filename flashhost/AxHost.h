// The state of the one movie window a process has at a time.
#pragma once

#include "AxLogSink.h"
#include "winax.h"

extern HINSTANCE g_hInst;
extern AxLogSink* g_pLogSink;
extern IShockwaveFlash* g_pFlash;
extern HWND g_hAxWnd;
// Set while the window is up after its creation, so only a window that got that far ends the run.
extern bool g_bWndCreated;

LRESULT CALLBACK SWFWinProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

template <typename... Args>
void AxLogTo(const AxLogSink* pSink, const char* pszFormat, Args... args)
{
    if (pSink && pSink->pfnLog)
        pSink->pfnLog(pSink->uUser, pszFormat, args...);
}

template <typename... Args>
void AxLog(const char* pszFormat, Args... args)
{
    AxLogTo(g_pLogSink, pszFormat, args...);
}
