/*
 * Runs the messenger's main window around its friend tree view, to which most public calls pass
 * straight through. The tray icon that the view owns decides what closing does: the window hides
 * behind the icon when the icon is in a tray and is minimised when it is not. It really closes
 * only once the view is marked as exiting, as Exit does; being deleted on close, its destructor
 * then stores the geometry and clears the lobbies' status and the GUI manager's pointer.
 */
#include "MyInstantMessenger.h"
#include "CGUI.h"
#include "CLobby.h"
#include "CTrayIcon.h"
#include "IPlatform.h"
#include "KeepOnScreen.h"
#include "MyTreeView.h"
#include "Platform.h"
#include <QCloseEvent>
#include <QIcon>

MyInstantMessenger::MyInstantMessenger(QWidget* pParent) : QMainWindow(pParent, Qt::WindowFlags())
{
    Platform()->Log("MyInstantMessenger() IN");
    init();
    CGUI* pGUI = CGUI::Instance();
    userlist_treeView->SetUsername(pGUI->GetUsername());
    userlist_treeView->SetPassword(pGUI->GetPassword());
    setWindowIcon(QIcon(QStringLiteral("kavo.png")));
    setWindowTitle(tr("Kavo Friends (Connecting...)"));
    Platform()->Log("MyInstantMessenger() OUT");
}

void MyInstantMessenger::init()
{
    setupUi(this);
    userlist_treeView->init();
    // Connected here so that slot_trayShown can bring a hidden window back when the icon leaves
    // its tray.
    connect(userlist_treeView->GetTrayIcon(), &CTrayIcon::shownChanged, this, &MyInstantMessenger::slot_trayShown);
    connect(addFriend_pushButton, &QPushButton::clicked, userlist_treeView, &MyTreeView::slot_addNewFriend);
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    // With this attribute an accepted close frees the window, and its destructor then stores the
    // geometry.
    setAttribute(Qt::WA_DeleteOnClose);
    // The balloon telling the user where the window went is shown only on the first hide into the
    // tray.
    m_bBalloonPending = true;
    // The pointer is nulled so that nothing here reaches the bar once it is freed.
    statusbar->deleteLater();
    statusbar = nullptr;
    // Only a stored pos.y counts as a stored position. With one, size and place come back from
    // IMDLG; without one, the system places the window and it is only kept on screen.
    if (HasStoredPosition())
        RestoreGeometry(this, Platform(), "IMDLG", QSize(200, 300), true);
    else
        KeepOnScreen(this);
}

MyInstantMessenger::~MyInstantMessenger()
{
    IPlatform* pPlatform = Platform();
    pPlatform->Log("~MyInstantMessenger IN");
    StoreGeometry(this, Platform(), "IMDLG", true);
    ClearLobbyIMStatus();
    // A window still being freed after a new one was made must not make the GUI manager forget that one.
    if (CGUI::Instance()->GetMessenger() == this)
        CGUI::Instance()->ClearMessenger();
    pPlatform->Log("~MyInstantMessenger OUT");
}

void MyInstantMessenger::Exit()
{
    userlist_treeView->SetExiting();
    close();
}

void MyInstantMessenger::BringBack()
{
    // Shown again, a minimised window would stay minimised.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

bool MyInstantMessenger::IsConnected() const
{
    return userlist_treeView->IsOnline();
}

void MyInstantMessenger::AddFriend(const QString& sName, bool bAdd)
{
    IIMNetwork* pNetwork = userlist_treeView->GetNetwork();
    if (!pNetwork)
        return;
    // The name goes to the network in the local 8-bit encoding, and adding always files the friend
    // under Main.
    const QByteArray aName = sName.toLocal8Bit();
    if (bAdd)
        pNetwork->AddFriend(aName.constData(), "Main");
    else
        pNetwork->RemoveFriend(aName.constData());
}

bool MyInstantMessenger::IsFriend(const QString& sName) const
{
    return userlist_treeView->IsFriend(sName);
}

void MyInstantMessenger::EnterGameStatus()
{
    userlist_treeView->EnterGameStatus();
}

void MyInstantMessenger::RestoreStatus()
{
    userlist_treeView->RestoreStatus();
}

void MyInstantMessenger::OpenPrivateChat(const QString& sName, const QString& sText)
{
    userlist_treeView->OpenPrivateChat(sName, sText, true);
}

bool MyInstantMessenger::HasStoredPosition() const
{
    return Platform()->Contains("IMDLG", "pos.y");
}

void MyInstantMessenger::ClearLobbyIMStatus()
{
    for (CLobby* pLobby : CGUI::Instance()->GetLobbies())
        pLobby->SetIMStatus(false);
}

void MyInstantMessenger::messageClosed(int iResult)
{
    Q_UNUSED(iResult);
    Platform()->Log("messageClosed");
    // Whatever the result, closing the message ends the messenger.
    Exit();
}

void MyInstantMessenger::slot_trayShown(bool bShown)
{
    // A window hidden behind an icon whose tray went would be out of reach.
    if (!bShown && isHidden() && !userlist_treeView->IsExiting())
        showMinimized();
}

void MyInstantMessenger::closeEvent(QCloseEvent* pEvent)
{
    if (userlist_treeView->IsExiting()) {
        pEvent->accept();
        return;
    }
    // Hidden, the window comes back only through its icon: without the icon in a tray (no
    // tray, or one that came after the login and is looked at now) it is minimised.
    CTrayIcon* pTray = userlist_treeView->GetTrayIcon();
    pTray->Refresh();
    if (!pTray->IsShown()) {
        showMinimized();
        pEvent->ignore();
        return;
    }
    if (m_bBalloonPending) {
        m_bBalloonPending = false;
        userlist_treeView->GetTrayIcon()->ShowMessage(
            tr("Kavo Friends"),
            tr("Kavo Friends has been minimized to this system tray icon, you can continue using KF by double "
               "clicking this icon. To exit right click this icon and click exit."),
            QSystemTrayIcon::Information, 1000);
    }
    // Hidden, not closed: ignoring the event keeps the window and its tree view alive behind the
    // icon.
    setVisible(false);
    pEvent->ignore();
}
