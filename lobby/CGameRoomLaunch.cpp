// The host's countdown, the launch through the lobby's launcher, and the result handed
// back when the player returns.
#include "CGUI.h"
#include "CGameRoom.h"
#include "IFactory.h"
#include "ILaunch.h"
#include "IPlatform.h"
#include "CLobby.h"
#include "Trace.h"
#include <QTimer>

// The host gets an enabled Launch button and the Settings button. Anyone else sees "Launch Again",
// enabled only while m_GameDesc.state is 1, and has Settings hidden.
void CGameRoom::UpdateHostButtons()
{
    TRACE_FUNC("CGameRoom::UpdateHostButtons");
    if (IsHost()) {
        qpbLaunch->show();
        qpbLaunch->setText(tr("Launch"));
        qpbLaunch->setEnabled(true);
        qpbSettings->show();
    } else {
        qpbLaunch->setText(tr("Launch Again"));
        qpbLaunch->setEnabled(m_GameDesc.state == 1);
        qpbSettings->hide();
    }
}

void CGameRoom::grLaunch()
{
}

void CGameRoom::procLaunchTimer()
{
}

void CGameRoom::Launch(const LaunchInfo* pInfo)
{
    Q_UNUSED(pInfo);
}

// Only logs: codes other than LE_GameRunning and LE_GameTerminated leave just the IN and OUT
// lines.
void CGameRoom::LauncherEvent(int iCode)
{
    TRACE_FUNC("CGameRoom::LauncherEvent");
    IPlatform* pPlatform = CGUI::Instance()->GetFactory()->GetPlatform();
    pPlatform->Log("LauncherEvent IN");
    if (iCode == LE_GameRunning)
        pPlatform->Log("LE_GameRunning");
    else if (iCode == LE_GameTerminated)
        pPlatform->Log("LE_GameTerminated");
    pPlatform->Log("LauncherEvent OUT");
}

void CGameRoom::procResume()
{
}

void CGameRoom::FillPlayerTable(PlayerTable* pTable)
{
    Q_UNUSED(pTable);
}

// Only forgets the dialog pointer; nothing is deleted here.
void CGameRoom::AbandonLaunch()
{
    m_pLaunchDlg = nullptr;
}
