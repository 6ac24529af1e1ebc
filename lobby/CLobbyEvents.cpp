// Connection-state events of the lobby connection and the launcher.
#include "CGUI.h"
#include "CGameRoom.h"
#include "CLobby.h"
#include "IPlatform.h"
#include "MyInstantMessenger.h"
#include "Platform.h"
#include "ServiceCodes.h"

void CLobby::NetworkEvent(int iCode, int iValue)
{
    Platform()->Log("NetworkEvent(%x)", unsigned(iCode));
    switch (iCode) {
    case LNE_Connected: {
        m_bConnected = true;
        MyInstantMessenger* pMessenger = CGUI::Instance()->GetMessenger();
        m_bIMReady = pMessenger && pMessenger->IsConnected();
        UpdateTitle();
        m_bOpenGameAwaited = m_iOpenGame != -1;
        break;
    }
    case LNE_RefreshLobbyStateStart:
        Platform()->Log("LNE_RefreshLobbyStateStart");
        m_bRefreshing = true;
        Reset();
        break;
    case LNE_RefreshLobbyStateEnd:
        m_bRefreshing = false;
        UpdateTitle();
        if (m_bOpenGameAwaited && !m_bOpenGameDue) {
            m_bOpenGameDue = true;
            // From the event loop, as a click in the game list: opened inside the timer's
            // own slot, a password prompt would keep the timer from polling under it.
            QMetaObject::invokeMethod(this, [this] {
                m_bOpenGameDue = false;
                OpenGame(m_iOpenGame);
            }, Qt::QueuedConnection);
        }
        m_bOpenGameAwaited = false;
        // Only a room that was joined can have lost the player: one still joining is
        // not in the list yet.
        if (m_pGameRoom && m_pGameRoom->IsJoined() && !IsPlayerInGame(m_pGameRoom->GetGameId(), m_iLocalPlayerId)) {
            CGameRoom* pRoom = m_pGameRoom;
            m_pGameRoom = nullptr;
            pRoom->NetworkError(GRE_Kicked);
        }
        Platform()->Log("LNE_RefreshLobbyStateEnd");
        break;
    case LNE_ConnectionLost:
        NetworkError(ERR_ConnectionLost);
        break;
    default:
        break;
    }
    if (m_pGameRoom)
        m_pGameRoom->LobbyNetworkEvent(iCode, iValue);
}

void CLobby::NetworkError(unsigned int uCode)
{
    Platform()->Log("NetworkError(%x)", uCode);
    m_bConnected = false;
    UpdateTitle();
    QString sText;
    switch (uCode) {
    case unsigned(ERR_BadVersion):
        sText = tr("Bad client version.\n\nError Code: %1");
        break;
    case unsigned(ERR_LobbyFull):
        sText = tr("The lobby is full. Please try another room.\n\nError Code: %1");
        break;
    default:
        if (m_bLeaveReported)
            return;
        sText = tr("Network Connection Error.\n\nError Code: %1");
        break;
    }
    ShowLobbyError(sText.arg(FormatServiceCode(uCode)));
}

void CLobby::ShowLobbyError(const QString& sText)
{
    // The window ends with the first such box; a connection that keeps failing while
    // it is up adds no more.
    if (m_bClosingBoxShown) {
        Platform()->Log("Lobby error while its window is closing; not shown again");
        return;
    }
    m_bClosingBoxShown = true;
    CGUI::Instance()->DisplayError(this, true, sText, tr("Lobby Error"));
}

void CLobby::LauncherEvent(int iCode)
{
    if (m_pGameRoom)
        m_pGameRoom->LauncherEvent(iCode);
}
