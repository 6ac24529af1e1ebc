#include "CTerminationWatch.h"
#include <QSocketNotifier>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const int WATCHED_SIGNALS[3] = {SIGTERM, SIGINT, SIGHUP};
// A signal handler reaches only static state: the end of the pair it writes to.
int s_aPair[2] = {-1, -1};

extern "C" void OnTerminationSignal(int)
{
    const int iSavedErrno = errno;
    const char cByte = 1;
    [[maybe_unused]] const ssize_t n = ::write(s_aPair[0], &cByte, 1);
    errno = iSavedErrno;
}

} // namespace

CTerminationWatch::CTerminationWatch(std::function<void()> fnExit, QObject* pParent)
    : QObject(pParent), m_fnExit(std::move(fnExit))
{
    if (s_aPair[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_aPair) != 0)
        return;
    m_pNotifier = new QSocketNotifier(s_aPair[1], QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &CTerminationWatch::procSignal);
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // The first request asks politely; if the program does not end, the next one is not caught.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int i = 0; i < 3; ++i)
        ::sigaction(WATCHED_SIGNALS[i], &action, &m_aPrevious[i]);
}

CTerminationWatch::~CTerminationWatch()
{
    if (!m_pNotifier)
        return;
    for (int i = 0; i < 3; ++i)
        ::sigaction(WATCHED_SIGNALS[i], &m_aPrevious[i], nullptr);
    delete m_pNotifier;
    ::close(s_aPair[0]);
    ::close(s_aPair[1]);
    s_aPair[0] = s_aPair[1] = -1;
}

void CTerminationWatch::procSignal()
{
    char aBytes[16];
    [[maybe_unused]] const ssize_t n = ::read(s_aPair[1], aBytes, sizeof(aBytes));
    if (m_fnExit)
        m_fnExit();
}
