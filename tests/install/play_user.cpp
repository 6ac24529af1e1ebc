// A Qt plug-in that the program loads when asked to (QT_QPA_GENERIC_PLUGINS=playuser): it plays a
// user who logs in, opens the lobby "Install Check", hosts a room with Quick Host, presses Launch,
// returns to the lobby once the game has ended, and leaves through File > Exit. It knows the windows
// only as a user does, by what they show, and tells each step on its standard output.
#include "UserSteps.h"
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGenericPlugin>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>

using UserSteps::Entry;
using UserSteps::Window;

namespace {

void Tell(const char* pStep)
{
    std::printf("user: %s\n", pStep);
    std::fflush(stdout);
}

class CPlayUser : public QObject {
public:
    CPlayUser()
    {
        QTimer::singleShot(0, this, [this] {
            QTimer* pTimer = new QTimer(this);
            connect(pTimer, &QTimer::timeout, this, &CPlayUser::Step);
            pTimer->start(50);
        });
    }

private:
    enum EStep { LogIn, OpenLobby, Host, Launch, Play, Leave, Done };

    void Step()
    {
        switch (m_eStep) {
        case LogIn:
            if (QWidget* pLogin = Window("CLogin")) {
                pLogin->findChild<QLineEdit*>(QStringLiteral("Username"))->setText(QStringLiteral("Installed"));
                pLogin->findChild<QLineEdit*>(QStringLiteral("Password"))->setText(QStringLiteral("pw"));
                Next(OpenLobby, "logged in");
                pLogin->findChild<QPushButton*>(QStringLiteral("Login"))->click();
            }
            break;
        case OpenLobby:
            if (QWidget* pLauncher = Window("CLobbyLauncher")) {
                auto* pTree = pLauncher->findChild<QTreeWidget*>(QStringLiteral("treeWidget"));
                const QList<QTreeWidgetItem*> aRows =
                    pTree->findItems(QStringLiteral("Install Check"), Qt::MatchExactly | Qt::MatchRecursive);
                if (aRows.isEmpty())
                    break;
                pTree->setCurrentItem(aRows.first());
                Next(Host, "lobby chosen");
                pLauncher->findChild<QPushButton*>(QStringLiteral("Launch"))->click();
            }
            break;
        case Host:
            if (QWidget* pLobby = Window("CLobby")) {
                if (pLobby->windowTitle().contains(QLatin1String("Connecting")))
                    break;
                Next(Launch, "lobby open");
                pLobby->findChild<QAction*>(QStringLiteral("actionQuick_Host"))->trigger();
            }
            break;
        case Launch:
            if (QWidget* pRoom = Window("CGameRoom")) {
                auto* pLaunch = pRoom->findChild<QPushButton*>(QStringLiteral("qpbLaunch"));
                if (!pLaunch->isVisible() || !pLaunch->isEnabled() || pLaunch->text() != QLatin1String("Launch"))
                    break;
                Next(Play, "room hosted");
                pLaunch->click();
            }
            break;
        case Play:
            if (QDialog* pDialog = LaunchDialog()) {
                const QString sStatus = pDialog->findChild<QLabel*>(QStringLiteral("lblStatus"))->text();
                if (sStatus.contains(QLatin1String("Launching Game...")) && !m_bSeenRunning) {
                    m_bSeenRunning = true;
                    Tell("game running");
                } else if (sStatus.contains(QLatin1String("Game was exited"))) {
                    Next(Leave, "game exited");
                    m_bResumed = true;
                    pDialog->findChild<QPushButton*>(QStringLiteral("qpbResumeLobby"))->click();
                } else if (sStatus.contains(QLatin1String("failed"))) {
                    // Told, and left at once: the test reads what went wrong.
                    Next(Leave, "launch failed");
                }
            }
            break;
        case Leave:
            if (QWidget* pLobby = Window("CLobby")) {
                // Back in the lobby first, once the game has ended.
                if (m_bResumed && LaunchDialog())
                    break;
                Next(Done, "pressed Exit");
                Entry(pLobby->findChild<QMenu*>(QStringLiteral("menuFile")), QStringLiteral("Exit"))->trigger();
            }
            break;
        case Done:
            break;
        }
    }

    // The room's launch status dialog while it shows.
    static QDialog* LaunchDialog()
    {
        QWidget* pRoom = Window("CGameRoom");
        for (QDialog* pDialog : pRoom ? pRoom->findChildren<QDialog*>() : QList<QDialog*>())
            if (pDialog->isVisible() && QByteArray(pDialog->metaObject()->className()) == "CLaunchDlg")
                return pDialog;
        return nullptr;
    }

    void Next(EStep eStep, const char* pDone)
    {
        m_eStep = eStep;
        Tell(pDone);
    }

    EStep m_eStep = LogIn;
    bool m_bSeenRunning = false;
    bool m_bResumed = false;
};

} // namespace

class CPlayUserPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "play_user.json")
public:
    QObject* create(const QString& sKey, const QString&) override
    {
        return sKey == QLatin1String("playuser") ? new CPlayUser : nullptr;
    }
};

#include "play_user.moc"
