#pragma once
// What every simulated connection shares: a queue of timed events delivered in
// Poll, and the rule that a connection released inside its own Poll is freed
// only after the Poll has unwound.
#include "CScenario.h"
#include <QString>
#include <functional>
#include <map>

class CConnection {
public:
    enum Kind { Login, List, Lobby, Room, Messenger };
    explicit CConnection(Kind eKind);
    virtual ~CConnection();
    CConnection(const CConnection&) = delete;
    CConnection& operator=(const CConnection&) = delete;

    Kind GetKind() const { return m_eKind; }
    bool IsReleased() const { return m_bReleased; }
    void ClearPending() { m_queue.clear(); }

    // Queues an event for the first Poll at or after the service time iAt.
    void PostAt(qint64 iAt, std::function<void()> fire);
    void PostIn(qint64 iDelay, std::function<void()> fire);
    // Runs one injected command; false with a fault when it cannot be read.
    virtual bool Inject(const CScenario::SLine& line, QString& sFault) = 0;

protected:
    // Delivers the events that are due, stopping when the owner releases us.
    void Deliver();
    // The Release and Poll slots of the connection objects.
    void DoRelease();
    void DoPoll();
    virtual void BeforeDeliver() {}
    virtual void AfterDeliver() {}
    bool InPoll() const { return m_iPollDepth > 0; }
    bool HasPending() const { return !m_queue.empty(); }

private:
    Kind m_eKind;
    bool m_bReleased = false;
    int m_iPollDepth = 0;
    quint64 m_uSeq = 0;
    std::map<std::pair<qint64, quint64>, std::function<void()>> m_queue;
};
