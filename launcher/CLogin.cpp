#include "CLogin.h"
#include "ApplySkinLabelColors.h"
#include "Assert.h"
#include "CFactory.h"
#include "CGUI.h"
#include "FieldText.h"
#include "IFactory.h"
#include "INetwork.h"
#include "IPlatform.h"
#include "Platform.h"
#include "ServiceCodes.h"
#include "Settings.h"
#include "WithSkinLinkColor.h"
#include <QCheckBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace {

const char* const SOURCE = "lobby/CLogin";

} // namespace

CLogin::CLogin(QWidget* pParent, Qt::WindowFlags flags) : QDialog(pParent, flags)
{
    setupUi(this);
    // The form's least width of the buttons, or more where the skin's font needs it.
    for (QPushButton* pButton : {Login, Exit}) {
        pButton->ensurePolished();
        pButton->setMinimumWidth(qMax(pButton->minimumWidth(), pButton->sizeHint().width()));
    }
    m_pValidator = new QRegularExpressionValidator(QRegularExpression(QStringLiteral(".{2,30}")), this);
    Username->setValidator(m_pValidator);
    Password->setValidator(m_pValidator);
    Password->setEchoMode(QLineEdit::Password);
    setTabOrder(Username, Password);

    setAttribute(Qt::WA_QuitOnClose);
    // Not delete-on-close: the main loop owns the dialog for the length of its modal
    // run (on its stack), and a modal run of a delete-on-close dialog deletes it.
    m_bAutoLogin = 0;
    setWindowIcon(QIcon(QStringLiteral("kavo.png")));
    m_bFinished = false;
    m_pNetwork = nullptr;
    m_pTimer = new QTimer(this);

    CGUI* pGUI = CGUI::Instance();
    IPlatform* pPlatform = Platform();
    const bool bSaved = Settings::Save.Bool(pPlatform);
    if (bSaved) {
        Username->insert(pGUI->GetUsername());
        Password->insert(pGUI->GetPassword());
        Save->setChecked(true);
    }
    // Automatic login logs in with the saved login: it stands only with Save Login.
    connect(Autologin, &QCheckBox::toggled, this, [this](bool bOn) {
        if (bOn)
            Save->setChecked(true);
    });
    connect(Save, &QCheckBox::toggled, this, [this](bool bOn) {
        if (!bOn)
            Autologin->setChecked(false);
    });

    ApplySkinLabelColors(this);
    // The skin may offer a link colour; the platform's dark blue is hard to read on dark skins.
    // Tab reaches each link and Return opens it, as a click does.
    for (QLabel* pLink : {lostpass, createaccount}) {
        pLink->setText(WithSkinLinkColor(pLink->text()));
        pLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        pLink->installEventFilter(this);
    }

    // Return always means "log in": Exit never takes it, also when the focus fell onto
    // it from the Login button disabled under the mouse.
    Login->setDefault(true);
    Exit->setAutoDefault(false);
    connect(Login, &QPushButton::clicked, this, &CLogin::procLogin);
    // Quitting the application would not end this dialog's own modal loop: end the
    // dialog instead, which ends the program through the main loop's rejected path.
    connect(Exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pTimer, &QTimer::timeout, this, &CLogin::procLoginTimer);

    if (bSaved && Settings::AutoLogin.Bool(pPlatform)) {
        Autologin->setChecked(true);
        m_bAutoLogin = 1;
        // With nothing saved to log in with, an attempt could only fail.
        if (pGUI->IsAutoLoginAllowed() && !Username->text().isEmpty() && !Password->text().isEmpty())
            Login->click();
    }
}

CLogin::~CLogin()
{
    Platform()->Log("~CLogin");
    m_pTimer->stop();
    if (m_pNetwork) {
        m_pNetwork->Release();
        m_pNetwork = nullptr;
    }
    if (m_pUpdateBox)
        delete m_pUpdateBox;
}

void CLogin::procLogin()
{
    CGUI* pGUI = CGUI::Instance();
    IFactory* pFactory = pGUI->GetFactory();
    IPlatform* pPlatform = pFactory->GetPlatform();
    // The factory withholds the network layer when the anti-cheat start-up check failed.
    INetwork* pNetwork = pFactory->GetNetwork();
    if (!pNetwork) {
        pGUI->DisplayError(this, false,
            tr("Network Initialization Error.\n\nError Code: %1")
                .arg(FormatServiceCode(unsigned(g_iNetworkStartupError))),
            tr("Login Error"));
        return;
    }

    m_bFinished = false;
    KAVO_ASSERT_AT(m_pNetwork == nullptr, 188, SOURCE);
    m_bLoginHadFocus = focusWidget() == Login;
    Login->setEnabled(false);

    const QString sUser = Username->text();
    const QString sPassword = Password->text();
    const bool bSave = Save->isChecked();
    if (!sUser.isEmpty() || !sPassword.isEmpty()) {
        pGUI->SetUsername(sUser, bSave);
        pGUI->SetPassword(sPassword, bSave);
    }

    Settings::AutoLogin.SetBool(pPlatform, Autologin->isChecked());
    Settings::Save.SetBool(pPlatform, bSave);
    Settings::Username.SetText(pPlatform, sUser.toLocal8Bit().constData());
    // The password reaches the settings only when the user asked to save it; otherwise
    // a password saved earlier is wiped.
    Settings::Password.SetText(pPlatform, bSave ? sPassword.toLocal8Bit().constData() : "");

    m_pTimer->start(50);
    KAVO_ASSERT_AT(m_pTimer->isActive(), 203, SOURCE);

    m_pNetwork = pNetwork->CreateILobbyListNetwork(sUser.toLocal8Bit().constData(),
        sPassword.toLocal8Bit().constData(), 0, KAVORIA_CLIENT_ID, KAVORIA_VERSION,
        pPlatform->GetServerAddress(), LOBBY_LIST_PORT, this);
    KAVO_ASSERT_AT(m_pNetwork != nullptr, 207, SOURCE);
}

void CLogin::procLoginTimer()
{
    if (m_bFinished) {
        Platform()->Log("ending timer loop (m_bConnected=%d)", m_bConnected ? 1 : 0);
        m_pTimer->stop();
        if (m_pNetwork) {
            m_pNetwork->Release();
            m_pNetwork = nullptr;
        }
        if (m_bConnected) {
            done(1);
        } else {
            Login->setEnabled(true);
            if (m_bLoginHadFocus)
                Login->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    KAVO_ASSERT_AT(m_pNetwork != nullptr, 215, SOURCE);
    m_pNetwork->Poll();
}

void CLogin::procFinished(int)
{
    Platform()->Log("CLogin::procFinished");
}

void CLogin::messageClosed(int)
{
    if (m_pUpdateBox) {
        if (m_pUpdateBox->clickedButton() == m_pUpdateYes) {
            Platform()->Log("Update requested");
            CGUI::Instance()->RequestUpdate();
        }
        m_pUpdateBox->close();
        m_pUpdateBox->deleteLater();
        m_pUpdateBox = nullptr;
        m_pUpdateYes = nullptr;
    }
    done(0);
}

void CLogin::LobbyListEvent(int iCode)
{
    if (iCode == LoginConnectionSuccess) {
        Platform()->Log("LoginConnectionSuccess");
    } else if (iCode == LLNE_LobbyListFinished) {
        Platform()->Log("LLNE_LobbyListFinished");
        m_bFinished = true;
        m_bConnected = true;
    }
}

void CLogin::LobbyListError(int iCode)
{
    IPlatform* pPlatform = Platform();
    pPlatform->Log("network error! code=%x\n", unsigned(iCode));
    // One attempt ends at its first error: further errors of the same poll add no box.
    if (m_bFinished && !m_bConnected)
        return;

    CGUI* pGUI = CGUI::Instance();
    const QString sTitle = tr("Login Error");
    const QString sCode = FormatServiceCode(iCode);
    switch (iCode) {
    case ERR_BadPassword:
        pGUI->DisplayError(this, false,
            tr("Incorrect Username or Password. Note: Both fields are case-sensitive.\n\nError Code: %1").arg(sCode),
            sTitle);
        if (m_bAutoLogin || Autologin->isChecked())
            Settings::AutoLogin.SetBool(pPlatform, false);
        break;
    case ERR_BadVersion: {
        m_pUpdateBox = pGUI->CreateMessageBox(this,
            tr("Your client version is out of date. Download the update now?"), windowTitle());
        m_pUpdateBox->setAttribute(Qt::WA_DeleteOnClose, false);
        m_pUpdateBox->setIcon(QMessageBox::Question);
        m_pUpdateBox->setStandardButtons(QMessageBox::NoButton);
        m_pUpdateYes = m_pUpdateBox->addButton(tr("Yes"), QMessageBox::YesRole);
        // Escape and the title bar's close button answer No.
        m_pUpdateBox->setEscapeButton(m_pUpdateBox->addButton(tr("No"), QMessageBox::NoRole));
        m_pUpdateBox->setModal(true);
        connect(m_pUpdateBox, &QDialog::finished, this, &CLogin::messageClosed);
        m_pUpdateBox->show();
        break;
    }
    case ERR_AccountBanned:
        pGUI->DisplayError(this, false,
            tr("This account is either permanently or temporarily banned.\n\nError Code: %1").arg(sCode), sTitle);
        if (m_bAutoLogin || Autologin->isChecked())
            Settings::AutoLogin.SetBool(pPlatform, false);
        break;
    case ERR_AddressBanned:
        pGUI->DisplayError(this, false,
            tr("Your IP address is permanently banned. You may request an unban 24 hours from the time that you "
               "were banned.\n\nError Code: %1").arg(sCode),
            sTitle);
        if (m_bAutoLogin || Autologin->isChecked())
            Settings::AutoLogin.SetBool(pPlatform, false);
        break;
    default:
        if (iCode == ERR_Service || iCode < ERR_FirstPlainNetworkError)
            pGUI->DisplayError(this, false,
                tr("Network Connection Error. If you have a firewall installed ensure that Kavo lobby software is "
                   "authorized for outgoing network access. If the problem still persists try uninstall your "
                   "firewall. Exiting the firewall application is not sufficient; the kernel mode driver could "
                   "still be running and blocking connectivity.\n\nError Code: %1").arg(sCode),
                sTitle);
        else
            pGUI->DisplayError(this, false, tr("Network Connection Error.\n\nError Code: %1").arg(sCode), sTitle);
        break;
    }
    m_bFinished = true;
    m_bConnected = false;
}

void CLogin::FoundLobby(const LobbyDescriptor* pLobby)
{
    if (!pLobby)
        return;
    CGUI* pGUI = CGUI::Instance();
    if (pLobby->port != 0) {
        const QString sHost = FieldText::Read(pLobby->host);
        pGUI->SetImHost(sHost);
        pGUI->SetImPort(pLobby->port);
        Platform()->Log("IM server @ %s:%d", sHost.toLocal8Bit().constData(), int(pLobby->port));
    } else {
        pGUI->SetImHost(QString());
        pGUI->SetImPort(0);
        Platform()->Log("IM server @ fallback");
    }
}

void CLogin::News(const char*, const char*, int, const char*)
{
    // The login connection has no news pane to fill.
    Platform()->Log("News on the login connection ignored");
}

bool CLogin::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // A link label takes the keys with none of its links selected, so Return would log in:
    // arriving by Tab, its one link is selected at once, and the next Tab leaves.
    if (pEvent->type() == QEvent::FocusIn && (pWatched == lostpass || pWatched == createaccount)) {
        const Qt::FocusReason eReason = static_cast<QFocusEvent*>(pEvent)->reason();
        if (eReason == Qt::TabFocusReason || eReason == Qt::BacktabFocusReason) {
            // Once the label has the focus: its own Tab selects the next of its links.
            const bool bBack = eReason == Qt::BacktabFocusReason;
            QMetaObject::invokeMethod(pWatched, [pWatched, bBack] {
                if (!static_cast<QWidget*>(pWatched)->hasFocus())
                    return;
                QKeyEvent key(QEvent::KeyPress, bBack ? Qt::Key_Backtab : Qt::Key_Tab,
                              bBack ? Qt::ShiftModifier : Qt::NoModifier);
                QCoreApplication::sendEvent(pWatched, &key);
            }, Qt::QueuedConnection);
        }
    }
    return QDialog::eventFilter(pWatched, pEvent);
}
