// The lobby's games: the game events merged into the window's two maps, the views
// of the game list and joining a game. The rows, the table view's boxes and the
// game-information popup are not here yet: the list only has its rows.
#include "CGUI.h"
#include "CGameRoom.h"
#include "CLobby.h"
#include "IFactory.h"
#include "IPlatform.h"
#include <QHeaderView>
#include <QLineEdit>

namespace {

IPlatform* Platform()
{
    return CGUI::Instance()->GetFactory()->GetPlatform();
}

// More ids than this in one game's list is not a list the service would send.
constexpr int MAX_GAME_PLAYERS = 1024;

} // namespace

void CLobby::GameState(int iGame, const PlayerIdList* pPlayers, const GameDesc* pDesc)
{
    if (!IsValidGame(iGame) || !pPlayers || !pDesc) {
        Platform()->Log("GameState(%d): no such room; dropped", iGame);
        return;
    }
    if (pPlayers->count < 0 || pPlayers->count > MAX_GAME_PLAYERS) {
        Platform()->Log("GameState(%d): %d players; dropped", iGame, int(pPlayers->count));
        return;
    }
    QVector<int> aPlayers;
    for (int i = 0; i < pPlayers->count; ++i)
        aPlayers.append(pPlayers->ids[i]);
    GameState(iGame, aPlayers, true, *pDesc, true);
}

void CLobby::GameDescription(int iGame, const GameDesc* pDesc)
{
    if (!HasGame(iGame) || !pDesc) {
        Platform()->Log("GameDescription(%d): no such game; dropped", iGame);
        return;
    }
    GameState(iGame, m_gamePlayers.value(iGame), false, *pDesc, true);
}

void CLobby::GamePlayers(int iGame, const PlayerIdList* pPlayers)
{
    if (!HasGame(iGame) || !pPlayers || pPlayers->count < 0 || pPlayers->count > MAX_GAME_PLAYERS) {
        Platform()->Log("GamePlayers(%d): no such game or list; dropped", iGame);
        return;
    }
    QVector<int> aPlayers;
    for (int i = 0; i < pPlayers->count; ++i)
        aPlayers.append(pPlayers->ids[i]);
    GameState(iGame, aPlayers, true, m_games.value(iGame), false);
}

void CLobby::GameField(int iGame, int iField, int iValue)
{
    if (!HasGame(iGame)) {
        Platform()->Log("GameField(%d): no such game; dropped", iGame);
        return;
    }
    GameDesc desc = m_games.value(iGame);
    if (iField == 0)
        desc.state = iValue;
    else
        Platform()->Log("Warning unknown game field!");
    GameState(iGame, m_gamePlayers.value(iGame), false, desc, true);
}

void CLobby::GameState(int iGame, const QVector<int>& aList, bool bPlayersChanged, const GameDesc& desc,
                       bool bDescriptionChanged)
{
    // Only players the lobby holds, each once: anything else in the list is dropped.
    QVector<int> aPlayers;
    for (int iPlayer : aList) {
        if (!HasPlayer(iPlayer) || aPlayers.contains(iPlayer)) {
            Platform()->Log("Game %d lists player %d; dropped", iGame, iPlayer);
            continue;
        }
        aPlayers.append(iPlayer);
    }
    const QVector<int> aOld = m_gamePlayers.value(iGame);
    if (bPlayersChanged)
        m_gamePlayers.insert(iGame, aPlayers);
    else if (!m_gamePlayers.contains(iGame))
        m_gamePlayers.insert(iGame, aOld);
    if (bDescriptionChanged || !m_games.contains(iGame))
        m_games.insert(iGame, desc);

    if (bPlayersChanged) {
        const bool bRoomFollows = m_pGameRoom && m_pGameRoom->IsJoined()
            && (aPlayers.contains(m_iLocalPlayerId) || m_pGameRoom->GetGameId() == iGame);
        for (int i = 0; i < aOld.size(); ++i) {
            const int iPlayer = aOld.at(i);
            if (aPlayers.contains(iPlayer))
                continue;
            if (HasPlayer(iPlayer)) {
                m_players.value(iPlayer)->game = -1;
                UpdatePlayerList(iPlayer);
            }
            if (bRoomFollows && m_pGameRoom)
                m_pGameRoom->PlayerDisconnect(iPlayer, i == 0);
        }
        for (int iPlayer : std::as_const(aPlayers)) {
            if (aOld.contains(iPlayer))
                continue;
            m_players.value(iPlayer)->game = iGame;
            UpdatePlayerList(iPlayer);
            if (bRoomFollows && m_pGameRoom)
                m_pGameRoom->PlayerConnect(iPlayer);
        }
    }
    if (bDescriptionChanged && !m_gamePlayers.value(iGame).isEmpty() && m_pGameRoom && m_pGameRoom->IsJoined()
        && m_pGameRoom->GetGameId() == iGame)
        m_pGameRoom->GameDescription(m_games.value(iGame));
    if (m_gamePlayers.value(iGame).isEmpty()) {
        m_gamePlayers.remove(iGame);
        m_games.remove(iGame);
    }
    UpdateGameList(iGame);
    // An open popup of this game follows its players, and closes when the game has gone.
    UpdateGameInfo(iGame);
}

void CLobby::UpdateGameList(int iGame)
{
    Q_UNUSED(iGame);
}

void CLobby::SetupGameList()
{
    GameList->setSortingEnabled(false);
    GameList->setRowCount(GetGameRooms());
    GameList->setAlternatingRowColors(true);
    GameList->verticalHeader()->hide();
    GameList->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void CLobby::HideGameList()
{
    if (GameList->isVisible())
        GameList->hide();
}

void CLobby::SetupTableView()
{
}

void CLobby::HideTableView()
{
}

void CLobby::ApplyGameView()
{
    if (m_iLobbyMode == 2 || m_iLobbyMode == 3) {
        GameList->hide();
        return;
    }
    GameList->show();
}

void CLobby::glLaunchGame(int iGame)
{
    if (!m_bConnected)
        return;
    if (!IsValidGame(iGame)) {
        Platform()->Log("glLaunchGame(%d): no such room in a lobby of %d; refused", iGame, GetGameRooms());
        return;
    }
    if (!m_pLauncher && !m_bGameModuleLoaded && !(GetLocalPlayer()->access != 0 && CGUI::Instance()->IsControlHeld())) {
        CGUI::Instance()->DisplayError(this, false, tr("You need to install the game to be able to join rooms."),
                                       tr("Lobby Message"));
        return;
    }
    if (m_lobbyRecord.antiCheat && !m_pAntiCheat) {
        CGUI::Instance()->DisplayError(this, false, tr("Anti-Cheat must be initialized to join rooms."),
                                       tr("Lobby Message"));
        return;
    }
    if (m_pGameRoom) {
        m_pGameRoom->activateWindow();
        return;
    }
    m_sGamePassword.clear();
    if (HasGame(iGame) && GetGame(iGame).hasPassword) {
        m_passwordForm.lePassword->clear();
        CenterOnParent(m_pPasswordDialog);
        if (ExecModal(m_pPasswordDialog) != QDialog::Accepted)
            return;
        // The world went on while the prompt was up.
        if (!m_bConnected || m_pGameRoom)
            return;
    }
    m_pGameRoom = new CGameRoom(this, iGame, m_sGamePassword);
}

void CLobby::glInfoGame(int iGame)
{
    Platform()->Log("glInfoGame(%d)", iGame);
    OpenGameInfo(iGame);
}
