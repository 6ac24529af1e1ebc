#include "CGUI.h"
#include "Assert.h"
#include "IFactory.h"
#include "IPlatform.h"
#include "Trace.h"
#include <QApplication>
#include <QDialog>

static char* g_pMachineId = nullptr;

CGUI* CGUI::Instance()
{
    static CGUI* s_pGUI = new CGUI;
    return s_pGUI;
}

extern "C" __attribute__((visibility("default"))) IGUI* GetIGUI()
{
    return CGUI::Instance();
}

bool CGUI::Init(IFactory* pFactory)
{
    m_pFactory = pFactory;
    SetAssertFactory(pFactory);
    return true;
}

void CGUI::DeInit()
{
}

char** CGUI::GetMachineId()
{
    return &g_pMachineId;
}

int CGUI::StartGUI(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Kavoria"));
    QCoreApplication::setApplicationName(QStringLiteral("Kavoria"));
    IPlatform* pPlatform = m_pFactory->GetPlatform();
    if (!pPlatform->GetBool("User", "VerboseLogging", false))
        g_iTraceFlag = 0;
    QDialog login;
    login.setWindowTitle(QStringLiteral("Kavo Login"));
    login.exec();
    return 0;
}
