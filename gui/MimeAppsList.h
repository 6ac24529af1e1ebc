#pragma once
#include <QString>

// The user's choice of default applications: the "mimeapps.list" file of the
// freedesktop association rules, which desktops and browsers consult to open a file
// type or a link scheme.
namespace MimeAppsList {

// Makes the desktop entry the default for the type in the list file, unless the file
// already names a default for it; every other line stays as it was. False when the
// file was to change and could not be written.
bool SetDefaultIfUnset(const QString& sFile, const QString& sMimeType, const QString& sDesktopEntry);

} // namespace MimeAppsList
