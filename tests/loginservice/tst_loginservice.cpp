// From the login dialog to the lobby launcher against the embedded service's own world.
#include "CGUI.h"
#include "CLobbyLauncher.h"
#include "CLogin.h"
#include "CTestEnvironment.h"
#include "IPlatform.h"
#include "NaviroControl.h"
#include "TestBoxes.h"
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QStyleFactory>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

class tst_loginservice : public QObject {
    Q_OBJECT
private:
    // Holds the settings and platform that each test resets in init() and reads back when checking
    // saved credentials and the log.
    CTestEnvironment m_env;

    // Lets the service answer, then the dialog's next two ticks act on it.
    static void Answer(CLogin* pLogin)
    {
        NaviroControl::Advance(1000);
        pLogin->procLoginTimer();
        // The second tick is taken only while the dialog is still showing, so a dialog the first
        // tick already closed is not driven again.
        if (pLogin->isVisible())
            pLogin->procLoginTimer();
    }
    static CLobbyLauncher* Launcher()
    {
        // Returns the first top-level window that is a CLobbyLauncher, or nullptr when none is
        // open.
        for (QWidget* pWidget : QApplication::topLevelWidgets())
            if (CLobbyLauncher* pLauncher = qobject_cast<CLobbyLauncher*>(pWidget))
                return pLauncher;
        return nullptr;
    }

private slots:
    void init()
    {
        // Each test starts from empty settings, a fresh service, a clock that moves only through
        // Advance() and no pending join requests, so earlier tests cannot leak answers or
        // credentials into the next.
        m_env.ClearSettings();
        NaviroControl::Reset();
        NaviroControl::UseManualClock();
        NaviroControl::SetSimulation(false);
        CGUI::Instance()->ClearJoinRequests();
    }
    void cleanup()
    {
        // Message boxes left by a failed check are closed first, then every login dialog and
        // launcher is deleted.
        CloseBoxes();
        for (QWidget* pWidget : QApplication::topLevelWidgets())
            if (qobject_cast<CLogin*>(pWidget) || qobject_cast<CLobbyLauncher*>(pWidget))
                delete pWidget;
        // Flushes objects queued for deferred deletion so their connections are gone before the
        // counts below are read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Every test must leave both the login and the list connections closed.
        QCOMPARE(NaviroControl::OpenConnections(QStringLiteral("login")), 0);
        QCOMPARE(NaviroControl::OpenConnections(QStringLiteral("list")), 0);
    }

    void loginThenLauncherShowsTheServiceLobbies()
    {
        // The QPointer becomes null if the dialog deletes itself after it finishes.
        QPointer<CLogin> pLogin = new CLogin;
        pLogin->show();
        QSignalSpy finished(pLogin.data(), &QDialog::finished);
        pLogin->Username->setText(QStringLiteral("bob"));
        pLogin->Password->setText(QStringLiteral("pw"));
        pLogin->Login->click();
        // The click opens exactly one login connection at once, before the clock moves.
        QCOMPARE(NaviroControl::OpenConnections(QStringLiteral("login")), 1);
        Answer(pLogin);
        QCOMPARE(finished.size(), 1);
        // The first argument of finished() is the dialog result; 1 is QDialog::Accepted.
        QCOMPARE(finished.first().first().toInt(), 1);
        // A successful login also closes its connection.
        QCOMPARE(NaviroControl::OpenConnections(QStringLiteral("login")), 0);
        QCOMPARE(CGUI::Instance()->GetImHost(), QStringLiteral("127.0.0.1"));
        QCOMPARE(CGUI::Instance()->GetImPort(), 14700);

        // The launcher window is created and found among the top-level widgets rather than
        // returned.
        CGUI::Instance()->ShowLauncher(true);
        QPointer<CLobbyLauncher> pLauncher = Launcher();
        QVERIFY(pLauncher);
        // One second of service time, then one launcher tick, is enough for the lobby list and
        // news to arrive.
        NaviroControl::Advance(1000);
        pLauncher->procTimer();
        QCOMPARE(pLauncher->windowTitle(), QStringLiteral("Kavoria - Launch a Game Lobby"));
        QTreeWidget* pTree = pLauncher->treeWidget;
        QStringList aGroups;
        for (int i = 0; i < pTree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* pGroup = pTree->topLevelItem(i);
            aGroups << pGroup->text(0);
            int iSum = 0;
            for (int j = 0; j < pGroup->childCount(); ++j) {
                // Each lobby's second column reads "players/capacity", so splitting on '/' must
                // give exactly two parts.
                const QStringList aPopulation = pGroup->child(j)->text(1).split(QLatin1Char('/'));
                QCOMPARE(aPopulation.size(), 2);
                QVERIFY(aPopulation[0].toInt() > 0);
                iSum += aPopulation[0].toInt();
            }
            // A group's second column is the sum of its lobbies' player counts: children reading
            // "3/50" and "4/50" give a group reading "7".
            QCOMPARE(pGroup->text(1), QString::number(iSum));
        }
        QCOMPARE(aGroups, QStringList({QStringLiteral("Card Games"), QStringLiteral("Strategy"), QStringLiteral("Racing"),
                                       QStringLiteral("Community"), QStringLiteral("Web Games")}));
        QCOMPARE(pTree->topLevelItem(0)->child(0)->text(0), QStringLiteral("Euchre Parlor"));
        const QString sNews = pLauncher->lblNews->toPlainText();
        // The news text is printed on failure to show what did arrive.
        QVERIFY2(sNews.contains(QLatin1String("Welcome to Kavoria (Dec 12)")), qPrintable(sNews));
        QVERIFY(sNews.contains(QLatin1String("Server maintenance (Dec 02)")));
        QVERIFY(pLauncher->lblNews->toHtml().contains(QLatin1String("href=\"http://www.kavoria.example/cup\"")));
        // Only showing the launcher must not queue any join request.
        QVERIFY(CGUI::Instance()->GetJoinRequests().isEmpty());
        pLauncher->close();
    }

    // Each row pairs a username or password the service refuses with the exact message-box text
    // the dialog shows for it.
    void refusals_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("text");
        QTest::newRow("wrong password") << "bob" << "wrong"
            << "Incorrect Username or Password. Note: Both fields are case-sensitive.\n\nError Code: 40000001";
        QTest::newRow("banned") << "banned" << "pw"
            << "This account is either permanently or temporarily banned.\n\nError Code: 40000003";
        QTest::newRow("address banned") << "ipbanned" << "pw"
            << "Your IP address is permanently banned. You may request an unban 24 hours from the time that you were "
               "banned.\n\nError Code: 40000004";
        QTest::newRow("unreachable") << "offline" << "pw"
            << "Network Connection Error. If you have a firewall installed ensure that Kavo lobby software is "
               "authorized for outgoing network access. If the problem still persists try uninstall your firewall. "
               "Exiting the firewall application is not sufficient; the kernel mode driver could still be running "
               "and blocking connectivity.\n\nError Code:     274d";
        QTest::newRow("server error") << "servererror" << "pw" << "Network Connection Error.\n\nError Code: 20000001";
        QTest::newRow("lost") << "lost" << "pw" << "Network Connection Error.\n\nError Code: 50000000";
    }
    void refusals()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, text);
        QPointer<CLogin> pLogin = new CLogin;
        pLogin->show();
        QSignalSpy finished(pLogin.data(), &QDialog::finished);
        pLogin->Username->setText(user);
        pLogin->Password->setText(password);
        pLogin->Login->click();
        // Ticks at most three times, stopping as soon as a message box appears.
        for (int i = 0; i < 3 && VisibleBoxes().isEmpty(); ++i) {
            NaviroControl::Advance(1000);
            pLogin->procLoginTimer();
        }
        QCOMPARE(VisibleBoxes().size(), 1);
        QCOMPARE(VisibleBoxes().first()->text(), text);
        // One more tick after the refusal must neither close the dialog nor retry on its own.
        pLogin->procLoginTimer();
        QCOMPARE(finished.size(), 0);
        // The Login button is enabled again so the user can retry.
        QVERIFY(pLogin->Login->isEnabled());
        QCOMPARE(NaviroControl::OpenConnections(QStringLiteral("login")), 0);
        CloseBoxes();

        // The dialog is usable again: the right password lets the user in.
        pLogin->Username->setText(QStringLiteral("bob"));
        pLogin->Password->setText(QStringLiteral("pw"));
        pLogin->Login->click();
        // A second attempt in the same dialog succeeds, proving the refusal left no stuck state
        // behind.
        Answer(pLogin);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), 1);
    }

    void outdatedClientIsOfferedTheUpdate()
    {
        QPointer<CLogin> pLogin = new CLogin;
        pLogin->show();
        QSignalSpy finished(pLogin.data(), &QDialog::finished);
        pLogin->Username->setText(QStringLiteral("oldclient"));
        pLogin->Password->setText(QStringLiteral("pw"));
        pLogin->Login->click();
        NaviroControl::Advance(1000);
        pLogin->procLoginTimer();
        // The version check answers on the first tick, before any login result.
        QCOMPARE(VisibleBoxes().size(), 1);
        QMessageBox* pBox = VisibleBoxes().first();
        QCOMPARE(pBox->text(), QStringLiteral("Your client version is out of date. Download the update now?"));
        QAbstractButton* pYes = nullptr;
        for (QAbstractButton* pButton : pBox->buttons())
            if (pButton->text() == QLatin1String("Yes"))
                pYes = pButton;
        QVERIFY(pYes);
        pYes->click();
        QCOMPARE(finished.size(), 1);
        // Accepting the update ends the dialog with result 0 (QDialog::Rejected) rather than
        // logging in.
        QCOMPARE(finished.first().first().toInt(), 0);
        QVERIFY(m_env.ReadLog().contains(QLatin1String("Update requested")));
    }

    void savedAutomaticLoginAcrossRestart_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << "bob" << "pw";
        // The non-ASCII row is built from UTF-8 bytes so the test does not depend on the source
        // file's encoding.
        QTest::newRow("non-ASCII") << QString::fromUtf8("J\xc3\xbcrgen \xe6\x9d\x8e") << QString::fromUtf8("p\xc3\xa4ss\xe2\x82\xac");
        // The hostile row holds quotes, ampersands, markup and argument placeholders to check they
        // survive storage and quoting unchanged.
        QTest::newRow("hostile") << "<b>\"%1\" & 'x'</b>" << "%s&\"<i>";
    }
    void savedAutomaticLoginAcrossRestart()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QPointer<CLogin> pLogin = new CLogin;
        pLogin->Username->setText(user);
        pLogin->Password->setText(password);
        pLogin->Save->setChecked(true);
        pLogin->Autologin->setChecked(true);
        pLogin->Login->click();
        Answer(pLogin);
        // With automatic login the dialog may already be deleted, leaving the QPointer null;
        // deleting a null QPointer does nothing.
        QVERIFY(pLogin.isNull() || !pLogin->isVisible());
        delete pLogin;

        // The next run reads the stored credentials as the main loop does.
        NaviroControl::ClearJournal();
        QString sUser, sPassword;
        m_env.GetPlatform()->GetString("User", "username", &sUser);
        m_env.GetPlatform()->GetString("User", "password", &sPassword);
        CGUI::Instance()->SetUsername(sUser, false);
        CGUI::Instance()->SetPassword(sPassword, false);
        QCOMPARE(sUser, user);
        QCOMPARE(sPassword, password);
        // With saved and automatic login, constructing the dialog alone fills the fields and opens
        // the list network, before show() is called.
        pLogin = new CLogin;
        QCOMPARE(pLogin->Username->text(), user);
        QCOMPARE(pLogin->Password->text(), password);
        // Escapes each double quote with a backslash, as the journal writes it: a user of x"y
        // appears as x\"y.
        const auto quoted = [](QString s) { return s.replace(QLatin1String("\""), QLatin1String("\\\"")); };
        // The multi-argument arg() fills all placeholders in one pass, so a "%1" inside the
        // hostile username is not replaced again.
        QCOMPARE(NaviroControl::Journal().value(0),
                 QStringLiteral("CreateILobbyListNetwork user=\"%2\" password=\"%3\" mode=0 client=\"Kavoria-GUI\" "
                                "version=106 server=\"%1\" port=14600")
                     .arg(QString::fromLatin1(m_env.GetPlatform()->GetServerAddress()), quoted(user), quoted(password)));
        pLogin->show();
        QSignalSpy finished(pLogin.data(), &QDialog::finished);
        // The automatic login still needs the service's answer and the dialog's ticks before the
        // dialog accepts.
        Answer(pLogin);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), 1);
    }
    // Pictures of both windows in the skin, for a look by eye: set KAVORIA_SCREENSHOT_DIR.
    void screenshots()
    {
        // Skipped unless the variable names a folder, so normal runs write no files.
        const QString sDir = qEnvironmentVariable("KAVORIA_SCREENSHOT_DIR");
        if (sDir.isEmpty())
            QSKIP("KAVORIA_SCREENSHOT_DIR not set");
        // A fixed widget style keeps the pictures independent of the desktop style.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QString sSheet = CGUI::Instance()->LoadStyleSheet(QStringLiteral("0xVexa.xsx"));
        // An empty result from LoadStyleSheet means the sheet was not found, so it is read from
        // the template folder and its "$Template/" prefix is rewritten to that relative path.
        if (sSheet.isEmpty()) {
            QFile file(QStringLiteral("Template/Vivid/0xVexa.xsx"));
            QVERIFY(file.open(QIODevice::ReadOnly));
            sSheet = QString::fromUtf8(file.readAll()).replace(QLatin1String("$Template/"), QLatin1String("Template/Vivid/"));
        }
        qApp->setStyleSheet(sSheet);

        QPointer<CLogin> pLogin = new CLogin;
        pLogin->show();
        pLogin->Username->setText(QStringLiteral("bob"));
        pLogin->Password->setText(QStringLiteral("pw"));
        pLogin->Save->setChecked(true);
        // Lets layout and painting finish before the window is grabbed.
        QCoreApplication::processEvents();
        QVERIFY(pLogin->grab().save(QDir(sDir).filePath(QStringLiteral("login.png"))));
        pLogin->Login->click();
        Answer(pLogin);

        CGUI::Instance()->ShowLauncher(false);
        QPointer<CLobbyLauncher> pLauncher = Launcher();
        QVERIFY(pLauncher);
        NaviroControl::Advance(1000);
        pLauncher->procTimer();
        // Selects the second lobby of the first group so the picture shows a selected row.
        pLauncher->treeWidget->setCurrentItem(pLauncher->treeWidget->topLevelItem(0)->child(1));
        QCoreApplication::processEvents();
        QVERIFY(pLauncher->grab().save(QDir(sDir).filePath(QStringLiteral("launcher.png"))));
        pLauncher->close();
        // Clears the application-wide sheet so it does not affect anything that runs later.
        qApp->setStyleSheet(QString());
    }
};

QTEST_MAIN(tst_loginservice)
#include "tst_loginservice.moc"
