#include "CGUI.h"
#include "Assert.h"
#include "CChatPipeline.h"
#include "CCustomStyle.h"
#include "CGUIMachineId.h"
#include "CHeadlessFallback.h"
#include "CKeysStay.h"
#include "CLinkOpener.h"
#include "CLobbyLauncher.h"
#include "CLogin.h"
#include "COptions.h"
#include "CPlatform.h"
#include "CSettingNotifier.h"
#include "CSound.h"
#include "CSplash.h"
#include "CTerminationWatch.h"
#include "CWindowSizeHints.h"
#include "IFactory.h"
#include "IPlatform.h"
#include "KeepOnScreen.h"
#include "KeepLinksWhole.h"
#include "MyInstantMessenger.h"
#include "Settings.h"
#include "SystemMessageBox.h"
#include "Trace.h"
#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

// The service's own web host.
static const char* const SERVICE_DOMAIN = "kavoria.net";
static const char* const UPDATE_PAGE = "http://www.kavoria.net/getupdate.php?ver=%1.%2";
static const char* const LINK_SCHEME = "kavo://";
// The application's child that holds the clipboard's watch.
static const char* const CLIPBOARD_GUARD = "kavoria-clipboard-guard";
// The range of the settings dialog's performance slider.
static const int PERFORMANCE_MODE_MIN = 1;
static const int PERFORMANCE_MODE_MAX = 6;

CGUI* CGUI::Instance()
{
    static CGUI s_gui;
    return &s_gui;
}

extern "C" __attribute__((visibility("default"))) IGUI* GetIGUI()
{
    return CGUI::Instance();
}

CGUI::CGUI() : m_pChatPipeline(std::make_unique<CChatPipeline>())
{
    // The chat views follow the stored bound whoever changes it, the settings dialog or another.
    CSettingNotifier* pNotifier = CSettingNotifier::Instance();
    QObject::connect(pNotifier, &CSettingNotifier::SettingChanged, pNotifier, [this](const CSetting& setting) {
        if (setting == Settings::ChatHistory && m_pFactory)
            SetChatHistory(setting.Int(m_pFactory->GetPlatform()));
    });
}

CGUI::~CGUI() = default;

bool CGUI::Init(IFactory* pFactory)
{
    m_pFactory = pFactory;
    SetAssertFactory(pFactory);
    CPlatform::Instance()->SetStoreFailureHandler([this](const QString& sPath) { TellStoreFailure(sPath); });
    CPlatform::Instance()->SetStoreUnreadableHandler(
        [this](const QString& sPath, const QString& sKept) { TellStoreUnreadable(sPath, sKept); });
    return true;
}

void CGUI::DeInit()
{
}

char** CGUI::GetMachineId()
{
    // The address stays the same for the whole process, so a plug-in may keep it.
    return &g_pMachineId;
}

void CGUI::SetUsername(const QString& sName, bool bSave)
{
    m_sUsername = sName;
    if (bSave)
        Settings::Username.SetText(m_pFactory->GetPlatform(), sName);
}

void CGUI::SetPassword(const QString& sPassword, bool bSave)
{
    m_sPassword = sPassword;
    if (bSave)
        Settings::Password.SetText(m_pFactory->GetPlatform(), sPassword);
}

int CGUI::StartGUI(int argc, char** argv)
{
    TRACE_FUNC_QUIET("CGUI::StartGUI");
    m_bAutoLoginAllowed = true;
    m_bRestartRequested = true;
    m_bEndRequested = false;
    // Every web page and document the program opens: one that cannot be opened is told.
    // Taken on before the application is made, so that a handler set up with the
    // application (a test's) comes after it and wins.
    CLinkOpener linkOpener;
    linkOpener.Install();
    CHeadlessFallback fallback(argc, argv);
    QApplication app(argc, argv);
    fallback.Restore();
    if (!fallback.DisplayOpened()) {
        // Like every other failed start: the reason on stderr and exit code 1.
        m_pFactory->GetPlatform()->Log("No display could be opened");
        ShowSystemError("No display could be opened", "Error");
        m_iExitCode = 1;
        return m_iExitCode;
    }
    // Ended from outside (session end, Ctrl+C), the program leaves as through its Exit menu.
    CTerminationWatch termination([this] {
        m_bEndRequested = true;
        m_bRestartRequested = false;
        QApplication::closeAllWindows();
        Exit();
    });
    CWindowSizeHints sizeHints;

    if (argc > 1 && argv[1]) {
        m_pFactory->GetPlatform()->Log("args=%s", argv[1]);
        if (qstrncmp(argv[1], LINK_SCHEME, qstrlen(LINK_SCHEME)) == 0)
            m_sPendingLink = QString::fromLocal8Bit(argv[1]);
    }

    TakeOnApplication();
    m_pLinkOpener = &linkOpener;
    while (m_bRestartRequested)
        RunPass();
    m_pLinkOpener = nullptr;
    linkOpener.Release();

    // Nothing of ours may outlive the application object; sounds hand their audio
    // output to deleteLater, which only an event delivery carries out, and a sound played
    // just before the end may still be loading.
    ReleasePassObjects();
    CSound::FinishLoads();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return m_iExitCode;
}

void CGUI::TakeOnApplication()
{
    QCoreApplication* pApp = QCoreApplication::instance();
    if (!pApp || pApp->findChild<QObject*>(QLatin1String(CLIPBOARD_GUARD), Qt::FindDirectChildrenOnly))
        return;
    QObject* pGuard = new QObject(pApp);
    pGuard->setObjectName(QLatin1String(CLIPBOARD_GUARD));
    KeepShowingMarksOffTheClipboard(pGuard);
}

void CGUI::ShowSplashMessage(const QString& sMessage)
{
    if (m_pSplash)
        m_pSplash->ShowMessage(sMessage);
}

void CGUI::ReleasePassObjects()
{
    delete m_pSplash;
    m_pSplash = nullptr;
    for (CSound** ppSound : {&m_pSoundIM, &m_pSoundGame, &m_pSoundOnline}) {
        delete *ppSound;
        *ppSound = nullptr;
    }
    m_pChatPipeline->ReleaseViewCaches();
}

void CGUI::RunPass()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Kavoria"));
    QCoreApplication::setOrganizationDomain(QLatin1String(SERVICE_DOMAIN));
    QCoreApplication::setApplicationName(QStringLiteral("Kavoria"));
    m_bRestartRequested = false;
    IPlatform* pPlatform = m_pFactory->GetPlatform();

    WriteFirstRunDefaults();
    if (Settings::ChatHistory.Int(pPlatform) == 0)
        Settings::ChatHistory.SetInt(pPlatform, 3000);
    SetChatHistory(Settings::ChatHistory.Int(pPlatform));
    // A stored mode outside the settings dialog's range counts as its nearest end.
    m_iPerfLevel = qBound(PERFORMANCE_MODE_MIN, Settings::PerformanceMode.Int(pPlatform), PERFORMANCE_MODE_MAX) - 1;
    pPlatform->Log("PerfLevel=%d", m_iPerfLevel);
    // Each pass follows the setting, so one saved from Settings holds after the restart.
    g_iTraceFlag = Settings::VerboseLogging.Bool(pPlatform) ? 1 : 0;
    pPlatform->Log("VerboseLogging=%d", g_iTraceFlag);
    CCustomStyle::ApplyForPerfLevel(m_iPerfLevel);
    RegisterUrlScheme();

    m_sThemeFolder = QStringLiteral("Template/") + GetSetting(Settings::Skin) + QLatin1Char('/');
    pPlatform->Log("Using theme %s", m_sThemeFolder.toLocal8Bit().constData());

    ReleasePassObjects();
    m_pSplash = new CSplash(QPixmap(m_sThemeFolder + QStringLiteral("splash.png")));
    m_pSplash->show();
    ShowSplashMessage(QStringLiteral("Loading Graphics..."));
    QCoreApplication::processEvents();

    QApplication::setWindowIcon(QIcon(QStringLiteral("kavo.png")));
    LoadSounds();

    ShowSplashMessage(QStringLiteral("Loading Styles..."));
    m_sStyleText = LoadStyleSheet(QStringLiteral("0xVexa.xsx"));
    qApp->setStyleSheet(m_iPerfLevel == 5 ? QString() : m_sStyleText);

    ShowSplashMessage(QStringLiteral("Loading Settings..."));
    // Fires once the log-in dialog runs the event loop.
    QTimer::singleShot(1000, m_pSplash, &QWidget::close);

    LoadMachineId();
    ParseStyleSheet(m_sStyleText, m_styleMap);
    LoadSmileys();
    LoadWordList();
    LoadPlugins();

    SetUsername(GetSetting(Settings::Username), false);
    SetPassword(GetSetting(Settings::Password), false);
    m_pLauncher = nullptr;
    m_pOptions = nullptr;

    ShowSplashMessage(QStringLiteral("Loading Processes..."));
    pPlatform->Log("CGUI::Update Finished");

    int iResult = 0;
    // Asked to end while starting up: no log-in dialog that nobody would answer.
    if (!m_bEndRequested) {
        // The dialog may delete itself when it closes.
        QPointer<CLogin> pLogin = new CLogin;
        pPlatform->Log("Login Started");
        TRACE_FUNC_QUIET("QApplication::exec");
        iResult = pLogin->exec();
        delete pLogin.data();
    }

    if (iResult == QDialog::Accepted) {
        ShowLauncher(true);
        m_pMessenger = new MyInstantMessenger;
        if (!m_pMessenger->HasStoredPosition() && m_pLauncher)
            PlaceBeside(m_pMessenger, m_pLauncher);
        // The friends window opens beside the launcher, but the keys stay with the
        // launcher, where the user goes on: shown last, the friends window took them.
        CKeysStay::ShowBeside(m_pMessenger, m_pLauncher);
        m_iExitCode = QApplication::exec();
        // Ended with the friends window hidden and no icon to bring it back: the messenger
        // goes as by its Exit, its place saved and its connection released.
        if (m_pMessenger) {
            m_pMessenger->Exit();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // What was typed to friends stays with this session, not the next user's.
        ForgetChatDrafts();
    } else {
        m_iExitCode = 1;
        if (m_bUpdateRequested) {
            RunProgram(QString::fromLatin1(UPDATE_PAGE).arg(0).arg(106));
            // The program ends next: a page that could not be opened is told first.
            if (m_pLinkOpener)
                m_pLinkOpener->WaitForAnswers();
        }
    }
    pPlatform->Log("loop done");
}
