#include "StoredFile.h"
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Calls that a signal may cut short are made again.
template <typename F>
auto Retried(F call)
{
    auto result = call();
    while (result < 0 && errno == EINTR)
        result = call();
    return result;
}

bool SyncFolder(const QString& sFolder)
{
    const int fd = Retried([&] { return ::open(QFile::encodeName(sFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0)
        return false;
    // Some file systems take no flush of a folder; the rename has happened all the same.
    const bool bSynced = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    ::close(fd);
    return bSynced;
}

// The names of new files beside sPath begin so (and their check links, and Qt's own
// files while it writes one).
QString NewFilePrefix(const QString& sPath)
{
    return QLatin1Char('.') + QFileInfo(sPath).fileName() + QStringLiteral(".new-");
}

QString Folder(const QString& sPath)
{
    const qsizetype iSlash = sPath.lastIndexOf(QLatin1Char('/'));
    return iSlash <= 0 ? QStringLiteral("/") : sPath.left(iSlash);
}

// Whether this user may write aPath as the system sees it (a file; a folder to make and
// remove entries in), and whether anyone at all may by its modes: root may write a
// read-only file, but it was made so for a reason.
bool MayWrite(const QByteArray& aPath, bool bFolder)
{
    struct stat st;
    return ::faccessat(AT_FDCWD, aPath.constData(), bFolder ? W_OK | X_OK : W_OK, AT_EACCESS) == 0
           && ::stat(aPath.constData(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

// Gives the new file the owner and mode of the file it replaces. Only root may give a
// file away; a group of the user's own is kept all the same.
bool TakeOwnerAndMode(const QByteArray& aNew, const struct stat& old)
{
    const int fd = Retried([&] { return ::open(aNew.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC); });
    if (fd < 0)
        return false;
    struct stat st;
    bool bSet = ::fstat(fd, &st) == 0;
    if (bSet && (st.st_uid != old.st_uid || st.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        const int iGroupKept = ::fchown(fd, uid_t(-1), old.st_gid);
        Q_UNUSED(iGroupKept);
    }
    bSet = bSet && ::fchmod(fd, old.st_mode & 07777) == 0;
    return ::close(fd) == 0 && bSet;
}

} // namespace

QString StoredFile::Target(const QString& sPath)
{
    QString sTarget = QDir::isAbsolutePath(sPath) ? sPath : QDir::currentPath() + QLatin1Char('/') + sPath;
    // As many links as the system follows in one path.
    for (int i = 0; i < 40; ++i) {
        char aLink[PATH_MAX];
        const ssize_t n = ::readlink(QFile::encodeName(sTarget).constData(), aLink, sizeof(aLink));
        if (n <= 0 || size_t(n) >= sizeof(aLink))
            break; // not a link, or none there yet
        const QString sLink = QFile::decodeName(QByteArray(aLink, n));
        sTarget = sLink.startsWith(QLatin1Char('/')) ? sLink : Folder(sTarget) + QLatin1Char('/') + sLink;
    }
    // The folder as it is on the disk: ".." after a linked folder leads where the system
    // takes it, not where the spelling does.
    char* pFolder = ::realpath(QFile::encodeName(Folder(sTarget)).constData(), nullptr);
    if (!pFolder)
        return sTarget;
    const QString sFolder = QFile::decodeName(pFolder);
    std::free(pFolder);
    return (sFolder == QLatin1String("/") ? QString() : sFolder) + QLatin1Char('/') + QFileInfo(sTarget).fileName();
}

QString StoredFile::NewFileBeside(const QString& sPath)
{
    const QFileInfo info(sPath);
    const QByteArray aPath = QFile::encodeName(info.absoluteFilePath());
    struct stat st;
    // Only a file is replaced: a device or a pipe in its place is the system's or the user's.
    if (!MayWrite(QFile::encodeName(info.absolutePath()), true)
        || (::lstat(aPath.constData(), &st) == 0 ? !S_ISREG(st.st_mode) || !MayWrite(aPath, false) : errno != ENOENT))
        return QString();
    const QString sStem = info.absolutePath() + QLatin1Char('/') + NewFilePrefix(sPath);
    for (int i = 0; i < 16; ++i) {
        const QString sName = sStem + QString::number(QRandomGenerator::global()->generate(), 36);
        const int fd = Retried([&] {
            return ::open(QFile::encodeName(sName).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        });
        if (fd >= 0) {
            ::close(fd);
            return sName;
        }
        if (errno != EEXIST)
            return QString();
    }
    return QString();
}

bool StoredFile::Sync(const QString& sPath)
{
    const int fd = Retried([&] { return ::open(QFile::encodeName(sPath).constData(), O_RDONLY | O_CLOEXEC); });
    if (fd < 0)
        return false;
    const bool bSynced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && bSynced;
}

bool StoredFile::Holds(const QString& sPath, const QByteArray& aContent)
{
    QFile file(sPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || file.size() != aContent.size())
        return false;
    return file.readAll() == aContent && file.error() == QFileDevice::NoError;
}

bool StoredFile::Replace(const QString& sNew, const QString& sPath, QFileDevice::Permissions permissions)
{
    const QByteArray aNew = QFile::encodeName(sNew);
    struct stat old;
    const bool bSet = ::stat(QFile::encodeName(sPath).constData(), &old) == 0
                          ? TakeOwnerAndMode(aNew, old)
                          : errno == ENOENT && QFile::setPermissions(sNew, permissions);
    if (!bSet || ::rename(aNew.constData(), QFile::encodeName(sPath).constData()) != 0) {
        ::unlink(aNew.constData());
        return false;
    }
    SyncFolder(QFileInfo(sPath).absolutePath());
    return true;
}

QString StoredFile::WrittenBeside(const QString& sPath, const QByteArray& aContent)
{
    const QString sNew = NewFileBeside(sPath);
    if (sNew.isEmpty())
        return QString();
    const QByteArray aNew = QFile::encodeName(sNew);
    const int fd = Retried([&] { return ::open(aNew.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC); });
    bool bWritten = fd >= 0;
    for (qsizetype iDone = 0; bWritten && iDone < aContent.size();) {
        const ssize_t n = Retried([&] { return ::write(fd, aContent.constData() + iDone, size_t(aContent.size() - iDone)); });
        bWritten = n > 0;
        iDone += bWritten ? n : 0;
    }
    if (fd >= 0) {
        bWritten = ::fsync(fd) == 0 && bWritten;
        bWritten = ::close(fd) == 0 && bWritten;
    }
    if (!bWritten || !Holds(sNew, aContent)) {
        ::unlink(aNew.constData());
        return QString();
    }
    return sNew;
}

bool StoredFile::WriteWhole(const QString& sPath, const QByteArray& aContent, QFileDevice::Permissions permissions)
{
    const QString sTarget = Target(sPath);
    const QString sNew = WrittenBeside(sTarget, aContent);
    return !sNew.isEmpty() && Replace(sNew, sTarget, permissions);
}

QStringList StoredFile::Leftovers(const QString& sPath)
{
    // Compared by hand: the file's name may hold what a name filter takes as a pattern.
    const QString sPrefix = NewFilePrefix(sPath);
    const QDir folder = QFileInfo(sPath).absoluteDir();
    QStringList aPaths;
    for (const QString& sName : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (sName.startsWith(sPrefix))
            aPaths << folder.filePath(sName);
    return aPaths;
}
