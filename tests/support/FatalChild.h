#pragma once
#include <QString>

// Fatal assertions end the process, so a suite checks them in a second run of itself.
// The suite's main calls IsFatalChild() first and, when true, runs the fatal step after
// AnnounceChildFolder(); the test calls FatalChildLog() and looks at what was logged.
bool IsFatalChild();
void AnnounceChildFolder(const QString& sFolder);
// The log of the child, or an empty text when it did not end with exit code 3.
QString FatalChildLog();
