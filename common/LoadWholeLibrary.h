#pragma once

#include <QString>

class QLibrary;

// Why the file at sPath cannot be mapped as a shared library of this build, or the
// empty text when it can: an ELF shared object of this word size, byte order and
// machine whose program headers and segments all lie within the file. The loader
// maps a segment as it stands, and touching a page past the end of a truncated file
// ends the process with a bus error.
QString ElfImageFault(const QString& sPath);

// Loads library whole: its file checked first, then every symbol it needs resolved
// at once, so a missing one refuses the load here rather than ending the process
// at its first call. False, with *pError set when given, when it cannot be had.
bool LoadWholeLibrary(QLibrary& library, QString* pError);
