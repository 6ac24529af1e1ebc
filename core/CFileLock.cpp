/*
 * Takes an exclusive flock on a hidden lock file beside the given file and retries it without
 * blocking every 5 ms until iWaitMs has passed, recording HELD, BUSY or NONE. The open descriptor
 * is what holds the lock, until Release or the destructor closes it.
 */
#include "CFileLock.h"
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

CFileLock::CFileLock(const QString& sFile, int iWaitMs)
{
    const QFileInfo info(sFile);
    // For example "/a/b/game.ini" gives "/a/b/.game.ini.lock".
    const QByteArray aLock = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".lock"));
    // Never waits at the opening: a pipe in the lock's place would hold a read-only open.
    m_fd = ::open(aLock.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (m_fd < 0)
        m_fd = ::open(aLock.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        m_fd = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        return;
    QElapsedTimer waited;
    waited.start();
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK || waited.elapsed() >= iWaitMs) {
            // BUSY only when another holder outlasted the wait; any other error means locking is
            // not available here, which gives NONE.
            m_eState = errno == EWOULDBLOCK ? BUSY : NONE;
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        QThread::msleep(5);
    }
    m_eState = HELD;
}

void CFileLock::Release()
{
    if (m_fd >= 0)
        ::close(m_fd); // lets go of the lock
    m_fd = -1;
}
