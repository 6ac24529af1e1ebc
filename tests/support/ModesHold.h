#pragma once
// File modes that hold for root too. Root passes by them through three capabilities (to
// write and search anywhere, and to act as every file's owner); without them a folder of
// mode 0555 keeps root out as it keeps every user out. For an ordinary user, who has none
// of them, nothing changes.
#include <QProcess>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ModesHold {

inline constexpr int CAPABILITIES[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};

// For this thread while it stands (the calling test's own file operations, or a component
// started in-process), then as before.
class CInThisThread {
public:
    CInThisThread()
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        m_bSaved = ::syscall(SYS_capget, &m_header, m_aSaved) == 0;
        if (!m_bSaved)
            return;
        __user_cap_data_struct aLess[2] = {m_aSaved[0], m_aSaved[1]};
        for (int iCap : CAPABILITIES)
            aLess[CAP_TO_INDEX(iCap)].effective &= ~CAP_TO_MASK(iCap);
        ::syscall(SYS_capset, &m_header, aLess);
    }
    ~CInThisThread()
    {
        if (m_bSaved)
            ::syscall(SYS_capset, &m_header, m_aSaved);
    }
    CInThisThread(const CInThisThread&) = delete;
    CInThisThread& operator=(const CInThisThread&) = delete;

private:
    __user_cap_header_struct m_header;
    __user_cap_data_struct m_aSaved[2];
    bool m_bSaved = false;
};

// For a child process and all it starts: a program started by root gets every capability
// of the bounding set back, so they leave that set (an ordinary user cannot, and needs not).
inline void InChild(QProcess& process)
{
    process.setChildProcessModifier([] {
        for (int iCap : CAPABILITIES)
            ::prctl(PR_CAPBSET_DROP, iCap, 0, 0, 0);
    });
}

} // namespace ModesHold
