#include "MyInstantMessenger.h"
#include "CGUI.h"
#include "IFactory.h"
#include "IPlatform.h"
#include <QCloseEvent>
#include <QIcon>

MyInstantMessenger::MyInstantMessenger(QWidget* pParent) : QMainWindow(pParent)
{
    setWindowIcon(QIcon(QStringLiteral("kavo.png")));
    setWindowTitle(tr("Kavo Friends (Connecting...)"));
}

MyInstantMessenger::~MyInstantMessenger()
{
    CGUI::Instance()->ClearMessenger();
}

bool MyInstantMessenger::HasStoredPosition() const
{
    return CGUI::Instance()->GetFactory()->GetPlatform()->Contains("IMDLG", "pos.y");
}

void MyInstantMessenger::Exit()
{
    m_bExiting = true;
    close();
    deleteLater();
}
