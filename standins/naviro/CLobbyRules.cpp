// The rules every change of a lobby follows, for the connections and the simulation alike.
#include "CEuchreDealer.h"
#include "CLobbyConnection.h"
#include "CLobbySim.h"
#include "CRoomConnection.h"
#include "CScenario.h"
#include "CService.h"

namespace {

// Local names for the player field numbers. Fields 5 and 6 have no name here and SetField handles
// them by number.
enum {
    FIELD_PING = PF_Ping, FIELD_STATE = PF_State, FIELD_RATING = PF_Rating, FIELD_WINS = PF_Wins,
    FIELD_LOSSES = PF_Losses, FIELD_MUTED = PF_Muted
};
// A hash of the user's text chooses the answer, and only an answer containing "%1" gets the
// speaker's name, as in "hi Ann :D".
const char* const s_answers[] = {"yes?", "hi %1 :D", "not now, sorry", "sure, host one ;)"};

} // namespace

// "me" resolves only when iMe is non-negative, and "-1" only when bServer is set. Any other word
// is tried as a number first, so "7" finds the player with id 7, never one named "7". A missing
// lobby and a missing player give the same fault.
bool CLobbySim::Resolve(const QString& sLobby, const QString& sWord, int& iId, QString& sFault, int iMe, bool bServer)
{
    SLobby* pLobby = Service().World().FindLobby(sLobby);
    qint64 i = 0;
    if (sWord == QLatin1String("me") && iMe >= 0) {
        iId = iMe;
        return true;
    }
    if (bServer && sWord == QLatin1String("-1")) {
        iId = -1;
        return true;
    }
    // Only players who are there: nothing acts on, or for, a record that does not exist.
    const SPlayer* p = !pLobby ? nullptr
                       : CScenario::ParseInt(sWord, i) ? FindPlayer(*pLobby, int(i))
                                                       : FindPlayer(*pLobby, sWord);
    if (!p) {
        sFault = QStringLiteral("no player \"%1\" in lobby \"%2\"").arg(sWord, sLobby);
        return false;
    }
    iId = p->iId;
    return true;
}

// Returns true on the first other lobby where the word names a present player. A lobby with
// several joined connections is checked once per connection.
bool CLobbySim::InOtherLobby(const QString& sLobby, const QString& sWord)
{
    for (CLobbyConnection* pListener : Listeners(QString())) {
        if (pListener->LobbyName() == sLobby)
            continue;
        int iId = -1;
        QString sFault;
        if (Resolve(pListener->LobbyName(), sWord, iId, sFault))
            return true;
    }
    return false;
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

// An empty name selects joined connections in every lobby. A connection without a local id gets
// none of these events. The static_cast relies on GetKind reporting Lobby.
QList<CLobbyConnection*> CLobbySim::Listeners(const QString& sLobby)
{
    QList<CLobbyConnection*> result;
    for (CConnection* pConnection : Service().Connections()) {
        if (pConnection->GetKind() != CConnection::Lobby)
            continue;
        auto* pLobby = static_cast<CLobbyConnection*>(pConnection);
        if (pLobby->Joined() && (sLobby.isEmpty() || pLobby->LobbyName() == sLobby))
            result << pLobby;
    }
    return result;
}

// Only room connections whose Current() is true are returned.
QList<CRoomConnection*> CLobbySim::RoomListeners(const QString& sLobby, int iGame)
{
    QList<CRoomConnection*> result;
    for (CLobbyConnection* pLobby : Listeners(sLobby))
        if (CRoomConnection* pRoom = pLobby->Room(iGame); pRoom && pRoom->Current())
            result << pRoom;
    return result;
}

// The record is appended before anyone is told, so the new player's own connection, if already
// joined, also gets the connect. Ids are not checked for duplicates.
void CLobbySim::AddPlayer(SLobby& lobby, const SPlayer& player, qint64 iAt)
{
    lobby.players << player;
    for (CLobbyConnection* pListener : Listeners(lobby.sName))
        pListener->SendPlayerConnect(iAt, player);
}

// The player leaves rooms first, then every record with that id is removed; i-- keeps the index on
// the next element. The connection passed as pExcept gets neither the disconnect nor the drop.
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
    // The keys are copied because empty rooms are removed inside the loop. members is copied
    // before the removal, so listeners still get the list, which is empty when the room is gone.
    // The dealer is told after each room.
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
        CEuchreDealer::MemberLeft(lobby, iGame, iAt);
    }
}

// This fails for a missing room, an unknown player, a name on the room's kicked list, or an
// existing member. The room is checked again after leaving the others, because that step runs
// CEuchreDealer::MemberLeft on the whole lobby.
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

// An unknown field number changes no record but is still broadcast. A state change stamps
// iStateStart with iAt, and any nonzero muted value counts as muted.
void CLobbySim::SetField(SLobby& lobby, SPlayer& player, unsigned uField, int iValue, qint64 iAt)
{
    switch (uField) {
    case FIELD_PING: player.iPing = iValue; break;
    case FIELD_STATE: player.iState = iValue; player.iStateStart = iAt; break;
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

// A refusal goes only to the speaking connection, as a line from -1 on channel 0. With a null
// pFrom, such as a simulated speaker, refusals are silent. The checks run in order: muted, then
// silenced for access 0, then the channel rules.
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
            const QString sLine = QString::fromLatin1(s_answers[quint32(qHash(sText, 0)) % std::size(s_answers)]);
            // Only an answer with a marker takes the speaker's name; the others stand as they are.
            const QString sAnswer = sLine.contains(QLatin1String("%1")) ? sLine.arg(speaker.sName) : sLine;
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

// Room chat goes to every current room connection with no mute or channel checks.
void CLobbySim::SayInRoom(SLobby& lobby, int iGame, int iSpeaker, int iChannel, const QString& sText, qint64 iAt)
{
    for (CRoomConnection* pRoom : RoomListeners(lobby.sName, iGame))
        pRoom->SendChatLine(iAt, iSpeaker, iChannel, sText);
}

// Only the target's own connection gets SendMuted, while every listener gets the field change.
// Example: 30 seconds from iAt 10000 expires at 40000, and only if the player is still muted then.
// A mute of 0 seconds or less never expires by itself.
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

// The flag is stored before broadcasting, so Say refuses regular players from the moment of this
// call.
void CLobbySim::Silence(SLobby& lobby, bool bOn, qint64 iAt)
{
    lobby.bSilenced = bOn;
    for (CLobbyConnection* pListener : Listeners(lobby.sName))
        pListener->SendLobbyState(iAt, bOn);
}

// State 0 clears the host address. Field 0 of the game carries the state, and only simulated
// members have their player state set to match.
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

// The address is stored before the state change, then sent with the launch to each current room
// connection.
void CLobbySim::HostRunning(SLobby& lobby, SRoom& room, const QString& sAddress, qint64 iAt)
{
    room.sHostAddress = sAddress;
    SetRoomState(lobby, room, 1, iAt);
    for (CRoomConnection* pRoom : RoomListeners(lobby.sName, room.iNumber))
        pRoom->SendLaunch(iAt, 1, sAddress);
}
