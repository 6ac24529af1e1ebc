/*
 * Opens one game's room connection through the lobby's network, then records each call the lobby
 * window makes on it in m_aCalls, oldest first, and logs it through the platform. Most handlers
 * only note the call. The room can end in two ways: LobbyClose and NetworkError each set
 * m_bClosing, make the lobby forget the room, release the connection and close the dialog. Because
 * WA_DeleteOnClose is set, closing leads to deletion, and the destructor repeats the release and
 * the unhooking harmlessly.
 */
#include "CGameRoom.h"
#include "CGUI.h"
#include "CLobby.h"
#include "IFactory.h"
#include "IPlatform.h"
#include "ServiceCodes.h"

CGameRoom::CGameRoom(CLobby* pLobby, int iGame, const QString& sPassword, QWidget* pParent, Qt::WindowFlags flags)
    : QDialog(pParent, flags), m_pLobby(pLobby), m_iGame(iGame)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("GameRoom"));
    // The password is never noted: only that there was one.
    Note(QStringLiteral("Open game=%1 password=%2").arg(iGame).arg(sPassword.isEmpty() ? 0 : 1));
    // Without a lobby network, m_pNetwork stays null, and ReleaseConnection then has nothing to
    // do.
    if (ILobbyNetwork* pNetwork = m_pLobby->GetLobbyNetwork())
        m_pNetwork = pNetwork->CreateIGRNetwork(iGame, sPassword.toLocal8Bit().constData(), this);
}

CGameRoom::~CGameRoom()
{
    ReleaseConnection();
    // The lobby may already hold a newer room, so its pointer is cleared only while it still names
    // this one.
    if (m_pLobby && m_pLobby->GetGameRoom() == this)
        m_pLobby->ClearGameRoom();
}

CLobby* CGameRoom::GetLobby() const
{
    return m_pLobby;
}

bool CGameRoom::IsHost() const
{
    if (!m_pLobby || !m_pLobby->HasGame(m_iGame))
        return false;
    const QVector<int>& aPlayers = m_pLobby->GetGamePlayers(m_iGame);
    // The host is the first id of the game's player list, the same rule CGameInfo uses.
    return !aPlayers.isEmpty() && aPlayers.first() == m_pLobby->GetLocalPlayerId();
}

void CGameRoom::Note(const QString& sCall)
{
    m_aCalls.append(sCall);
    CGUI::Instance()->GetFactory()->GetPlatform()->Log("CGameRoom::%s", sCall.toLocal8Bit().constData());
}

void CGameRoom::ReleaseConnection()
{
    if (!m_pNetwork)
        return;
    // The pointer is nulled after the release, so a second call (the destructor after LobbyClose
    // or NetworkError) returns at once.
    m_pNetwork->Release();
    m_pNetwork = nullptr;
}

void CGameRoom::GameDescription(const GameDesc& desc)
{
    Q_UNUSED(desc);
    Note(QStringLiteral("GameDescription"));
}

void CGameRoom::PlayerConnect(int iPlayer)
{
    Note(QStringLiteral("PlayerConnect %1").arg(iPlayer));
}

void CGameRoom::PlayerDisconnect(int iPlayer, bool bWasHost)
{
    Note(QStringLiteral("PlayerDisconnect %1 host=%2").arg(iPlayer).arg(bWasHost ? 1 : 0));
}

void CGameRoom::PlayerField(int iPlayer)
{
    Note(QStringLiteral("PlayerField %1").arg(iPlayer));
}

void CGameRoom::LobbyNetworkEvent(int iCode, int iValue)
{
    Q_UNUSED(iValue);
    // This call bypasses Note: the log shows the code in hex, while m_aCalls records it in
    // decimal.
    CGUI::Instance()->GetFactory()->GetPlatform()->Log("CGameRoom::LobbyNetworkEvent(%x)", unsigned(iCode));
    m_aCalls.append(QStringLiteral("LobbyNetworkEvent %1").arg(iCode));
}

void CGameRoom::LauncherEvent(int iCode)
{
    Note(QStringLiteral("LauncherEvent %1").arg(iCode));
}

void CGameRoom::Reset()
{
    Note(QStringLiteral("Reset"));
}

void CGameRoom::LobbyClose()
{
    Note(QStringLiteral("LobbyClose"));
    // The lobby forgets the room while m_pLobby can still reach it; after the next line, nothing
    // here touches the lobby again.
    if (m_pLobby && m_pLobby->GetGameRoom() == this)
        m_pLobby->ClearGameRoom();
    // The lobby is going: nothing of it is reached from here on.
    m_pLobby = nullptr;
    ReleaseConnection();
    // Set before close() so that a NetworkError arriving meanwhile is only noted.
    m_bClosing = true;
    close();
}

void CGameRoom::KickPlayer(int iPlayer)
{
    Note(QStringLiteral("KickPlayer %1").arg(iPlayer));
}

void CGameRoom::SendChatMessage(int iChannel, const QString& sText)
{
    Q_UNUSED(sText);
    Note(QStringLiteral("SendChatMessage %1").arg(iChannel));
}

void CGameRoom::NetworkError(unsigned int uCode)
{
    Note(QStringLiteral("NetworkError %1").arg(uCode));
    // A second error, or one that arrives after LobbyClose, is noted and does nothing more.
    if (m_bClosing)
        return;
    // A refused or ended room goes; the lobby forgets it now, the object goes later.
    m_bClosing = true;
    if (m_pLobby && m_pLobby->GetGameRoom() == this)
        m_pLobby->ClearGameRoom();
    ReleaseConnection();
    close();
}

void CGameRoom::NetworkEvent(unsigned int uCode)
{
    Note(QStringLiteral("NetworkEvent %1").arg(uCode));
    // Only GRNE_Joined changes state, and m_bJoined is never cleared here; every other code is
    // only noted.
    if (uCode == unsigned(GRNE_Joined))
        m_bJoined = true;
}

void CGameRoom::ChatMessage(int iPlayer, const ChatRecord* pRecord)
{
    Q_UNUSED(pRecord);
    Note(QStringLiteral("ChatMessage %1").arg(iPlayer));
}

void CGameRoom::Launch(const LaunchInfo* pInfo)
{
    Q_UNUSED(pInfo);
    Note(QStringLiteral("Launch"));
}

void* CGameRoom::AntiCheatQuery(void* pQuery)
{
    Note(QStringLiteral("AntiCheatQuery"));
    // The query is handed back unchanged.
    return pQuery;
}

void CGameRoom::GameDataIn(int iType, CPayload* pPayload)
{
    Q_UNUSED(pPayload);
    Note(QStringLiteral("GameDataIn %1").arg(iType));
}
