#pragma once
#include <QtGlobal>
#include <string>

// The log file on disk, "Vexa.log" in the program's folder, or in the user's state folder
// when the program's folder cannot be written (an installed program). Every copy of the
// program that writes to the same place shares it: each running copy holds a lock file
// beside it, so that a start empties the log only when no other copy writes to it, and
// one copy at a time measures the file and moves it aside, so the bound holds for all of
// them together.
class CLogFile {
public:
    CLogFile() = default;
    ~CLogFile();
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;

    // Opens the log in the current folder, or where that fails in the state folder, and
    // empties it unless another copy writes to it; false: Failure() says what failed and where.
    bool Open();
    void Close();
    // Appends one line (ending in a line feed); sPrefix is its time, for the line that says
    // where the earlier lines went when the log is moved aside first.
    void Write(const std::string& sLine, const std::string& sPrefix);
    void SetLimit(qint64 iBytes) { m_iLimit = iBytes; }
    static constexpr qint64 LIMIT = 4 * 1024 * 1024;
    const std::string& Path() const { return m_sPath; }
    const std::string& Failure() const { return m_sFailure; }
    // Another running copy wrote to the log when it was opened, so it was not emptied.
    bool IsShared() const { return m_bShared; }

    // $XDG_STATE_HOME/Kavoria, or ~/.local/state/Kavoria; empty when there is no home.
    static std::string StateFolder();

private:
    bool OpenIn(const std::string& sFolder, std::string& sFault);

    std::string m_sPath, m_sOlderPath, m_sFailure;
    int m_iLockFd = -1;
    bool m_bLocking = false;
    bool m_bShared = false;
    qint64 m_iLimit = LIMIT;
};
