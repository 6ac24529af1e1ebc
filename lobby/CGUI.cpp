/*
 * Holds the process-wide GUI manager as a function-local static and exports it by name through
 * GetIGUI. Init must come first, since the factory it stores serves the settings and the platform.
 * StartGUI makes one QApplication and runs login passes while a restart is requested; a pass runs
 * the event loop only when the login dialog is accepted, and otherwise sets exit code 1.
 */
#include "CGUI.h"
#include "Assert.h"
#include "CLobbyLauncher.h"
#include "CLogin.h"
#include "COptions.h"
#include "IFactory.h"
#include "IPlatform.h"
#include "MyInstantMessenger.h"
#include "Trace.h"
#include <QApplication>

static char* g_pMachineId = nullptr;

CGUI* CGUI::Instance()
{
    static CGUI s_gui;
    return &s_gui;
}

extern "C" __attribute__((visibility("default"))) IGUI* GetIGUI()
{
    return CGUI::Instance();
}

CGUI::~CGUI() = default;

bool CGUI::Init(IFactory* pFactory)
{
    m_pFactory = pFactory;
    SetAssertFactory(pFactory);
    m_ppMachineId = &g_pMachineId;
    return true;
}

void CGUI::DeInit()
{
}

char** CGUI::GetMachineId()
{
    return &g_pMachineId;
}

void CGUI::SetUsername(const QString& sName, bool bSave)
{
    m_sUsername = sName;
    if (bSave)
        m_pFactory->GetPlatform()->SetString("User", "username", sName.toLocal8Bit().constData());
}

void CGUI::SetPassword(const QString& sPassword, bool bSave)
{
    m_sPassword = sPassword;
    if (bSave)
        m_pFactory->GetPlatform()->SetString("User", "password", sPassword.toLocal8Bit().constData());
}

int CGUI::StartGUI(int argc, char** argv)
{
    TRACE_FUNC("CGUI::StartGUI");
    m_bAutoLoginAllowed = true;
    // True so the loop runs at least once; RunPass clears it and Logout sets it again.
    m_bRestartRequested = true;
    QApplication app(argc, argv);
    while (m_bRestartRequested)
        RunPass();
    return m_iExitCode;
}

void CGUI::RunPass()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Kavoria"));
    QCoreApplication::setApplicationName(QStringLiteral("Kavoria"));
    m_bRestartRequested = false;
    IPlatform* pPlatform = m_pFactory->GetPlatform();
    if (!pPlatform->GetBool("User", "VerboseLogging", false))
        g_iTraceFlag = 0;
    CLogin login;
    m_iExitCode = login.exec() == QDialog::Accepted ? QApplication::exec() : 1;
}
