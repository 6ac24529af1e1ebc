#pragma once
#include <QFileDevice>
#include <QString>
#include <QStringList>

class QByteArray;

// Files the program keeps for the user (its settings, its desktop entry) are replaced only
// by a file that was wholly written and read back whole: a disk that fills up half-way
// leaves the old file as it was. Qt's own writers can report success for a write that
// did not fit, so the check is made on what reached the disk.
//
// A file the user keeps elsewhere behind a symbolic link (dotfiles in a repository) is
// written through: the link stays, its target gets the new content. Only a file is
// replaced: a device or a pipe, or a link to one, stays (root could replace /dev/null). A
// file or folder that its modes make read-only is not replaced, and root is held to that
// too: the system lets root write anything, so a file with no write bit for anyone is
// taken as read-only by intent. A replaced file keeps its owner and mode.
namespace StoredFile {

// The file a write of sPath changes: sPath itself, or where its symbolic links lead.
QString Target(const QString& sPath);

// A new, empty file beside sPath (same folder, so a rename can replace sPath), readable
// by its owner only; its path, or nothing when the folder takes no new file, or sPath is
// read-only or no file (a device, a pipe).
QString NewFileBeside(const QString& sPath);

// Flushes sPath to the disk; false when the disk reports a fault.
bool Sync(const QString& sPath);

// Whether sPath holds exactly aContent, as read from the disk.
bool Holds(const QString& sPath, const QByteArray& aContent);

// Puts sNew in the place of sPath (sNew must be beside it) and flushes the folder, so the
// change survives a power cut; sNew is removed when it cannot take the place. The new
// file takes the owner and mode of the one it replaces, or permissions when there is none.
bool Replace(const QString& sNew, const QString& sPath, QFileDevice::Permissions permissions);

// aContent written to a new file beside sPath, flushed to the disk and read back whole; the
// new file's path, or nothing (and no new file) when it did not fit.
QString WrittenBeside(const QString& sPath, const QByteArray& aContent);

// Writes aContent as the file sPath (through its links) by a file beside it: written,
// flushed, read back and compared, then renamed over it. On failure the file is as it was.
bool WriteWhole(const QString& sPath, const QByteArray& aContent, QFileDevice::Permissions permissions);

// What writes of sPath cut short by a kill or a power cut left beside it: new files that
// never took its place, their check links, Qt's files of them; their paths.
QStringList Leftovers(const QString& sPath);

} // namespace StoredFile
