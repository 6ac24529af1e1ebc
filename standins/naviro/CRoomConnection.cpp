/*
 * The user's side of one game room. Calls from the room GUI are journaled, checked against the
 * world's room, and applied through the CLobbySim rules. The Send methods queue callbacks to the
 * GUI through the owning lobby connection's PostRoom at a given service time. Current guards most
 * world changes: the lobby connection must still hold the lobby name and local id captured at
 * construction. Inject turns scenario room commands into the same sends. m_bInGame records that
 * the user was sent to the game; launch states 0 and 1 set it, and status back clears it.
 */
#include "CRoomConnection.h"
#include "CLobbyConnection.h"
#include "CLobbySim.h"
#include "CEuchreDealer.h"
#include "CRoomRelay.h"
#include "CPayload.h"
#include "CService.h"
#include "FieldText.h"
#include <climits>
#include <cstring>

namespace {

enum {
    STATUS_HOST_LAUNCHING = GRS_HostLaunching, STATUS_RUNNING = GRS_GameRunning, STATUS_BACK = GRS_BackInRoom,
    STATUS_AGAIN = GRS_LaunchAgain
};
enum { FIELD_STATE = PF_State };

} // namespace

CRoomConnection::CRoomConnection(CLobbyConnection* pLobby, int iGame, IGameRoomGUI* pGUI)
    : CConnection(Room), m_pLobby(pLobby), m_sLobby(pLobby->LobbyName()), m_iMe(pLobby->LocalId()),
      m_iGame(iGame), m_pGUI(pGUI)
{
}

bool CRoomConnection::Current() const
{
    // A room goes stale once its lobby connection holds another lobby or another local id.
    return m_pLobby && m_iMe >= 0 && m_pLobby->LobbyName() == m_sLobby && m_pLobby->LocalId() == m_iMe;
}

CRoomConnection::~CRoomConnection() = default;

void CRoomConnection::Release()
{
    Service().Journal(QStringLiteral("Room.Release game=%1").arg(m_iGame));
    if (IsReleased())
        return;
    CLobbyConnection* pLobby = m_pLobby;
    if (pLobby) {
        // Leaving the room is leaving the game.
        SLobby* pWorld = Current() ? Service().World().FindLobby(m_sLobby) : nullptr;
        if (pWorld && pWorld->rooms.contains(m_iGame) && pWorld->rooms[m_iGame].members.contains(m_iMe))
            CLobbySim::RemoveFromRooms(*pWorld, m_iMe, Service().Now());
        pLobby->DetachRoom(this);
    }
    // Inside the lobby's Poll the room may be in a callback of its own: freed when the Poll ends.
    if (pLobby && pLobby->Polling()) {
        ClearPending();
        Service().Unregister(this);
        pLobby->Bury(this);
        return;
    }
    delete this;
}

void CRoomConnection::SendChat(const ChatRecord* pRecord)
{
    if (!pRecord) {
        Service().Journal(QStringLiteral("Room.SendChat null"));
        return;
    }
    const QString sText = FieldText::Read(pRecord->text);
    Service().Journal(QStringLiteral("Room.SendChat game=%1 channel=%2 text=%3").arg(m_iGame).arg(pRecord->channel)
                          .arg(Quoted(sText)));
    if (!Current())
        return;
    Service().Pump();
    SLobby* pWorld = Service().World().FindLobby(m_sLobby);
    // Only a member of the room can chat in it.
    if (!pWorld || !pWorld->rooms.contains(m_iGame) || !pWorld->rooms[m_iGame].members.contains(m_iMe))
        return;
    // Every member hears it, the sender too.
    CLobbySim::SayInRoom(*pWorld, m_iGame, m_iMe, pRecord->channel, sText, Service().Now());
}

void CRoomConnection::LaunchStarted()
{
    Service().Journal(QStringLiteral("Room.LaunchStarted game=%1").arg(m_iGame));
}

void CRoomConnection::SendResult(const LaunchResult* pResult)
{
    QString sData;
    if (pResult && pResult->data && pResult->size > 0) {
        // At most 64 bytes are shown, as hex. A size of 100 gives 128 hex characters.
        const int iShown = qMin(pResult->size, 64);
        sData = QString::fromLatin1(QByteArray(static_cast<const char*>(pResult->data), iShown).toHex());
    }
    const QString sLine = pResult ? QStringLiteral("Room.SendResult game=%1 size=%2 value1=%3 value2=%4 data=%5")
                                        .arg(m_iGame).arg(pResult->size).arg(pResult->value1).arg(pResult->value2)
                                        .arg(sData)
                                  : QStringLiteral("Room.SendResult game=%1 null").arg(m_iGame);
    Service().Journal(sLine);
    // mid(16) drops the sixteen characters of "Room.SendResult " from the journal line.
    Service().Log(QStringLiteral("naviro: result received: %1").arg(sLine.mid(16)));
}

void CRoomConnection::SetStatus(const int* pStatus)
{
    // A null status becomes −1, which matches no case.
    const int iStatus = pStatus ? *pStatus : -1;
    Service().Journal(QStringLiteral("Room.SetStatus game=%1 status=%2").arg(m_iGame).arg(iStatus));
    // This is cleared before the Current check, so a stale room also leaves the game.
    if (iStatus == STATUS_BACK)
        m_bInGame = false;
    if (!Current())
        return;
    Service().Pump();
    const QString sLobby = m_sLobby;
    SLobby* pWorld = Service().World().FindLobby(sLobby);
    const int iMe = m_iMe;
    if (!pWorld || !pWorld->rooms.contains(m_iGame) || !pWorld->rooms[m_iGame].members.contains(iMe))
        return;
    SRoom& room = pWorld->rooms[m_iGame];
    SPlayer* pMe = CLobbySim::FindPlayer(*pWorld, iMe);
    // The first member is the host.
    const bool bHost = room.members.first() == iMe;
    const qint64 iNow = Service().Now();
    const int iGame = m_iGame;
    switch (iStatus) {
    case STATUS_HOST_LAUNCHING: {
        if (!bHost)
            return;
        if (!pWorld->Launches()) {
            // Nothing to launch: the game starts where it is played.
            if (room.iState != 1)
                CLobbySim::SetRoomState(*pWorld, room, 1, iNow);
            return;
        }
        // bLaunching marks that the host's game has not come up yet.
        room.bLaunching = true;
        for (CRoomConnection* pRoom : CLobbySim::RoomListeners(sLobby, iGame))
            pRoom->SendLaunch(iNow, 0, QString());
        // A host whose game never comes up fails the launch for everybody.
        const qint64 iDeadline = iNow + qint64(Service().World().iLaunchDelay) * 5;
        // The deadline is set only when a simulation runs this lobby.
        if (CLobbySim* pSim = Service().Sim(sLobby))
            pSim->After(iDeadline, [sLobby, iGame] {
                SLobby* pNow = Service().World().FindLobby(sLobby);
                if (!pNow || !pNow->rooms.contains(iGame) || !pNow->rooms[iGame].bLaunching)
                    return;
                pNow->rooms[iGame].bLaunching = false;
                for (CRoomConnection* pRoom : CLobbySim::RoomListeners(sLobby, iGame))
                    pRoom->SendLaunch(Service().Now(), 2, QString());
            });
        break;
    }
    case STATUS_RUNNING:
        if (pMe)
            CLobbySim::SetField(*pWorld, *pMe, FIELD_STATE, 1, iNow);
        if (bHost && room.bLaunching) {
            room.bLaunching = false;
            // The host's game is up: members are told where to connect, with the port offset by
            // the room number.
            CLobbySim::HostRunning(*pWorld, room, QStringLiteral("127.0.0.1:%1").arg(27015 + iGame), iNow);
        }
        break;
    case STATUS_BACK:
        // The state field is sent only when it changes.
        if (pMe && pMe->iState != 0)
            CLobbySim::SetField(*pWorld, *pMe, FIELD_STATE, 0, iNow);
        if (bHost && room.iState != 0)
            CLobbySim::SetRoomState(*pWorld, room, 0, iNow);
        break;
    case STATUS_AGAIN:
        // A member asks to launch again while the game runs: the room tells it where to go.
        if (!bHost && pWorld->Launches() && room.iState == 1 && !room.sHostAddress.isEmpty()) {
            SendLaunch(iNow, 0, QString());
            SendLaunch(iNow + 500, 1, room.sHostAddress);
        }
        break;
    default:
        break;
    }
}

void CRoomConnection::Kick(int iPlayer)
{
    Service().Journal(QStringLiteral("Room.Kick game=%1 player=%2").arg(m_iGame).arg(iPlayer));
    if (!Current())
        return;
    Service().Pump();
    SLobby* pWorld = Service().World().FindLobby(m_sLobby);
    const int iMe = m_iMe;
    if (!pWorld || !pWorld->rooms.contains(m_iGame))
        return;
    SRoom& room = pWorld->rooms[m_iGame];
    // Only the host kicks, and not itself.
    if (room.members.value(0, -2) != iMe || iPlayer == iMe || !room.members.contains(iPlayer))
        return;
    if (const SPlayer* pTarget = CLobbySim::FindPlayer(*pWorld, iPlayer))
        room.kicked << pTarget->sName;
    const qint64 iNow = Service().Now();
    // If the kicked player is one of the user's own connections, its room is sent error 3.
    for (CLobbyConnection* pListener : CLobbySim::Listeners(m_sLobby))
        if (pListener->LocalId() == iPlayer)
            if (CRoomConnection* pRoom = pListener->Room(m_iGame))
                pRoom->SendError(iNow, 3);
    room.members.removeAll(iPlayer);
    // The members are copied before they are sent to every listener.
    const QList<int> members = room.members;
    for (CLobbyConnection* pListener : CLobbySim::Listeners(m_sLobby))
        pListener->SendGamePlayers(iNow, m_iGame, members);
    CEuchreDealer::MemberLeft(*pWorld, m_iGame, iNow);
}

void CRoomConnection::Reserved6()
{
    Service().Journal(QStringLiteral("Room.Reserved6 game=%1").arg(m_iGame));
}

void CRoomConnection::SendData(int iType, CPayload* pPayload)
{
    // The payload is the caller's and opaque here; only its passing is noted.
    Service().Journal(QStringLiteral("Room.SendData game=%1 type=%2 payload=%3").arg(m_iGame).arg(iType)
                          .arg(pPayload ? "yes" : "null"));
    // Both the dealer and the relay see every payload.
    CEuchreDealer::DataIn(*this, iType, pPayload);
    CRoomRelay::DataIn(*this, iType, pPayload);
}

void CRoomConnection::SendGameData(qint64 iAt, int iType, const QByteArray& aBody)
{
    if (!m_pLobby)
        return;
    // The body is captured by value, and the CPayload is built only when the post is delivered.
    m_pLobby->PostRoom(iAt, this, [iType, aBody](CRoomConnection* pRoom) {
        // The payload is ours and lives only through the call.
        CPayload payload;
        payload.WriteBytes(aBody.constData(), int32_t(aBody.size()));
        pRoom->GUI()->GameDataIn(iType, &payload);
    });
}

void CRoomConnection::SendLaunch(qint64 iAt, int iState, const QString& sAddress)
{
    if (!m_pLobby)
        return;
    // Told to launch, the user is in the game until his room says it is back (status 2); a
    // failure after that leaves him there too, his launch dialog open until he closes it.
    if (iState == 0 || iState == 1)
        m_bInGame = true;
    // The address is converted to local 8-bit text now, not when the post is delivered.
    const QByteArray aAddress = sAddress.toLocal8Bit();
    m_pLobby->PostRoom(iAt, this, [iState, aAddress](CRoomConnection* pRoom) {
        // The address runs on past the record: one block holds both.
        QByteArray aBlock(int(offsetof(LaunchInfo, hostAddress)) + aAddress.size() + 1, '\0');
        LaunchInfo* pInfo = reinterpret_cast<LaunchInfo*>(aBlock.data());
        pInfo->state = iState;
        std::memcpy(aBlock.data() + offsetof(LaunchInfo, hostAddress), aAddress.constData(), std::size_t(aAddress.size()));
        pRoom->GUI()->Launch(pInfo);
    });
}

void CRoomConnection::SendChatLine(qint64 iAt, int iPlayer, int iChannel, const QString& sText)
{
    if (!m_pLobby)
        return;
    ChatRecord record;
    // Zeroing first leaves every field except the channel and text at zero.
    std::memset(&record, 0, sizeof record);
    record.channel = iChannel;
    FieldText::Write(record.text, sText);
    // The record is copied into the lambda.
    m_pLobby->PostRoom(iAt, this, [iPlayer, record](CRoomConnection* pRoom) {
        pRoom->GUI()->ChatMessage(iPlayer, &record);
    });
}

void CRoomConnection::SendError(qint64 iAt, unsigned uCode, bool bAfterLobbyChange)
{
    if (m_pLobby)
        m_pLobby->PostRoom(iAt, this, [uCode](CRoomConnection* pRoom) { pRoom->GUI()->NetworkError(uCode); },
                           bAfterLobbyChange);
}

void CRoomConnection::SendEvent(qint64 iAt, unsigned uCode)
{
    if (m_pLobby)
        m_pLobby->PostRoom(iAt, this, [uCode](CRoomConnection* pRoom) { pRoom->GUI()->NetworkEvent(uCode); });
    // A joined event reaches the euchre dealer even when no lobby connection is attached.
    if (uCode == GRNE_Joined)
        CEuchreDealer::RoomJoined(*this, iAt);
}

void CRoomConnection::SendAntiCheatQuery(qint64 iAt)
{
    if (!m_pLobby)
        return;
    m_pLobby->PostRoom(iAt, this, [](CRoomConnection* pRoom) {
        // The query is opaque to the program: it hands it to its anti-cheat component.
        char aQuery[32] = "kavoria anti-cheat check";
        const int iGame = pRoom->Game();
        const void* pAnswer = pRoom->GUI()->AntiCheatQuery(aQuery);
        Service().Journal(QStringLiteral("Room.AntiCheatQuery game=%1 answered=%2").arg(iGame).arg(pAnswer ? 1 : 0));
    });
}

bool CRoomConnection::Inject(const CScenario::SLine& line, QString& sFault)
{
    qint64 i = 0;
    const qint64 iNow = Service().Now();
    if (line.sVerb == QLatin1String("error") || line.sVerb == QLatin1String("event")) {
        // error and event each take exactly one integer code.
        if (line.words.size() != 1 || !CScenario::ParseInt(line.words.first(), i)) {
            sFault = QStringLiteral("%1 takes one code").arg(line.sVerb);
            return false;
        }
        if (line.sVerb == QLatin1String("error"))
            SendError(iNow, unsigned(i));
        else
            SendEvent(iNow, unsigned(i));
        return true;
    }
    if (line.sVerb == QLatin1String("chat")) {
        // room chat <player name or id> <channel> <text...>
        if (line.tokens.size() < 3 || !CScenario::ParseInt(line.tokens.at(1), i)) {
            sFault = QStringLiteral("chat takes a player, a channel and a text");
            return false;
        }
        // A room left behind hears nothing; a player of another lobby the user has open is that lobby's.
        int iPlayer = -1;
        // On a stale room the line is accepted without being sent.
        if (!Current())
            return true;
        // When the name does not resolve, the command still succeeds if it names a player of
        // another lobby the user has open. Otherwise the fault set by Resolve is returned.
        if (!CLobbySim::Resolve(m_sLobby, line.tokens.first(), iPlayer, sFault, m_iMe, true))
            return CLobbySim::InOtherLobby(m_sLobby, line.tokens.first());
        SendChatLine(iNow, iPlayer, int(i), line.TextFrom(2));
        return true;
    }
    if (line.sVerb == QLatin1String("rawchat")) {
        // room rawchat <id> <channel> <text...>: a line under any id, one nobody has too.
        qint64 iId = 0;
        // The id is used as given, without a lookup, so any number can speak.
        if (line.tokens.size() < 3 || !CScenario::ParseInt(line.tokens.at(0), iId)
            || !CScenario::ParseInt(line.tokens.at(1), i)) {
            sFault = QStringLiteral("rawchat takes an id, a channel and a text");
            return false;
        }
        if (Current())
            SendChatLine(iNow, int(iId), int(i), line.TextFrom(2));
        return true;
    }
    if (line.sVerb == QLatin1String("launch")) {
        // room launch <state> [address]
        if (line.words.isEmpty() || !CScenario::ParseInt(line.words.first(), i)) {
            sFault = QStringLiteral("launch takes a state and an address");
            return false;
        }
        // launch is not gated by Current. A missing address becomes an empty string.
        SendLaunch(iNow, int(i), line.words.value(1));
        return true;
    }
    if (line.sVerb == QLatin1String("data")) {
        // room data <type> [hex]: a game message from the room's game server, its body as the
        // connection carries it.
        QByteArray aBody;
        if (line.words.isEmpty() || line.words.size() > 2 || !CScenario::ParseInt(line.words.first(), i)
            || i < INT_MIN || i > qint64(UINT_MAX) || !CScenario::ParseHex(line.words.value(1), aBody)) {
            sFault = QStringLiteral("data takes a type and its bytes in hex");
            return false;
        }
        if (Current())
            SendGameData(iNow, int(quint32(i)), aBody);
        return true;
    }
    if (line.sVerb == QLatin1String("kick")) {
        // The host kicks the user: refused from the room from now on.
        if (!Current())
            return true;
        SLobby* pWorld = Service().World().FindLobby(m_sLobby);
        const SPlayer* pMe = pWorld ? CLobbySim::FindPlayer(*pWorld, m_iMe) : nullptr;
        // Recording the user's name keeps him refused from the room. Error 3 follows, and then his
        // removal from the rooms.
        if (pMe && pWorld->rooms.contains(m_iGame))
            pWorld->rooms[m_iGame].kicked << pMe->sName;
        SendError(iNow, 3);
        if (pWorld)
            CLobbySim::RemoveFromRooms(*pWorld, m_iMe, iNow);
        return true;
    }
    // Any other verb is refused with its name quoted.
    sFault = QStringLiteral("unknown room command \"%1\"").arg(line.sVerb);
    return false;
}
