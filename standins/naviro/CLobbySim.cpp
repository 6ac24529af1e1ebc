/*
 * Runs one lobby's simulated players and the timed actions queued against it, all drawn from one
 * seeded generator. RunUntil moves service time forward and mixes two sources in time order:
 * timers queued with After, and random steps due at m_iNext. Each Step draws a roll from 0 to 99
 * and carries out one kind of action through the static lobby rules, so connected listeners hear
 * about it. Launch and UserInGame check the user's room connections, so a simulated host goes
 * through the launch handshake and never restarts a game the user is still in. Greet and Welcome
 * have a simulated player speak to the user when he arrives.
 */
#include "CLobbySim.h"
#include "CCrowd.h"
#include "CEuchreDealer.h"
#include "CLobbyConnection.h"
#include "CRoomConnection.h"
#include "CScenario.h"
#include "CService.h"
#include <QHash>
#include <QSet>
#include <algorithm>
#include <climits>

namespace {

// Local names for the PF_ field codes that SetField takes.
enum { FIELD_PING = PF_Ping, FIELD_RATING = PF_Rating, FIELD_WINS = PF_Wins, FIELD_LOSSES = PF_Losses };

// Greet fills %1 with the newcomer's name through QString::arg.
const char* const s_greetings[] = {"welcome %1 :)", "hi %1!", "hey %1, up for a game? ;)", "o/ %1"};
const char* const s_roomLines[] = {"hi :)", "ready when you are", "gl hf!", "one more and we start?"};

// A scenario may start a number at either end of int: a step past it stays there.
int Saturated(qint64 iValue)
{
    // Example: a wins count of INT_MAX plus one clamps back to INT_MAX instead of wrapping to
    // INT_MIN.
    return int(qBound(qint64(INT_MIN), iValue, qint64(INT_MAX)));
}

} // namespace

// The world seed is XORed with a hash of the lobby name, so lobbies in the same world follow
// different but repeatable sequences. The first step falls one pace after iStart.
CLobbySim::CLobbySim(const QString& sLobby, CWorld& world, qint64 iStart)
    : m_sLobby(sLobby), m_world(world), m_random(world.uSeed ^ quint32(qHash(sLobby, 0))),
      m_iNext(iStart + world.iPace)
{
}

SLobby* CLobbySim::Lobby() const
{
    // The lobby is looked up by name on every call, so a lobby dropped from the world gives null
    // and the callers return.
    return m_world.FindLobby(m_sLobby);
}

void CLobbySim::After(qint64 iAt, std::function<void()> fire)
{
    // The multimap keeps timers ordered by time. Timers with equal times stay in the order they
    // were queued, because emplace inserts at the end of the equal range.
    m_timers.emplace(iAt, std::move(fire));
}

void CLobbySim::RunUntil(qint64 iNow)
{
    for (;;) {
        // With no timers queued, iNow + 1 means "nothing due", because it lies past iNow.
        const qint64 iTimer = m_timers.empty() ? iNow + 1 : m_timers.begin()->first;
        // While simulation is off, steps are pushed past iNow too, so only timers fire.
        const qint64 iStep = m_world.bSimulate ? m_iNext : iNow + 1;
        const qint64 iAt = qMin(iTimer, iStep);
        if (iAt > iNow)
            return;
        // A timer wins a tie, so it fires before a step due at the same time.
        if (iTimer <= iStep) {
            // The callback is moved out and its entry erased before it runs, so the callback can
            // queue new timers without touching the entry being run.
            std::function<void()> fire = std::move(m_timers.begin()->second);
            m_timers.erase(m_timers.begin());
            fire();
        } else {
            // The next step comes between half a pace and one and a half paces, less one, from
            // now. With a pace of 1000 the gap is 500 to 1499.
            m_iNext += m_world.iPace / 2 + qint64(Pick(quint32(m_world.iPace)));
            Step(iAt);
        }
    }
}

// Collects simulated players in state 0 who are members of some room (bInRoom true) or of none
// (bInRoom false). The pointers point into lobby.players and hold only while that list is
// unchanged.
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
    // Several branches below index players at random, which needs at least one player.
    if (!pLobby || pLobby->players.isEmpty())
        return;
    SLobby& lobby = *pLobby;
    QList<SPlayer*> talkers;
    for (SPlayer& p : lobby.players)
        if (p.bSimulated && !p.bMuted)
            talkers << &p;
    // Roll bands: 0–39 chat, 40–47 ping, 48–53 result, 54–60 leave, 61–67 arrival, 68–74 host a
    // room, 75–84 join a room, 85–90 leave a room, 91–92 mute, 93–99 start or end a game.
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
        // The pick may land on the user, whose ping is left alone. The ping moves by −60 to +60
        // and is clamped to 15–900. Example: 30 with a draw of 0 gives −30, which clamps to 15.
        if (p.bSimulated)
            SetField(lobby, p, FIELD_PING, int(qBound(qint64(15), qint64(p.iPing) + Pick(121) - 60, qint64(900))), iAt);
    } else if (uRoll < 54) {
        // A result comes in: wins or losses, and the rating in rated lobbies.
        SPlayer& p = lobby.players[qsizetype(Pick(quint32(lobby.players.size())))];
        if (!p.bSimulated)
            return;
        const bool bWon = Pick(2) == 0;
        // The counter is kept within int range by Saturated.
        SetField(lobby, p, bWon ? FIELD_WINS : FIELD_LOSSES, Saturated(qint64(bWon ? p.iWins : p.iLosses) + 1), iAt);
        if (lobby.bRated)
            SetField(lobby, p, FIELD_RATING, Saturated(qint64(p.iRating) + (bWon ? 12 : -12)), iAt);
    } else if (uRoll < 61) {
        // A player leaves; the full lobby keeps its crowd.
        if (lobby.iMaxPlayers > 0 && lobby.Population() >= lobby.iMaxPlayers)
            return;
        const QList<SPlayer*> idle = Idle(lobby, false);
        // Someone leaves only while at least four simulated players are idle outside rooms.
        if (idle.size() < 4)
            return;
        const int iId = idle.at(Pick(quint32(idle.size())))->iId;
        // One departure in eight is kind 1 with a reason; the others are kind 0 without one.
        if (Pick(8) == 0)
            RemovePlayer(lobby, iId, 1, QStringLiteral("Flooding"), -1, 0, iAt, nullptr);
        else
            RemovePlayer(lobby, iId, 0, QString(), -1, 0, iAt, nullptr);
    } else if (uRoll < 68) {
        // Somebody new arrives.
        if (lobby.iMaxPlayers > 0 && lobby.Population() >= lobby.iMaxPlayers)
            return;
        // A throwaway lobby, named with a rising counter, is filled with one player. That player's
        // name, id, rating and state start are then fitted to this lobby.
        SLobby spare;
        spare.sName = lobby.sName + QString::number(++m_iSpareName);
        CCrowd::Fill(m_world, spare, 1);
        SPlayer p = spare.players.first();
        p.sName = CCrowd::UniqueName(lobby, p.sName);
        p.iId = lobby.iNextId++;
        // Unrated lobbies carry a rating of 0.
        p.iRating = lobby.bRated ? p.iRating : 0;
        p.iStateStart = iAt;
        AddPlayer(lobby, p, iAt);
    } else if (uRoll < 75) {
        // An idle player hosts a free room.
        const QList<SPlayer*> idle = Idle(lobby, false);
        if (idle.isEmpty())
            return;
        int iGame = -1;
        // Takes the lowest room number below iGameRooms that is not in use. If every number is
        // taken, nobody hosts.
        for (int i = 0; i < lobby.iGameRooms && iGame < 0; ++i)
            if (!lobby.rooms.contains(i))
                iGame = i;
        if (iGame < 0)
            return;
        SRoom room;
        room.iNumber = iGame;
        room.sTitle = CCrowd::RoomTitle(m_random());
        room.sDescription = CCrowd::RoomDescription(m_random());
        // The room takes its limits and flags from the lobby. The picked player becomes the first
        // member, which other code treats as the host.
        room.iMaxPlayers = lobby.iPlayersPerRoom;
        room.bRated = lobby.bRated;
        room.bAntiCheat = lobby.bAntiCheat;
        room.members << idle.at(Pick(quint32(idle.size())))->iId;
        lobby.rooms.insert(iGame, room);
        // Each listener of the lobby is sent the new room's state.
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
        // A room line follows 1500 later, but only when the join succeeded and the user has this
        // room open.
        if (JoinRoom(lobby, iGame, iId, iAt) && !RoomListeners(lobby.sName, iGame).isEmpty())
            SayInRoom(lobby, iGame, iId, 0, QLatin1String(s_roomLines[Pick(std::size(s_roomLines))]), iAt + 1500);
    } else if (uRoll < 91) {
        // A member of a room goes back to the lobby, but not from a launch the user is in.
        QList<SPlayer*> members = Idle(lobby, true);
        // Members of a room whose game the user is in are dropped from the candidates.
        members.removeIf([&lobby](const SPlayer* p) {
            for (const SRoom& room : std::as_const(lobby.rooms))
                if (room.members.contains(p->iId))
                    return UserInGame(lobby, room.iNumber);
            return false;
        });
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
        // A simulated staff member mutes another simulated, unmuted player for 60 seconds.
        SetMuted(lobby, *others.at(Pick(quint32(others.size()))), true, QStringLiteral("flood"), 60, iBy, iAt);
    } else {
        // A room led by a simulated host starts its game, or one that runs ends. One whose
        // game the user is in is left alone: a second launch would meet his game still running.
        QList<int> ready, running;
        for (const SRoom& room : std::as_const(lobby.rooms)) {
            const SPlayer* pHost = FindPlayer(lobby, room.members.value(0, -1));
            // A room is skipped if it has no members, if its first member is not simulated, or if
            // the user is in its game.
            if (!pHost || !pHost->bSimulated || UserInGame(lobby, room.iNumber))
                continue;
            // A euchre table the user is at starts and ends with its dealer.
            if (CEuchreDealer::Deals(lobby) && !RoomListeners(lobby.sName, room.iNumber).isEmpty())
                continue;
            if (room.iState == 0 && room.members.size() >= 2)
                ready << room.iNumber;
            else if (room.iState == 1)
                running << room.iNumber;
        }
        // When both lists have rooms, a coin flip chooses between ending a game and launching one.
        // When only running rooms exist, one of them ends.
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
    // When no room connection of the user's is open, or the lobby does not launch games, the room
    // is simply marked running.
    if (rooms.isEmpty() || !lobby.Launches()) {
        SetRoomState(lobby, room, 1, iAt);
        return;
    }
    // The user is in this room: the launch handshake, as a real host's would go.
    for (CRoomConnection* pRoom : rooms)
        pRoom->SendLaunch(iAt, 0, QString());
    const SPlayer* pHost = FindPlayer(lobby, room.members.first());
    // The host's ip is used when the host is found, otherwise a fixed fallback. The port is offset
    // by the room number.
    const QString sAddress = QStringLiteral("%1:%2").arg(pHost ? pHost->sIp : QStringLiteral("10.0.0.1"), QString::number(27015 + iGame));
    const QString sName = lobby.sName;
    const bool bFails = room.bHostFails;
    // A failing host is answered after twice the launch delay. The lambda captures the name and
    // room number, not references, because the lobby or room may be gone when it fires.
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
        // Otherwise the host is reported running, with the address worked out at launch time.
        HostRunning(*pNow, pNow->rooms[iGame], sAddress, iNow);
    });
}

bool CLobbySim::UserInGame(const SLobby& lobby, int iGame)
{
    const auto it = lobby.rooms.constFind(iGame);
    if (it == lobby.rooms.constEnd())
        return false;
    const SRoom& room = *it;
    const QList<CRoomConnection*> rooms = RoomListeners(lobby.sName, iGame);
    // A game played in the room itself is the user's while he is a member and it runs.
    return std::any_of(rooms.begin(), rooms.end(), [&lobby, &room](const CRoomConnection* pRoom) {
        // In lobbies that launch, the connection's own in-game flag decides. Elsewhere the room
        // must be running with the user among its members.
        return lobby.Launches() ? pRoom->InGame() : room.iState == 1 && room.members.contains(pRoom->Me());
    });
}

void CLobbySim::Greet(qint64 iAt, CLobbyConnection& connection)
{
    SLobby* pLobby = Lobby();
    // With simulation off, nobody greets.
    if (!pLobby || !m_world.bSimulate)
        return;
    QList<SPlayer*> talkers;
    for (SPlayer& p : pLobby->players)
        if (p.bSimulated && !p.bMuted && !p.bHidden)
            talkers << &p;
    const SPlayer* pLocal = FindPlayer(*pLobby, connection.LocalId());
    // A silenced lobby, or a user missing from the player list, gets no greeting.
    if (talkers.isEmpty() || !pLocal || pLobby->bSilenced)
        return;
    const SPlayer& speaker = *talkers.at(Pick(quint32(talkers.size())));
    // The greeting is said 2000 later, with the user's name in place of %1.
    Say(*pLobby, speaker, 0, QString::fromLatin1(s_greetings[Pick(std::size(s_greetings))]).arg(pLocal->sName),
        iAt + 2000, nullptr);
}

void CLobbySim::Welcome(qint64 iAt, CRoomConnection& room)
{
    SLobby* pLobby = Lobby();
    if (!pLobby || !m_world.bSimulate || !pLobby->rooms.contains(room.Game()))
        return;
    // The first simulated member in member order speaks once. A room with no simulated member
    // stays silent.
    for (int iId : pLobby->rooms[room.Game()].members) {
        const SPlayer* p = FindPlayer(*pLobby, iId);
        if (p && p->bSimulated) {
            SayInRoom(*pLobby, room.Game(), iId, 0, QLatin1String(s_roomLines[Pick(std::size(s_roomLines))]),
                      iAt + 1500);
            return;
        }
    }
}
