/*
 * Implements the scripted launch layer. CreateLauncher either fails with m_iCreateError or makes a
 * CFakeLauncher, which writes its calls into the owner's m_aJournal and stays in m_aOpen until its
 * Release. A launcher stores each host or join request it gets and answers with m_iStarted. It
 * hands out m_aResult through GetResult and delivers the listener steps a test queued during its
 * next Poll.
 */
#include "CFakeLaunch.h"
#include "FieldText.h"

namespace {

QString Players(const PlayerTable& table)
{
    QStringList aNames;
    // The count is clamped to 0..LAUNCH_MAX_PLAYERS, so a table with a bad count never reads
    // outside names; for example, a count of -3 reads no names.
    for (int i = 0; i < qBound(0, int(table.count), int(LAUNCH_MAX_PLAYERS)); ++i)
        aNames << FieldText::Read(table.names[i]);
    return aNames.join(QLatin1Char(','));
}

} // namespace

ILauncher* CFakeLaunch::CreateLauncher(const char* pGameId, int* pError, ILauncherListener* pListener)
{
    const QString sGameId = FieldText::FromLocal(pGameId);
    m_aJournal << QStringLiteral("Launch.CreateLauncher game=%1").arg(sGameId);
    // Any value of 0 or more makes creation fail, while the default of -1 lets it succeed. pError
    // is written only on failure and only when the caller passed one.
    if (m_iCreateError >= 0) {
        if (pError)
            *pError = m_iCreateError;
        return nullptr;
    }
    CFakeLauncher* pLauncher = new CFakeLauncher(this, sGameId, pListener);
    m_aOpen << pLauncher;
    return pLauncher;
}

CFakeLauncher::CFakeLauncher(CFakeLaunch* pOwner, const QString& sGameId, ILauncherListener* pListener)
    : CFakeRecorder(&pOwner->m_aJournal), m_sGameId(sGameId), m_pListener(pListener), m_pOwner(pOwner)
{
}

void CFakeLauncher::QueueEvent(int iCode)
{
    Queue([iCode](ILauncherListener* p) { p->LauncherEvent(iCode); });
}

void CFakeLauncher::Release()
{
    Record(QStringLiteral("Launcher.Release"));
    // The launcher leaves m_aOpen before it is deleted, so Last never hands back a freed launcher.
    m_pOwner->m_aOpen.removeAll(this);
    delete this;
}

void CFakeLauncher::Poll()
{
    ++m_iPolls;
    m_script.Deliver(m_pListener, m_pAlive);
}

int CFakeLauncher::HostLaunch(HostLaunchRequest request)
{
    m_aHosted << request;
    Record(QStringLiteral("Launcher.HostLaunch player=%1 players=%2 local=%3")
               .arg(FieldText::Read(request.playerName), Players(request.players),
                    QString::number(request.players.localIndex)));
    return m_iStarted;
}

int CFakeLauncher::JoinLaunch(JoinLaunchRequest request)
{
    m_aJoined << request;
    Record(QStringLiteral("Launcher.JoinLaunch player=%1 host=%2 players=%3 local=%4")
               .arg(FieldText::Read(request.playerName), FieldText::Read(request.hostAddress),
                    Players(request.players), QString::number(request.players.localIndex)));
    return m_iStarted;
}

void CFakeLauncher::GetResult(const void** ppData, int* pSize, int* pValue1, int* pValue2)
{
    Record(QStringLiteral("Launcher.GetResult"));
    // An empty result hands out null with a size of 0, rather than the empty array's data pointer.
    if (ppData)
        *ppData = m_aResult.isEmpty() ? nullptr : m_aResult.constData();
    if (pSize)
        *pSize = int(m_aResult.size());
    if (pValue1)
        *pValue1 = m_iResultValue1;
    if (pValue2)
        *pValue2 = m_iResultValue2;
}
