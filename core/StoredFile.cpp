#include "StoredFile.h"
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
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

} // namespace

QString StoredFile::NewFileBeside(const QString& sPath)
{
    const QFileInfo info(sPath);
    const QString sStem = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".new-");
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
    if (!QFile::setPermissions(sNew, permissions)
        || ::rename(aNew.constData(), QFile::encodeName(sPath).constData()) != 0) {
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
    const QString sNew = WrittenBeside(sPath, aContent);
    return !sNew.isEmpty() && Replace(sNew, sPath, permissions);
}
