#include "CLobbySim.h"
#include "CCrowd.h"
#include "CLobbyConnection.h"
#include "CRoomConnection.h"
#include "CScenario.h"
#include "CService.h"
#include <QHash>
#include <QSet>

namespace {

enum : unsigned { ERR_LOST = 0x50000000, ERR_ROOM_KICKED = 3 };
enum { FIELD_PING = 0, FIELD_STATE = 1, FIELD_RATING = 2, FIELD_WINS = 3, FIELD_LOSSES = 4, FIELD_MUTED = 7 };

const char* const s_greetings[] = {"welcome %1 :)", "hi %1!", "hey %1, up for a game? ;)", "o/ %1"};
const char* const s_roomLines[] = {"hi :)", "ready when you are", "gl hf!", "one more and we start?"};
const char* const s_answers[] = {"yes?", "hi %1 :D", "not now, sorry", "sure, host one ;)"};

} // namespace

CLobbySim::CLobbySim(const QString& sLobby, CWorld& world, qint64 iStart)
    : m_sLobby(sLobby), m_world(world), m_random(world.uSeed ^ quint32(qHash(sLobby, 0))),
      m_iNext(iStart + world.iPace)
{
}

SLobby* CLobbySim::Lobby() const
{
    return m_world.FindLobby(m_sLobby);
}

void CLobbySim::After(qint64 iAt, std::function<void()> fire)
{
    m_timers.emplace(iAt, std::move(fire));
}

void CLobbySim::RunUntil(qint64 iNow)
{
    for (;;) {
        const qint64 iTimer = m_timers.empty() ? iNow + 1 : m_timers.begin()->first;
        const qint64 iStep = m_world.bSimulate ? m_iNext : iNow + 1;
        const qint64 iAt = qMin(iTimer, iStep);
        if (iAt > iNow)
            return;
        if (iTimer <= iStep) {
            std::function<void()> fire = std::move(m_timers.begin()->second);
            m_timers.erase(m_timers.begin());
            fire();
        } else {
            m_iNext += m_world.iPace / 2 + qint64(Pick(quint32(m_world.iPace)));
            Step(iAt);
        }
    }
}

QList<SPlayer*> CLobbySim::Idle(SLobby& lobby, bool bInRoom)
{
    QSet<int> busy;
    for (const SRoom& room : std::as_const(lobby.rooms))
        for (int iId : room.members)
            busy.insert(iId);
    QList<SPlayer*> result;
    for (SPlayer& p : lobby.players)
        if (p.bSimulated && p.iState == 0 && busy.contains(p.iId) == bInRoom)
            result << &p;
    return result;
}

void CLobbySim::Step(qint64 iAt)
{
    SLobby* pLobby = Lobby();
    if (!pLobby || pLobby->players.isEmpty())
        return;
    SLobby& lobby = *pLobby;
    QList<SPlayer*> talkers;
    for (SPlayer& p : lobby.players)
        if (p.bSimulated && !p.bMuted)
            talkers << &p;
    const quint32 uRoll = Pick(100);
    if (uRoll < 40) {
        if (talkers.isEmpty() || lobby.chatter.isEmpty())
            return;
        SPlayer& speaker = *talkers.at(Pick(quint32(talkers.size())));
        const QString sLine = lobby.chatter.at(Pick(quint32(lobby.chatter.size())));
        // Now and then a clan line, or a staff broadcast.
        const int iChannel = !speaker.sClanTag.isEmpty() && Pick(4) == 0 ? 1 : speaker.iAccess != 0 && Pick(6) == 0 ? 2 : 0;
        Say(lobby, speaker, iChannel, sLine, iAt, nullptr);
    } else if (uRoll < 48) {
        // Someone's ping moves.
        SPlayer& p = lobby.players[qsizetype(Pick(quint32(lobby.players.size())))];
        if (p.bSimulated)
            SetField(lobby, p, FIELD_PING, qBound(15, p.iPing + int(Pick(121)) - 60, 900), iAt);
    } else if (uRoll < 54) {
        // A result comes in: wins or losses, and the rating in rated lobbies.
        SPlayer& p = lobby.players[qsizetype(Pick(quint32(lobby.players.size())))];
        if (!p.bSimulated)
            return;
        const bool bWon = Pick(2) == 0;
        SetField(lobby, p, bWon ? FIELD_WINS : FIELD_LOSSES, bWon ? p.iWins + 1 : p.iLosses + 1, iAt);
        if (lobby.bRated)
            SetField(lobby, p, FIELD_RATING, p.iRating + (bWon ? 12 : -12), iAt);
    } else if (uRoll < 61) {
        // A player leaves; the full lobby keeps its crowd.
        if (lobby.iMaxPlayers > 0 && lobby.Population() >= lobby.iMaxPlayers)
            return;
        const QList<SPlayer*> idle = Idle(lobby, false);
        if (idle.size() < 4)
            return;
        const int iId = idle.at(Pick(quint32(idle.size())))->iId;
        if (Pick(8) == 0)
            RemovePlayer(lobby, iId, 1, QStringLiteral("Flooding"), -1, 0, iAt, nullptr);
        else
            RemovePlayer(lobby, iId, 0, QString(), -1, 0, iAt, nullptr);
    } else if (uRoll < 68) {
        // Somebody new arrives.
        if (lobby.iMaxPlayers > 0 && lobby.Population() >= lobby.iMaxPlayers)
            return;
        SLobby spare;
        spare.sName = lobby.sName + QString::number(++m_iSpareName);
        CCrowd::Fill(m_world, spare, 1);
        SPlayer p = spare.players.first();
        if (FindPlayer(lobby, p.sName))
            p.sName += QString::number(m_iSpareName);
        p.iId = lobby.iNextId++;
        p.iRating = lobby.bRated ? p.iRating : 0;
        AddPlayer(lobby, p, iAt);
    } else if (uRoll < 75) {
        // An idle player hosts a free room.
        const QList<SPlayer*> idle = Idle(lobby, false);
        if (idle.isEmpty())
            return;
        int iGame = -1;
        for (int i = 0; i < lobby.iGameRooms && iGame < 0; ++i)
            if (!lobby.rooms.contains(i))
                iGame = i;
        if (iGame < 0)
            return;
        SRoom room;
        room.iNumber = iGame;
        room.sTitle = CCrowd::RoomTitle(m_random());
        room.sDescription = CCrowd::RoomDescription(m_random());
        room.iMaxPlayers = lobby.iPlayersPerRoom;
        room.bRated = lobby.bRated;
        room.bAntiCheat = lobby.bAntiCheat;
        room.members << idle.at(Pick(quint32(idle.size())))->iId;
        lobby.rooms.insert(iGame, room);
        for (CLobbyConnection* pListener : Listeners(lobby.sName))
            pListener->SendGameState(iAt, lobby.rooms[iGame], lobby);
    } else if (uRoll < 85) {
        // An idle player joins a waiting room with space, the user's own too.
        const QList<SPlayer*> idle = Idle(lobby, false);
        QList<int> open;
        for (const SRoom& room : std::as_const(lobby.rooms))
            if (room.iState == 0 && room.sPassword.isEmpty() && !room.bClanOnly
                && room.members.size() < room.iMaxPlayers)
                open << room.iNumber;
        if (idle.isEmpty() || open.isEmpty())
            return;
        const int iGame = open.at(Pick(quint32(open.size())));
        const int iId = idle.at(Pick(quint32(idle.size())))->iId;
        if (JoinRoom(lobby, iGame, iId, iAt) && !RoomListeners(lobby.sName, iGame).isEmpty())
            SayInRoom(lobby, iGame, iId, 0, QLatin1String(s_roomLines[Pick(std::size(s_roomLines))]), iAt + 1500);
    } else if (uRoll < 91) {
        // A member of a room goes back to the lobby.
        const QList<SPlayer*> members = Idle(lobby, true);
        if (members.isEmpty())
            return;
        RemoveFromRooms(lobby, members.at(Pick(quint32(members.size())))->iId, iAt);
    } else if (uRoll < 93) {
        // Staff mute a chatty player for a minute.
        QList<SPlayer*> staff, others;
        for (SPlayer& p : lobby.players) {
            if (!p.bSimulated || p.bMuted)
                continue;
            (p.iAccess != 0 ? staff : others) << &p;
        }
        if (staff.isEmpty() || others.isEmpty())
            return;
        const int iBy = staff.at(Pick(quint32(staff.size())))->iId;
        SetMuted(lobby, *others.at(Pick(quint32(others.size()))), true, QStringLiteral("flood"), 60, iBy, iAt);
    } else {
        // A room led by a simulated host starts its game, or one that runs ends.
        QList<int> ready, running;
        for (const SRoom& room : std::as_const(lobby.rooms)) {
            const SPlayer* pHost = FindPlayer(lobby, room.members.value(0, -1));
            if (!pHost || !pHost->bSimulated)
                continue;
            if (room.iState == 0 && room.members.size() >= 2)
                ready << room.iNumber;
            else if (room.iState == 1)
                running << room.iNumber;
        }
        if (!running.isEmpty() && (ready.isEmpty() || Pick(2) == 0)) {
            SetRoomState(lobby, lobby.rooms[running.at(Pick(quint32(running.size())))], 0, iAt);
            return;
        }
        if (ready.isEmpty())
            return;
        Launch(lobby, ready.at(Pick(quint32(ready.size()))), iAt);
    }
}

void CLobbySim::Launch(SLobby& lobby, int iGame, qint64 iAt)
{
    SRoom& room = lobby.rooms[iGame];
    const QList<CRoomConnection*> rooms = RoomListeners(lobby.sName, iGame);
    if (rooms.isEmpty()) {
        SetRoomState(lobby, room, 1, iAt);
        return;
    }
    // The user is in this room: the launch handshake, as a real host's would go.
    for (CRoomConnection* pRoom : rooms)
        pRoom->SendLaunch(iAt, 0, QString());
    const SPlayer* pHost = FindPlayer(lobby, room.members.first());
    const QString sAddress = QStringLiteral("%1:%2").arg(pHost ? pHost->sIp : QStringLiteral("10.0.0.1")).arg(27015 + iGame);
    const QString sName = lobby.sName;
    const bool bFails = room.bHostFails;
    After(iAt + m_world.iLaunchDelay * (bFails ? 2 : 1), [this, sName, iGame, sAddress, bFails] {
        SLobby* pNow = m_world.FindLobby(sName);
        if (!pNow || !pNow->rooms.contains(iGame))
            return;
        const qint64 iNow = Service().Now();
        if (bFails) {
            for (CRoomConnection* pRoom : RoomListeners(sName, iGame))
                pRoom->SendLaunch(iNow, 2, QString());
            return;
        }
        HostRunning(*pNow, pNow->rooms[iGame], sAddress, iNow);
    });
}

void CLobbySim::Greet(qint64 iAt, CLobbyConnection& connection)
{
    SLobby* pLobby = Lobby();
    if (!pLobby || !m_world.bSimulate)
        return;
    QList<SPlayer*> talkers;
    for (SPlayer& p : pLobby->players)
        if (p.bSimulated && !p.bMuted && !p.bHidden)
            talkers << &p;
    const SPlayer* pLocal = FindPlayer(*pLobby, connection.LocalId());
    if (talkers.isEmpty() || !pLocal || pLobby->bSilenced)
        return;
    const SPlayer& speaker = *talkers.at(Pick(quint32(talkers.size())));
    Say(*pLobby, speaker, 0, QString::fromLatin1(s_greetings[Pick(std::size(s_greetings))]).arg(pLocal->sName),
        iAt + 2000, nullptr);
}

void CLobbySim::Welcome(qint64 iAt, CRoomConnection& room)
{
    SLobby* pLobby = Lobby();
    if (!pLobby || !m_world.bSimulate || !pLobby->rooms.contains(room.Game()))
        return;
    for (int iId : pLobby->rooms[room.Game()].members) {
        const SPlayer* p = FindPlayer(*pLobby, iId);
        if (p && p->bSimulated) {
            SayInRoom(*pLobby, room.Game(), iId, 0, QLatin1String(s_roomLines[Pick(std::size(s_roomLines))]),
                      iAt + 1500);
            return;
        }
    }
}

bool CLobbySim::Resolve(const QString& sLobby, const QString& sWord, int& iId, QString& sFault, int iMe)
{
    SLobby* pLobby = Service().World().FindLobby(sLobby);
    qint64 i = 0;
    if (sWord == QLatin1String("me") && iMe >= 0) {
        iId = iMe;
        return true;
    }
    if (CScenario::ParseInt(sWord, i)) {
        iId = int(i);
        return true;
    }
    const SPlayer* p = pLobby ? FindPlayer(*pLobby, sWord) : nullptr;
    if (!p) {
        sFault = QStringLiteral("no player \"%1\" in lobby \"%2\"").arg(sWord, sLobby);
        return false;
    }
    iId = p->iId;
    return true;
}

SPlayer* CLobbySim::FindPlayer(SLobby& lobby, int iId)
{
    for (SPlayer& p : lobby.players)
        if (p.iId == iId)
            return &p;
    return nullptr;
}

SPlayer* CLobbySim::FindPlayer(SLobby& lobby, const QString& sName)
{
    for (SPlayer& p : lobby.players)
        if (p.sName.compare(sName, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

QList<CLobbyConnection*> CLobbySim::Listeners(const QString& sLobby)
{
    QList<CLobbyConnection*> result;
    for (CConnection* pConnection : Service().Connections()) {
        if (pConnection->GetKind() != CConnection::Lobby)
            continue;
        auto* pLobby = static_cast<CLobbyConnection*>(pConnection);
        if (pLobby->Joined() && pLobby->LobbyName() == sLobby)
            result << pLobby;
    }
    return result;
}

QList<CRoomConnection*> CLobbySim::RoomListeners(const QString& sLobby, int iGame)
{
    QList<CRoomConnection*> result;
    for (CLobbyConnection* pLobby : Listeners(sLobby))
        if (CRoomConnection* pRoom = pLobby->Room(iGame); pRoom && pRoom->Current())
            result << pRoom;
    return result;
}

void CLobbySim::AddPlayer(SLobby& lobby, const SPlayer& player, qint64 iAt)
{
    lobby.players << player;
    for (CLobbyConnection* pListener : Listeners(lobby.sName))
        pListener->SendPlayerConnect(iAt, player);
}

void CLobbySim::RemovePlayer(SLobby& lobby, int iId, int iKind, const QString& sReason, int iBy, int iMinutes,
                             qint64 iAt, CLobbyConnection* pExcept)
{
    RemoveFromRooms(lobby, iId, iAt);
    for (qsizetype i = 0; i < lobby.players.size(); ++i)
        if (lobby.players.at(i).iId == iId)
            lobby.players.remove(i--);
    for (CLobbyConnection* pListener : Listeners(lobby.sName)) {
        if (pListener == pExcept)
            continue;
        pListener->SendPlayerDisconnect(iAt, iId, iKind, sReason, iBy, iMinutes);
        // A user removed by staff or the server loses the connection right after being told.
        if (pListener->LocalId() == iId && pListener != pExcept)
            pListener->Dropped(iAt);
    }
}

void CLobbySim::RemoveFromRooms(SLobby& lobby, int iId, qint64 iAt)
{
    const QList<int> numbers = lobby.rooms.keys();
    for (int iGame : numbers) {
        SRoom& room = lobby.rooms[iGame];
        if (!room.members.contains(iId))
            continue;
        room.members.removeAll(iId);
        const QList<int> members = room.members;
        if (members.isEmpty())
            lobby.rooms.remove(iGame);
        for (CLobbyConnection* pListener : Listeners(lobby.sName))
            pListener->SendGamePlayers(iAt, iGame, members);
    }
}

bool CLobbySim::JoinRoom(SLobby& lobby, int iGame, int iId, qint64 iAt)
{
    const SPlayer* pPlayer = FindPlayer(lobby, iId);
    // A player the host kicked stays out.
    if (!lobby.rooms.contains(iGame) || !pPlayer || lobby.rooms[iGame].kicked.contains(pPlayer->sName)
        || lobby.rooms[iGame].members.contains(iId))
        return false;
    RemoveFromRooms(lobby, iId, iAt);
    if (!lobby.rooms.contains(iGame))
        return false;
    SRoom& room = lobby.rooms[iGame];
    room.members << iId;
    for (CLobbyConnection* pListener : Listeners(lobby.sName))
        pListener->SendGamePlayers(iAt, iGame, room.members);
    return true;
}

void CLobbySim::SetField(SLobby& lobby, SPlayer& player, unsigned uField, int iValue, qint64 iAt)
{
    switch (uField) {
    case FIELD_PING: player.iPing = iValue; break;
    case FIELD_STATE: player.iState = iValue; player.iStateSince = int(iAt / 1000); break;
    case FIELD_RATING: player.iRating = iValue; break;
    case FIELD_WINS: player.iWins = iValue; break;
    case FIELD_LOSSES: player.iLosses = iValue; break;
    case 5: player.iIncs = iValue; break;
    case 6: player.iStreak = iValue; break;
    case FIELD_MUTED: player.bMuted = iValue != 0; break;
    default: break;
    }
    const int iId = player.iId;
    for (CLobbyConnection* pListener : Listeners(lobby.sName))
        pListener->SendPlayerField(iAt, iId, uField, iValue);
}

void CLobbySim::Say(SLobby& lobby, const SPlayer& speaker, int iChannel, const QString& sText, qint64 iAt,
                    CLobbyConnection* pFrom)
{
    auto refuse = [&](const QString& sWhy) {
        if (pFrom)
            pFrom->SendChatLine(iAt, -1, 0, sWhy);
    };
    if (speaker.bMuted) {
        refuse(QStringLiteral("You are muted."));
        return;
    }
    if (lobby.bSilenced && speaker.iAccess == 0) {
        refuse(QStringLiteral("Lobby chat is silenced: only staff may speak."));
        return;
    }
    const int iId = speaker.iId;
    switch (iChannel) {
    case 0:
        for (CLobbyConnection* pListener : Listeners(lobby.sName))
            pListener->SendChatLine(iAt, iId, 0, sText);
        break;
    case 1: {
        if (speaker.sClanTag.isEmpty()) {
            refuse(QStringLiteral("You are not in a clan."));
            return;
        }
        // Clan lines reach the clan's members only, the speaker too.
        for (CLobbyConnection* pListener : Listeners(lobby.sName)) {
            const SPlayer* pLocal = FindPlayer(lobby, pListener->LocalId());
            if (pLocal && pLocal->sClanTag == speaker.sClanTag)
                pListener->SendChatLine(iAt, iId, 1, sText);
        }
        break;
    }
    case 2:
        if (speaker.iAccess == 0 && !speaker.bGold) {
            refuse(QStringLiteral("Only staff and Gold Members may broadcast."));
            return;
        }
        for (CLobbyConnection* pListener : Listeners(lobby.sName))
            pListener->SendChatLine(iAt, iId, 2, sText);
        break;
    default:
        refuse(QStringLiteral("Unknown chat channel %1.").arg(iChannel));
        return;
    }
    // A simulated player whose name is mentioned by the user answers.
    if (!pFrom || iChannel != 0 || !Service().World().bSimulate)
        return;
    for (const SPlayer& p : std::as_const(lobby.players)) {
        if (p.bSimulated && !p.bMuted && sText.contains(p.sName, Qt::CaseInsensitive)) {
            const QString sAnswer = QString::fromLatin1(s_answers[quint32(qHash(sText, 0)) % std::size(s_answers)])
                                        .arg(speaker.sName);
            const int iAnswerer = p.iId;
            const QString sName = lobby.sName;
            if (CLobbySim* pSim = Service().Sim(sName))
                pSim->After(iAt + 1500, [sName, iAnswerer, sAnswer] {
                    SLobby* pNow = Service().World().FindLobby(sName);
                    SPlayer* pAnswerer = pNow ? FindPlayer(*pNow, iAnswerer) : nullptr;
                    if (pAnswerer)
                        Say(*pNow, *pAnswerer, 0, sAnswer, Service().Now(), nullptr);
                });
            break;
        }
    }
}

void CLobbySim::SayInRoom(SLobby& lobby, int iGame, int iSpeaker, int iChannel, const QString& sText, qint64 iAt)
{
    for (CRoomConnection* pRoom : RoomListeners(lobby.sName, iGame))
        pRoom->SendChatLine(iAt, iSpeaker, iChannel, sText);
}

void CLobbySim::SetMuted(SLobby& lobby, SPlayer& target, bool bOn, const QString& sReason, int iSeconds, int iBy,
                         qint64 iAt)
{
    const int iId = target.iId;
    for (CLobbyConnection* pListener : Listeners(lobby.sName))
        if (pListener->LocalId() == iId)
            pListener->SendMuted(iAt, bOn, sReason, iSeconds, iBy);
    SetField(lobby, target, FIELD_MUTED, bOn ? 1 : 0, iAt);
    if (!bOn || iSeconds <= 0)
        return;
    // The mute runs out by itself.
    const QString sName = lobby.sName;
    if (CLobbySim* pSim = Service().Sim(sName))
        pSim->After(iAt + qint64(iSeconds) * 1000, [sName, iId] {
            SLobby* pNow = Service().World().FindLobby(sName);
            SPlayer* pTarget = pNow ? FindPlayer(*pNow, iId) : nullptr;
            if (pTarget && pTarget->bMuted)
                SetMuted(*pNow, *pTarget, false, QString(), 0, -1, Service().Now());
        });
}

void CLobbySim::Silence(SLobby& lobby, bool bOn, qint64 iAt)
{
    lobby.bSilenced = bOn;
    for (CLobbyConnection* pListener : Listeners(lobby.sName))
        pListener->SendLobbyState(iAt, bOn);
}

void CLobbySim::SetRoomState(SLobby& lobby, SRoom& room, int iState, qint64 iAt)
{
    room.iState = iState;
    if (iState == 0)
        room.sHostAddress.clear();
    for (CLobbyConnection* pListener : Listeners(lobby.sName))
        pListener->SendGameField(iAt, room.iNumber, 0, iState);
    for (int iId : room.members) {
        SPlayer* p = FindPlayer(lobby, iId);
        if (p && p->bSimulated)
            SetField(lobby, *p, FIELD_STATE, iState, iAt);
    }
}

void CLobbySim::HostRunning(SLobby& lobby, SRoom& room, const QString& sAddress, qint64 iAt)
{
    room.sHostAddress = sAddress;
    SetRoomState(lobby, room, 1, iAt);
    for (CRoomConnection* pRoom : RoomListeners(lobby.sName, room.iNumber))
        pRoom->SendLaunch(iAt, 1, sAddress);
}

bool CLobbySim::CheckCommand(const QString& sCommand, QString& sFault)
{
    static const QHash<QString, QSet<QString>> s_verbs = {
        {QStringLiteral("login"), {"error", "event"}},
        {QStringLiteral("list"), {"error", "event", "news", "lobby"}},
        {QStringLiteral("lobby"), {"error", "event", "chat", "join", "leave", "field", "muted", "silence",
                                   "lobbyfield", "refresh", "game", "gamefield", "host", "enter", "exit", "launch"}},
        {QStringLiteral("room"), {"error", "event", "chat", "launch", "kick"}},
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
