#pragma once

// A message box with no owner window, usable before the GUI manager runs.
void ShowSystemError(const char* pText, const char* pCaption);
