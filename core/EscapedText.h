#pragma once
#include <string>

// Text from outside (names, links, paths) as the log and the start-up box show it: control
// characters, bytes that are no UTF-8 and the invisible or bidirectional controls become
// escapes ("\x1b", "\u202e"); the rest stays as it is.
void AppendEscaped(std::string& sLine, const char* pText, int nLength);
std::string EscapedText(const std::string& sText);
