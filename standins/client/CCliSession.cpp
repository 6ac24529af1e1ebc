/*
 * Drives one scripted walk through the service from the command line and prints every callback as
 * a line stamped with the service clock. Run calls the steps in a fixed order: optional refused
 * logins, a login, a lobby listing, joining a lobby, hosting a room with its launch, then the
 * messenger, and at the end it releases each handle still open. Each step opens a network object
 * with this session, or one of its two sinks, as listener, then calls Wait. Wait polls whatever is
 * open and lets service time pass until a flag set by a callback says the step is done. Callbacks
 * only print and record state in members; the steps read those flags once Wait returns, and
 * CRoomSink and CIMSink reach them as friends.
 */
#include "CCliSession.h"
#include "CPayload.h"
#include "FieldText.h"
#include "NaviroControl.h"
#include "ServiceCodes.h"
#include <QCoreApplication>
#include <QThread>
#include <cstring>
#include <type_traits>

namespace {

// These overloads let Line accept QStrings, C strings (read as UTF-8) and numbers alike, turning
// each into a QString.
QString Text(const QString& sText)
{
    return sText;
}

QString Text(const char* pText)
{
    return QString::fromUtf8(pText);
}

// The constraint keeps pointers and class types off this overload; a bool is arithmetic and
// promotes to int here, so true prints as 1.
template <typename T>
    requires std::is_arithmetic_v<T>
QString Text(T value)
{
    return QString::number(value);
}

// Every value is set in one pass: a name or a line holding "%1" is never read as a place
// to fill again, as it was by arg() after arg().
template <typename... Args>
QString Line(const QString& sFormat, const Args&... values)
{
    // Because every value passes through a Text overload, arg() receives only QStrings, and the
    // count of %n markers must match the values given.
    return sFormat.arg(Text(values)...);
}

QString Hex(unsigned uCode)
{
    // Zero-padded to eight hex digits, so 255 prints as 0x000000ff.
    return QStringLiteral("0x%1").arg(uCode, 8, 16, QLatin1Char('0'));
}

// What the login window tells the user of each refusal, in short.
QString RefusalText(int iCode)
{
    switch (iCode) {
    case ERR_BadPassword:
        return QStringLiteral("incorrect user name or password");
    case ERR_BadVersion:
        return QStringLiteral("client version out of date");
    case ERR_AccountBanned:
        return QStringLiteral("account banned");
    case ERR_AddressBanned:
        return QStringLiteral("IP address banned");
    case ERR_ConnectionLost:
        return QStringLiteral("connection lost");
    default:
        // Any code not named above gets the longer text when it equals ERR_Service or lies below
        // ERR_FirstPlainNetworkError, otherwise the plain one.
        return iCode == ERR_Service || iCode < ERR_FirstPlainNetworkError
                   ? QStringLiteral("network connection error (is a firewall in the way?)")
                   : QStringLiteral("network connection error");
    }
}

QString Ids(const PlayerIdList* pList)
{
    QStringList ids;
    // A null list yields an empty string; ids 3 and 7 print as "3,7".
    for (int i = 0; pList && i < pList->count; ++i)
        ids << QString::number(pList->ids[i]);
    return ids.join(u',');
}

QString Desc(const GameDesc* p)
{
    // p is read without a check, so callers must pass a description that is not null.
    return Line(QStringLiteral("title=\"%1\" description=\"%2\" password=%3 max=%4 clanonly=%5 state=%6 anticheat=%7 rated=%8"),
                FieldText::Read(p->title), FieldText::Read(p->description), p->hasPassword, p->maxPlayers, p->clanOnly,
                p->state, p->antiCheat, p->rated);
}

} // namespace

// The stream is held by reference and must outlive the session; the options are copied.
CCliSession::CCliSession(const SCliOptions& options, QTextStream& out) : m_options(options), m_out(out)
{
}

void CCliSession::Print(const QString& sWhat)
{
    // The clock value is right-aligned in seven characters. Flushing after every line keeps the
    // output complete even if the run stops part way.
    m_out << QStringLiteral("[%1] ").arg(NaviroControl::Now(), 7) << sWhat << '\n';
    m_out.flush();
}

QString CCliSession::Name(int iPlayer) const
{
    // -1 stands for the server; an id never seen in PlayerConnect prints as "#" plus the id, e.g.
    // "#12".
    return iPlayer == -1 ? QStringLiteral("(server)") : m_names.value(iPlayer, QStringLiteral("#%1").arg(iPlayer));
}

void CCliSession::Tick()
{
    if (m_pLauncher)
        m_pLauncher->Poll();
    if (m_pList)
        m_pList->Poll();
    if (m_pLobby)
        m_pLobby->Poll();
    if (m_pIM)
        m_pIM->Poll();
}

bool CCliSession::Wait(int iMilliseconds, const std::function<bool()>& done)
{
    // The bound is inclusive, so a 10000 ms wait with the default 100 ms step makes up to 101
    // ticks. With no done() it runs the whole time and then returns false.
    for (int iSpent = 0; iSpent <= iMilliseconds; iSpent += m_options.iStep) {
        Tick();
        if (done && done())
            return true;
        // A game of our own runs on real time; the service's clock waits for it, so runs repeat.
        while (m_bGameRunning && !m_bGameEnded) {
            // This inner loop holds service time still until LauncherEvent reports the game
            // terminated, polling every 20 ms of wall time.
            QThread::msleep(20);
            Tick();
        }
        // With the manual clock a step costs no wall time, so a long wait passes as fast as the
        // polls allow.
        if (m_options.bRealClock)
            QThread::msleep(ulong(m_options.iStep));
        else
            NaviroControl::Advance(m_options.iStep);
    }
    // One more check covers a condition that became true during the last step's time.
    return done && done();
}

int CCliSession::Run()
{
    // The clock mode is chosen before any network object exists, so every timeout afterwards
    // follows the same clock.
    if (!m_options.bRealClock)
        NaviroControl::UseManualClock();
    // Each user here is paired with the password at the same index; these logins are only printed
    // and their outcome is ignored.
    if (m_options.bRefusals) {
        const QStringList users = {"someone", "oldclient", "banned", "ipbanned", "offline", "servererror", "lost"};
        const QStringList passwords = {"wrong", "pw", "pw", "pw", "pw", "pw", "pw"};
        for (int i = 0; i < users.size(); ++i) {
            Print(QStringLiteral("== login as %1 with password %2").arg(users.at(i), passwords.at(i)));
            Login(users.at(i), passwords.at(i));
        }
    }
    Print(QStringLiteral("== login as %1").arg(m_options.sUser));
    // A failed login or lobby listing ends the run with 1 at once, before any lobby, room or
    // messenger handle exists.
    if (!Login(m_options.sUser, m_options.sPassword))
        return 1;
    Print(QStringLiteral("== lobby list"));
    if (!ListLobbies())
        return 1;
    Print(QStringLiteral("== lobby"));
    const bool bLobby = JoinLobby();
    bool bRoom = false;
    if (bLobby) {
        Print(QStringLiteral("== room"));
        bRoom = HostRoom();
    }
    Print(QStringLiteral("== messenger"));
    // The messenger runs even when the lobby or room step failed.
    const bool bMessenger = RunMessenger();
    Print(QStringLiteral("== leaving"));
    // The room came from the lobby's CreateIGRNetwork, so it is released before that lobby.
    if (m_pRoom) {
        m_pRoom->Release();
        m_pRoom = nullptr;
    }
    if (m_pLauncher) {
        m_pLauncher->Release();
        m_pLauncher = nullptr;
    }
    if (m_pLobby) {
        m_pLobby->Release();
        m_pLobby = nullptr;
    }
    if (m_pIM) {
        m_pIM->Release();
        m_pIM = nullptr;
    }
    // A launch that failed is a failed run, whatever else went well.
    return bLobby && bRoom && bMessenger ? 0 : 1;
}

// Opens a list connection with 0 in the third argument where ListLobbies passes 1, and waits up to
// 10 s for the list to finish or fail.
bool CCliSession::Login(const QString& sUser, const QString& sPassword)
{
    m_bListDone = false;
    m_iListError = 0;
    // The byte arrays stay alive while the create call reads their constData pointers.
    const QByteArray aUser = sUser.toLocal8Bit(), aPassword = sPassword.toLocal8Bit();
    m_pList = GetINetwork()->CreateILobbyListNetwork(aUser.constData(), aPassword.constData(), 0, KAVORIA_CLIENT_ID,
                                                     KAVORIA_VERSION, "127.0.0.1", LOBBY_LIST_PORT, this);
    Wait(10000, [this] { return m_bListDone || m_iListError != 0; });
    m_pList->Release();
    m_pList = nullptr;
    // Success needs the finished event and no error; LobbyListError stores a reported 0 as -1, so
    // that still counts as failure.
    return m_bListDone && m_iListError == 0;
}

bool CCliSession::ListLobbies()
{
    m_bListDone = false;
    m_iListError = 0;
    // Clearing drops whatever FoundLobby added during Login.
    m_lobbies.clear();
    const QByteArray aUser = m_options.sUser.toLocal8Bit(), aPassword = m_options.sPassword.toLocal8Bit();
    m_pList = GetINetwork()->CreateILobbyListNetwork(aUser.constData(), aPassword.constData(), 1, KAVORIA_CLIENT_ID,
                                                     KAVORIA_VERSION, "127.0.0.1", LOBBY_LIST_PORT, this);
    Wait(10000, [this] { return m_bListDone || m_iListError != 0; });
    m_pList->Release();
    m_pList = nullptr;
    // Succeeds only if at least one lobby other than the messenger entry arrived.
    return m_bListDone && !m_lobbies.isEmpty();
}

bool CCliSession::JoinLobby()
{
    const LobbyDescriptor* pChosen = nullptr;
    // The first match wins. With a lobby name set, only that exact name matches; without one, the
    // lobby's mode must not be 1, 2 or 3, it must have room (a maxPlayers of 0 passes, 8 of 8 does
    // not) and no anti-cheat.
    for (const LobbyDescriptor& d : std::as_const(m_lobbies)) {
        const bool bNamed = !m_options.sLobby.isEmpty() && FieldText::Read(d.name) == m_options.sLobby;
        const bool bDefault = m_options.sLobby.isEmpty() && d.mode != 1 && d.mode != 2 && d.mode != 3
                              && (d.maxPlayers == 0 || d.players < d.maxPlayers) && !d.antiCheat;
        if (!pChosen && (bNamed || bDefault))
            pChosen = &d;
    }
    if (!pChosen) {
        Print(QStringLiteral("no lobby to join"));
        return false;
    }
    // pChosen points into m_lobbies; the copy gives CreateILobbyNetwork a lasting address, and
    // HostRoom reads its rooms, mode and GID.
    m_joined = *pChosen;
    Print(QStringLiteral("joining \"%1\"").arg(FieldText::Read(m_joined.name)));
    const QByteArray aUser = m_options.sUser.toLocal8Bit(), aPassword = m_options.sPassword.toLocal8Bit();
    m_pLobby = GetINetwork()->CreateILobbyNetwork(aUser.constData(), aPassword.constData(), KAVORIA_CLIENT_ID,
                                                  KAVORIA_VERSION, 1, &m_joined, this);
    // Ends when the first lobby refresh finishes; a timeout or a lost connection fails the step.
    if (!Wait(10000, [this] { return m_bInLobby || m_bLobbyFailed; }) || m_bLobbyFailed)
        return false;
    ChatRecord chat;
    // Zeroing leaves every field not written here, and the rest of the text buffer, at zero.
    std::memset(&chat, 0, sizeof chat);
    FieldText::Write(chat.text, QStringLiteral("hello everybody :) see www.kavoria.example"));
    Print(QStringLiteral("send lobby chat"));
    m_pLobby->SendChat(&chat);
    // The lobby is watched for iLobbyMs with no early exit; a connection loss during that time
    // still fails the step.
    Wait(m_options.iLobbyMs, nullptr);
    return !m_bLobbyFailed;
}

bool CCliSession::HostRoom()
{
    int iGame = -1;
    // Picks the lowest room index not in m_roomsSeen: with 4 rooms and 0 and 1 reported taken,
    // room 2 is hosted.
    for (int i = 0; i < m_joined.gameRooms && iGame < 0; ++i)
        if (!m_roomsSeen.contains(i))
            iGame = i;
    if (iGame < 0) {
        Print(QStringLiteral("no free room"));
        return false;
    }
    m_iGame = iGame;
    Print(QStringLiteral("hosting game %1").arg(iGame));
    m_pRoom = m_pLobby->CreateIGRNetwork(iGame, "", &m_room);
    if (!Wait(10000, [this] { return m_bRoomJoined || m_bRoomFailed; }) || m_bRoomFailed)
        return false;
    GameDesc desc;
    std::memset(&desc, 0, sizeof desc);
    FieldText::Write(desc.title, QStringLiteral("Command-line match"));
    FieldText::Write(desc.description, QStringLiteral("Hosted from navirocli"));
    // The room's player limit is taken from the joined lobby's playersPerRoom.
    desc.maxPlayers = m_joined.playersPerRoom;
    Print(QStringLiteral("update game %1").arg(iGame));
    m_pLobby->UpdateGame(iGame, &desc);
    ChatRecord chat;
    std::memset(&chat, 0, sizeof chat);
    FieldText::Write(chat.text, QStringLiteral("welcome to my room"));
    Print(QStringLiteral("send room chat"));
    m_pRoom->SendChat(&chat);
    Wait(m_options.iRoomMs, nullptr);
    // With launching switched off, the room step succeeds here.
    if (!m_options.bLaunch)
        return true;
    // The lobbies of games played in the client, on the web or not at all launch nothing.
    if (m_joined.mode == 1 || m_joined.mode == 2 || m_joined.mode == 3)
        return StartInLobby();

    // Starts at -1, so a failed create that writes no error prints error -1.
    int iError = -1;
    const QByteArray aGid = FieldText::Read(m_joined.GID).toLocal8Bit();
    m_pLauncher = GetILaunch()->CreateLauncher(aGid.constData(), &iError, this);
    Print(m_pLauncher ? QStringLiteral("launcher for \"%1\" ready").arg(QString::fromLocal8Bit(aGid))
                      : Line(QStringLiteral("no launcher for \"%1\": error %2"), QString::fromLocal8Bit(aGid), iError));
    // Status 0 is sent even with no launcher; LaunchFailed then sends 2 right after it.
    const int iLaunch = 0;
    Print(QStringLiteral("set status %1 (host launching)").arg(iLaunch));
    m_pRoom->SetStatus(&iLaunch);
    if (!m_pLauncher)
        LaunchFailed(QStringLiteral("no launcher"));
    // Waits up to 30 s for the game to end, a failure, or a room Launch state of 2 or more.
    Wait(30000, [this] { return m_bGameEnded || m_bLaunchFailed || m_iLaunchState >= 2; });
    // A Launch state of 2 or more with no failure recorded yet is taken as the host failing to
    // launch.
    if (m_iLaunchState >= 2 && !m_bLaunchFailed)
        LaunchFailed(QStringLiteral("the host failed to launch"));
    // The result comes from the launcher and goes to the room after status 2; the last second
    // gives the room time to send it.
    if (m_bGameEnded) {
        const void* pData = nullptr;
        int iSize = 0, iValue1 = 0, iValue2 = 0;
        m_pLauncher->GetResult(&pData, &iSize, &iValue1, &iValue2);
        // Newlines become '|' so the result stays on one printed line.
        QString sData = pData ? QString::fromUtf8(static_cast<const char*>(pData), iSize) : QString();
        sData.replace(u'\n', u'|');
        Print(Line(QStringLiteral("game result size=%1 value1=%2 value2=%3 data=%4"), iSize, iValue1, iValue2, sData));
        const int iBack = 2;
        Print(QStringLiteral("set status 2 (back in the room)"));
        m_pRoom->SetStatus(&iBack);
        LaunchResult result{pData, iSize, iValue1, iValue2};
        Print(QStringLiteral("send result"));
        m_pRoom->SendResult(&result);
        Wait(1000, nullptr);
    }
    // A timeout with no end and no failure also returns false.
    return m_bGameEnded && !m_bLaunchFailed;
}

// Sends status 0, then succeeds only when GameField reports field 0 set to 1 for the hosted room,
// or fails on a room error or after 10 s.
bool CCliSession::StartInLobby()
{
    Print(QStringLiteral("lobby mode %1 starts its game without a launcher").arg(m_joined.mode));
    const int iStart = 0;
    Print(QStringLiteral("set status 0 (host starting)"));
    m_pRoom->SetStatus(&iStart);
    if (!Wait(10000, [this] { return m_bStartedHere || m_bRoomFailed; }) || m_bRoomFailed) {
        Print(QStringLiteral("the game did not start"));
        return false;
    }
    Print(QStringLiteral("game %1 started").arg(m_iGame));
    return true;
}

void CCliSession::LaunchFailed(const QString& sWhy)
{
    // Only the first failure prints and sends status 2; later calls return at once.
    if (m_bLaunchFailed)
        return;
    m_bLaunchFailed = true;
    Print(QStringLiteral("launch failed: %1").arg(sWhy));
    // Back in the room, as a player closing the launch window would be.
    const int iBack = 2;
    Print(QStringLiteral("set status 2 (back in the room)"));
    if (m_pRoom)
        m_pRoom->SetStatus(&iBack);
}

bool CCliSession::RunMessenger()
{
    // The port is set only when FoundLobby saw an entry with no game rooms and mode 2.
    if (m_messenger.port == 0) {
        Print(QStringLiteral("the service named no messenger"));
        return false;
    }
    const QByteArray aUser = m_options.sUser.toLocal8Bit(), aPassword = m_options.sPassword.toLocal8Bit();
    m_pIM = GetINetwork()->CreateIIMNetwork(aUser.constData(), aPassword.constData(), KAVORIA_CLIENT_ID,
                                            KAVORIA_VERSION, m_messenger.host, m_messenger.port, &m_im);
    // A sync that does not complete within 10 s fails the step; otherwise it returns true.
    if (!Wait(10000, [this] { return m_bSynced; }))
        return false;
    // A message is sent only if AddFriend found an online friend during the sync.
    if (!m_sFriend.isEmpty()) {
        const QByteArray aFriend = m_sFriend.toLocal8Bit();
        Print(QStringLiteral("send message to %1").arg(m_sFriend));
        m_pIM->SendMessage(aFriend.constData(), u"hi, fancy a game?");
    }
    Print(QStringLiteral("add friend Nobody_Here"));
    m_pIM->AddFriend("Nobody_Here", "Friends");
    Wait(m_options.iMessengerMs, nullptr);
    return true;
}

// ILobbyListGUI
void CCliSession::LobbyListEvent(int iCode)
{
    Print(Line(QStringLiteral("list.LobbyListEvent %1%2"), iCode,
               iCode == 0 ? " (connected)" : iCode == 1 ? " (finished)" : ""));
    // Only the finished event ends the list wait; the connected event just prints.
    if (iCode == LLNE_LobbyListFinished)
        m_bListDone = true;
}

void CCliSession::LobbyListError(int iCode)
{
    Print(Line(QStringLiteral("list.LobbyListError %1 (%2)"), Hex(unsigned(iCode)), RefusalText(iCode)));
    // A reported 0 is stored as -1, so every error, whatever its code, ends the wait and fails the
    // step.
    m_iListError = iCode ? iCode : -1;
}

void CCliSession::FoundLobby(const LobbyDescriptor* p)
{
    Print(Line(QStringLiteral("list.FoundLobby group=\"%1\" name=\"%2\" host=%3:%4 players=%5/%6 rooms=%7x%8 rated=%9 "
                              "anticheat=%10 joinplaying=%11 gid=%12 mode=%13"),
               FieldText::Read(p->group), FieldText::Read(p->name), FieldText::Read(p->host), p->port, p->players,
               p->maxPlayers, p->gameRooms, p->playersPerRoom, p->rated, p->antiCheat, p->joinWhilePlaying,
               FieldText::Read(p->GID), p->mode));
    // That entry names the messenger's host and port; kept out of m_lobbies, it is never joined,
    // and a later such entry replaces it.
    if (p->gameRooms == 0 && p->mode == 2)
        m_messenger = *p;
    else
        m_lobbies << *p;
}

void CCliSession::News(const char* pFirst, const char* pSecond, int, const char* pBody)
{
    QString sBody = QString::fromLocal8Bit(pBody);
    // Newlines are escaped as \n so the body fits on one line.
    sBody.replace(u'\n', QLatin1String("\\n"));
    Print(QStringLiteral("list.News \"%1\" (%2): %3").arg(QString::fromLocal8Bit(pSecond),
                                                          QString::fromLocal8Bit(pFirst), sBody));
}

// ILobbyGUI
void CCliSession::NetworkEvent(int iCode, int iValue)
{
    static const char* const names[] = {"connected", "refresh start", "refresh end", "connection lost"};
    // Codes 0 to 3 index the names table; any other code prints "?".
    Print(Line(QStringLiteral("lobby.NetworkEvent %1 %2 (%3)"), iCode, iValue,
               iCode >= 0 && iCode < 4 ? names[iCode] : "?"));
    // The first end of a refresh ends JoinLobby's wait.
    if (iCode == LNE_RefreshLobbyStateEnd)
        m_bInLobby = true;
    if (iCode == LNE_ConnectionLost)
        m_bLobbyFailed = true;
}

void CCliSession::NetworkError(unsigned int uCode)
{
    Print(QStringLiteral("lobby.NetworkError %1").arg(Hex(uCode)));
    // Any lobby error fails the lobby step.
    m_bLobbyFailed = true;
}

void CCliSession::PlayerConnect(int iPlayer, const PlayerRecord* p)
{
    // The name is kept for Name lookups in later callbacks; the local player's id is remembered.
    m_names.insert(iPlayer, FieldText::Read(p->name));
    if (p->isLocal)
        m_iLocalId = iPlayer;
    Print(Line(QStringLiteral("lobby.PlayerConnect %1 \"%2\"%3 access=%4 clan=\"%5\" rating=%6 w/l/i=%7/%8/%9 state=%10 "
                              "flag=%11 gold=%12 muted=%13 hidden=%14"),
               iPlayer, FieldText::Read(p->name), p->isLocal ? " (me)" : "", p->access, FieldText::Read(p->clanTag),
               p->rating, p->wins, p->losses, p->incs, p->state, FieldText::Read(p->flagCode), p->goldMember, p->muted,
               p->hidden));
}

void CCliSession::PlayerDisconnect(int iPlayer, const LeaveRecord* p)
{
    Print(Line(QStringLiteral("lobby.PlayerDisconnect %1 \"%2\" kind=%3 by=%4 minutes=%5 reason=\"%6\""), iPlayer,
               Name(iPlayer), p->kind, p->by, p->minutes, FieldText::Read(p->reason)));
}

void CCliSession::PlayerField(int iPlayer, unsigned int uField, int iValue)
{
    Print(Line(QStringLiteral("lobby.PlayerField %1 \"%2\" field=%3 value=%4"), iPlayer, Name(iPlayer), uField, iValue));
}

void CCliSession::ChatMessage(int iPlayer, const ChatRecord* p)
{
    Print(Line(QStringLiteral("lobby.ChatMessage %1 <%2> channel=%3: %4"), iPlayer, Name(iPlayer), p->channel,
               FieldText::Read(p->text)));
}

void CCliSession::Muted(bool bState, const char* pReason, int iSeconds, int iBy)
{
    Print(Line(QStringLiteral("lobby.Muted %1 reason=\"%2\" seconds=%3 by=%4"), bState, FieldText::FromLocal(pReason),
               iSeconds, iBy));
}

void CCliSession::GameState(int iGame, const PlayerIdList* pPlayers, const GameDesc* pDesc)
{
    // A room is marked taken even with no players (count 0), so HostRoom skips it until
    // GamePlayers empties it.
    m_roomsSeen.insert(iGame, pPlayers ? pPlayers->count : 0);
    Print(Line(QStringLiteral("lobby.GameState %1 players=[%2] %3"), iGame, Ids(pPlayers), Desc(pDesc)));
}

void CCliSession::GameDescription(int iGame, const GameDesc* pDesc)
{
    Print(Line(QStringLiteral("lobby.GameDescription %1 %2"), iGame, Desc(pDesc)));
}

void CCliSession::GamePlayers(int iGame, const PlayerIdList* pPlayers)
{
    // A room whose players left is dropped from m_roomsSeen and becomes free to host again.
    if (pPlayers && pPlayers->count > 0)
        m_roomsSeen.insert(iGame, pPlayers->count);
    else
        m_roomsSeen.remove(iGame);
    Print(Line(QStringLiteral("lobby.GamePlayers %1 players=[%2]"), iGame, Ids(pPlayers)));
}

void CCliSession::GameField(int iGame, int iField, int iValue)
{
    Print(Line(QStringLiteral("lobby.GameField %1 field=%2 value=%3"), iGame, iField, iValue));
    // Only the room this session hosts, and only once it is joined, counts as started here.
    if (iGame == m_iGame && iField == 0 && iValue == 1 && m_bRoomJoined)
        m_bStartedHere = true;
}

void CCliSession::LobbyState(bool bState)
{
    Print(QStringLiteral("lobby.LobbyState silenced=%1").arg(bState));
}

void CCliSession::LobbyField(int iField, int iValue)
{
    Print(Line(QStringLiteral("lobby.LobbyField %1 value=%2"), iField, iValue));
}

// ILauncherListener
void CCliSession::LauncherEvent(int iCode)
{
    Print(Line(QStringLiteral("launcher.LauncherEvent %1 (%2)"), iCode,
               iCode == LE_GameRunning ? "running" : iCode == LE_GameTerminated ? "terminated" : "?"));
    // Running sets m_bGameRunning, which makes Wait hold service time until termination, and tells
    // the room status 1.
    if (iCode == LE_GameRunning) {
        m_bGameRunning = true;
        const int iRunning = 1;
        Print(QStringLiteral("set status 1 (game running)"));
        if (m_pRoom)
            m_pRoom->SetStatus(&iRunning);
    } else if (iCode == LE_GameTerminated) {
        m_bGameEnded = true;
    }
}

// The room
void CRoomSink::NetworkError(unsigned int uCode)
{
    m_session.Print(QStringLiteral("room.NetworkError %1").arg(uCode));
    // A room error ends the wait in HostRoom or StartInLobby with failure.
    m_session.m_bRoomFailed = true;
}

void CRoomSink::NetworkEvent(unsigned int uCode)
{
    m_session.Print(Line(QStringLiteral("room.NetworkEvent %1%2"), uCode, uCode == 0 ? " (joined)" : ""));
    // Event 0 is the only one that marks the room as joined.
    if (uCode == 0)
        m_session.m_bRoomJoined = true;
}

void CRoomSink::ChatMessage(int iPlayer, const ChatRecord* p)
{
    m_session.Print(Line(QStringLiteral("room.ChatMessage %1 <%2> channel=%3: %4"), iPlayer, m_session.Name(iPlayer),
                         p->channel, FieldText::Read(p->text)));
}

void CRoomSink::Launch(const LaunchInfo* pInfo)
{
    const QString sAddress = QString::fromLocal8Bit(static_cast<const char*>(pInfo->hostAddress));
    m_session.Print(Line(QStringLiteral("room.Launch state=%1 host=\"%2\""), pInfo->state, sAddress));
    // The state is kept for HostRoom's wait, which treats 2 or more as failure.
    m_session.m_iLaunchState = pInfo->state;
    // State 0 asks this host to start the game; the request names only the user, as a table of one
    // player.
    if (pInfo->state == 0 && m_session.m_pLauncher) {
        HostLaunchRequest request;
        // Zeroed first, so the player table past count and the name buffers' tails are empty.
        std::memset(&request, 0, sizeof request);
        FieldText::Write(request.playerName, m_session.m_options.sUser);
        request.players.count = 1;
        FieldText::Write(request.players.names[0], LAUNCH_NAME_SIZE, m_session.m_options.sUser);
        const int iStarted = m_session.m_pLauncher->HostLaunch(request);
        m_session.Print(QStringLiteral("launcher.HostLaunch -> %1").arg(iStarted));
        // HostLaunch returning 0 counts as the game failing to start.
        if (!iStarted)
            m_session.LaunchFailed(QStringLiteral("the game did not start"));
    } else if (pInfo->state == 1 && m_session.m_pRoom) {
        m_session.Print(QStringLiteral("launch started"));
        m_session.m_pRoom->LaunchStarted();
    }
}

void* CRoomSink::AntiCheatQuery(void* pQuery)
{
    m_session.Print(QStringLiteral("room.AntiCheatQuery"));
    // The query is answered with the same pointer it came with.
    return pQuery;
}

void CRoomSink::GameDataIn(int iType, CPayload* pPayload)
{
    // The whole body, as a game plug-in would be handed it.
    const QByteArray aBody = pPayload ? QByteArray(pPayload->Data(), pPayload->Length()) : QByteArray();
    // The body prints as hex; a null payload prints "(none)".
    m_session.Print(Line(QStringLiteral("room.GameDataIn type=%1 bytes=%2"), iType,
                         pPayload ? QString::fromLatin1(aBody.toHex()) : QStringLiteral("(none)")));
}

// The messenger
void CIMSink::NetworkEvent(unsigned int uCode, const char* pPlayer)
{
    static const char* const names[] = {"connected", "sync completed", "bad name", "cannot deliver", "connection lost",
                                        "list full"};
    // uCode is unsigned, so only the upper bound is checked.
    m_session.Print(Line(QStringLiteral("im.NetworkEvent %1 (%2) player=\"%3\""), uCode, uCode < 6 ? names[uCode] : "?",
                         FieldText::FromLocal(pPlayer)));
    // Sync completion ends RunMessenger's wait.
    if (uCode == IMNE_SyncCompleted)
        m_session.m_bSynced = true;
}

void CIMSink::NetworkError(int iCode)
{
    m_session.Print(QStringLiteral("im.NetworkError %1").arg(Hex(unsigned(iCode))));
}

void CIMSink::ReceiveMessage(const char* pSender, const char16_t* pText, CIMPlayerInfo)
{
    m_session.Print(QStringLiteral("im.ReceiveMessage from \"%1\": %2").arg(FieldText::FromLocal(pSender),
                                                                             FieldText::FromUtf16(pText)));
}

void CIMSink::AddFriend(const char* pPlayer, CIMPlayerInfo info)
{
    static const char* const presences[] = {"online", "away", "do not disturb", "offline"};
    // presence is signed, so both bounds are checked before indexing presences.
    m_session.Print(Line(QStringLiteral("im.AddFriend \"%1\"%2 group=\"%3\" presence=%4 (%5) access=%6 clan=\"%7\""),
                         FieldText::FromLocal(pPlayer), info.isLocal ? " (me)" : "", FieldText::Read(info.group),
                         info.presence, info.presence >= 0 && info.presence < 4 ? presences[info.presence] : "?",
                         info.access, FieldText::Read(info.clanTag)));
    // The first other player who is online (presence 0) becomes the one RunMessenger writes to;
    // later ones are ignored.
    if (!info.isLocal && info.presence == 0 && m_session.m_sFriend.isEmpty())
        m_session.m_sFriend = FieldText::FromLocal(pPlayer);
}

void CIMSink::RemoveFriend(const char* pPlayer)
{
    m_session.Print(QStringLiteral("im.RemoveFriend \"%1\"").arg(FieldText::FromLocal(pPlayer)));
}

void CIMSink::FriendField(const char* pPlayer, int iField, int iValue)
{
    m_session.Print(Line(QStringLiteral("im.FriendField \"%1\" field=%2 value=%3"), FieldText::FromLocal(pPlayer), iField,
                         iValue));
}
