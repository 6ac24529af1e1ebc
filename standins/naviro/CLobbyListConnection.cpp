/*
 * Simulates the login and lobby-list service for one client. The constructor calls Start, which
 * queues every answer the service would give as delayed callbacks on this connection. Start picks
 * one path by the world's refusals, the client version, the credentials and the mode, and each
 * path returns after queuing its answers. Inject lets a scenario line queue an error, an event, a
 * news item or a lobby record with no delay. Release and Poll write a journal entry before handing
 * over to the shared connection base.
 */
#include "CLobbyListConnection.h"
#include "CService.h"
#include "FieldText.h"
#include "INetwork.h"
#include <cstring>

namespace {

// Local names for the service's error codes, so the refusal paths below read by what they report.
enum { ERR_REFUSED_LOGIN = ERR_BadPassword, ERR_BAD_VERSION = ERR_BadVersion, ERR_LOST = ERR_ConnectionLost };

// The memset zeroes every field and the padding, so anything not written below reaches the GUI as
// zero. The players count comes from Population at the time the record is built.
LobbyDescriptor Describe(const SLobby& lobby)
{
    LobbyDescriptor record;
    std::memset(&record, 0, sizeof record);
    FieldText::Write(record.host, lobby.sHost);
    record.port = lobby.iPort;
    FieldText::Write(record.name, lobby.sName);
    FieldText::Write(record.group, lobby.sGroup);
    record.players = lobby.Population();
    record.maxPlayers = lobby.iMaxPlayers;
    record.rated = lobby.bRated;
    record.gameRooms = lobby.iGameRooms;
    record.playersPerRoom = lobby.iPlayersPerRoom;
    record.antiCheat = lobby.bAntiCheat;
    record.joinWhilePlaying = lobby.bJoinWhilePlaying;
    FieldText::Write(record.GID, lobby.sGid);
    FieldText::Write(record.gameUrl, lobby.sUrl);
    record.mode = lobby.iMode;
    return record;
}

} // namespace

// Mode 0 makes a login connection and any other mode makes a list connection. Start runs here, so
// every answer is already queued before the caller gets the object.
CLobbyListConnection::CLobbyListConnection(const QString& sUser, const QString& sPassword, int iMode,
                                           int iVersion, ILobbyListGUI* pGUI)
    : CConnection(iMode == 0 ? Login : List), m_sUser(sUser), m_sPassword(sPassword), m_iMode(iMode),
      m_iVersion(iVersion), m_pGUI(pGUI)
{
    Start();
}

void CLobbyListConnection::Release()
{
    Service().Journal(m_iMode == 0 ? QStringLiteral("Login.Release") : QStringLiteral("List.Release"));
    DoRelease();
}

void CLobbyListConnection::Poll()
{
    Service().JournalPoll(m_iMode == 0 ? "Login.Poll" : "List.Poll");
    DoPoll();
}

void CLobbyListConnection::Start()
{
    // The early answers capture only the GUI pointer; only the lobby and news callbacks need this.
    const CWorld& world = Service().World();
    const int iDelay = world.iLoginDelay;
    ILobbyListGUI* pGUI = m_pGUI;

    // A refusal by name and password comes first; the built-in world documents its names.
    for (const SRefusal& r : world.refusals) {
        // An empty name or password in a refusal matches anything, and names compare without case.
        // The first matching refusal wins; for example, a refusal with only a password matches
        // every user who gives that password.
        if ((!r.sUser.isEmpty() && r.sUser.compare(m_sUser, Qt::CaseInsensitive) != 0)
            || (!r.sPassword.isEmpty() && r.sPassword != m_sPassword))
            continue;
        // A lost refusal reports a successful connection at iDelay, then the lost-connection error
        // at twice iDelay.
        if (r.bLost) {
            PostIn(iDelay, [pGUI] { pGUI->LobbyListEvent(LoginConnectionSuccess); });
            PostIn(iDelay * 2, [pGUI] { pGUI->LobbyListError(int(ERR_LOST)); });
        } else {
            const int iCode = r.iCode;
            // Refusals of the service itself follow a connection; plain network failures do not.
            if ((iCode & 0xF0000000) == 0x40000000)
                PostIn(iDelay, [pGUI] { pGUI->LobbyListEvent(LoginConnectionSuccess); });
            // Example: code 0x40000005 has 0x4 in its top four bits, so the GUI gets the
            // connection success and then the error, both at iDelay. A code like 0x80000001 gets
            // the error alone.
            PostIn(iDelay, [pGUI, iCode] { pGUI->LobbyListError(iCode); });
        }
        return;
    }
    // Once past the refusals, the connection success is always posted first. The version and
    // credential errors are posted after it at the same delay.
    PostIn(iDelay, [pGUI] { pGUI->LobbyListEvent(LoginConnectionSuccess); });
    if (m_iVersion != KAVORIA_VERSION) {
        PostIn(iDelay, [pGUI] { pGUI->LobbyListError(ERR_BAD_VERSION); });
        return;
    }
    if (m_sUser.isEmpty() || m_sPassword.isEmpty()) {
        PostIn(iDelay, [pGUI] { pGUI->LobbyListError(ERR_REFUSED_LOGIN); });
        return;
    }
    // Login mode answers with exactly one record and the finish event. maxPlayers and mode are
    // overwritten after Describe, and the port comes from the world unchanged, including 0.
    if (m_iMode == 0) {
        // The login names the messenger server in a lobby record; port 0 names none.
        SLobby im;
        im.sHost = world.sImHost;
        im.iPort = world.iImPort;
        im.sName = QStringLiteral("Messenger");
        im.iGameRooms = 0;
        LobbyDescriptor record = Describe(im);
        record.maxPlayers = 0;
        record.mode = 2;
        PostIn(iDelay, [this, record] { SendLobby(record); });
        PostIn(iDelay, [pGUI] { pGUI->LobbyListEvent(LLNE_LobbyListFinished); });
        return;
    }
    // The list is taken as it is when the service answers.
    PostIn(iDelay, [this] {
        const CWorld& now = Service().World();
        for (const SLobby& lobby : now.lobbies) {
            SendLobby(Describe(lobby));
            if (IsReleased())
                return;
        }
        for (const SNews& news : now.news) {
            if (news.bLater)
                continue;
            SendNews(news);
            if (IsReleased())
                return;
        }
        m_pGUI->LobbyListEvent(LLNE_LobbyListFinished);
    });
    // The later news items follow one by one while the list stays open.
    if (world.iNewsEvery > 0) {
        qint64 iAt = Service().Now() + iDelay;
        for (const SNews& news : world.news) {
            if (!news.bLater)
                continue;
            iAt += world.iNewsEvery;
            PostAt(iAt, [this, news] { SendNews(news); });
        }
    }
}

void CLobbyListConnection::SendLobby(const LobbyDescriptor& record)
{
    m_pGUI->FoundLobby(&record);
}

void CLobbyListConnection::SendNews(const SNews& news)
{
    // The byte arrays keep the converted text alive while the GUI reads the raw pointers. The
    // third argument is always 0.
    const QByteArray aFirst = news.sFirst.toLocal8Bit(), aHeadline = news.sHeadline.toLocal8Bit(),
                     aBody = news.sBody.toLocal8Bit();
    m_pGUI->News(aFirst.constData(), aHeadline.constData(), 0, aBody.constData());
}

// A bad line returns false with sFault set; a good one queues its answer with zero delay. Codes
// pass through quint32, so "error 4294967295" delivers -1.
bool CLobbyListConnection::Inject(const CScenario::SLine& line, QString& sFault)
{
    qint64 i = 0;
    if (line.sVerb == QLatin1String("error") || line.sVerb == QLatin1String("event")) {
        if (line.words.size() != 1 || !CScenario::ParseInt(line.words.first(), i)) {
            sFault = QStringLiteral("%1 takes one code").arg(line.sVerb);
            return false;
        }
        const int iCode = int(quint32(i));
        if (line.sVerb == QLatin1String("error"))
            PostIn(0, [this, iCode] { m_pGUI->LobbyListError(iCode); });
        else
            PostIn(0, [this, iCode] { m_pGUI->LobbyListEvent(iCode); });
        return true;
    }
    if (line.sVerb == QLatin1String("news")) {
        // A missing key gives an empty string, and the remaining SNews fields keep their defaults.
        const SNews news{line.values.value(QStringLiteral("first")), line.values.value(QStringLiteral("headline")),
                         line.values.value(QStringLiteral("body"))};
        PostIn(0, [this, news] { SendNews(news); });
        return true;
    }
    if (line.sVerb == QLatin1String("lobby")) {
        // The lobby is looked up in the current world. An unknown name is a fault, not an empty
        // record.
        const SLobby* pLobby = Service().World().FindLobby(line.values.value(QStringLiteral("name")));
        if (!pLobby) {
            sFault = QStringLiteral("no lobby named \"%1\"").arg(line.values.value(QStringLiteral("name")));
            return false;
        }
        const LobbyDescriptor record = Describe(*pLobby);
        PostIn(0, [this, record] { SendLobby(record); });
        return true;
    }
    sFault = QStringLiteral("unknown command \"%1\"").arg(line.sVerb);
    return false;
}
