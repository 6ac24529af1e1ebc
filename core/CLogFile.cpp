#include "CLogFile.h"
#include "EscapedText.h"
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const LOG_NAME = "Vexa.log";
const char* const OLDER_NAME = "Vexa.log.old";
const char* const LOCK_NAME = "Vexa.log.lock";

// Two bytes of the lock file: every running copy holds the first shared (a start that gets
// it alone empties the log); a copy holds the second while it measures, moves and writes.
const off_t RUNNING_BYTE = 0;
const off_t WRITING_BYTE = 1;

// Locks of the open file, not of the process, so that each copy's are its own whatever
// its threads do; false with errno set.
bool Lock(int fd, short iType, off_t iByte, bool bWait)
{
    struct flock lock;
    std::memset(&lock, 0, sizeof lock);
    lock.l_type = iType;
    lock.l_whence = SEEK_SET;
    lock.l_start = iByte;
    lock.l_len = 1;
    int iResult;
    do
        iResult = ::fcntl(fd, bWait ? F_OFD_SETLKW : F_OFD_SETLK, &lock);
    while (iResult != 0 && errno == EINTR);
    return iResult == 0;
}

int OpenForAppending(const std::string& sPath)
{
    int fd;
    do
        fd = ::open(sPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    return fd;
}

void WriteAll(int fd, const std::string& sText)
{
    const char* p = sText.data();
    size_t nLeft = sText.size();
    while (nLeft > 0) {
        const ssize_t n = ::write(fd, p, nLeft);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // a full disk: the line is dropped, as every failed log line
        p += n;
        nLeft -= size_t(n);
    }
}

// "The log file <path> could not be created: <reason>." with the path as the log shows it.
std::string Fault(const char* pWhat, const std::string& sPath, int iError)
{
    struct stat st;
    const bool bThere = ::lstat(sPath.c_str(), &st) == 0;
    return std::string(pWhat) + ' ' + EscapedText(sPath) + (bThere ? " could not be opened for writing: " : " could not be created: ")
           + std::strerror(iError) + '.';
}

// Makes the folder and those above it that are missing, private as the state folder's
// convention asks; false with the fault naming the folder that could not be made.
bool MakeFolders(const std::string& sFolder, std::string& sFault)
{
    for (size_t i = 1; i <= sFolder.size(); ++i) {
        if (i < sFolder.size() && sFolder[i] != '/')
            continue;
        const std::string sPart = sFolder.substr(0, i);
        if (::mkdir(sPart.c_str(), 0700) != 0 && errno != EEXIST) {
            sFault = "The folder " + EscapedText(sPart) + " could not be created: " + std::strerror(errno) + '.';
            return false;
        }
    }
    return true;
}

} // namespace

CLogFile::~CLogFile()
{
    Close();
}

std::string CLogFile::StateFolder()
{
    const char* pState = std::getenv("XDG_STATE_HOME");
    if (pState && pState[0] == '/') // a relative one is to be ignored
        return std::string(pState) + "/Kavoria";
    std::string sHome;
    if (const char* pHome = std::getenv("HOME"))
        sHome = pHome;
    if (sHome.empty()) {
        struct passwd entry;
        struct passwd* pEntry = nullptr;
        char aBuffer[4096];
        if (::getpwuid_r(::getuid(), &entry, aBuffer, sizeof aBuffer, &pEntry) == 0 && pEntry && pEntry->pw_dir)
            sHome = pEntry->pw_dir;
    }
    if (sHome.empty())
        return std::string();
    return sHome + "/.local/state/Kavoria";
}

bool CLogFile::Open()
{
    Close();
    m_sFailure.clear();
    // The program's folder (the current directory) where it can be written, as always.
    char aFolder[PATH_MAX];
    const std::string sProgramFolder = ::getcwd(aFolder, sizeof aFolder) ? std::string(aFolder) : std::string(".");
    std::string sFault;
    if (OpenIn(sProgramFolder, sFault))
        return true;
    m_sFailure = sFault;
    // An installed program's folder belongs to the system: the user's own state folder.
    const std::string sState = StateFolder();
    if (sState.empty()) {
        m_sFailure += "\nThe user's state folder is not known: neither XDG_STATE_HOME nor HOME is set.";
        return false;
    }
    if (!MakeFolders(sState, sFault) || !OpenIn(sState, sFault)) {
        m_sFailure += '\n' + sFault;
        return false;
    }
    m_sFailure.clear();
    return true;
}

bool CLogFile::OpenIn(const std::string& sFolder, std::string& sFault)
{
    const std::string sPath = sFolder + '/' + LOG_NAME;
    const std::string sLockPath = sFolder + '/' + LOCK_NAME;
    const int fdLog = OpenForAppending(sPath);
    if (fdLog < 0) {
        sFault = Fault("The log file", sPath, errno);
        return false;
    }
    const int fdLock = ::open(sLockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fdLock < 0) {
        sFault = Fault("The log's lock file", sLockPath, errno);
        ::close(fdLog);
        return false;
    }
    m_sPath = sPath;
    m_sOlderPath = sFolder + '/' + OLDER_NAME;
    m_iLockFd = fdLock;
    m_bLocking = true;
    m_bShared = false;
    bool bEmpty = true;
    if (Lock(fdLock, F_WRLCK, RUNNING_BYTE, false)) {
        // Alone: no copy writes here until this one holds its share below.
    } else if (errno == EAGAIN || errno == EACCES) {
        // Another copy runs and writes here: its lines stay.
        m_bShared = true;
        bEmpty = false;
        Lock(fdLock, F_RDLCK, RUNNING_BYTE, true);
    } else {
        m_bLocking = false; // a file system without locks: each copy on its own, as before
    }
    if (bEmpty) {
        if (::ftruncate(fdLog, 0) != 0) {
            // Kept as it was: the new lines follow the old ones.
        }
        ::unlink(m_sOlderPath.c_str()); // an earlier run's, as the log itself
        if (m_bLocking)
            Lock(fdLock, F_RDLCK, RUNNING_BYTE, false); // a lock made shared is kept throughout
    }
    ::close(fdLog);
    return true;
}

void CLogFile::Close()
{
    if (m_iLockFd >= 0)
        ::close(m_iLockFd); // lets go of this copy's locks
    m_iLockFd = -1;
}

void CLogFile::Write(const std::string& sLine, const std::string& sPrefix)
{
    if (m_iLockFd < 0)
        return;
    // Measured, moved and written by one copy at a time: another copy that moved the log
    // aside meanwhile left a fresh one, which is opened here, never the one moved.
    const bool bLocked = m_bLocking && Lock(m_iLockFd, F_WRLCK, WRITING_BYTE, true);
    int fd = OpenForAppending(m_sPath);
    if (fd >= 0) {
        std::string sText = sLine;
        struct stat st;
        if (::fstat(fd, &st) == 0 && st.st_size > 0 && st.st_size + qint64(sLine.size()) > m_iLimit) {
            // The older lines are moved aside (replacing those moved before), so the two
            // files never hold much more than twice the limit.
            if (std::rename(m_sPath.c_str(), m_sOlderPath.c_str()) == 0) {
                ::close(fd);
                fd = OpenForAppending(m_sPath);
                sText = sPrefix + "Earlier lines are in " + OLDER_NAME + '\n' + sLine;
            } else if (::ftruncate(fd, 0) != 0) {
                // Not moved: dropped rather than grown, and where even that fails the line is.
                sText.clear();
            }
        }
        if (fd >= 0) {
            WriteAll(fd, sText);
            ::close(fd);
        }
    }
    if (bLocked)
        Lock(m_iLockFd, F_UNLCK, WRITING_BYTE, false);
}
