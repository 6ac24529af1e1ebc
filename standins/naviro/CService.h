#pragma once
// The embedded lobby service: one world, one clock, the open connections and
// the journal of the program's calls.
#include "CWorld.h"
#include <QElapsedTimer>
#include <QList>
#include <QStringList>
#include <memory>

class CConnection;
class CLobbySim;
class IFactory;

class CService {
public:
    CService();
    ~CService();

    void Reset();
    CWorld& World() { return m_world; }
    bool Load(const QString& sText, const QString& sSource, bool bExtend, QString* pError);

    qint64 Now() const;
    // Wall-clock seconds since 1970 at the service time iAt; it runs with the service clock.
    qint64 WallClock(qint64 iAt) const { return (m_iWallBase + iAt) / 1000; }
    void UseManualClock(bool bOn);
    void Advance(int iMilliseconds);

    // Catches the timeline and the simulated lobbies up with the clock.
    void Pump();
    // The lobby's running simulation, started with the first connection to it.
    CLobbySim* Sim(const QString& sLobby);

    void Register(CConnection* pConnection);
    void Unregister(CConnection* pConnection);
    QList<CConnection*> Connections() const { return m_connections; }
    bool Inject(const QString& sCommand, QString* pError);

    void Journal(const QString& sLine);
    // A line for the program's log, when the program gave us its platform.
    void Log(const QString& sLine);
    void SetFactory(IFactory* pFactory) { m_pFactory = pFactory; }
    void JournalPoll(const char* pWhat);
    QStringList JournalLines() const { return m_journal; }
    void ClearJournal() { m_journal.clear(); }
    void SetJournalPolls(bool bOn) { m_bJournalPolls = bOn; }

private:
    CWorld m_world;
    bool m_bManual = false;
    qint64 m_iManual = 0;
    QElapsedTimer m_realClock;
    qint64 m_iRealBase = 0;
    qint64 m_iWallBase = 0;     // ms since 1970 at service time 0
    QList<CConnection*> m_connections;
    QList<std::shared_ptr<CLobbySim>> m_sims;
    int m_iTimelineDone = 0;
    bool m_bPumping = false;
    QStringList m_journal;
    bool m_bJournalPolls = false;
    IFactory* m_pFactory = nullptr;
};

CService& Service();

// "text" quoted for the journal.
QString Quoted(const char* pText);
QString Quoted(const QString& sText);
