#pragma once

// Receives the tracing library's text and writes it to the log as it stands.
void TraceTextSink(const char* pText);
