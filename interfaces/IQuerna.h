/*
 * C-linkage call tracing: a text sink set at init, enter and leave markers, stack dumps.
 */
#pragma once

// The call-tracing library.
extern "C" {
typedef void (*CS_TextSink)(const char* pText);
void CS_Init(CS_TextSink pSink);
void CS_EnterFunc(const char* pName, int* pFrame);
void CS_LeaveFunc(const char* pName);
void CS_DumpCallStack();
void CS_DeInit();
}
