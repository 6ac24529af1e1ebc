// Room chat in both directions, the smiley picker, and the members coming, going and
// changing.
#include "CChatWindow.h"
#include "ChatTextColor.h"
#include "CGUI.h"
#include "CNetText.h"
#include "CGameRoom.h"
#include "CLobby.h"
#include "FieldText.h"
#include "IPlatform.h"
#include "PickSmiley.h"
#include "Platform.h"
#include "Settings.h"
#include "Trace.h"
#include <cstring>

// The colour of the room's own notices: members coming and going, and the plug-in's messages.
QString CGameRoom::SystemColor() const
{
    return ChatTextColor(QStringLiteral("sys-text-color"));
}

void CGameRoom::ChatMessage(int iPlayer, const ChatRecord* pRecord)
{
    TRACE_FUNC_QUIET("CGameRoom::ChatMessage");
    if (!pRecord || !m_pLobby)
        return;
    CLobby* pLobby = m_pLobby;
    // The taunt is played from the message text before the sender is checked or the line is shown.
    if (Settings::GameRoomSounds.Bool(Platform()))
        pLobby->PlayTaunt(FieldText::Read(pRecord->text));
    // The sender comes from the network: one the lobby does not know is dropped.
    if (iPlayer != -1 && !pLobby->HasPlayer(iPlayer)) {
        Platform()->Log("CGameRoom::ChatMessage from unknown player %d; dropped", iPlayer);
        return;
    }
    if (pLobby->FindPlayerInfo(iPlayer)->ignored)
        return;
    // The lobby makes the line's HTML; an empty result adds nothing to the chat.
    const QString sLine = pLobby->ChatMessageText(iPlayer, pRecord);
    if (!sLine.isEmpty())
        AddChatLine(sLine);
}

// Every line goes through here, notices included, so each one may flash the window when the
// FlashGame setting is on.
void CGameRoom::AddChatLine(const QString& sHtml)
{
    AppendChat(Chat, sHtml);
    if (Settings::FlashGame.Bool(Platform()))
        FlashWindow(this);
}

void CGameRoom::SendChat()
{
    const QString sText = ChatSend->text();
    if (sText.isEmpty())
        return;
    // Channel 0 is the default; SendChatMessage may change it from the text's first character.
    SendChatMessage(0, sText);
    ChatSend->clear();
}

void CGameRoom::SendChatMessage(int iChannel, const QString& sText)
{
    if (!m_pLobby)
        return;
    CLobby* pLobby = m_pLobby;
    QString sLine = sText;
    // The first character picks the channel: "@hi" goes on channel 1 as "hi", and "*hi" on channel
    // 2 as "hi". A local player with no access and no gold membership sends "*hi" as typed on the
    // given channel.
    if (sLine.startsWith(QLatin1Char('@'))) {
        iChannel = 1;
        sLine.remove(0, 1);
    } else if (sLine.startsWith(QLatin1Char('*'))) {
        const CPlayerInfo* pLocal = pLobby->GetLocalPlayer();
        if (pLocal->access != 0 || pLocal->goldMember) {
            iChannel = 2;
            sLine.remove(0, 1);
        }
    } else if (sLine.startsWith(QLatin1Char('/'))) {
        // ChatCommand may delete the room or the lobby, so the guard and m_pLobby are checked
        // before anything else is touched. A command it does not handle is sent as chat, slash
        // included.
        QPointer<CGameRoom> pGuard = this;
        const bool bHandled = pLobby->ChatCommand(sLine.mid(1));
        // A command may end the room or the lobby.
        if (bHandled || !pGuard || !m_pLobby)
            return;
    }
    if (!m_pGRNetwork)
        return;
    ChatRecord record;
    // Zeroed first, so the bytes the code does not set go out as zeros.
    std::memset(&record, 0, sizeof record);
    record.channel = iChannel;
    FieldText::Write(record.text, sLine);
    m_pGRNetwork->SendChat(&record);
}

void CGameRoom::KickPlayer(int iPlayer)
{
    if (m_pGRNetwork)
        m_pGRNetwork->Kick(iPlayer);
}

void CGameRoom::Smiley()
{
    PickSmiley(ChatSend, qpbSend, tbSmiley);
}

void CGameRoom::PlayerConnect(int iPlayer)
{
    TRACE_FUNC_QUIET("CGameRoom::PlayerConnect");
    IPlatform* pPlatform = Platform();
    pPlatform->Log("CGameRoom::PlayerConnect IN");
    if (!m_pLobby || !m_pLobby->HasPlayer(iPlayer)) {
        pPlatform->Log("CGameRoom::PlayerConnect: no player %d in the lobby", iPlayer);
        return;
    }
    CLobby* pLobby = m_pLobby;
    const CPlayerInfo* pInfo = pLobby->FindPlayerInfo(iPlayer);
    pPlatform->Log("CGameRoom::*** %s (ID:%d) CONNECTED (GR) ***", qPrintable(pInfo->GetName()), iPlayer);
    UpdateTitle();
    const bool bLocal = iPlayer == pLobby->GetLocalPlayerId();
    // The entry line is skipped while the lobby refreshes and for players who are not visible.
    // NetworkEvent replays PlayerConnect for each member before it sets m_bJoined, so in that
    // replay only the local player's entry is announced.
    if (!pLobby->IsRefreshing() && pInfo->IsVisible() && (m_bJoined || bLocal))
        AddChatLine(QStringLiteral("<span style=\"color: %2;\">&lt;%1 %3&gt;</span>")
                        .arg(pInfo->GetShownNameHtml(), SystemColor(), tr("has entered the Game")));
    UpdatePlayerList(iPlayer);
    if (bLocal)
        UpdateHostButtons();
    // The sound plays when the member count reaches maxPlayers, never during a refresh.
    if (GamePlayers().size() == m_GameDesc.maxPlayers && !pLobby->IsRefreshing()
        && Settings::SoundFull.Bool(pPlatform))
        CGUI::Instance()->PlaySound(CGUI::Instance()->m_pSoundGame);
    pPlatform->Log("CGameRoom::PlayerConnect OUT");
}

void CGameRoom::PlayerDisconnect(int iPlayer, bool bWasHost)
{
    TRACE_FUNC_QUIET("CGameRoom::PlayerDisconnect");
    IPlatform* pPlatform = Platform();
    pPlatform->Log("CGameRoom::PlayerDisconnect IN");
    if (!m_pLobby)
        return;
    CLobby* pLobby = m_pLobby;
    UpdateTitle();
    // The lobby may already have let go of the player's record.
    if (pLobby->HasPlayer(iPlayer)) {
        const CPlayerInfo* pInfo = pLobby->FindPlayerInfo(iPlayer);
        pPlatform->Log("CGameRoom::*** %s (ID:%d) DISCONNECTED (GR) ***", qPrintable(pInfo->GetName()), iPlayer);
        if (!pLobby->IsRefreshing() && pInfo->IsVisible())
            AddChatLine(QStringLiteral("<span style=\"color: %2;\">&lt;%1 %3&gt;</span>")
                            .arg(pInfo->GetShownNameHtml(), SystemColor(), tr("has deserted the Game")));
    } else {
        pPlatform->Log("CGameRoom::*** (ID:%d) DISCONNECTED (GR) ***", iPlayer);
    }
    // The row goes even when the lobby no longer has the player's record.
    PlayerList->RemovePlayer(iPlayer);
    // When the host leaves, the new first player is moved under "Host". If that player is the
    // local one, the host buttons are updated to match.
    if (bWasHost && !pLobby->IsResetting()) {
        const int iHost = GetHostId();
        if (iHost != -1) {
            UpdatePlayerList(iHost);
            if (iHost == pLobby->GetLocalPlayerId())
                UpdateHostButtons();
        }
    }
    pPlatform->Log("CGameRoom::PlayerDisconnect OUT");
}

void CGameRoom::PlayerField(int iPlayer)
{
    TRACE_FUNC_QUIET("CGameRoom::PlayerField");
    Platform()->Log("CGameRoom::PlayerField IN");
    UpdatePlayerList(iPlayer);
    Platform()->Log("CGameRoom::PlayerField OUT");
}

void CGameRoom::UpdatePlayerList(int iPlayer)
{
    Platform()->Log("CGameRoom::UpdatePlayerList IN");
    // Host status picks the list's section. A player the lobby does not hold is left out.
    if (m_pLobby && m_pLobby->HasPlayer(iPlayer))
        PlayerList->UpdatePlayer(iPlayer, IsHostPlayer(iPlayer) ? QStringLiteral("Host") : QStringLiteral("Players"));
    Platform()->Log("CGameRoom::UpdatePlayerList OUT");
}
