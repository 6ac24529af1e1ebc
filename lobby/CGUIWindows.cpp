/*
 * Window handling for the GUI manager. The launcher, settings and friends windows are kept one at
 * a time: asking again activates the existing one. Exit closes every lobby and these windows;
 * Logout also requests a restart, so StartGUI runs another login pass once the event loop returns.
 */
#include "CGUI.h"
#include "CLobby.h"
#include "CLobbyLauncher.h"
#include "COptions.h"
#include "IFactory.h"
#include "IPlatform.h"
#include "MyInstantMessenger.h"
#include <QLabel>
#include <QMessageBox>

QMessageBox* CGUI::CreateMessageBox(QWidget* pParent, const QString& sText, const QString& sTitle)
{
    QMessageBox* pBox = new QMessageBox(pParent);
    pBox->setText(sText);
    pBox->setWindowTitle(sTitle);
    return pBox;
}

void CGUI::DisplayError(QWidget* pParent, bool, const QString& sText, const QString& sTitle, bool bWait)
{
    QMessageBox* pBox = CreateMessageBox(pParent, sText, sTitle);
    // The box deletes itself when closed, whether shown modally or not, so nothing else needs to
    // free it.
    pBox->setAttribute(Qt::WA_DeleteOnClose);
    if (bWait)
        pBox->exec();
    else
        pBox->show();
}

QLabel* CGUI::PlayerContextMenuHeader(QWidget* pParent, const QString& sName)
{
    QLabel* pLabel = new QLabel(pParent);
    pLabel->setText(QStringLiteral("<b>%1</b>").arg(sName.toHtmlEscaped()));
    return pLabel;
}

QString CGUI::GetSetting(const char* pGroup, const char* pKey)
{
    QString sValue;
    // Stays empty unless the platform fills it in.
    m_pFactory->GetPlatform()->GetString(pGroup, pKey, &sValue);
    return sValue;
}

bool CGUI::IsControlHeld() { return false; }
bool CGUI::IsShiftHeld() { return false; }
// The target goes to the platform's Open in local 8-bit encoding.
void CGUI::RunProgram(const QString& sTarget) { m_pFactory->GetPlatform()->Open(sTarget.toLocal8Bit().constData()); }
void CGUI::ViewProfile(int) {}
// A null window counts as not in front.
bool CGUI::IsForeground(QWidget* pWindow) { return pWindow && pWindow->isActiveWindow(); }

void CGUI::Exit()
{
    for (CLobby* pLobby : m_aLobbies)
        pLobby->close();
    if (m_pMessenger)
        m_pMessenger->Exit();
    if (m_pLauncher)
        m_pLauncher->close();
    if (m_pOptions)
        m_pOptions->close();
}

void CGUI::Logout(bool bAllowAutoLogin)
{
    // Set before Exit so the restart is already requested when the windows close.
    m_bRestartRequested = true;
    m_bAutoLoginAllowed = bAllowAutoLogin;
    Exit();
}

void CGUI::ShowLauncher(bool bStartup)
{
    if (m_pLauncher) {
        m_pLauncher->activateWindow();
        return;
    }
    m_pLauncher = new CLobbyLauncher(bStartup);
    m_pLauncher->show();
}

void CGUI::ShowSettings()
{
    if (m_pOptions) {
        m_pOptions->activateWindow();
        return;
    }
    m_pOptions = new COptions;
    m_pOptions->show();
}

void CGUI::ShowFriends()
{
    if (m_pMessenger) {
        m_pMessenger->activateWindow();
        return;
    }
    m_pMessenger = new MyInstantMessenger;
    m_pMessenger->show();
}
