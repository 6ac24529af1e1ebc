// Players arriving, changing and leaving: the window's player map, its rows, the
// lines in the chat and the local player's own removal.
#include "CGUI.h"
#include "CNetText.h"
#include "ChatTextColor.h"
#include "CGameInfo.h"
#include "CGameRoom.h"
#include "CLobby.h"
#include "CPlayerList.h"
#include "FieldText.h"
#include "IPlatform.h"
#include "MyInstantMessenger.h"
#include "Platform.h"
#include "ServiceCodes.h"
#include "Settings.h"
#include "Trace.h"

namespace {

bool EnterExitOn()
{
    return Settings::EnterExit.Bool(Platform());
}

QString SysColor()
{
    return ChatTextColor(QStringLiteral("sys-text-color"));
}

// The most players the window is built for; more are logged, never fatal.
const int MAX_PLAYERS = 1000;

// What a departure did, with whoever did it: "been kicked by %1" and the like.
QString LeaveVerb(CLobby* pLobby, const LeaveRecord& leave)
{
    QString sBy;
    if (leave.kind == LEAVE_KickedByPlayer || leave.kind == LEAVE_Banned) {
        if (leave.by == -1)
            sBy = CLobby::tr("the server");
        else if (pLobby->HasPlayer(leave.by))
            sBy = pLobby->FindPlayerInfo(leave.by)->GetShownName();
        else
            sBy = CLobby::tr("a player who has left");
    }
    switch (leave.kind) {
    case LEAVE_KickedByServer:
        return CLobby::tr("been kicked by the server");
    case LEAVE_KickedByPlayer:
        return CLobby::tr("been kicked by %1").arg(sBy);
    case LEAVE_Banned:
        if (leave.minutes != 0)
            return CLobby::tr("been banned by %1 for %2 minute(s)").arg(sBy, QString::number(leave.minutes));
        return CLobby::tr("been permanently banned by %1").arg(sBy);
    default:
        return CLobby::tr("deserted the Lobby");
    }
}

// Hidden players show to staff only: their rows follow what the user's own record,
// arrived or gone, lets him see.
void ShowHiddenPlayers(CLobby* pLobby, const QMap<int, CPlayerInfo*>& players)
{
    for (auto it = players.cbegin(); it != players.cend(); ++it) {
        if (!it.value()->hidden)
            continue;
        if (it.value()->IsVisible())
            pLobby->UpdatePlayerList(it.key());
        else
            pLobby->UserList->RemovePlayer(it.key());
    }
}

// A list in ping order must move the row of every ping that changes.
bool ListsOrderByPing(const CLobby* pLobby)
{
    const CGameRoom* pRoom = pLobby->GetGameRoom();
    const CGameInfo* pInfo = pLobby->GetGameInfo();
    return pLobby->UserList->OrdersByPing() || (pRoom && pRoom->PlayerList->OrdersByPing())
           || (pInfo && pInfo->UserList->OrdersByPing());
}

} // namespace

void CLobby::PlayerConnect(int iPlayer, const PlayerRecord* pRecord)
{
    // The network never ends the program: an arrival it should not have sent is dropped.
    if (!pRecord || iPlayer == -1 || HasPlayer(iPlayer)) {
        Platform()->Log("PlayerConnect(%d): %s; dropped", iPlayer, pRecord ? "already present" : "no record");
        return;
    }
    CPlayerInfo* pInfo = new CPlayerInfo(*pRecord);
    m_players.insert(iPlayer, pInfo);
    MyInstantMessenger* pMessenger = CGUI::Instance()->GetMessenger();
    pInfo->isFriend = m_bIMReady && pMessenger && pMessenger->IsFriend(pInfo->GetName());
    pInfo->lobby = this;
    // A refresh drops the local id with his record; only the flag tells his arrival from his return.
    const bool bFirstLocal = pInfo->isLocal && !m_bLocalArrivalShown;
    if (pInfo->isLocal) {
        m_iLocalPlayerId = iPlayer;
        m_bLocalArrivalShown = true;
    }
    if (!m_bRefreshing || bFirstLocal) {
        if (pInfo->IsVisible()) {
            if (EnterExitOn())
                AppendChatSys(QStringLiteral("<span style=\"color: %2;\">&lt;%1 has entered the Lobby&gt;</span>")
                                  .arg(pInfo->GetShownNameHtml(), SysColor()));
            // Without a clan there is nobody to talk to there; the tab stays off for this window.
            if (pInfo->isLocal && FieldText::Read(pInfo->clanTag).isEmpty() && ChatTab->isTabEnabled(2))
                ChatTab->setTabEnabled(2, false);
        }
    }
    UpdatePlayerList(iPlayer);
    // Considered for everyone; only staff get the menu, and only once per window.
    if (pInfo->isLocal) {
        ShowHiddenPlayers(this, m_players);
        SetupAdminMenu();
    }
}

void CLobby::PlayerDisconnect(int iPlayer, const LeaveRecord* pRecord)
{
    if (!HasPlayer(iPlayer)) {
        Platform()->Log("PlayerDisconnect(%d): not present; dropped", iPlayer);
        return;
    }
    LeaveRecord leave = {};
    if (pRecord)
        leave = *pRecord;
    CPlayerInfo* pInfo = m_players.value(iPlayer);
    // The user's own kick, ban or departure is told whatever the setting, which is about
    // other players: without the box the lost connection after it read as a network fault.
    const bool bOwnBox = iPlayer == m_iLocalPlayerId && !m_bResetting;
    const bool bLine = !m_bRefreshing && pInfo->IsVisible() && EnterExitOn();
    if (bOwnBox || bLine) {
        // Texts from the network go in as text: the verb, which names a player among the
        // program's words, is escaped whole.
        const QString sVerb = LeaveVerb(this, leave);
        const CNetText reason(FieldText::Read(leave.reason));
        const QString sReasonPart = reason.IsEmpty() ? QString() : tr(" [Reason: %1]").arg(reason.Line());
        const QString sReasonHtml =
            reason.IsEmpty() ? QString() : tr(" [Reason: %1]").toHtmlEscaped().arg(reason.LineHtml());
        if (bOwnBox) {
            m_bLeaveReported = true;
            ShowLobbyError(tr("You have %1%2").arg(sVerb, sReasonPart));
        }
        if (bLine)
            AppendChatSys(QStringLiteral("<span style=\"color: %2;\">&lt;%1 has %3%4&gt;</span>")
                              .arg(pInfo->GetShownNameHtml(), SysColor(), sVerb.toHtmlEscaped(), sReasonHtml));
    }
    RemovePlayer(iPlayer);
    if (m_players.size() > MAX_PLAYERS && !m_bCrowdLogged) {
        m_bCrowdLogged = true;
        Platform()->Log("PlayerDisconnect: %d players in the lobby, more than %d", int(m_players.size()), MAX_PLAYERS);
    }
}

void CLobby::RemovePlayer(int iPlayer)
{
    UserList->RemovePlayer(iPlayer);
    ClearPlayerCache();
    CPlayerInfo* pRecord = m_players.take(iPlayer);
    // The game-information popup's and the room's rows of him go before his record
    // does, also when the service has not yet taken him out of his game.
    UpdateGameInfoPlayer(iPlayer);
    if (m_pGameRoom)
        m_pGameRoom->PlayerList->RemovePlayer(iPlayer);
    // A row may still show the record until the list's next flush: the list frees it.
    UserList->ReleaseRecord(pRecord);
    // After the local player's own removal later events find the server player, not a freed record.
    if (iPlayer == m_iLocalPlayerId) {
        m_iLocalPlayerId = -1;
        ShowHiddenPlayers(this, m_players);
    }
}

void CLobby::PlayerField(int iPlayer, unsigned int uField, int iValue)
{
    if (!HasPlayer(iPlayer)) {
        Platform()->Log("PlayerField(%d, %u): not present; dropped", iPlayer, uField);
        return;
    }
    CPlayerInfo* pInfo = m_players.value(iPlayer);
    switch (uField) {
    case PF_Ping:
        pInfo->SetPing(iValue);
        // A ping that keeps its icon, or a playing player's (no icon), costs no redraw,
        // unless a list stands in ping order: its row must move.
        if ((CPlayerInfo::GetPingIcon(pInfo->ping) == pInfo->pingIcon || pInfo->state == 1) && !ListsOrderByPing(this))
            return;
        break;
    case PF_State: pInfo->state = iValue; break;
    case PF_Rating: pInfo->rating = iValue; break;
    case PF_Wins: pInfo->wins = iValue; break;
    case PF_Losses: pInfo->losses = iValue; break;
    case PF_Incs: pInfo->incs = iValue; break;
    case PF_Streak: pInfo->streak = iValue; break;
    case PF_Muted: pInfo->muted = iValue != 0 ? 1 : 0; break;
    default: break;
    }
    pInfo->FieldChanged(int(uField));
    if (uField == PF_Muted) {
        UpdateTitle();
        return;
    }
    UpdatePlayerList(iPlayer);
    if (m_pGameRoom && m_pGameRoom->IsJoined() && m_pGameRoom->GetGameId() == pInfo->game)
        m_pGameRoom->PlayerField(iPlayer);
}

void CLobby::UpdatePlayerList(int iPlayer)
{
    if (!HasPlayer(iPlayer))
        return;
    const CPlayerInfo* pInfo = m_players.value(iPlayer);
    QString sGroup;
    if (pInfo->isLocal)
        sGroup = QStringLiteral("Total Players");
    else if (pInfo->isFriend)
        sGroup = QStringLiteral("Friends");
    else if (pInfo->IsStaff() && !pInfo->noRankPrefix)
        sGroup = QStringLiteral("Administrators");
    else {
        static const char* const aStates[] = {"Looking", "Waiting", "Playing"};
        sGroup = QString::fromLatin1(aStates[pInfo->GetState()]);
    }
    UserList->UpdatePlayer(iPlayer, sGroup);
    UpdateGameInfoPlayer(iPlayer);
}
