/*
 * Implements the fake network and its three kinds of connection. Each Create method copies the
 * program's arguments into a new connection, writes one line to m_aJournal and adds the connection
 * to the list for its kind; Release removes it from that list before deleting it. Calls the
 * program makes become journal lines through Record, and events a test queues reach the
 * connection's GUI on its next Poll. Room connections have no Poll: they push their events into
 * the parent lobby's script, so lobby and room events arrive in one order.
 */
#include "CFakeNetwork.h"
#include "CPayload.h"
#include "FieldText.h"
#include <cstring>

namespace {

QString Text(const char* pText) { return FieldText::FromLocal(pText); }
QString N(int iValue) { return QString::number(iValue); }

// A bare UTF-16 text from the program: as long as its zero, but never past the widest it may be.
QString Text(const char16_t* pText, std::size_t nMax)
{
    // A null pointer gives an empty QString instead of being read.
    return pText ? FieldText::Read(pText, nMax) : QString();
}

QString ChatLine(const char* pOperation, const ChatRecord* pRecord)
{
    // A null record still leaves a line, such as "Lobby.SendChat (none)", so a test can see that
    // the call was made.
    if (!pRecord)
        return QStringLiteral("%1 (none)").arg(QLatin1String(pOperation));
    return QStringLiteral("%1 channel=%2 text=%3").arg(QLatin1String(pOperation), N(pRecord->channel),
                                                       FieldText::Read(pRecord->text));
}

} // namespace

CFakeNetwork& FakeNetwork()
{
    // There is one instance for the whole run, made on first use. Connections keep a pointer to it
    // in m_pOwner and use it in Release, so it must outlive them.
    static CFakeNetwork s_network;
    return s_network;
}

void CFakeNetwork::ClearRecords()
{
    // The connection lists are left alone, so Last, LastLobby and LastIM still find connections
    // opened before the clear.
    m_aJournal.clear();
    m_iCreated = 0;
    m_iReleased = 0;
}

ILobbyListNetwork* CFakeNetwork::CreateILobbyListNetwork(const char* pUser, const char* pPassword, int iMode,
    const char* pClientId, int iVersion, const char* pServer, int iPort, ILobbyListGUI* pGUI)
{
    CFakeLobbyList* pConnection = new CFakeLobbyList(this, pGUI);
    pConnection->m_sUser = Text(pUser);
    pConnection->m_sPassword = Text(pPassword);
    pConnection->m_iMode = iMode;
    pConnection->m_sClient = Text(pClientId);
    pConnection->m_iVersion = iVersion;
    pConnection->m_sServer = Text(pServer);
    pConnection->m_iPort = iPort;
    // Only the user and the mode reach the journal. The password, client, server and port are kept
    // on the connection for a test to read.
    m_aJournal << QStringLiteral("CreateILobbyListNetwork user=%1 mode=%2").arg(pConnection->m_sUser, N(iMode));
    m_aOpen << pConnection;
    // m_iCreated counts only lobby-list connections, the same kind whose Release raises
    // m_iReleased.
    ++m_iCreated;
    return pConnection;
}

IIMNetwork* CFakeNetwork::CreateIIMNetwork(const char* pUser, const char* pPassword, const char* pClientId,
    int iVersion, const char* pHost, int iPort, IIMGUI* pGUI)
{
    CFakeIMConnection* pConnection = new CFakeIMConnection(this, pGUI);
    pConnection->m_sUser = Text(pUser);
    pConnection->m_sPassword = Text(pPassword);
    pConnection->m_sClient = Text(pClientId);
    pConnection->m_iVersion = iVersion;
    pConnection->m_sHost = Text(pHost);
    pConnection->m_iPort = iPort;
    m_aJournal << QStringLiteral("CreateIIMNetwork user=%1 host=%2:%3").arg(pConnection->m_sUser,
                                                                             pConnection->m_sHost, N(iPort));
    m_aMessengers << pConnection;
    return pConnection;
}

ILobbyNetwork* CFakeNetwork::CreateILobbyNetwork(const char* pUser, const char* pPassword, const char* pClientId,
    int iVersion, int iGameInstalled, const LobbyDescriptor* pLobby, ILobbyGUI* pGUI)
{
    LobbyDescriptor lobby;
    // The descriptor is zeroed first, so a null pLobby still gives an all-zero m_lobby and a
    // defined name for the journal line, not uninitialised bytes.
    std::memset(&lobby, 0, sizeof lobby);
    if (pLobby)
        lobby = *pLobby;
    CFakeLobbyConnection* pConnection = new CFakeLobbyConnection(this, pGUI, lobby);
    pConnection->m_sUser = Text(pUser);
    pConnection->m_sPassword = Text(pPassword);
    pConnection->m_sClient = Text(pClientId);
    pConnection->m_iVersion = iVersion;
    pConnection->m_iGameInstalled = iGameInstalled;
    m_aJournal << QStringLiteral("CreateILobbyNetwork user=%1 lobby=%2 installed=%3")
                      .arg(pConnection->m_sUser, FieldText::Read(lobby.name), N(iGameInstalled));
    m_aLobbies << pConnection;
    return pConnection;
}

// The login and lobby-list connection.

CFakeLobbyList::CFakeLobbyList(CFakeNetwork* pOwner, ILobbyListGUI* pGUI)
    : CFakeRecorder(&pOwner->m_aJournal), m_pGUI(pGUI), m_pOwner(pOwner)
{
}

void CFakeLobbyList::Release()
{
    Record(QStringLiteral("List.Release"));
    m_pOwner->m_aOpen.removeAll(this);
    // Only lobby-list connections raise this count; lobby, room and messenger releases do not.
    ++m_pOwner->m_iReleased;
    delete this;
}

void CFakeLobbyList::Poll()
{
    ++m_iPolls;
    m_script.Deliver(m_pGUI, m_pAlive);
}

LobbyDescriptor MakeLobby(const QString& sGroup, const QString& sName, int iPlayers, int iMax, const QString& sHost,
                          int iPort)
{
    LobbyDescriptor lobby;
    // Zeroing leaves every field that is not set below at zero.
    std::memset(&lobby, 0, sizeof lobby);
    FieldText::Write(lobby.host, sHost);
    lobby.port = iPort;
    FieldText::Write(lobby.name, sName);
    FieldText::Write(lobby.group, sGroup);
    lobby.players = iPlayers;
    lobby.maxPlayers = iMax;
    // Room count, room size and GID are the same for every lobby made here; only the group, name,
    // player counts, host and port vary.
    lobby.gameRooms = 20;
    lobby.playersPerRoom = 8;
    FieldText::Write(lobby.GID, QStringLiteral("sg1"));
    return lobby;
}

// The lobby connection.

CFakeLobbyConnection::CFakeLobbyConnection(CFakeNetwork* pOwner, ILobbyGUI* pGUI, const LobbyDescriptor& lobby)
    : CFakeRecorder(&pOwner->m_aJournal), m_pGUI(pGUI), m_lobby(lobby), m_pOwner(pOwner)
{
}

CFakeLobbyConnection::~CFakeLobbyConnection() = default;

void CFakeLobbyConnection::Queue(const CFakeScript<ILobbyGUI>::Step& step) { m_script.Queue(step); }

void CFakeLobbyConnection::QueueEvent(int iCode, int iValue)
{
    // The event is queued as a step, so NetworkEvent reaches the GUI only during a later Poll,
    // after the steps queued before it.
    Queue([iCode, iValue](ILobbyGUI* p) { p->NetworkEvent(iCode, iValue); });
}

void CFakeLobbyConnection::QueueError(unsigned uCode)
{
    Queue([uCode](ILobbyGUI* p) { p->NetworkError(uCode); });
}

void CFakeLobbyConnection::Release()
{
    Record(QStringLiteral("Lobby.Release"));
    // Rooms this lobby made are not released here. Each room sees through its m_lobbyAlive handle
    // that the lobby is gone, and then stops queuing and skips m_aRooms.
    m_pOwner->m_aLobbies.removeAll(this);
    // Nothing of the object is touched after this, which is why the journal line and the list
    // removal come first.
    delete this;
}

void CFakeLobbyConnection::Poll()
{
    ++m_iPolls;
    m_script.Deliver(m_pGUI, m_pAlive);
}

void CFakeLobbyConnection::SendChat(const ChatRecord* pRecord) { Record(ChatLine("Lobby.SendChat", pRecord)); }

void CFakeLobbyConnection::Kick(int iPlayer, const char* pReason)
{
    Record(QStringLiteral("Lobby.Kick player=%1 reason=%2").arg(N(iPlayer), Text(pReason)));
}

void CFakeLobbyConnection::Ban(int iPlayer, const char* pReason, int iMinutes)
{
    Record(QStringLiteral("Lobby.Ban player=%1 reason=%2 minutes=%3").arg(N(iPlayer), Text(pReason), N(iMinutes)));
}

void CFakeLobbyConnection::Mute(int iPlayer, int iOn, const char* pReason, int iSeconds)
{
    Record(QStringLiteral("Lobby.Mute player=%1 on=%2 reason=%3 seconds=%4").arg(N(iPlayer), N(iOn), Text(pReason),
                                                                                N(iSeconds)));
}

void CFakeLobbyConnection::MuteLobby(int iOn) { Record(QStringLiteral("Lobby.MuteLobby on=%1").arg(iOn)); }

void CFakeLobbyConnection::ChangeLobby(const char* pLobbyName)
{
    Record(QStringLiteral("Lobby.ChangeLobby name=%1").arg(Text(pLobbyName)));
}

void CFakeLobbyConnection::UpdateGame(int iGame, const GameDesc* pDesc)
{
    GameDesc desc;
    // A null pDesc still stores an all-zero entry in m_aUpdates. The struct is copied, so the
    // stored entry does not depend on the program's own buffer.
    std::memset(&desc, 0, sizeof desc);
    if (pDesc)
        desc = *pDesc;
    m_aUpdates << qMakePair(iGame, desc);
    Record(QStringLiteral("Lobby.UpdateGame game=%1 title=%2").arg(N(iGame), FieldText::Read(desc.title)));
}

IGRNetwork* CFakeLobbyConnection::CreateIGRNetwork(int iGame, const char* pPassword, IGameRoomGUI* pGUI)
{
    const QString sPassword = Text(pPassword);
    Record(QStringLiteral("Lobby.CreateIGRNetwork game=%1 password=%2").arg(N(iGame), sPassword));
    // The room gets this lobby's journal pointer, so its calls interleave in m_aJournal with the
    // lobby's own calls.
    CFakeRoomConnection* pRoom = new CFakeRoomConnection(this, iGame, sPassword, pGUI);
    m_aRooms << pRoom;
    return pRoom;
}

void CFakeLobbyConnection::Test(int iValue) { Record(QStringLiteral("Lobby.Test value=%1").arg(iValue)); }

// The room connection.

CFakeRoomConnection::CFakeRoomConnection(CFakeLobbyConnection* pLobby, int iGame, const QString& sPassword,
                                         IGameRoomGUI* pGUI)
    : CFakeRecorder(pLobby->m_pJournal), m_pGUI(pGUI), m_iGame(iGame), m_sPassword(sPassword), m_pLobby(pLobby),
      m_lobbyAlive(pLobby->m_pAlive)
{
}

void CFakeRoomConnection::Queue(const std::function<void(IGameRoomGUI*)>& step)
{
    // Once the lobby is gone, no script is left to carry the step, so the step is dropped.
    if (m_lobbyAlive.expired())
        return;
    IGameRoomGUI* pGUI = m_pGUI;
    // The step captures the room's GUI and a weak handle on the room itself, not this. If the room
    // is released before the lobby's next Poll, the step finds the handle expired and does
    // nothing, without touching the freed room.
    const std::weak_ptr<int> alive = m_pAlive;
    m_pLobby->Queue([pGUI, alive, step](ILobbyGUI*) {
        if (!alive.expired())
            step(pGUI);
    });
}

void CFakeRoomConnection::QueueEvent(unsigned uCode)
{
    Queue([uCode](IGameRoomGUI* p) { p->NetworkEvent(uCode); });
}

void CFakeRoomConnection::QueueError(unsigned uCode)
{
    Queue([uCode](IGameRoomGUI* p) { p->NetworkError(uCode); });
}

void CFakeRoomConnection::Release()
{
    Record(QStringLiteral("Room.Release game=%1").arg(m_iGame));
    // After the lobby is gone, m_pLobby is not used; the room just records the release and deletes
    // itself.
    if (!m_lobbyAlive.expired())
        m_pLobby->m_aRooms.removeAll(this);
    delete this;
}

void CFakeRoomConnection::SendChat(const ChatRecord* pRecord) { Record(ChatLine("Room.SendChat", pRecord)); }

void CFakeRoomConnection::LaunchStarted() { Record(QStringLiteral("Room.LaunchStarted")); }

void CFakeRoomConnection::SendResult(const LaunchResult* pResult)
{
    if (!pResult) {
        Record(QStringLiteral("Room.SendResult (none)"));
        return;
    }
    // Only the size and the two values are recorded; the result's bytes are not read.
    Record(QStringLiteral("Room.SendResult size=%1 value1=%2 value2=%3").arg(pResult->size).arg(pResult->value1)
               .arg(pResult->value2));
}

void CFakeRoomConnection::SetStatus(const int* pStatus)
{
    // A null status is recorded as "(none)" instead of being dereferenced.
    Record(pStatus ? QStringLiteral("Room.SetStatus status=%1").arg(*pStatus) : QStringLiteral("Room.SetStatus (none)"));
}

void CFakeRoomConnection::Kick(int iPlayer) { Record(QStringLiteral("Room.Kick player=%1").arg(iPlayer)); }

void CFakeRoomConnection::Reserved6() { Record(QStringLiteral("Room.Reserved6")); }

void CFakeRoomConnection::SendData(int iType, CPayload* pPayload)
{
    // The payload's bytes are copied at once, so m_aData keeps them whatever happens to the
    // payload later; a null payload stores an empty array.
    const QByteArray aBytes = pPayload ? QByteArray(pPayload->Data(), pPayload->Length()) : QByteArray();
    m_aData << qMakePair(iType, aBytes);
    Record(QStringLiteral("Room.SendData type=%1 bytes=%2").arg(iType).arg(aBytes.size()));
}

// The messenger connection.

CFakeIMConnection::CFakeIMConnection(CFakeNetwork* pOwner, IIMGUI* pGUI)
    : CFakeRecorder(&pOwner->m_aJournal), m_pGUI(pGUI), m_pOwner(pOwner)
{
}

void CFakeIMConnection::QueueEvent(unsigned uCode, const QString& sPlayer)
{
    // The name is encoded once and captured by value, so the pointer passed to NetworkEvent stays
    // valid while the step runs. An empty sPlayer passes an empty text, not null.
    const QByteArray aPlayer = sPlayer.toLocal8Bit();
    Queue([uCode, aPlayer](IIMGUI* p) { p->NetworkEvent(uCode, aPlayer.constData()); });
}

void CFakeIMConnection::QueueError(int iCode)
{
    Queue([iCode](IIMGUI* p) { p->NetworkError(iCode); });
}

void CFakeIMConnection::QueueFriend(const QString& sName, int iPresence, const QString& sGroup)
{
    CIMPlayerInfo info;
    std::memset(&info, 0, sizeof info);
    FieldText::Write(info.name, sName);
    FieldText::Write(info.group, sGroup);
    info.presence = iPresence;
    // The record is marked as the user's own when the name equals m_sUser, the user this
    // connection was made with.
    info.isLocal = sName == m_sUser;
    const QByteArray aName = sName.toLocal8Bit();
    // The name and the record are captured by value, so later changes to the connection do not
    // alter what the GUI receives.
    Queue([aName, info](IIMGUI* p) { p->AddFriend(aName.constData(), info); });
}

void CFakeIMConnection::Release()
{
    Record(QStringLiteral("IM.Release"));
    m_pOwner->m_aMessengers.removeAll(this);
    delete this;
}

void CFakeIMConnection::Poll()
{
    ++m_iPolls;
    m_script.Deliver(m_pGUI, m_pAlive);
}

void CFakeIMConnection::SendMessage(const char* pRecipient, const char16_t* pText)
{
    // The program sends at most 799 units and the zero.
    Record(QStringLiteral("IM.SendMessage to=%1 text=%2").arg(Text(pRecipient), Text(pText, 800)));
}

void CFakeIMConnection::AddFriend(const char* pPlayer, const char* pGroup)
{
    Record(QStringLiteral("IM.AddFriend player=%1 group=%2").arg(Text(pPlayer), Text(pGroup)));
}

void CFakeIMConnection::RemoveFriend(const char* pPlayer)
{
    Record(QStringLiteral("IM.RemoveFriend player=%1").arg(Text(pPlayer)));
}

void CFakeIMConnection::SetStatus(int iPresence) { Record(QStringLiteral("IM.SetStatus presence=%1").arg(iPresence)); }
