#include "CLobbySim.h"
#include "CScenario.h"
#include <QHash>
#include <QSet>

CLobbySim::CLobbySim(SLobby& lobby, CWorld& world, qint64 iStart)
    : m_lobby(lobby), m_world(world), m_random(world.uSeed ^ quint32(qHash(lobby.sName, 0))),
      m_iNext(iStart + world.iPace)
{
}

void CLobbySim::RunUntil(qint64 iNow)
{
    while (m_iNext <= iNow) {
        const qint64 iAt = m_iNext;
        m_iNext += m_world.iPace / 2 + qint64(m_random() % quint32(m_world.iPace));
        Step(iAt);
    }
}

void CLobbySim::Step(qint64)
{
}

bool CLobbySim::CheckCommand(const QString& sCommand, QString& sFault)
{
    static const QHash<QString, QSet<QString>> s_verbs = {
        {QStringLiteral("login"), {"error", "event"}},
        {QStringLiteral("list"), {"error", "event", "news", "lobby"}},
        {QStringLiteral("lobby"), {"error", "event", "chat", "join", "leave", "field", "muted", "state",
                                   "lobbyfield", "refresh", "game", "gamefield", "close"}},
        {QStringLiteral("room"), {"error", "event", "chat", "launch"}},
        {QStringLiteral("im"), {"error", "event", "message", "presence", "add", "remove", "field"}},
    };
    CScenario::SLine line, sub;
    if (!CScenario::Split(sCommand, line, sFault))
        return false;
    const auto it = s_verbs.constFind(line.sVerb);
    if (it == s_verbs.constEnd()) {
        sFault = QStringLiteral("unknown connection \"%1\" (login, list, lobby, room or im)").arg(line.sVerb);
        return false;
    }
    if (!CScenario::Split(line.sRest, sub, sFault))
        return false;
    if (!it->contains(sub.sVerb)) {
        sFault = QStringLiteral("unknown %1 command \"%2\"").arg(line.sVerb, sub.sVerb);
        return false;
    }
    return true;
}
