#pragma once
#include <QString>

// Desktop entries the machine's administrator installed (a package's): those in the
// "applications" folder of each system data folder ($XDG_DATA_DIRS), not the user's own.
namespace InstalledEntry {

// The path of an installed entry that hands the type to the program at sExecutable (its
// Exec names that program, by its path or by a command found on the PATH); nothing when
// no installed entry does.
QString HandlerFor(const QString& sMimeType, const QString& sExecutable);

} // namespace InstalledEntry
