// A Qt plug-in that the program loads when asked to (QT_QPA_GENERIC_PLUGINS=exitpress:<exit>):
// it plays a user who logs in, opens a lobby and, once the lobby window and the friends
// window are connected, presses the named Exit, once. It knows the windows only as a user
// does, by what they show. "launcher-closed" and "lobby-closed" first close the friends
// window (to the tray, or minimised where there is none) and then the launcher (before a
// lobby opens) or the lobby window (the launcher hid itself), wait, and then press the
// Exit of the tray or, minimised, of the window. "session-end" ends it as a session does,
// by a signal. "launcher-closed-hidden" hides the friends window with no icon in a tray
// and closes the launcher: nothing is left to press.
#include "UserSteps.h"
#include <QAction>
#include <QApplication>
#include <QGenericPlugin>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <csignal>
#include <cstdio>

using UserSteps::Entry;
using UserSteps::Window;
using UserSteps::AnyWindow;

namespace {

class CExitPress : public QObject {
public:
    explicit CExitPress(const QString& sExit) : m_sExit(sExit)
    {
        QTimer::singleShot(0, this, [this] {
            QTimer* pTimer = new QTimer(this);
            connect(pTimer, &QTimer::timeout, this, &CExitPress::Step);
            pTimer->start(20);
        });
    }

private:
    void Step()
    {
        if (m_bPressed)
            return;
        if (m_bClosed) {
            // Long enough for a program that would end with its last window to have ended.
            if (++m_iWaited < 25)
                return;
            QWidget* pFriends = AnyWindow("MyInstantMessenger");
            if (!pFriends || m_sExit == QLatin1String("launcher-closed-hidden"))
                return;
            Press([pFriends] {
                QMenu* pMenu = pFriends->isVisible() ? pFriends->findChild<QMenu*>(QStringLiteral("menuFile"))
                                                     : pFriends->findChild<QSystemTrayIcon*>()->contextMenu();
                Entry(pMenu, QStringLiteral("Exit Kavo"))->trigger();
            });
            return;
        }
        if (QWidget* pLogin = Window("CLogin")) {
            if (m_sExit == QLatin1String("login")) {
                Press([pLogin] { pLogin->findChild<QPushButton*>(QStringLiteral("Exit"))->click(); });
            } else if (!m_bLoggedIn) {
                m_bLoggedIn = true;
                pLogin->findChild<QLineEdit*>(QStringLiteral("Username"))->setText(QStringLiteral("exitpress"));
                pLogin->findChild<QLineEdit*>(QStringLiteral("Password"))->setText(QStringLiteral("pw"));
                pLogin->findChild<QPushButton*>(QStringLiteral("Login"))->click();
            }
            return;
        }
        QWidget* pLauncher = Window("CLobbyLauncher");
        if (pLauncher && m_sExit.startsWith(QLatin1String("launcher-closed"))) {
            QWidget* pFriends = Window("MyInstantMessenger");
            if (pFriends && !pFriends->windowTitle().contains(QLatin1String("Connecting")))
                CloseBehindTheTray(pFriends, pLauncher);
            return;
        }
        if (pLauncher && !m_bLaunched) {
            auto* pTree = pLauncher->findChild<QTreeWidget*>(QStringLiteral("treeWidget"));
            const QList<QTreeWidgetItem*> aRows = pTree->findItems(QStringLiteral("Fortress Front"),
                                                                   Qt::MatchExactly | Qt::MatchRecursive);
            if (aRows.isEmpty())
                return;
            m_bLaunched = true;
            pTree->setCurrentItem(aRows.first());
            pLauncher->findChild<QPushButton*>(QStringLiteral("Launch"))->click();
            return;
        }
        QWidget* pLobby = Window("CLobby");
        QWidget* pFriends = Window("MyInstantMessenger");
        if (!pLobby || !pFriends || pLobby->windowTitle().contains(QLatin1String("Connecting"))
            || pFriends->windowTitle().contains(QLatin1String("Connecting")))
            return;
        if (m_sExit == QLatin1String("lobby-closed")) {
            CloseBehindTheTray(pFriends, pLobby);
        } else if (m_sExit == QLatin1String("lobby-menu")) {
            Press([pLobby] { Entry(pLobby->findChild<QMenu*>(QStringLiteral("menuFile")), QStringLiteral("Exit"))->trigger(); });
        } else if (m_sExit == QLatin1String("lobby-key")) {
            // The shortcut reaches the window the user works in.
            if (QApplication::activeWindow() != pLobby) {
                pLobby->activateWindow();
                return;
            }
            Press([pLobby] { QTest::keyClick(pLobby, Qt::Key_Q, Qt::ControlModifier); });
        } else if (m_sExit == QLatin1String("lobby-chat")) {
            Press([pLobby] {
                pLobby->findChild<QLineEdit*>(QStringLiteral("ChatSend_All"))->setText(QStringLiteral("/exit"));
                pLobby->findChild<QPushButton*>(QStringLiteral("Send_All"))->click();
            });
        } else if (m_sExit == QLatin1String("friends-menu")) {
            Press([pFriends] {
                Entry(pFriends->findChild<QMenu*>(QStringLiteral("menuFile")), QStringLiteral("Exit Kavo"))->trigger();
            });
        } else if (m_sExit == QLatin1String("session-end")) {
            Press([] { ::raise(SIGTERM); });
        } else if (m_sExit == QLatin1String("tray-menu")) {
            Press([pFriends] {
                Entry(pFriends->findChild<QSystemTrayIcon*>()->contextMenu(), QStringLiteral("Exit Kavo"))->trigger();
            });
        }
    }

    // The friends window is closed by its close button, or hidden as that button once hid
    // it with no icon to bring it back; then the last window on show is closed.
    void CloseBehindTheTray(QWidget* pFriends, QWidget* pLast)
    {
        m_bClosed = true;
        if (m_sExit == QLatin1String("launcher-closed-hidden"))
            pFriends->hide();
        else
            pFriends->close();
        pLast->close();
    }

    // The test reads from the program's output that the Exit was pressed.
    template <class F> void Press(F press)
    {
        m_bPressed = true;
        std::printf("pressed %s\n", qPrintable(m_sExit));
        std::fflush(stdout);
        press();
    }

    QString m_sExit;
    bool m_bLoggedIn = false;
    bool m_bLaunched = false;
    bool m_bPressed = false;
    bool m_bClosed = false;
    int m_iWaited = 0;
};

} // namespace

class CExitPressPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "exit_press.json")
public:
    QObject* create(const QString& sKey, const QString& sSpecification) override
    {
        return sKey == QLatin1String("exitpress") ? new CExitPress(sSpecification) : nullptr;
    }
};

#include "exit_press.moc"
