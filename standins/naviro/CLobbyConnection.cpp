/*
 * Simulates the client's connection to one game lobby in the shared world. The constructor joins
 * at once: Join adds the user as a new player, tells every other listener of him and replays the
 * whole lobby to this client, and ChangeLobby leaves and joins again under the new name. The
 * client's calls check rights and state, change the world through CLobbySim or directly, and post
 * the results through the Send helpers, which fix their records when scheduled. Room connections
 * are kept per game in m_rooms, and PostRoom looks a room up again at delivery. Rooms in
 * m_graveyard are deleted after each delivery and in the destructor.
 */
#include "CLobbyConnection.h"
#include "CLobbySim.h"
#include "CRoomConnection.h"
#include "CService.h"
#include "FieldText.h"
#include "INetwork.h"
#include <QDateTime>
#include <climits>
#include <cstring>
#include <vector>

namespace {

enum : unsigned {
    ERR_BAD_VERSION = ERR_BadVersion,
    ERR_LOBBY_FULL = ERR_LobbyFull,
    ERR_NO_SUCH_LOBBY = 0x10000404,
    ERR_ROOM_PASSWORD = GRE_BadPassword,
    ERR_ROOM_FULL = GRE_GameFull,
    ERR_ROOM_CLAN = GRE_ClanOnly,
    ERR_ROOM_KICKED = GRE_Kicked,
    ERR_ROOM_UNKNOWN = 4,
    ERR_ROOM_STARTED = GRE_GameStarted,
};

// The record as the player arrives at the service time iAt: times are the player's own
// clock (seconds since 1970, read as UTC) and the state's start relative to the arrival.
PlayerRecord Record(const SPlayer& p, int iLocalId, qint64 iAt)
{
    // Zeroed first, so unused bytes and text tails are zero.
    PlayerRecord r;
    std::memset(&r, 0, sizeof r);
    FieldText::Write(r.name, p.sName);
    // isLocal is set only on the record of this connection's own player.
    r.isLocal = p.iId == iLocalId;
    r.access = p.iAccess;
    FieldText::Write(r.clanTag, p.sClanTag);
    r.ping = p.iPing;
    r.rating = p.iRating;
    r.wins = p.iWins;
    r.losses = p.iLosses;
    r.incs = p.iIncs;
    r.streak = p.iStreak;
    r.state = p.iState;
    FieldText::Write(r.ip, p.sIp);
    FieldText::Write(r.ctrlText, p.sCtrlText);
    FieldText::Write(r.flagCode, p.sFlag);
    r.showClanTag = p.bShowClan;
    // A state older than an int of seconds says the oldest it can.
    r.stateSince = int(qMax<qint64>(INT_MIN, (p.iStateStart - iAt) / 1000));
    r.muted = p.bMuted;
    r.gameInstalled = p.bInstalled;
    // The service's wall clock at iAt, shifted by the player's zone in minutes; a zone of 60 adds
    // 3600 seconds.
    r.clock = int(Service().WallClock(iAt) + qint64(p.iZone) * 60);
    FieldText::Write(r.nation, p.sNation);
    FieldText::Write(r.clanName, p.sClanName);
    FieldText::Write(r.note, p.sNote);
    r.goldMember = p.bGold;
    r.userId = p.iUserId;
    r.hidden = p.bHidden;
    r.noRankPrefix = p.bNoRank;
    return r;
}

// A room's host is its first member; a room without one has no clan to share.
QString HostClan(SLobby& lobby, const SRoom& room)
{
    const SPlayer* pHost = room.members.isEmpty() ? nullptr : CLobbySim::FindPlayer(lobby, room.members.first());
    return pHost ? pHost->sClanTag : QString();
}

// A player id list lives in one block: the count, then the ids.
std::vector<int32_t> IdList(const QList<int>& ids)
{
    // For ids {4, 9}, the block is {2, 4, 9}.
    std::vector<int32_t> block(std::size_t(ids.size()) + 1);
    block[0] = int32_t(ids.size());
    for (qsizetype i = 0; i < ids.size(); ++i)
        block[std::size_t(i) + 1] = ids.at(i);
    return block;
}

// The pointer borrows the block's storage and is valid only while the block lives, so the Send
// helpers keep the vector inside their lambda.
const PlayerIdList* AsList(const std::vector<int32_t>& block)
{
    return reinterpret_cast<const PlayerIdList*>(block.data());
}

} // namespace

CLobbyConnection::CLobbyConnection(const QString& sUser, int iVersion, bool bInstalled,
                                   const LobbyDescriptor& lobby, ILobbyGUI* pGUI)
    : CConnection(Lobby), m_sUser(sUser), m_sLobby(FieldText::Read(lobby.name)), m_iVersion(iVersion),
      m_bInstalled(bInstalled), m_pGUI(pGUI)
{
    Join(true);
}

// Open room connections are detached, and rooms already in the graveyard are deleted.
CLobbyConnection::~CLobbyConnection()
{
    for (CRoomConnection* pRoom : std::as_const(m_rooms))
        pRoom->Detach();
    qDeleteAll(m_graveyard);
}

SLobby* CLobbyConnection::World() const
{
    return Service().World().FindLobby(m_sLobby);
}

SPlayer* CLobbyConnection::Local() const
{
    SLobby* pLobby = World();
    return pLobby ? CLobbySim::FindPlayer(*pLobby, m_iLocalId) : nullptr;
}

// Joins the lobby named by m_sLobby. The first join waits the world's login delay and announces
// Connected; a rejoin after ChangeLobby is immediate and posts nothing for an unknown lobby.
// Refusals are checked in order: the lobby's refuse code, a wrong version, a full lobby. A refusal
// after Connected leaves that event posted.
void CLobbyConnection::Join(bool bFirst)
{
    const CWorld& world = Service().World();
    const qint64 iAt = Service().Now() + (bFirst ? world.iLoginDelay : 0);
    ILobbyGUI* pGUI = m_pGUI;
    SLobby* pLobby = World();
    if (!pLobby) {
        if (bFirst)
            PostAt(iAt, [pGUI] { pGUI->NetworkError(ERR_NO_SUCH_LOBBY); });
        return;
    }
    if (pLobby->iRefuse != 0) {
        const unsigned uCode = unsigned(pLobby->iRefuse);
        PostAt(iAt, [pGUI, uCode] { pGUI->NetworkError(uCode); });
        return;
    }
    if (bFirst)
        PostAt(iAt, [pGUI] { pGUI->NetworkEvent(LNE_Connected, 0); });
    if (m_iVersion != KAVORIA_VERSION) {
        PostAt(iAt, [pGUI] { pGUI->NetworkError(ERR_BAD_VERSION); });
        return;
    }
    // The population must stay below iMaxPlayers, and a value of 0 or less means no limit.
    if (pLobby->iMaxPlayers > 0 && pLobby->Population() >= pLobby->iMaxPlayers) {
        PostAt(iAt, [pGUI] { pGUI->NetworkError(ERR_LOBBY_FULL); });
        return;
    }
    CLobbySim* pSim = Service().Sim(m_sLobby);
    pLobby = World();   // the simulation may have been started just now

    SPlayer me;
    // A matching account supplies the user's profile, and the last match wins; the fields below
    // override it.
    for (const SPlayer& account : world.accounts)
        if (account.sName.compare(m_sUser, Qt::CaseInsensitive) == 0)
            me = account;
    me.sName = m_sUser;
    me.bSimulated = false;
    me.bLocal = true;
    me.bInstalled = m_bInstalled;
    me.sIp = QStringLiteral("127.0.0.1");
    // In a rated lobby the user starts at 1500, elsewhere at 0.
    me.iRating = pLobby->bRated ? 1500 : 0;
    me.iId = pLobby->iNextId++;
    me.iUserId = 777;
    me.iStateStart = iAt;
    // The user's own clock is this computer's.
    me.iZone = QDateTime::currentDateTime().offsetFromUtc() / 60;
    m_iLocalId = me.iId;
    // The other connections hear of the user before he is appended to the player list.
    for (CLobbyConnection* pOther : CLobbySim::Listeners(m_sLobby))
        if (pOther != this)
            pOther->SendPlayerConnect(iAt, me);
    pLobby->players << me;

    PostAt(iAt, [pGUI] { pGUI->NetworkEvent(LNE_RefreshLobbyStateStart, 0); });
    // His own record goes first, then every other player, every room and the lobby's silence, all
    // between the refresh events.
    SendPlayerConnect(iAt, me);
    for (const SPlayer& p : std::as_const(pLobby->players))
        if (p.iId != me.iId)
            SendPlayerConnect(iAt, p);
    for (const SRoom& room : std::as_const(pLobby->rooms))
        SendGameState(iAt, room, *pLobby);
    SendLobbyState(iAt, pLobby->bSilenced);
    PostAt(iAt, [pGUI] { pGUI->NetworkEvent(LNE_RefreshLobbyStateEnd, 0); });
    // Only the first join schedules the scripted loss. This posts the event and changes no state
    // here.
    if (bFirst && pLobby->iLoseAfter > 0)
        PostAt(iAt + pLobby->iLoseAfter, [pGUI] { pGUI->NetworkEvent(LNE_ConnectionLost, 0); });
    if (pSim)
        pSim->Greet(iAt, *this);
}

// Clears m_iLocalId first, so the user counts as not joined during the removal and a second call
// does nothing.
void CLobbyConnection::Leave(int iKind)
{
    SLobby* pLobby = World();
    if (!pLobby || m_iLocalId < 0)
        return;
    const int iId = m_iLocalId;
    m_iLocalId = -1;
    CLobbySim::RemovePlayer(*pLobby, iId, iKind, QString(), -1, 0, Service().Now(), this);
}

// Every call is journaled, but only the first leaves the lobby and releases.
void CLobbyConnection::Release()
{
    Service().Journal(QStringLiteral("Lobby.Release lobby=%1").arg(Quoted(m_sLobby)));
    if (IsReleased())
        return;
    Leave(0);
    DoRelease();
}

void CLobbyConnection::Poll()
{
    Service().JournalPoll("Lobby.Poll");
    DoPoll();
}

// Deletes the rooms queued in m_graveyard once due events have been delivered.
void CLobbyConnection::AfterDeliver()
{
    qDeleteAll(m_graveyard);
    m_graveyard.clear();
}

// The user is no longer joined, and the client gets ConnectionLost at iAt.
void CLobbyConnection::Dropped(qint64 iAt)
{
    m_iLocalId = -1;
    ILobbyGUI* pGUI = m_pGUI;
    PostAt(iAt, [pGUI] { pGUI->NetworkError(ERR_ConnectionLost); });
}

// A server line is a chat line from player -1 on channel 0, sent now to this client only.
void CLobbyConnection::SendServerLine(const QString& sText)
{
    SendChatLine(Service().Now(), -1, 0, sText);
}

// Checks that the user may act on iPlayer. He must be joined with non-zero access, the target must
// exist, and a staff target needs access 1. Each refusal is told to the client as a server line
// and returns null; pWhat fills in the verb.
SPlayer* CLobbyConnection::Target(int iPlayer, const char* pWhat)
{
    SPlayer* pLocal = Local();
    SLobby* pLobby = World();
    if (!pLocal || !pLobby)
        return nullptr;
    if (pLocal->iAccess == 0) {
        SendServerLine(QStringLiteral("You may not %1 players.").arg(QLatin1String(pWhat)));
        return nullptr;
    }
    SPlayer* pTarget = CLobbySim::FindPlayer(*pLobby, iPlayer);
    if (!pTarget) {
        SendServerLine(QStringLiteral("There is no such player."));
        return nullptr;
    }
    // Only administrators act on other staff.
    if (pTarget->iAccess != 0 && pLocal->iAccess != 1) {
        SendServerLine(QStringLiteral("You may not %1 %2.").arg(QLatin1String(pWhat), pTarget->sName));
        return nullptr;
    }
    return pTarget;
}

// pTarget comes from Target and is not null; the user is recorded as the one who removed him.
void CLobbyConnection::Remove(SPlayer* pTarget, int iKind, const QString& sReason, int iMinutes)
{
    SLobby* pLobby = World();
    CLobbySim::RemovePlayer(*pLobby, pTarget->iId, iKind, sReason, m_iLocalId, iMinutes, Service().Now(), nullptr);
}

// A null record is only journaled. Otherwise the text goes through Say, with the lobby's rules, as
// the user, provided he is joined and the connection is not released.
void CLobbyConnection::SendChat(const ChatRecord* pRecord)
{
    if (!pRecord) {
        Service().Journal(QStringLiteral("Lobby.SendChat null"));
        return;
    }
    const QString sText = FieldText::Read(pRecord->text);
    Service().Journal(QStringLiteral("Lobby.SendChat channel=%1 text=%2").arg(pRecord->channel).arg(Quoted(sText)));
    Service().Pump();
    SLobby* pLobby = World();
    SPlayer* pLocal = Local();
    if (!pLobby || !pLocal || IsReleased())
        return;
    CLobbySim::Say(*pLobby, *pLocal, pRecord->channel, sText, Service().Now(), this);
}

void CLobbyConnection::Kick(int iPlayer, const char* pReason)
{
    Service().Journal(QStringLiteral("Lobby.Kick player=%1 reason=%2").arg(iPlayer).arg(Quoted(pReason)));
    Service().Pump();
    // A kick is removal kind 2 with no minutes; a ban is kind 3.
    if (SPlayer* pTarget = Target(iPlayer, "kick"))
        Remove(pTarget, 2, FieldText::FromLocal(pReason), 0);
}

void CLobbyConnection::Ban(int iPlayer, const char* pReason, int iMinutes)
{
    // One pass of arg(): a text holding "%3" stays as it is.
    Service().Journal(QStringLiteral("Lobby.Ban player=%1 reason=%2 minutes=%3")
                          .arg(QString::number(iPlayer), Quoted(pReason), QString::number(iMinutes)));
    Service().Pump();
    // Negative minutes become 0.
    if (SPlayer* pTarget = Target(iPlayer, "ban"))
        Remove(pTarget, 3, FieldText::FromLocal(pReason), qMax(0, iMinutes));
}

void CLobbyConnection::Mute(int iPlayer, int iOn, const char* pReason, int iSeconds)
{
    Service().Journal(QStringLiteral("Lobby.Mute player=%1 on=%2 reason=%3 seconds=%4")
                          .arg(QString::number(iPlayer), QString::number(iOn), Quoted(pReason),
                               QString::number(iSeconds)));
    Service().Pump();
    SPlayer* pTarget = Target(iPlayer, "mute");
    if (!pTarget)
        return;
    // Negative seconds become 0, and the user is recorded as the one who muted.
    CLobbySim::SetMuted(*World(), *pTarget, iOn != 0, FieldText::FromLocal(pReason), qMax(0, iSeconds), m_iLocalId,
                        Service().Now());
}

void CLobbyConnection::MuteLobby(int iOn)
{
    Service().Journal(QStringLiteral("Lobby.MuteLobby on=%1").arg(iOn));
    Service().Pump();
    SPlayer* pLocal = Local();
    if (!pLocal)
        return;
    // Any non-zero access may silence the lobby.
    if (pLocal->iAccess == 0) {
        SendServerLine(QStringLiteral("Only staff may silence the lobby."));
        return;
    }
    CLobbySim::Silence(*World(), iOn != 0, Service().Now());
}

// An unknown name is refused with a server line, and the current name does nothing. Otherwise the
// open rooms hear they were kicked, the user leaves, and Join(false) rejoins at once without a
// login delay or a Connected event.
void CLobbyConnection::ChangeLobby(const char* pLobbyName)
{
    const QString sName = FieldText::FromLocal(pLobbyName);
    Service().Journal(QStringLiteral("Lobby.ChangeLobby name=%1").arg(Quoted(sName)));
    Service().Pump();
    if (!Service().World().FindLobby(sName)) {
        SendServerLine(QStringLiteral("There is no lobby named \"%1\".").arg(sName));
        return;
    }
    if (sName == m_sLobby)
        return;
    // The rooms belong to the old lobby: they are told the user was kicked from them.
    for (CRoomConnection* pRoom : std::as_const(m_rooms))
        pRoom->SendError(Service().Now(), ERR_ROOM_KICKED, true);
    Leave(0);
    m_sLobby = sName;
    Join(false);
}

void CLobbyConnection::UpdateGame(int iGame, const GameDesc* pDesc)
{
    if (!pDesc) {
        Service().Journal(QStringLiteral("Lobby.UpdateGame game=%1 null").arg(iGame));
        return;
    }
    Service().Journal(QStringLiteral("Lobby.UpdateGame game=%1 title=%2 description=%3 password=%4 max=%5 "
                                     "clanonly=%6 state=%7 anticheat=%8 rated=%9")
                          .arg(QString::number(iGame), Quoted(FieldText::Read(pDesc->title)),
                               Quoted(FieldText::Read(pDesc->description)),
                               Quoted(pDesc->hasPassword ? FieldText::Read(pDesc->password) : QString()),
                               QString::number(pDesc->maxPlayers), QString::number(pDesc->clanOnly),
                               QString::number(pDesc->state), QString::number(pDesc->antiCheat),
                               QString::number(pDesc->rated)));
    Service().Pump();
    SLobby* pLobby = World();
    // Only the host, the room's first member, may change it. value(0, -2) gives -2 for an empty
    // room, so it never matches the -1 of a connection that is not joined.
    if (!pLobby || !pLobby->rooms.contains(iGame) || pLobby->rooms[iGame].members.value(0, -2) != m_iLocalId) {
        SendServerLine(QStringLiteral("Only the host may change game %1.").arg(iGame + 1));
        return;
    }
    SRoom& room = pLobby->rooms[iGame];
    room.sTitle = FieldText::Read(pDesc->title);
    room.sDescription = FieldText::Read(pDesc->description);
    room.sPassword = pDesc->hasPassword ? FieldText::Read(pDesc->password) : QString();
    // maxPlayers is clamped to 1 through the room size; with iPlayersPerRoom 8, a request of 20
    // gives 8 and a request of 0 gives 1.
    room.iMaxPlayers = qBound(1, int(pDesc->maxPlayers), qMax(1, pLobby->iPlayersPerRoom));
    room.bClanOnly = pDesc->clanOnly;
    // Any state other than 1 is stored as 0.
    room.iState = pDesc->state == 1 ? 1 : 0;
    // Anti-cheat and rating can be asked for only where the lobby has them.
    room.bAntiCheat = pLobby->bAntiCheat && pDesc->antiCheat;
    room.bRated = pLobby->bRated && pDesc->rated;
    room.sUserBuffer = FieldText::Read(pDesc->userBuffer);
    for (CLobbyConnection* pListener : CLobbySim::Listeners(m_sLobby))
        pListener->SendGameDescription(Service().Now(), room, *pLobby);
}

// A missing GUI gives null. Otherwise a room connection is always returned, and refusals reach it
// as posted errors. A free room is hosted by the user, and a taken one is joined after the checks
// below.
IGRNetwork* CLobbyConnection::CreateIGRNetwork(int iGame, const char* pPassword, IGameRoomGUI* pGUI)
{
    const QString sPassword = FieldText::FromLocal(pPassword);
    Service().Journal(QStringLiteral("Lobby.CreateIGRNetwork game=%1 password=%2").arg(iGame).arg(Quoted(sPassword)));
    if (!pGUI)
        return nullptr;
    Service().Pump();
    // One room connection per game and lobby connection: a second one replaces the first.
    if (CRoomConnection* pOld = m_rooms.value(iGame))
        DetachRoom(pOld);
    CRoomConnection* pRoom = new CRoomConnection(this, iGame, pGUI);
    m_rooms.insert(iGame, pRoom);
    SLobby* pLobby = World();
    SPlayer* pLocal = Local();
    const qint64 iNow = Service().Now();
    // The room is registered before the checks, so even a refused room stays in m_rooms and
    // receives its error.
    if (!pLobby || !pLocal || iGame < 0 || iGame >= pLobby->iGameRooms) {
        pRoom->SendError(iNow, ERR_ROOM_UNKNOWN);
        return pRoom;
    }
    if (!pLobby->rooms.contains(iGame)) {
        // A free room: the user hosts it.
        CLobbySim::RemoveFromRooms(*pLobby, m_iLocalId, iNow);
        SRoom room;
        room.iNumber = iGame;
        room.sTitle = QStringLiteral("%1's game").arg(pLocal->sName);
        room.iMaxPlayers = pLobby->iPlayersPerRoom;
        room.bAntiCheat = pLobby->bAntiCheat;
        room.bRated = pLobby->bRated;
        room.sPassword = sPassword;
        room.members << m_iLocalId;
        pLobby->rooms.insert(iGame, room);
        for (CLobbyConnection* pListener : CLobbySim::Listeners(m_sLobby))
            pListener->SendGameState(iNow, pLobby->rooms[iGame], *pLobby);
        pRoom->SendEvent(iNow, GRNE_Joined);
        if (pLobby->bAntiCheat)
            pRoom->SendAntiCheatQuery(iNow);
        return pRoom;
    }
    SRoom& room = pLobby->rooms[iGame];
    // ~0u means no refusal. The checks run in order, and the first that applies wins: already a
    // member (no refusal), kicked, started without join-while-playing, wrong password, full,
    // clan-only with a missing or different tag. For example, a kicked user with the right
    // password gets Kicked.
    unsigned uRefusal = ~0u;
    if (room.members.contains(m_iLocalId))
        uRefusal = ~0u;
    else if (room.kicked.contains(pLocal->sName))
        uRefusal = ERR_ROOM_KICKED;
    else if (room.iState == 1 && !pLobby->bJoinWhilePlaying)
        uRefusal = ERR_ROOM_STARTED;
    else if (!room.sPassword.isEmpty() && room.sPassword != sPassword)
        uRefusal = ERR_ROOM_PASSWORD;
    else if (room.members.size() >= room.iMaxPlayers)
        uRefusal = ERR_ROOM_FULL;
    else if (room.bClanOnly && (pLocal->sClanTag.isEmpty() || pLocal->sClanTag != HostClan(*pLobby, room)))
        uRefusal = ERR_ROOM_CLAN;
    if (uRefusal != ~0u) {
        pRoom->SendError(iNow, uRefusal);
        return pRoom;
    }
    // A user who is already a member is only told Joined again, and the members list does not
    // change.
    if (!room.members.contains(m_iLocalId)) {
        CLobbySim::RemoveFromRooms(*pLobby, m_iLocalId, iNow);
        SRoom& joined = pLobby->rooms[iGame];
        joined.members << m_iLocalId;
        for (CLobbyConnection* pListener : CLobbySim::Listeners(m_sLobby))
            pListener->SendGamePlayers(iNow, iGame, joined.members);
    }
    pRoom->SendEvent(iNow, GRNE_Joined);
    // Anti-cheat is queried here only when both the room and the lobby have it; a newly hosted
    // room checks only the lobby.
    if (room.bAntiCheat && pLobby->bAntiCheat)
        pRoom->SendAntiCheatQuery(iNow);
    if (CLobbySim* pSim = Service().Sim(m_sLobby))
        pSim->Welcome(iNow, *pRoom);
    return pRoom;
}

void CLobbyConnection::Test(int iValue)
{
    Service().Journal(QStringLiteral("Lobby.Test value=%1").arg(iValue));
}

CRoomConnection* CLobbyConnection::Room(int iGame) const
{
    return m_rooms.value(iGame);
}

// Erases the first entry pointing to pRoom, if any, then detaches the room without deleting it.
void CLobbyConnection::DetachRoom(CRoomConnection* pRoom)
{
    for (auto it = m_rooms.begin(); it != m_rooms.end(); ++it) {
        if (it.value() == pRoom) {
            m_rooms.erase(it);
            break;
        }
    }
    pRoom->Detach();
}

void CLobbyConnection::PostRoom(qint64 iAt, CRoomConnection* pRoom, std::function<void(CRoomConnection*)> fire,
                                bool bAnyLobby)
{
    // The room is looked up when the event is due: one released in between hears nothing,
    // a later room of the same number does not hear what was meant for this one, and one
    // left behind by a lobby change hears only that it is over.
    const int iGame = pRoom->Game();
    // bAnyLobby lets the event through even when the room's Current() is false.
    PostAt(iAt, [this, iGame, pRoom, fire, bAnyLobby] {
        if (m_rooms.value(iGame) == pRoom && (bAnyLobby || pRoom->Current()))
            fire(pRoom);
    });
}

// The password is reduced to a flag, and anti-cheat and rating show only where both the room and
// the lobby have them.
GameDesc CLobbyConnection::Describe(const SRoom& room, const SLobby& lobby)
{
    GameDesc d;
    std::memset(&d, 0, sizeof d);
    FieldText::Write(d.title, room.sTitle);
    FieldText::Write(d.description, room.sDescription);
    FieldText::Write(d.userBuffer, room.sUserBuffer);
    d.hasPassword = !room.sPassword.isEmpty();
    // The password itself stays with the service.
    d.maxPlayers = room.iMaxPlayers;
    d.clanOnly = room.bClanOnly;
    d.state = room.iState;
    d.antiCheat = room.bAntiCheat && lobby.bAntiCheat;
    d.rated = room.bRated && lobby.bRated;
    return d;
}

void CLobbyConnection::SendPlayerConnect(qint64 iAt, const SPlayer& player)
{
    // The record is built when scheduled, with this connection's local id, so isLocal and
    // stateSince are as of iAt.
    const PlayerRecord record = Record(player, m_iLocalId, iAt);
    const int iId = player.iId;
    PostAt(iAt, [this, iId, record] { m_pGUI->PlayerConnect(iId, &record); });
}

void CLobbyConnection::SendPlayerDisconnect(qint64 iAt, int iPlayer, int iKind, const QString& sReason, int iBy,
                                            int iMinutes)
{
    LeaveRecord record;
    std::memset(&record, 0, sizeof record);
    record.kind = iKind;
    FieldText::Write(record.reason, sReason);
    record.by = iBy;
    record.minutes = iMinutes;
    // The record is copied into the lambda and passed by address, so the pointer is valid only
    // during the client call.
    PostAt(iAt, [this, iPlayer, record] { m_pGUI->PlayerDisconnect(iPlayer, &record); });
}

void CLobbyConnection::SendPlayerField(qint64 iAt, int iPlayer, unsigned uField, int iValue)
{
    PostAt(iAt, [this, iPlayer, uField, iValue] { m_pGUI->PlayerField(iPlayer, uField, iValue); });
}

void CLobbyConnection::SendChatLine(qint64 iAt, int iPlayer, int iChannel, const QString& sText)
{
    ChatRecord record;
    std::memset(&record, 0, sizeof record);
    record.channel = iChannel;
    FieldText::Write(record.text, sText);
    PostAt(iAt, [this, iPlayer, record] { m_pGUI->ChatMessage(iPlayer, &record); });
}

void CLobbyConnection::SendGameState(qint64 iAt, const SRoom& room, const SLobby& lobby)
{
    const GameDesc desc = Describe(room, lobby);
    const std::vector<int32_t> ids = IdList(room.members);
    const int iGame = room.iNumber;
    // The id block lives in the lambda, which keeps AsList's pointer valid for the call.
    PostAt(iAt, [this, iGame, ids, desc] { m_pGUI->GameState(iGame, AsList(ids), &desc); });
}

void CLobbyConnection::SendGamePlayers(qint64 iAt, int iGame, const QList<int>& players)
{
    const std::vector<int32_t> ids = IdList(players);
    PostAt(iAt, [this, iGame, ids] { m_pGUI->GamePlayers(iGame, AsList(ids)); });
}

void CLobbyConnection::SendGameDescription(qint64 iAt, const SRoom& room, const SLobby& lobby)
{
    const GameDesc desc = Describe(room, lobby);
    const int iGame = room.iNumber;
    PostAt(iAt, [this, iGame, desc] { m_pGUI->GameDescription(iGame, &desc); });
}

void CLobbyConnection::SendGameField(qint64 iAt, int iGame, int iField, int iValue)
{
    PostAt(iAt, [this, iGame, iField, iValue] { m_pGUI->GameField(iGame, iField, iValue); });
}

void CLobbyConnection::SendLobbyState(qint64 iAt, bool bSilenced)
{
    PostAt(iAt, [this, bSilenced] { m_pGUI->LobbyState(bSilenced); });
}

void CLobbyConnection::SendMuted(qint64 iAt, bool bState, const QString& sReason, int iSeconds, int iBy)
{
    const QByteArray aReason = sReason.toLocal8Bit();
    // The reason is converted now and kept, so its pointer stays valid through the call.
    PostAt(iAt, [this, bState, aReason, iSeconds, iBy] { m_pGUI->Muted(bState, aReason.constData(), iSeconds, iBy); });
}
