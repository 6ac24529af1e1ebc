#include "RunningMarker.h"
#include <QByteArray>
#include <QDir>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

const char* CRunningMarker::Path()
{
    static const QByteArray s_aPath = [] {
        const QString sDir = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")
            ? qEnvironmentVariable("XDG_RUNTIME_DIR") : QDir::tempPath();
        return QFile::encodeName(sDir + QStringLiteral("/KavoVexa-Installer.lock"));
    }();
    return s_aPath.constData();
}

CRunningMarker::CRunningMarker()
{
    // Every user's copy holds the one mark: others must be able to open it at least for
    // reading, whatever the umask of the copy that made it.
    m_iFd = ::open(Path(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (m_iFd >= 0)
        ::fchmod(m_iFd, 0644);
    else
        m_iFd = ::open(Path(), O_RDWR | O_CLOEXEC);
    if (m_iFd < 0)
        m_iFd = ::open(Path(), O_RDONLY | O_CLOEXEC);
    // A shared lock: every running copy holds one, an installer would ask for it exclusively.
    if (m_iFd >= 0 && ::flock(m_iFd, LOCK_SH | LOCK_NB) != 0) {
        // Held exclusively by someone else: go on without the mark, as the platform would.
    }
}

CRunningMarker::~CRunningMarker()
{
    if (m_iFd >= 0)
        ::close(m_iFd);
}
