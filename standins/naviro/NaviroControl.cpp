/*
 * A thin control surface over the single service: each function forwards to Service(), so settings
 * and injected events reach whatever connections are registered at that moment. The Inject helpers
 * build a command line from a verb, the word error or event, and numbers. They pass it through the
 * same split and check as scripted commands and discard any fault. Reset clears each connection's
 * pending work before resetting the service.
 */
#include "NaviroControl.h"
#include "CConnection.h"
#include "CService.h"

bool NaviroLoadScenarioFile(const QString& sPath, QString& sError);

namespace NaviroControl {

void Reset()
{
    // Connections stay registered across the reset, so they are cleared here while the service
    // still lists them.
    for (CConnection* pConnection : Service().Connections())
        pConnection->ClearPending();
    Service().Reset();
}

bool LoadScenario(const QString& sText, QString* pError, const QString& sSource)
{
    // Replaces the world rather than extending it; on a fault the current world stays.
    return Service().Load(sText, sSource, false, pError);
}

bool LoadScenarioFile(const QString& sPath, QString* pError)
{
    QString sError;
    const bool bOk = NaviroLoadScenarioFile(sPath, sError);
    if (!bOk && pError)
        *pError = sError;
    return bOk;
}

bool ExtendScenario(const QString& sText, QString* pError)
{
    // Extends the current world; faults name the source as scenario.
    return Service().Load(sText, QStringLiteral("scenario"), true, pError);
}

void UseManualClock(bool bOn)
{
    Service().UseManualClock(bOn);
}

void Advance(int iMilliseconds)
{
    Service().Advance(iMilliseconds);
}

qint64 Now()
{
    return Service().Now();
}

void SetSimulation(bool bOn)
{
    // Writes the flag on the live world, so a later Reset or Load replaces it along with the
    // world.
    Service().World().bSimulate = bOn;
}

bool Inject(const QString& sCommand, QString* pError)
{
    return Service().Inject(sCommand, pError);
}

void InjectLoginError(int iCode)
{
    // A login fault goes to both login and list connections: code 5 gives "login error 5" and
    // "list error 5".
    Service().Inject(QStringLiteral("login error %1").arg(iCode), nullptr);
    Service().Inject(QStringLiteral("list error %1").arg(iCode), nullptr);
}

void InjectLobbyError(unsigned uCode)
{
    Service().Inject(QStringLiteral("lobby error %1").arg(uCode), nullptr);
}

void InjectLobbyEvent(int iCode, int iValue)
{
    Service().Inject(QStringLiteral("lobby event %1 %2").arg(iCode).arg(iValue), nullptr);
}

void InjectRoomError(unsigned uCode)
{
    Service().Inject(QStringLiteral("room error %1").arg(uCode), nullptr);
}

void InjectRoomEvent(unsigned uCode)
{
    Service().Inject(QStringLiteral("room event %1").arg(uCode), nullptr);
}

void InjectMessengerError(int iCode)
{
    Service().Inject(QStringLiteral("im error %1").arg(iCode), nullptr);
}

void InjectMessengerEvent(unsigned uCode, const QString& sPlayer)
{
    // The player name is quoted and escaped, so a name with blanks or quotes stays a single token.
    Service().Inject(QStringLiteral("im event %1 %2").arg(uCode).arg(Quoted(sPlayer)), nullptr);
}

QStringList Journal()
{
    // Returns a snapshot; lines journaled later do not appear in it.
    return Service().JournalLines();
}

void ClearJournal()
{
    Service().ClearJournal();
}

void JournalPolls(bool bOn)
{
    Service().SetJournalPolls(bOn);
}

int OpenConnections(const QString& sKind)
{
    static const QHash<QString, int> s_kinds = {{QStringLiteral("login"), CConnection::Login},
                                                {QStringLiteral("list"), CConnection::List},
                                                {QStringLiteral("lobby"), CConnection::Lobby},
                                                {QStringLiteral("room"), CConnection::Room},
                                                {QStringLiteral("im"), CConnection::Messenger}};
    // The -1 default keeps an unknown kind word from counting connections of whichever kind has
    // the value 0.
    const int iKind = s_kinds.value(sKind, -1);
    int iCount = 0;
    for (CConnection* pConnection : Service().Connections())
        iCount += pConnection->GetKind() == iKind ? 1 : 0;
    return iCount;
}

} // namespace NaviroControl
