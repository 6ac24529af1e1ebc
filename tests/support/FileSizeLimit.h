#pragma once
// A disk with little room, as one process sees it: while this lives, no file of the process
// grows past the given size (writes past it fail as on a full disk). Qt's own writers report
// success for such a write all the same.
#include <csignal>
#include <sys/resource.h>

class CFileSizeLimit {
public:
    explicit CFileSizeLimit(rlim_t nBytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_pPreviousHandler = std::signal(SIGXFSZ, SIG_IGN); // the write fails rather than the process
        const rlimit limit{nBytes, m_previous.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~CFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_pPreviousHandler);
    }
    CFileSizeLimit(const CFileSizeLimit&) = delete;
    CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

private:
    rlimit m_previous{};
    void (*m_pPreviousHandler)(int) = nullptr;
};
