// The login dialog against a scripted lobby-list network: success, every refusal,
// saved and automatic login, the update question and leaving.
#include "CFakeNetwork.h"
#include "CFactory.h"
#include "CGUI.h"
#include "ApplySkinLabelColors.h"
#include "CLogin.h"
#include "TestBoxes.h"
#include "IPlatform.h"
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// %1 takes the code as the dialog prints it, which the refusal rows supply.
const QString FIREWALL = QStringLiteral(
    "Network Connection Error. If you have a firewall installed ensure that Kavo lobby software is authorized for "
    "outgoing network access. If the problem still persists try uninstall your firewall. Exiting the firewall "
    "application is not sufficient; the kernel mode driver could still be running and blocking connectivity."
    "\n\nError Code: %1");

// A label of a class of its own keeps its colour.
class CTitleLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
};

} // namespace

// Tests call procLoginTimer by hand in place of the dialog's timer. The checks after each call
// rely on it polling the open fake connection, which runs its queued steps. Some outcomes, such as
// finished, appear only one call after the step that caused them.
class tst_login : public QObject {
    Q_OBJECT
private:
    CFakeNetworkEnvironment* m_pEnv = nullptr;
    IPlatform* Platform() { return m_pEnv->GetPlatform(); }
    // Empty when the key is not stored, since the string starts empty.
    QString Setting(const char* pKey)
    {
        QString s;
        Platform()->GetString("User", pKey, &s);
        return s;
    }
    // What the main loop does at each pass before it opens the dialog.
    void LoadStoredCredentials()
    {
        CGUI::Instance()->SetUsername(Setting("username"), false);
        CGUI::Instance()->SetPassword(Setting("password"), false);
    }
    // The dialog is left shown, so cleanup() deletes it if the test does not.
    CLogin* Attempt(const QString& sUser, const QString& sPassword)
    {
        CLogin* pLogin = new CLogin;
        pLogin->show();
        pLogin->Username->setText(sUser);
        pLogin->Password->setText(sPassword);
        pLogin->Login->click();
        return pLogin;
    }

private slots:
    // One environment serves the whole run; init() clears what each test stored.
    void initTestCase() { m_pEnv = new CFakeNetworkEnvironment; }
    void cleanupTestCase() { delete m_pEnv; }
    void init()
    {
        // Clears stored settings, withholding, the startup code and the in-memory credentials, so
        // no test inherits an automatic login or a saved password.
        m_pEnv->ClearSettings();
        m_pEnv->m_bWithhold = false;
        g_iNetworkStartupError = 0;
        CGUI::Instance()->SetUsername(QString(), false);
        CGUI::Instance()->SetPassword(QString(), false);
    }
    void cleanup()
    {
        CloseBoxes();
        // Deletes any dialog a test left behind. The check below then requires every connection to
        // be released by that leaving.
        for (QWidget* pWidget : QApplication::topLevelWidgets())
            if (qobject_cast<CLogin*>(pWidget))
                delete pWidget;
        QCOMPARE(FakeNetwork().m_aOpen.size(), 0);
    }

    void successEndsWithOne()
    {
        QPointer<CLogin> pLogin = Attempt(QStringLiteral("bob"), QStringLiteral("secret"));
        // The spy records the dialog's result code.
        QSignalSpy finished(pLogin.data(), &QDialog::finished);
        CFakeLobbyList* pConnection = FakeNetwork().Last();
        QVERIFY(pConnection);
        QCOMPARE(pConnection->m_sUser, QStringLiteral("bob"));
        QCOMPARE(pConnection->m_sPassword, QStringLiteral("secret"));
        // These are the fixed values the dialog passes with every lobby-list request.
        QCOMPARE(pConnection->m_iMode, 0);
        QCOMPARE(pConnection->m_sClient, QStringLiteral("Kavoria-GUI"));
        QCOMPARE(pConnection->m_iVersion, 106);
        QCOMPARE(pConnection->m_iPort, 14600);
        QCOMPARE(pConnection->m_sServer, QString::fromLatin1(Platform()->GetServerAddress()));
        QVERIFY(!pLogin->Login->isEnabled());

        // A record with empty group and name carries the messenger server's host and port.
        const LobbyDescriptor im = MakeLobby(QString(), QString(), 0, 0, QStringLiteral("im.example"), 14700);
        pConnection->Queue([](ILobbyListGUI* p) { p->LobbyListEvent(LoginConnectionSuccess); });
        pConnection->Queue([im](ILobbyListGUI* p) { p->FoundLobby(&im); });
        pConnection->Queue([](ILobbyListGUI* p) { p->News("a", "b", 0, "c"); });
        pConnection->Queue([](ILobbyListGUI* p) { p->LobbyListEvent(LLNE_LobbyListFinished); });
        // This tick runs all four queued steps. The messenger server is stored at once, but the
        // dialog is not finished yet.
        pLogin->procLoginTimer();
        QCOMPARE(finished.size(), 0);
        QCOMPARE(CGUI::Instance()->GetImHost(), QStringLiteral("im.example"));
        QCOMPARE(CGUI::Instance()->GetImPort(), 14700);
        pLogin->procLoginTimer(); // the result is acted on at the next tick
        QCOMPARE(finished.size(), 1);
        // Result 1 is what the main loop takes as a successful login.
        QCOMPARE(finished.first().first().toInt(), 1);
        QCOMPARE(FakeNetwork().m_aOpen.size(), 0);
        QVERIFY(m_pEnv->ReadLog().contains(QLatin1String("ending timer loop (m_bConnected=1)")));
    }

    void messengerRecordWithoutPortClearsServer()
    {
        // Old values are planted so the clearing is visible.
        CGUI::Instance()->SetImHost(QStringLiteral("old"));
        CGUI::Instance()->SetImPort(5);
        QPointer<CLogin> pLogin = Attempt(QStringLiteral("bob"), QStringLiteral("secret"));
        // A record with port 0 clears both values instead of taking its host.
        const LobbyDescriptor im = MakeLobby(QString(), QString(), 0, 0, QStringLiteral("ignored"), 0);
        FakeNetwork().Last()->Queue([im](ILobbyListGUI* p) { p->FoundLobby(&im); });
        pLogin->procLoginTimer();
        QCOMPARE(CGUI::Instance()->GetImHost(), QString());
        QCOMPARE(CGUI::Instance()->GetImPort(), 0);
        QVERIFY(m_pEnv->ReadLog().contains(QLatin1String("IM server @ fallback")));
    }

    // Only credential refusals clear the stored automatic login. The texts show the code in hex,
    // right-aligned to eight places, with a minus sign for negative values.
    void refusalShowsTextAndDialogIsUsableAgain_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stopsAutoLogin");
        QTest::newRow("wrong password") << int(ERR_BadPassword)
            << QStringLiteral("Incorrect Username or Password. Note: Both fields are case-sensitive.\n\nError Code: 40000001")
            << true;
        QTest::newRow("account banned") << int(ERR_AccountBanned)
            << QStringLiteral("This account is either permanently or temporarily banned.\n\nError Code: 40000003") << true;
        QTest::newRow("address banned") << int(ERR_AddressBanned)
            << QStringLiteral("Your IP address is permanently banned. You may request an unban 24 hours from the time "
                              "that you were banned.\n\nError Code: 40000004")
            << true;
        QTest::newRow("service") << int(ERR_Service) << FIREWALL.arg(QStringLiteral("40000000")) << false;
        // This pair marks the boundary: 0x10000100 still gets the firewall text, and 0x10000101
        // gets the short one.
        QTest::newRow("just below short text") << 0x10000100 << FIREWALL.arg(QStringLiteral("10000100")) << false;
        QTest::newRow("first short text") << 0x10000101
            << QStringLiteral("Network Connection Error.\n\nError Code: 10000101") << false;
        QTest::newRow("client code") << int(ERR_ConnectionLost)
            << QStringLiteral("Network Connection Error.\n\nError Code: 50000000") << false;
        // 0x80000000 is negative as an int, so it prints as "-80000000". -1 becomes "      -1",
        // and 42 becomes "      2a".
        QTest::newRow("negative") << int(0x80000000u) << FIREWALL.arg(QStringLiteral("-80000000")) << false;
        QTest::newRow("minus one") << -1 << FIREWALL.arg(QStringLiteral("      -1")) << false;
        QTest::newRow("small") << 42 << FIREWALL.arg(QStringLiteral("      2a")) << false;
    }
    void refusalShowsTextAndDialogIsUsableAgain()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QFETCH(bool, stopsAutoLogin);
        // With these stored, the dialog's constructor starts the attempt by itself.
        Platform()->SetBool("User", "AutoLogin", true);
        Platform()->SetBool("User", "Save", true);
        Platform()->SetString("User", "username", "bob");
        Platform()->SetString("User", "password", "secret");
        LoadStoredCredentials();
        QPointer<CLogin> pLogin = new CLogin; // logs in by itself
        pLogin->show();
        QVERIFY(!pLogin->Login->isEnabled());
        CFakeLobbyList* pConnection = FakeNetwork().Last();
        QVERIFY(pConnection);
        QCOMPARE(pConnection->m_sPassword, QStringLiteral("secret"));
        // Two errors in one poll still make one box.
        pConnection->Queue([code](ILobbyListGUI* p) { p->LobbyListError(code); });
        pConnection->Queue([code](ILobbyListGUI* p) { p->LobbyListError(code); });
        pLogin->procLoginTimer();
        const QList<QMessageBox*> aBoxes = VisibleBoxes();
        QCOMPARE(aBoxes.size(), 1);
        QCOMPARE(aBoxes.first()->text(), text);
        QCOMPARE(aBoxes.first()->windowTitle(), QStringLiteral("Login Error"));
        QCOMPARE(aBoxes.first()->parentWidget(), pLogin.data());
        // Credential refusals have written false, while the other codes leave the stored true.
        QCOMPARE(Platform()->GetBool("User", "AutoLogin", true), !stopsAutoLogin);
        // The box stays ticked even when the stored flag was cleared.
        QVERIFY(pLogin->Autologin->isChecked());

        // The next tick ends the attempt: the connection is released, Login is enabled again, and
        // the dialog survives.
        pLogin->procLoginTimer();
        QVERIFY(pLogin);
        QCOMPARE(FakeNetwork().m_aOpen.size(), 0);
        QVERIFY(pLogin->Login->isEnabled());
        CloseBoxes();

        // Usable again: a second attempt writes the box's state back and may succeed.
        pLogin->Login->click();
        QCOMPARE(Platform()->GetBool("User", "AutoLogin", false), true);
        QSignalSpy finished(pLogin.data(), &QDialog::finished);
        FakeNetwork().Last()->Queue([](ILobbyListGUI* p) { p->LobbyListEvent(LLNE_LobbyListFinished); });
        // The first tick runs the finished event, and the second acts on it.
        pLogin->procLoginTimer();
        pLogin->procLoginTimer();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), 1);
    }

    // Credentials refused while Auto Login is ticked, by hand this time: the next start
    // does not try them again on its own.
    void refusalWithAutoLoginTickedByHand_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("stopsAutoLogin");
        QTest::newRow("wrong password") << int(ERR_BadPassword) << true;
        QTest::newRow("account banned") << int(ERR_AccountBanned) << true;
        QTest::newRow("address banned") << int(ERR_AddressBanned) << true;
        QTest::newRow("service") << int(ERR_Service) << false;
    }
    void refusalWithAutoLoginTickedByHand()
    {
        QFETCH(int, code);
        QFETCH(bool, stopsAutoLogin);
        QPointer<CLogin> pLogin = new CLogin;
        pLogin->show();
        pLogin->Username->setText(QStringLiteral("bob"));
        pLogin->Password->setText(QStringLiteral("wrong"));
        pLogin->Autologin->click();
        pLogin->Login->click();
        QCOMPARE(Platform()->GetBool("User", "AutoLogin", false), true);
        FakeNetwork().Last()->Queue([code](ILobbyListGUI* p) { p->LobbyListError(code); });
        pLogin->procLoginTimer();
        pLogin->procLoginTimer();
        // The default of true means only a written false can make the refusal rows pass.
        QCOMPARE(Platform()->GetBool("User", "AutoLogin", true), !stopsAutoLogin);
        CloseBoxes();
    }

    void returnRetriesAfterFailedAttempt_data()
    {
        // The empty row keeps the focus a mouse click left. The others move the focus to the named
        // child.
        QTest::addColumn<QString>("focus");
        // A mouse click gives Login the focus; disabling it hands the focus on.
        QTest::newRow("after a mouse click") << QString();
        QTest::newRow("on Exit") << QStringLiteral("Exit");
        QTest::newRow("in the password") << QStringLiteral("Password");
    }
    void returnRetriesAfterFailedAttempt()
    {
        QFETCH(QString, focus);
        QPointer<CLogin> pLogin = new CLogin;
        pLogin->show();
        // The window must be active for key clicks to reach its focus widget.
        QApplication::setActiveWindow(pLogin);
        QVERIFY(QTest::qWaitForWindowActive(pLogin));
        pLogin->Username->setText(QStringLiteral("bob"));
        pLogin->Password->setText(QStringLiteral("wrong"));
        QSignalSpy finished(pLogin.data(), &QDialog::finished);

        QTest::mouseClick(pLogin->Login, Qt::LeftButton);
        QVERIFY(!pLogin->Login->isEnabled());
        // Return while the attempt runs starts nothing and ends nothing.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Still the single connection the click opened.
        QCOMPARE(FakeNetwork().m_aOpen.size(), 1);
        FakeNetwork().Last()->Queue([](ILobbyListGUI* p) { p->LobbyListError(ERR_BadPassword); });
        // The error shows a box on this tick and ends the attempt on the next.
        pLogin->procLoginTimer();
        pLogin->procLoginTimer();
        CloseBoxes();
        QVERIFY(pLogin->Login->isEnabled());
        if (focus.isEmpty())
            QCOMPARE(pLogin->focusWidget(), pLogin->Login);
        else
            pLogin->findChild<QWidget*>(focus)->setFocus(Qt::TabFocusReason);

        // The key goes where the dialog's focus is once the box has given the activation back.
        const int iCreated = FakeNetwork().m_iCreated;
        QVERIFY(pLogin->focusWidget());
        QTest::keyClick(pLogin->focusWidget(), Qt::Key_Return);
        QVERIFY(pLogin);
        QCOMPARE(finished.size(), 0);
        QVERIFY(pLogin->isVisible());
        // Return started a new attempt with the edits' text instead of accepting or closing the
        // dialog.
        QCOMPARE(FakeNetwork().m_iCreated, iCreated + 1);
        QCOMPARE(FakeNetwork().Last()->m_sPassword, QStringLiteral("wrong"));
        QVERIFY(!pLogin->Login->isEnabled());
    }

    void updateQuestion_data()
    {
        // Only Yes asks for the update. Every answer, including Escape and the close button, ends
        // the dialog with 0.
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("requested");
        QTest::newRow("yes") << QStringLiteral("Yes") << true;
        QTest::newRow("no") << QStringLiteral("No") << false;
        QTest::newRow("Escape") << QStringLiteral("Escape") << false;
        QTest::newRow("close button") << QStringLiteral("close") << false;
    }
    void updateQuestion()
    {
        QFETCH(QString, button);
        QFETCH(bool, requested);
        QPointer<CLogin> pLogin = Attempt(QStringLiteral("bob"), QStringLiteral("secret"));
        QSignalSpy finished(pLogin.data(), &QDialog::finished);
        // An outdated version brings a question instead of the error box.
        FakeNetwork().Last()->Queue([](ILobbyListGUI* p) { p->LobbyListError(ERR_BadVersion); });
        pLogin->procLoginTimer();
        const QList<QMessageBox*> aBoxes = VisibleBoxes();
        QCOMPARE(aBoxes.size(), 1);
        QMessageBox* pBox = aBoxes.first();
        QCOMPARE(pBox->text(), QStringLiteral("Your client version is out of date. Download the update now?"));
        QCOMPARE(pBox->windowTitle(), QStringLiteral("Kavo Login"));
        QCOMPARE(pBox->icon(), QMessageBox::Question);
        QCOMPARE(pBox->buttons().size(), 2);
        QVERIFY(pBox->isModal());
        pLogin->procLoginTimer(); // the attempt is over behind the question
        QCOMPARE(FakeNetwork().m_aOpen.size(), 0);
        QCOMPARE(finished.size(), 0);

        // Counted before and after, because the log collects lines from every earlier test.
        const int iLogBefore = m_pEnv->ReadLog().count(QLatin1String("Update requested"));
        if (button == QLatin1String("Escape"))
            QTest::keyClick(pBox, Qt::Key_Escape);
        else if (button == QLatin1String("close"))
            pBox->close();
        // For the Escape and close rows no button text matches, so this loop clicks nothing.
        for (QAbstractButton* pButton : pBox->buttons())
            if (pButton->text() == button)
                pButton->click();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), 0);
        QCOMPARE(m_pEnv->ReadLog().count(QLatin1String("Update requested")) - iLogBefore, requested ? 1 : 0);
    }

    void networkWithheldShowsStartupCode_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("shown");
        // The startup code is printed as unsigned hex, right-aligned to eight places: 0x80000001
        // gives "80000001", and 5 gives seven spaces and "5".
        QTest::newRow("high bit") << int(0x80000001u) << QStringLiteral("80000001");
        QTest::newRow("small") << 5 << QStringLiteral("       5");
    }
    void networkWithheldShowsStartupCode()
    {
        QFETCH(int, code);
        QFETCH(QString, shown);
        // The environment returns no network, so the click only reports the stored startup code.
        m_pEnv->m_bWithhold = true;
        g_iNetworkStartupError = code;
        const int iCreated = FakeNetwork().m_iCreated;
        QPointer<CLogin> pLogin = Attempt(QStringLiteral("bob"), QStringLiteral("secret"));
        const QList<QMessageBox*> aBoxes = VisibleBoxes();
        QCOMPARE(aBoxes.size(), 1);
        QCOMPARE(aBoxes.first()->text(), QStringLiteral("Network Initialization Error.\n\nError Code: %1").arg(shown));
        QCOMPARE(aBoxes.first()->windowTitle(), QStringLiteral("Login Error"));
        // No connection was made, and Login stays usable.
        QCOMPARE(FakeNetwork().m_iCreated, iCreated);
        QVERIFY(pLogin->Login->isEnabled());
    }

    void passwordStoredOnlyWhenSaving_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("save") << true;
        QTest::newRow("no save") << false;
    }
    void passwordStoredOnlyWhenSaving()
    {
        QFETCH(bool, save);
        // A password saved by an earlier run does not survive a login without saving.
        Platform()->SetString("User", "password", "earlier");
        QPointer<CLogin> pLogin = new CLogin;
        pLogin->Username->setText(QStringLiteral("bob"));
        pLogin->Password->setText(QStringLiteral("secret"));
        pLogin->Save->setChecked(save);
        pLogin->Login->click();
        // The name is stored either way. The password is stored only with Save; otherwise it is
        // written as empty over the earlier one.
        QCOMPARE(Setting("username"), QStringLiteral("bob"));
        QCOMPARE(Setting("password"), save ? QStringLiteral("secret") : QString());
        QCOMPARE(Platform()->GetBool("User", "Save", !save), save);
        // The password the dialog hands on for this run is kept in memory whether or not it is
        // saved.
        QCOMPARE(CGUI::Instance()->GetPassword(), QStringLiteral("secret"));
        QSettings settings;
        QFile file(settings.fileName());
        QVERIFY(file.exists());
        // The settings file must grant no read or write access to group or others.
        QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        // Not even the overwritten earlier password may remain anywhere in the file's text.
        QVERIFY(!QString::fromLatin1(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray())
                     .contains(QLatin1String("earlier")));
        delete pLogin;

        // The next start of the program.
        LoadStoredCredentials();
        pLogin = new CLogin;
        QCOMPARE(pLogin->Save->isChecked(), save);
        QCOMPARE(pLogin->Username->text(), save ? QStringLiteral("bob") : QString());
        QCOMPARE(pLogin->Password->text(), save ? QStringLiteral("secret") : QString());
        // Saving alone never starts an attempt.
        QCOMPARE(FakeNetwork().m_aOpen.size(), 0);
    }

    void automaticLoginAcrossRestart_data()
    {
        QTest::addColumn<bool>("allowed");
        QTest::newRow("allowed") << true;
        QTest::newRow("after a logout") << false;
    }
    void automaticLoginAcrossRestart()
    {
        QFETCH(bool, allowed);
        QPointer<CLogin> pLogin = new CLogin;
        pLogin->Username->setText(QStringLiteral("bob"));
        pLogin->Password->setText(QStringLiteral("secret"));
        pLogin->Save->setChecked(true);
        pLogin->Autologin->setChecked(true);
        // The click stores the name, password and both flags.
        pLogin->Login->click();
        delete pLogin;

        LoadStoredCredentials();
        if (!allowed)
            CGUI::Instance()->Logout(false); // nothing open: only the flags change
        const int iCreated = FakeNetwork().m_iCreated;
        pLogin = new CLogin;
        // The box still shows the stored flag even when no attempt is made.
        QVERIFY(pLogin->Autologin->isChecked());
        QCOMPARE(FakeNetwork().m_iCreated - iCreated, allowed ? 1 : 0);
        if (allowed) {
            QCOMPARE(FakeNetwork().Last()->m_sUser, QStringLiteral("bob"));
            QCOMPARE(FakeNetwork().Last()->m_sPassword, QStringLiteral("secret"));
            QVERIFY(!pLogin->Login->isEnabled());
        } else {
            QVERIFY(pLogin->Login->isEnabled());
        }
        delete pLogin; // leaving during the attempt releases the connection
        QCOMPARE(FakeNetwork().m_aOpen.size(), 0);
        CGUI::Instance()->Logout(true);
    }

    // A start logs in by itself only with a saved login to log in with; Auto Login
    // stands only with Save Login.
    void startFromStoredSettings_data()
    {
        // Only the rows with both flags, a name and a password start an attempt. Non-ASCII and
        // markup characters must reach the connection unchanged.
        QTest::addColumn<bool>("autoLogin");
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("tries");
        QTest::newRow("auto login alone") << true << false << "bob" << QString() << false;
        QTest::newRow("auto login alone, nothing stored") << true << false << QString() << QString() << false;
        QTest::newRow("auto login alone, password left") << true << false << "bob" << "secret" << false;
        QTest::newRow("saved") << true << true << "bob" << "secret" << true;
        QTest::newRow("saved without password") << true << true << "bob" << QString() << false;
        QTest::newRow("saved without name") << true << true << QString() << "secret" << false;
        QTest::newRow("save login alone") << false << true << "bob" << "secret" << false;
        QTest::newRow("non-ASCII") << true << true << QStringLiteral("J\u00fcrgen\u5f20") << QStringLiteral("p\u00e4ss") << true;
        QTest::newRow("hostile") << true << true << QStringLiteral("<b>\"%1\" & 'x'\u202E") << QStringLiteral("%1&<i>") << true;
    }
    void startFromStoredSettings()
    {
        QFETCH(bool, autoLogin);
        QFETCH(bool, save);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, tries);
        Platform()->SetBool("User", "AutoLogin", autoLogin);
        Platform()->SetBool("User", "Save", save);
        // Stored in the local 8-bit encoding, which is how the fake decodes the name and password
        // it is given.
        Platform()->SetString("User", "username", user.toLocal8Bit().constData());
        Platform()->SetString("User", "password", password.toLocal8Bit().constData());
        LoadStoredCredentials();
        const int iCreated = FakeNetwork().m_iCreated;
        QPointer<CLogin> pLogin = new CLogin;
        QCOMPARE(FakeNetwork().m_iCreated - iCreated, tries ? 1 : 0);
        QCOMPARE(pLogin->Login->isEnabled(), !tries);
        QCOMPARE(pLogin->Save->isChecked(), save);
        // Auto Login shows as ticked only together with Save Login.
        QCOMPARE(pLogin->Autologin->isChecked(), autoLogin && save);
        // The name is shown only when Save Login is on, even if one is stored.
        QCOMPARE(pLogin->Username->text(), save ? user : QString());
        if (tries) {
            QCOMPARE(FakeNetwork().Last()->m_sUser, user);
            QCOMPARE(FakeNetwork().Last()->m_sPassword, password);
        }
        // What was stored is still there, whatever the start did.
        QCOMPARE(Setting("username"), user);
        QCOMPARE(Platform()->GetBool("User", "AutoLogin", !autoLogin), autoLogin);
        delete pLogin;
    }

    void autoLoginGoesWithSaveLogin_data()
    {
        // Each character of clicks is one click on the box it names, in order.
        QTest::addColumn<bool>("stored");  // both ticked at the start
        QTest::addColumn<QString>("clicks"); // A: Auto Login, S: Save Login
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("autoLogin");
        QTest::newRow("auto login ticks save") << false << "A" << true << true;
        QTest::newRow("save alone") << false << "S" << true << false;
        QTest::newRow("unticking save unticks auto login") << true << "S" << false << false;
        QTest::newRow("unticking auto login keeps save") << true << "A" << true << false;
        QTest::newRow("save back on leaves auto login off") << true << "SS" << true << false;
    }
    void autoLoginGoesWithSaveLogin()
    {
        QFETCH(bool, stored);
        QFETCH(QString, clicks);
        QFETCH(bool, save);
        QFETCH(bool, autoLogin);
        Platform()->SetBool("User", "Save", stored);
        Platform()->SetBool("User", "AutoLogin", stored);
        CGUI::Instance()->Logout(false); // no attempt of its own: only the boxes count
        CLogin login;
        login.show();
        QCOMPARE(login.Autologin->isChecked(), stored);
        // For example, "SS" unticks Save Login, which also unticks Auto Login, then ticks Save
        // Login again alone.
        for (QChar c : clicks)
            (c == u'A' ? login.Autologin : login.Save)->click();
        QCOMPARE(login.Save->isChecked(), save);
        QCOMPARE(login.Autologin->isChecked(), autoLogin);
        login.Username->setText(QStringLiteral("bob"));
        login.Password->setText(QStringLiteral("secret"));
        login.Login->click();
        // The click on Login writes both boxes to the settings. The defaults are the opposite
        // values, so only a real write passes.
        QCOMPARE(Platform()->GetBool("User", "Save", !save), save);
        QCOMPARE(Platform()->GetBool("User", "AutoLogin", !autoLogin), autoLogin);
        CGUI::Instance()->Logout(true);
    }

    void emptyEditsKeepStoredCredentials()
    {
        // In-memory credentials are set and the edits are left empty.
        CGUI::Instance()->SetUsername(QStringLiteral("kept"), false);
        CGUI::Instance()->SetPassword(QStringLiteral("kept-pw"), false);
        QPointer<CLogin> pLogin = new CLogin;
        // The empty edits go to the network as empty strings, while the stored name and password
        // stay as they were.
        pLogin->Login->click();
        QCOMPARE(CGUI::Instance()->GetUsername(), QStringLiteral("kept"));
        QCOMPARE(CGUI::Instance()->GetPassword(), QStringLiteral("kept-pw"));
        QCOMPARE(FakeNetwork().Last()->m_sUser, QString());
        QCOMPARE(FakeNetwork().Last()->m_sPassword, QString());
        delete pLogin;
    }

    void editsHoldAtMostThirtyCharacters()
    {
        CLogin login;
        login.show();
        // 35 characters are typed and only 30 are kept.
        QTest::keyClicks(login.Username, QString(35, QLatin1Char('u')));
        QTest::keyClicks(login.Password, QStringLiteral("p"));
        QCOMPARE(login.Username->text().size(), 30);
        QCOMPARE(login.Password->text(), QStringLiteral("p"));
        QCOMPARE(login.Password->echoMode(), QLineEdit::Password);
    }

    void exitEndsTheModalRun()
    {
        // As the main loop runs it: on the stack, so the run must not delete the dialog.
        CLogin login;
        // The single shot fires only once exec's own event loop runs.
        QTimer::singleShot(0, &login, [&login] { login.Exit->click(); });
        QCOMPARE(login.exec(), 0);
        QVERIFY(!login.isVisible());
    }

    void modalRunEndsWithOneOnSuccess()
    {
        QPointer<CLogin> pLogin = new CLogin;
        // The single shot runs inside exec. The test makes no ticks itself, so exec returns only
        // after the dialog's own ticks handle the queued event.
        QTimer::singleShot(0, pLogin, [pLogin] {
            pLogin->Username->setText(QStringLiteral("bob"));
            pLogin->Login->click();
            FakeNetwork().Last()->Queue([](ILobbyListGUI* p) { p->LobbyListEvent(LLNE_LobbyListFinished); });
        });
        QCOMPARE(pLogin->exec(), 1);
        // Ending the modal run must not have deleted the dialog.
        QVERIFY(pLogin);
        delete pLogin;
        QCOMPARE(FakeNetwork().m_aOpen.size(), 0);
    }
    void plainLabelsTakeTheSkinColour()
    {
        // The skin colour must be valid and differ from the default, or the checks below would
        // prove nothing.
        const QColor skinColor = CGUI::Instance()->GetStyleColor(QStringLiteral("QLabel"), QStringLiteral("color"));
        const QString sSkinColor = CGUI::Instance()->GetStyle(QStringLiteral("QLabel"), QStringLiteral("color"));
        QVERIFY(skinColor.isValid());
        const QColor defaultColor = QLabel().palette().color(QPalette::WindowText);
        QVERIFY(skinColor != defaultColor);

        QWidget window;
        QLabel* pPlain = new QLabel(QStringLiteral("plain"), &window);
        QWidget* pPanel = new QWidget(&window);
        QLabel* pNested = new QLabel(QStringLiteral("nested"), pPanel);
        QLabel* pOwn = new QLabel(QStringLiteral("own"), &window);
        // A label with its own palette must keep red.
        QPalette red = pOwn->palette();
        red.setColor(QPalette::WindowText, Qt::red);
        pOwn->setPalette(red);
        // A QLabel subclass must keep the default colour and get no style sheet.
        CTitleLabel* pTitle = new CTitleLabel(QStringLiteral("title"), &window);
        ApplySkinLabelColors(&window);

        // The plain label and the one nested in a panel both get the skin colour in their palette
        // and as a style sheet.
        for (QLabel* pLabel : {pPlain, pNested}) {
            QCOMPARE(pLabel->palette().color(QPalette::WindowText), skinColor);
            QCOMPARE(pLabel->styleSheet(), QStringLiteral("color: %1").arg(sSkinColor));
        }
        QCOMPARE(pOwn->palette().color(QPalette::WindowText), QColor(Qt::red));
        QVERIFY(pOwn->styleSheet().isEmpty());
        QCOMPARE(pTitle->palette().color(QPalette::WindowText), defaultColor);
        QVERIFY(pTitle->styleSheet().isEmpty());

        // A new CLogin has already applied the skin colour to its plain labels.
        CLogin login;
        QCOMPARE(login.lblUsername->palette().color(QPalette::WindowText), skinColor);
        QCOMPARE(login.lblPassword->styleSheet(), QStringLiteral("color: %1").arg(sSkinColor));
    }
};

QTEST_MAIN(tst_login)
#include "tst_login.moc"
