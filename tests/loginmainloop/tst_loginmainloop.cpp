// The login dialog and the launcher inside the GUI manager's own main loop: StartGUI
// makes the application, so a driver is started from the application's constructor and
// plays the user through timers. Each run checks StartGUI's exit code.
#include "CGUI.h"
#include "CLobbyLauncher.h"
#include "CLogin.h"
#include "CTestEnvironment.h"
#include "IPlatform.h"
#include "NaviroControl.h"
#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>

namespace {

enum class EPlay { Exit, Update, Launcher };

EPlay g_play = EPlay::Exit;
QStringList g_aOpened;      // web pages the program asked the desktop to open
QStringList g_aGroups;      // group rows the launcher showed
bool g_bSkinned = false;    // the launcher's group rows and labels carried the skin
bool g_bKeysInLauncher = false; // the launcher, not the friends window, had the keys
bool g_bTimedOut = false;
int g_iFailures = 0;

class CDesktop : public QObject {
    Q_OBJECT
public:
    ~CDesktop() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
public slots:
    void open(const QUrl& url) { g_aOpened << url.toString(); }
};

template <class T> T* Visible()
{
    for (QWidget* pWidget : QApplication::topLevelWidgets())
        if (T* p = qobject_cast<T*>(pWidget); p && p->isVisible())
            return p;
    return nullptr;
}

// One step of the user, every 20 ms while the application runs.
void Step(int iTick)
{
    static bool s_bClicked = false;
    if (iTick == 0)
        s_bClicked = false;
    if (iTick > 1000) { // 20 s: give up and leave
        g_bTimedOut = true;
        for (QWidget* pWidget : QApplication::topLevelWidgets())
            if (QDialog* pDialog = qobject_cast<QDialog*>(pWidget))
                pDialog->reject();
        CGUI::Instance()->Exit();
        return;
    }
    if (CLogin* pLogin = Visible<CLogin>(); pLogin && !s_bClicked) {
        s_bClicked = true;
        if (g_play == EPlay::Exit) {
            pLogin->Exit->click();
            return;
        }
        pLogin->Username->setText(g_play == EPlay::Update ? QStringLiteral("oldclient") : QStringLiteral("bob"));
        pLogin->Password->setText(QStringLiteral("pw"));
        pLogin->Login->click();
        return;
    }
    if (g_play == EPlay::Update) {
        if (QMessageBox* pBox = Visible<QMessageBox>())
            for (QAbstractButton* pButton : pBox->buttons())
                if (pButton->text() == QLatin1String("Yes"))
                    pButton->click();
        return;
    }
    if (g_play == EPlay::Launcher) {
        CLobbyLauncher* pLauncher = Visible<CLobbyLauncher>();
        if (pLauncher && pLauncher->treeWidget->topLevelItemCount() > 0) {
            for (int i = 0; i < pLauncher->treeWidget->topLevelItemCount(); ++i)
                g_aGroups << pLauncher->treeWidget->topLevelItem(i)->text(0);
            g_bSkinned = pLauncher->treeWidget->topLevelItem(0)->background(0).style() != Qt::NoBrush
                && !pLauncher->lblLobbyLaunch->styleSheet().isEmpty();
            g_bKeysInLauncher = QApplication::activeWindow() == pLauncher && QApplication::focusWidget()
                && QApplication::focusWidget()->window() == pLauncher;
            // A line typed to a friend and not sent, left for the session.
            CGUI::Instance()->KeepChatDraft(QStringLiteral("Ann"), QStringLiteral("half a line"));
            CGUI::Instance()->Exit();
        }
    }
}

void StartDriver()
{
    // Runs inside the application's constructor: the driver starts once events flow.
    QMetaObject::invokeMethod(qApp, [] {
        CDesktop* pDesktop = new CDesktop;
        pDesktop->setParent(qApp);
        for (const char* pScheme : {"http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(pScheme), pDesktop, "open");
        QTimer* pTimer = new QTimer(qApp);
        QObject::connect(pTimer, &QTimer::timeout, [pTimer] {
            Step(pTimer->property("ticks").toInt());
            pTimer->setProperty("ticks", pTimer->property("ticks").toInt() + 1);
        });
        pTimer->setProperty("ticks", 0);
        pTimer->start(20);
    }, Qt::QueuedConnection);
}

void Check(bool bOk, const char* pWhat)
{
    std::printf("%s: %s\n", bOk ? "PASS" : "FAIL", pWhat);
    if (!bOk)
        ++g_iFailures;
}

int Run(EPlay play)
{
    g_play = play;
    g_aOpened.clear();
    g_aGroups.clear();
    g_bSkinned = false;
    g_bKeysInLauncher = false;
    g_bTimedOut = false;
    NaviroControl::Reset();
    static char sName[] = "kavoria";
    char* aArgs[] = {sName, nullptr};
    return CGUI::Instance()->StartGUI(1, aArgs);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(StartDriver)

int main()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    CTestEnvironment env;

    // Exit leaves the modal login at once; the program ends with the refused login's code.
    int iCode = Run(EPlay::Exit);
    Check(!g_bTimedOut, "exit: no time-out");
    Check(iCode == 1, "exit: StartGUI returns 1");
    Check(g_aOpened.isEmpty(), "exit: no page opened");

    // The update question answered Yes: the login ends and the update page opens.
    iCode = Run(EPlay::Update);
    Check(!g_bTimedOut, "update: no time-out");
    Check(iCode == 1, "update: StartGUI returns 1");
    Check(g_aOpened.size() == 1 && g_aOpened.value(0).contains(QLatin1String("getupdate.php?ver=0.106")),
          "update: the download page is offered");

    // A login that succeeds shows the launcher with the service's groups; leaving ends with 0.
    iCode = Run(EPlay::Launcher);
    Check(!g_bTimedOut, "launcher: no time-out");
    Check(iCode == 0, "launcher: StartGUI returns 0");
    Check(g_aGroups == QStringList({QStringLiteral("Card Games"), QStringLiteral("Strategy"), QStringLiteral("Racing"),
                                    QStringLiteral("Community"), QStringLiteral("Web Games")}),
          "launcher: the service's groups");
    Check(NaviroControl::OpenConnections(QStringLiteral("login")) == 0
              && NaviroControl::OpenConnections(QStringLiteral("list")) == 0,
          "launcher: every connection released");

    Check(g_bSkinned, "launcher: skin colours and group backgrounds");
    Check(g_bKeysInLauncher, "launcher: the keys in the launcher, not in the friends window opened beside it");
    Check(CGUI::Instance()->ChatDraft(QStringLiteral("Ann")).isEmpty(), "launcher: the session's chat drafts go with it");

    // The lowest performance mode drops the skin's colouring but keeps the list.
    env.GetPlatform()->SetInt("User", "PerformanceMode", 6);
    iCode = Run(EPlay::Launcher);
    Check(iCode == 0 && g_aGroups.size() == 5, "lowest performance: the list as before");
    Check(!g_bSkinned, "lowest performance: no skin colouring");

    std::printf("Totals: %d failed\n", g_iFailures);
    return g_iFailures == 0 ? 0 : 1;
}

#include "tst_loginmainloop.moc"
