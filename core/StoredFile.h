#pragma once
#include <QFileDevice>
#include <QString>

class QByteArray;

// Files the program keeps for the user (its settings, its desktop entry) are replaced only
// by a file that was wholly written and read back whole: a disk that fills up half-way
// leaves the old file as it was. Qt's own writers can report success for a write that
// did not fit, so the check is made on what reached the disk.
namespace StoredFile {

// A new, empty file beside sPath (same folder, so a rename can replace sPath), readable
// by its owner only; its path, or nothing when the folder takes no new file.
QString NewFileBeside(const QString& sPath);

// Flushes sPath to the disk; false when the disk reports a fault.
bool Sync(const QString& sPath);

// Whether sPath holds exactly aContent, as read from the disk.
bool Holds(const QString& sPath, const QByteArray& aContent);

// Puts sNew in the place of sPath (sNew must be beside it) and flushes the folder, so the
// change survives a power cut; sNew is removed when it cannot take the place.
bool Replace(const QString& sNew, const QString& sPath, QFileDevice::Permissions permissions);

// aContent written to a new file beside sPath, flushed to the disk and read back whole; the
// new file's path, or nothing (and no new file) when it did not fit.
QString WrittenBeside(const QString& sPath, const QByteArray& aContent);

// Writes aContent as the file sPath through a file beside it: written, flushed, read back
// and compared, then renamed over sPath. On failure sPath is as it was.
bool WriteWhole(const QString& sPath, const QByteArray& aContent, QFileDevice::Permissions permissions);

} // namespace StoredFile
