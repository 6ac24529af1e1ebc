// The room's game: the host's countdown, the launch through the lobby's launcher, the
// launch status dialog while the game runs, and the result handed back afterwards.
#include "CChatWindow.h"
#include "ChatTextColor.h"
#include "CGUI.h"
#include "CGameRoom.h"
#include "CLaunchDlg.h"
#include "CLobby.h"
#include "IAntiCheat.h"
#include "IPlatform.h"
#include "LaunchRequest.h"
#include "MyInstantMessenger.h"
#include "Platform.h"
#include "Settings.h"
#include "Trace.h"
#include <QCoreApplication>
#include <QTimer>

namespace {

// What the room writes into its launch status dialog.
QString DialogText(const char* pText)
{
    // The text is looked up in the "Dialog" translation context at each call, so the dialog shows
    // whatever translation is loaded when its status changes.
    return QCoreApplication::translate("Dialog", pText);
}

const char HOST_LAUNCHING[] = "<b><span style=\"color:rgb(255,0,0);\">Host is launching Game...</span></b>";
const char LAUNCHING[] = "<b><span style=\"color:rgb(255,0,0);\">Launching Game...</span></b>";
const char HOST_FAILED[] = "<b><span style=\"color:rgb(255,0,0);\">Host failed to launch</span></b>";
const char GAME_EXITED[] = "Game was exited -- press resume to return to the lobby.";

} // namespace

// Empty when there is no lobby or the lobby no longer knows the player; otherwise the player's
// short name, with 15 as its limit.
QString CGameRoom::LaunchName(int iPlayer)
{
    CPlayerInfo* pInfo = m_pLobby && m_pLobby->HasPlayer(iPlayer) ? m_pLobby->FindPlayerInfo(iPlayer) : nullptr;
    return pInfo ? pInfo->GetShortName(15) : QString();
}

// Gives the launch names of the room's game in the order of its player list, at most
// LAUNCH_MAX_PLAYERS of them, and the local player's position among them. With no lobby or no such
// game, the list is empty and the position is -1.
void CGameRoom::LaunchNames(QStringList& aNames, int& iLocal)
{
    aNames.clear();
    iLocal = -1;
    if (!m_pLobby || !m_pLobby->HasGame(m_nGame))
        return;
    const QVector<int> aPlayers = m_pLobby->GetGamePlayers(m_nGame);
    for (int i = 0; i < aPlayers.size() && i < LAUNCH_MAX_PLAYERS; ++i) {
        aNames << LaunchName(aPlayers.at(i));
        // A local player past the cap is left out, so iLocal stays -1.
        if (aPlayers.at(i) == m_pLobby->GetLocalPlayerId())
            iLocal = i;
    }
}

void CGameRoom::FillPlayerTable(PlayerTable* pTable)
{
    QStringList aNames;
    int iLocal = -1;
    LaunchNames(aNames, iLocal);
    LaunchRequest::FillPlayerTable(*pTable, aNames, iLocal);
}

void CGameRoom::SendStatus(int iStatus)
{
    // A connection let go of (the lobby closed, the room closing) hears nothing more.
    if (m_pGRNetwork && !m_bLobbyClosed)
        m_pGRNetwork->SetStatus(&iStatus);
}

// A host always gets an enabled Launch and the settings button. Others get Launch Again, which can
// be pressed only while the game's state is 1.
void CGameRoom::UpdateHostButtons()
{
    TRACE_FUNC("CGameRoom::UpdateHostButtons");
    if (IsHost()) {
        qpbLaunch->show();
        qpbLaunch->setText(tr("Launch"));
        qpbLaunch->setEnabled(true);
        qpbSettings->show();
        return;
    }
    qpbLaunch->setText(tr("Launch Again"));
    qpbLaunch->setEnabled(m_GameDesc.state == 1);
    qpbSettings->hide();
}

// One button with three meanings: during a countdown a press cancels it, a guest asks again with
// GRS_LaunchAgain, and a host starts a three-second countdown.
void CGameRoom::grLaunch()
{
    TRACE_FUNC_QUIET("CGameRoom::grLaunch");
    Platform()->Log("grLaunch IN");
    if (m_bCountdown) {
        // Nothing has gone out yet: the server hears of a launch only when the countdown ends.
        m_bCountdown = false;
        m_pLaunchTimer->stop();
        qpbLaunch->setText(tr("Launch"));
    } else if (!IsHost()) {
        SendStatus(GRS_LaunchAgain);
    } else {
        m_bCountdown = true;
        m_nCountdown = 3;
        // The first tick runs at once so the button and chat show 3 without waiting; the timer
        // then brings 2, 1 and 0.
        procLaunchTimer();
        m_pLaunchTimer->start(1000);
        if (Settings::SoundLaunch.Bool(Platform()))
            CGUI::Instance()->PlaySound(CGUI::Instance()->m_pSoundGame);
    }
    Platform()->Log("grLaunch OUT");
}

// Each tick shows the count and then lowers it. Started from grLaunch, it shows 3 at once, 2 after
// one second, 1 after two and 0 after three; at 0 the host tells the server.
void CGameRoom::procLaunchTimer()
{
    TRACE_FUNC_QUIET("CGameRoom::procLaunchTimer");
    qpbLaunch->setText(tr("Cancel(%1)").arg(m_nCountdown));
    const QString sColour =
        ChatTextColor(QStringLiteral("launch-text-color")).toHtmlEscaped();
    if (m_nCountdown != 0) {
        AppendChat(Chat, QStringLiteral("<span style=\"color: %2;\"><b>&lt;System&gt;</b> <u>Launching in...%1 "
                                        "seconds!</u></span>").arg(QString::number(m_nCountdown), sColour));
    } else {
        AppendChat(Chat, QStringLiteral("<span style=\"color: %1;\"><b>&lt;System&gt;</b> <u>Game is Launching!</u>"
                                        "</span>").arg(sColour));
        // m_bCountdown is still set, so this call takes the cancel branch. It stops the timer and
        // restores the Launch text before the status goes out, so no further tick runs and the -1
        // left by the decrement is never shown.
        grLaunch();
        SendStatus(GRS_HostLaunching);
    }
    --m_nCountdown;
}

// With anti-cheat on for the game, a lobby without an anti-cheat counts as a refusal, just like a
// failed PreLaunchCheck, and the user is told.
bool CGameRoom::AntiCheatAllowsLaunch()
{
    if (!m_GameDesc.antiCheat)
        return true;
    IAntiCheat* pAntiCheat = m_pLobby ? m_pLobby->GetAntiCheat() : nullptr;
    if (pAntiCheat && pAntiCheat->PreLaunchCheck())
        return true;
    Platform()->Log("CGameRoom::Launch: the anti-cheat check refused the launch");
    CGUI::Instance()->DisplayError(this, false, tr("Anti-Cheat did not allow the game to launch."),
                                   tr("Game Room Message"));
    return false;
}

// A null pInfo means the local player hosts; otherwise it is a launch-now carrying the host's
// address to join. The result is true only when the launcher returns non-zero, and false when
// there is no launcher.
bool CGameRoom::StartGame(const LaunchInfo* pInfo)
{
    ILauncher* pLauncher = m_pLobby ? m_pLobby->GetLauncher() : nullptr;
    if (!pLauncher) {
        Platform()->Log("CGameRoom::Launch: the lobby has no launcher");
        return false;
    }
    QStringList aNames;
    int iLocal = -1;
    LaunchNames(aNames, iLocal);
    const QString sPlayer = LaunchName(m_pLobby->GetLocalPlayerId());
    if (!pInfo) {
        HostLaunchRequest request;
        LaunchRequest::FillHost(request, sPlayer, aNames, iLocal);
        return pLauncher->HostLaunch(request) != 0;
    }
    QByteArray aAddress;
    JoinLaunchRequest request;
    if (!LaunchRequest::ReadHostAddress(pInfo, aAddress)
        || !LaunchRequest::FillJoin(request, sPlayer, aAddress, aNames, iLocal)) {
        // A cut address would send the game to somebody else's machine.
        Platform()->Log("CGameRoom::Launch: the host's address is empty or does not fit");
        return false;
    }
    return pLauncher->JoinLaunch(request) != 0;
}

// Follows the launch states. State 0 puts the dialog over the room for everyone and starts the
// host's game. State 1 starts each guest's game and marks the launch as under way. Any other state
// reports the host's failure in an existing dialog.
void CGameRoom::Launch(const LaunchInfo* pInfo)
{
    TRACE_FUNC_QUIET("CGameRoom::Launch");
    Platform()->Log("CGameRoom::Launch IN");
    if (!pInfo || m_bLobbyClosed)
        return;
    UpdateHostButtons();
    const bool bHost = IsHost();
    if (pInfo->state == 0) {
        // A dialog on its way out has its resume now, before the new launch takes its place.
        if (m_pLaunchDlg && m_pLaunchDlg->isHidden())
            delete m_pLaunchDlg;
        if (!m_pLaunchDlg)
            m_pLaunchDlg = new CLaunchDlg(this);
        m_pLaunchDlg->SetStatus(DialogText(HOST_LAUNCHING));
        m_pLaunchDlg->setModal(true);
        CenterOnParent(m_pLaunchDlg);
        m_pLaunchDlg->show();
        // Guests only show the dialog here and wait for state 1. A failed start leaves the dialog
        // up for the user to close.
        if (!bHost || !AntiCheatAllowsLaunch())
            return;
        if (!StartGame(nullptr)) {
            ShowLaunchFailed();
            return;
        }
        if (MyInstantMessenger* pMessenger = CGUI::Instance()->GetMessenger())
            pMessenger->EnterGameStatus();
    } else if (pInfo->state == 1) {
        if (!m_pLaunchDlg)
            return;
        if (!bHost) {
            if (!AntiCheatAllowsLaunch())
                return;
            if (!StartGame(pInfo)) {
                ShowLaunchFailed();
                return;
            }
            if (MyInstantMessenger* pMessenger = CGUI::Instance()->GetMessenger())
                pMessenger->EnterGameStatus();
        }
        if (m_pLobby)
            m_pLobby->StartLobbyTimer(true);
        if (m_pGRNetwork)
            m_pGRNetwork->LaunchStarted();
        m_pLaunchDlg->SetStatus(DialogText(LAUNCHING));
    } else {
        if (!m_pLaunchDlg)
            return;
        m_pLaunchDlg->SetStatus(DialogText(HOST_FAILED));
    }
    Platform()->Log("CGameRoom::Launch OUT");
}

void CGameRoom::ShowLaunchFailed()
{
    CGUI::Instance()->DisplayError(this, false,
        tr("The game failed to launch.\n\nMake sure the game is installed correctly and updated to the latest version."),
        tr("Game Room Message"));
}

// On LE_GameRunning the server hears GRS_GameRunning. LE_GameTerminated only changes the dialog's
// text, and the room stays paused until the dialog goes. Other codes are ignored.
void CGameRoom::LauncherEvent(int iCode)
{
    TRACE_FUNC_QUIET("CGameRoom::LauncherEvent");
    Platform()->Log("LauncherEvent IN");
    if (iCode == LE_GameRunning) {
        Platform()->Log("LE_GameRunning");
        SendStatus(GRS_GameRunning);
    } else if (iCode == LE_GameTerminated) {
        Platform()->Log("LE_GameTerminated");
        if (m_pLaunchDlg)
            m_pLaunchDlg->SetStatus(DialogText(GAME_EXITED));
    }
    Platform()->Log("LauncherEvent OUT");
}

// Runs when the launch dialog goes, since its destructor calls this, and acts only while the room
// still holds a dialog. Clearing m_pLaunchDlg first makes a second call do nothing and drops the
// pointer to a dialog being destroyed.
void CGameRoom::procResume()
{
    TRACE_FUNC("CGameRoom::OnResume");
    Platform()->Log("CGameRoom::procResume IN ");
    if (!m_pLaunchDlg)
        return;
    m_pLaunchDlg = nullptr;
    Platform()->Log("CGameRoom::procResume 1");
    SendStatus(GRS_BackInRoom);
    // The result stays zeroed when there is no launcher, so anti-cheat and the server then get a
    // result of size zero.
    LaunchResult result = {};
    ILauncher* pLauncher = m_pLobby ? m_pLobby->GetLauncher() : nullptr;
    if (pLauncher)
        pLauncher->GetResult(&result.data, &result.size, &result.value1, &result.value2);
    Platform()->Log("CGameRoom::procResume 2.. sd=%llx sz=%d", static_cast<unsigned long long>(quintptr(result.data)),
                    int(result.size));
    IAntiCheat* pAntiCheat = m_pLobby ? m_pLobby->GetAntiCheat() : nullptr;
    if (m_GameDesc.antiCheat && pAntiCheat)
        pAntiCheat->ProcessResult(&result);
    if (MyInstantMessenger* pMessenger = CGUI::Instance()->GetMessenger())
        pMessenger->RestoreStatus();
    if (m_pLobby)
        m_pLobby->StartLobbyTimer(false);
    if (m_pGRNetwork && !m_bLobbyClosed)
        m_pGRNetwork->SendResult(&result);
    Platform()->Log("CGameRoom::procResume OUT");
}

// Called when the room goes mid-launch: any countdown stops, and a launch dialog is closed without
// resuming the room.
void CGameRoom::AbandonLaunch()
{
    m_bCountdown = false;
    m_pLaunchTimer->stop();
    if (!m_pLaunchDlg)
        return;
    // The room goes with its launch under way: no status and no result go out, but the
    // lobby goes back to its pace and the messenger to the user's presence.
    CLaunchDlg* pDialog = m_pLaunchDlg;
    m_pLaunchDlg = nullptr;
    // ForgetRoom must come before done(0). The dialog deletes itself on close, and its destructor
    // would otherwise call procResume on the room that is going.
    pDialog->ForgetRoom();
    pDialog->done(0);
    if (m_pLobby && !m_bLobbyClosed)
        m_pLobby->StartLobbyTimer(false);
    if (MyInstantMessenger* pMessenger = CGUI::Instance()->GetMessenger())
        pMessenger->RestoreStatus();
}
