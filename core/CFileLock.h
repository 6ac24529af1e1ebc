#pragma once
#include <QString>

// Copies of the program that share the settings file write it one at a time, each over
// what the one before left. The lock is the system's (flock) on a hidden file beside the
// settings, so a copy that dies lets go of it; a folder that takes no new file is locked
// itself. A file system without locks is written as before, unlocked. Each lock is an
// open file of its own: two in one process (its writer and its start) exclude each other.
class CFileLock {
public:
    enum EState { HELD, BUSY, NONE };

    // Another copy's write of a large file takes well under a second; one that holds the
    // lock far longer is stuck, and this write waits for the next try.
    static constexpr int WAIT_MS = 5000;

    CFileLock(const QString& sFile, int iWaitMs);
    ~CFileLock() { Release(); }
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;

    void Release();
    EState State() const { return m_eState; }

private:
    int m_fd = -1;
    EState m_eState = NONE;
};
