/*
 * Runs the embedded lobby service as one process-wide instance. It holds the world built from
 * scenario text, a clock that is either real elapsed time or a manual counter, the registered
 * connections, the per-lobby simulations and the journal. Load applies a text to a copy of the
 * world and replaces the world only when both applying and the timeline check succeed. Pump
 * replays due timed commands through Inject and then runs every simulation up to the current time.
 * Inject splits a command, takes its first word as the connection kind and hands the rest to each
 * open connection of that kind. Reset, Load and a clock switch all drop the simulations and start
 * the timeline over.
 */
#include "CService.h"
#include "CCommandCheck.h"
#include "CConnection.h"
#include "CLobbySim.h"
#include "CScenario.h"
#include "IFactory.h"
#include "IPlatform.h"
#include <QDateTime>
#include <algorithm>

CService& Service()
{
    // A function-local static, created on the first call and shared by every caller; its
    // constructor builds the built-in world at that moment.
    static CService s_service;
    return s_service;
}

QString Quoted(const QString& sText)
{
    QString s = sText;
    // Backslashes are escaped first, so the backslashes added for quotes and newlines are not
    // doubled again; a"b becomes "a\"b".
    s.replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\"")).replace(u'\n', QLatin1String("\\n"));
    return u'"' + s + u'"';
}

QString Quoted(const char* pText)
{
    // A null pointer is journaled as the bare word null, which stays distinct from a quoted empty
    // text.
    return pText ? Quoted(QString::fromLocal8Bit(pText)) : QStringLiteral("null");
}

CService::CService()
{
    m_realClock.start();
    // Wall time at service time 0; WallClock adds the elapsed milliseconds to it.
    m_iWallBase = QDateTime::currentMSecsSinceEpoch();
    m_world = CWorld::BuiltIn();
}

CService::~CService() = default;

void CService::Reset()
{
    // Connections and the factory are kept; only the world, clock, simulations, timeline progress
    // and journal start over.
    m_world = CWorld::BuiltIn();
    m_bManual = false;
    m_iManual = 0;
    m_realClock.restart();
    m_iWallBase = QDateTime::currentMSecsSinceEpoch();
    m_sims.clear();
    m_iTimelineDone = 0;
    m_journal.clear();
    m_bJournalPolls = false;
}

bool CService::Load(const QString& sText, const QString& sSource, bool bExtend, QString* pError)
{
    // With bExtend the text is applied on top of the current world, otherwise on an empty one.
    // Either way it works on a copy, so a fault leaves m_world untouched.
    CWorld world = bExtend ? m_world : CWorld();
    // Timed commands must name players and lobbies of the world before anything of the text is kept.
    if (!CScenario::Apply(world, sText, sSource, pError) || !CScenario::CheckTimeline(world, pError))
        return false;
    // A stable sort keeps commands that share a time in written order, so two commands at 500 ms
    // run as they appear in the text.
    std::stable_sort(world.timeline.begin(), world.timeline.end(),
                     [](const STimed& a, const STimed& b) { return a.iAt < b.iAt; });
    m_world = world;
    m_sims.clear();
    m_iTimelineDone = 0;
    return true;
}

qint64 CService::Now() const
{
    return m_bManual ? m_iManual : m_realClock.elapsed();
}

void CService::UseManualClock(bool bOn)
{
    // Choosing the current mode does nothing. A real switch starts time over at 0 and clears the
    // simulations and timeline progress, so timed commands run again from the start.
    if (bOn == m_bManual)
        return;
    m_bManual = bOn;
    m_iManual = 0;
    m_sims.clear();
    m_iTimelineDone = 0;
    m_realClock.restart();
    m_iWallBase = QDateTime::currentMSecsSinceEpoch();
}

void CService::Advance(int iMilliseconds)
{
    // Ignored on the real clock and for zero or negative steps.
    if (m_bManual && iMilliseconds > 0)
        m_iManual += iMilliseconds;
}

void CService::Pump()
{
    // A call made while Pump is running returns at once, so the timeline is not walked twice at
    // the same time.
    if (m_bPumping)
        return;
    m_bPumping = true;
    const qint64 iNow = Now();
    // The timeline is sorted by iAt, so the loop stops at the first entry still in the future. The
    // index advances before Inject, so a failing entry is not retried.
    while (m_iTimelineDone < m_world.timeline.size() && m_world.timeline.at(m_iTimelineDone).iAt <= iNow) {
        const STimed timed = m_world.timeline.at(m_iTimelineDone++);
        // One whose player has gone meanwhile is dropped, and said so where its author looks.
        QString sFault;
        if (!Inject(timed.sCommand, &sFault)) {
            const QString sLine = QStringLiteral("%1:%2: %3").arg(timed.sSource, QString::number(timed.iLine), sFault);
            Journal(QStringLiteral("Timeline %1").arg(sLine));
            Log(QStringLiteral("naviro: %1").arg(sLine));
        }
    }
    // The loop runs over a copy: its shared pointers keep each simulation alive, and the loop is
    // not disturbed if m_sims changes during RunUntil.
    const auto sims = m_sims;
    for (const auto& pSim : sims)
        pSim->RunUntil(iNow);
    m_bPumping = false;
}

CLobbySim* CService::Sim(const QString& sLobby)
{
    // A simulation starts on the first request for a lobby's name and is reused after that. An
    // unknown lobby gives null and starts nothing.
    for (const auto& pSim : std::as_const(m_sims))
        if (pSim->Name() == sLobby)
            return pSim.get();
    SLobby* pLobby = m_world.FindLobby(sLobby);
    if (!pLobby)
        return nullptr;
    m_sims << std::make_shared<CLobbySim>(sLobby, m_world, Now());
    return m_sims.last().get();
}

void CService::Register(CConnection* pConnection)
{
    m_connections << pConnection;
}

void CService::Unregister(CConnection* pConnection)
{
    m_connections.removeAll(pConnection);
}

bool CService::Inject(const QString& sCommand, QString* pError)
{
    CScenario::SLine line;
    QString sFault;
    // The line's syntax is checked by Split and the command by CCommandCheck; either fault goes to
    // pError.
    if (!CScenario::Split(sCommand, line, sFault) || !CCommandCheck::Check(sCommand, sFault)) {
        if (pError)
            *pError = sFault;
        return false;
    }
    static const QHash<QString, CConnection::Kind> s_kinds = {
        {QStringLiteral("login"), CConnection::Login}, {QStringLiteral("list"), CConnection::List},
        {QStringLiteral("lobby"), CConnection::Lobby}, {QStringLiteral("room"), CConnection::Room},
        {QStringLiteral("im"), CConnection::Messenger}};
    const CConnection::Kind eKind = s_kinds.value(line.sVerb);
    CScenario::SLine sub;
    // The text after the verb is split again, so for "lobby error 5" each lobby connection
    // receives verb error and word 5.
    CScenario::Split(line.sRest, sub, sFault);
    bool bOk = true;
    const auto connections = m_connections;
    for (CConnection* pConnection : connections) {
        // The loop runs over a copy and checks membership again, so a connection unregistered
        // during the loop is skipped.
        if (m_connections.contains(pConnection) && pConnection->GetKind() == eKind)
            bOk = pConnection->Inject(sub, sFault) && bOk;
    }
    if (!bOk && pError)
        *pError = sFault;
    return bOk;
}

void CService::Journal(const QString& sLine)
{
    m_journal << sLine;
}

void CService::JournalPoll(const char* pWhat)
{
    // Poll names enter the journal only after SetJournalPolls(true).
    if (m_bJournalPolls)
        m_journal << QLatin1String(pWhat);
}

void CService::Log(const QString& sLine)
{
    // Without a factory or a platform, the line is dropped.
    IPlatform* pPlatform = m_pFactory ? m_pFactory->GetPlatform() : nullptr;
    if (pPlatform)
        pPlatform->Log("%s", sLine.toLocal8Bit().constData());
}
