/*
 * Each connection registers with the shared service while it exists. Its events are keyed by time
 * and then by posting order. A Poll pumps the service and delivers what is due. A Release made
 * during a Poll only marks the connection, and the outermost Poll deletes it once it unwinds.
 */
#include "CConnection.h"
#include "CService.h"

CConnection::CConnection(Kind eKind) : m_eKind(eKind)
{
    Service().Register(this);
}

CConnection::~CConnection()
{
    Service().Unregister(this);
}

void CConnection::PostAt(qint64 iAt, std::function<void()> fire)
{
    // m_uSeq breaks ties, so two events posted for the same time fire in the order they were
    // posted.
    m_queue.emplace(std::make_pair(iAt, m_uSeq++), std::move(fire));
}

void CConnection::PostIn(qint64 iDelay, std::function<void()> fire)
{
    PostAt(Service().Now() + iDelay, std::move(fire));
}

void CConnection::Deliver()
{
    const qint64 iNow = Service().Now();
    // This is checked before every event, because a fired event may release the connection.
    while (!m_bReleased && !m_queue.empty() && m_queue.begin()->first.first <= iNow) {
        std::function<void()> fire = std::move(m_queue.begin()->second);
        m_queue.erase(m_queue.begin());
        fire();
    }
}

void CConnection::DoRelease()
{
    if (m_bReleased)
        return;
    m_bReleased = true;
    m_queue.clear();
    Service().Unregister(this);
    if (m_iPollDepth == 0)
        delete this;
}

void CConnection::DoPoll()
{
    if (m_bReleased)
        return;
    ++m_iPollDepth;
    Service().Pump();
    if (!m_bReleased)
        BeforeDeliver();
    Deliver();
    AfterDeliver();
    --m_iPollDepth;
    if (m_bReleased && m_iPollDepth == 0)
        delete this;
}
