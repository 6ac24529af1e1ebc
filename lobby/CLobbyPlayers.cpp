// Players arriving, changing and leaving: the window's player map and its rows.
// The chat lines, the local player's own box and the messenger marks of arrivals
// and departures are not here yet.
#include "CGUI.h"
#include "CGameRoom.h"
#include "CLobby.h"
#include "CPlayerList.h"
#include "FieldText.h"
#include "IFactory.h"
#include "IPlatform.h"
#include "MyInstantMessenger.h"

namespace {

IPlatform* Platform()
{
    return CGUI::Instance()->GetFactory()->GetPlatform();
}

} // namespace

void CLobby::PlayerConnect(int iPlayer, const PlayerRecord* pRecord)
{
    // The network never ends the program: an arrival it should not have sent is dropped.
    if (!pRecord || iPlayer == -1 || HasPlayer(iPlayer)) {
        Platform()->Log("PlayerConnect(%d): %s; dropped", iPlayer, pRecord ? "already present" : "no record");
        return;
    }
    CPlayerInfo* pInfo = new CPlayerInfo;
    static_cast<PlayerRecord&>(*pInfo) = *pRecord;
    pInfo->lobby = this;
    MyInstantMessenger* pMessenger = CGUI::Instance()->GetMessenger();
    pInfo->isFriend = m_bIMReady && pMessenger && pMessenger->IsFriend(FieldText::Read(pInfo->name));
    m_players.insert(iPlayer, pInfo);
    if (pInfo->isLocal)
        m_iLocalPlayerId = iPlayer;
    UpdatePlayerList(iPlayer);
}

void CLobby::PlayerDisconnect(int iPlayer, const LeaveRecord* pRecord)
{
    Q_UNUSED(pRecord);
    if (!HasPlayer(iPlayer)) {
        Platform()->Log("PlayerDisconnect(%d): not present; dropped", iPlayer);
        return;
    }
    RemovePlayer(iPlayer);
}

void CLobby::RemovePlayer(int iPlayer)
{
    UserList->RemovePlayer(iPlayer);
    ClearPlayerCache();
    delete m_players.take(iPlayer);
}

void CLobby::PlayerField(int iPlayer, unsigned int uField, int iValue)
{
    if (!HasPlayer(iPlayer)) {
        Platform()->Log("PlayerField(%d, %u): not present; dropped", iPlayer, uField);
        return;
    }
    CPlayerInfo* pInfo = m_players.value(iPlayer);
    switch (uField) {
    case 0: pInfo->ping = iValue; break;
    case 1: pInfo->state = iValue; break;
    case 2: pInfo->rating = iValue; break;
    case 3: pInfo->wins = iValue; break;
    case 4: pInfo->losses = iValue; break;
    case 5: pInfo->incs = iValue; break;
    case 6: pInfo->streak = iValue; break;
    case 7:
        pInfo->muted = iValue != 0 ? 1 : 0;
        UpdateTitle();
        return;
    default: break;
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
    else if ((pInfo->IsAdmin() || pInfo->IsModerator()) && !pInfo->noRankPrefix)
        sGroup = QStringLiteral("Administrators");
    else {
        static const char* const aStates[] = {"Looking", "Waiting", "Playing"};
        sGroup = QString::fromLatin1(aStates[pInfo->GetState()]);
    }
    UserList->UpdatePlayer(iPlayer, sGroup);
}
