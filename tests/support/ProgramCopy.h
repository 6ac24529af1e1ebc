#pragma once
#include <QString>

// Copies the built program and its libraries into a folder of the test's own, so that
// parallel suites never share a log; returns false when something could not be copied.
bool CopyProgram(const QString& sFolder);
