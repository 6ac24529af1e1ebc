// Muting: the boxes that tell the user of his own mute, the lobby's silence with the
// Send buttons, and the staff's Admin menu.
#include "CClock.h"
#include "CGUI.h"
#include "CLobby.h"
#include "FieldText.h"
#include "CTestEnvironment.h"
#include "CLobbySuite.h"
#include "LobbyTestWorld.h"
#include "TestBoxes.h"
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

using namespace LobbyTest;

namespace {

// The scenario handed to the suite base: a Cards lobby holding two quiet players, Ann and Mod with
// access 2, plus a second Strategy lobby. adminMenu and localArrival append an account line to it
// to set the user's own access and clan.
const QString MUTE_WORLD = QStringLiteral(
    "logindelay 100\n"
    "simulate 0\n"
    "lobby name=\"Room 1\" group=\"Cards\" host=h port=99 rooms=8 perroom=4 gid=lobbygame mode=1\n"
    "player name=Ann quiet=1\n"
    "player name=Mod access=2 quiet=1\n"
    "lobby name=\"Front\" group=\"Strategy\" host=h port=98 rooms=10 mode=2\n");

// Turns the All, Lobby and Clan Send buttons, in that order, into their captions, adding " (off)"
// to any disabled one, so one QStringList compare checks both text and enabled state; a muted user
// yields "Muted (off)" three times.
QStringList SendButtons(CLobby* pLobby)
{
    QStringList aButtons;
    for (QPushButton* pSend : {pLobby->Send_All, pLobby->Send_Lobby, pLobby->Send_Clan})
        aButtons << QStringLiteral("%1%2").arg(pSend->text(), pSend->isEnabled() ? QString() : QStringLiteral(" (off)"));
    return aButtons;
}

} // namespace

class tst_lobbymute : public CLobbySuite {
    Q_OBJECT
public:
    tst_lobbymute() : CLobbySuite(MUTE_WORLD) {}

private:
    // Joins the Cards lobby and ticks the clock 200 before handing it back. Every test in this
    // class opens its lobby through this helper.
    CLobby* OpenConnected()
    {
        CLobby* pLobby = Join(Cards());
        Tick(200);
        return pLobby;
    }

private slots:

    // Each row gives the arguments for Muted and the exact box text expected. The hostile and
    // non-ASCII reasons check that the reason appears literally, with no %-substitution and no
    // markup.
    void mutedBoxes_data()
    {
        QTest::addColumn<bool>("state");
        QTest::addColumn<QString>("by");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("automatic") << true << "" << "" << 60 << "You have been muted automatically for 60 seconds.";
        QTest::newRow("automatic, reason") << true << "" << "flood" << 60
                                           << "You have been muted automatically for 60 seconds [Reason: flood].";
        QTest::newRow("by staff") << true << "Mod" << "flood" << 120 << "You have been muted by %Mod for 120 seconds [Reason: flood].";
        QTest::newRow("by staff, hostile reason") << true << "Mod" << "<b>%1</b> & \"%3\"" << 5
                                                  << "You have been muted by %Mod for 5 seconds [Reason: <b>%1</b> & \"%3\"].";
        QTest::newRow("by staff, non-ASCII reason") << true << "Mod" << QString::fromUtf8("Grüße ✓") << 5
                                                    << QString::fromUtf8("You have been muted by %Mod for 5 seconds [Reason: Grüße ✓].");
        QTest::newRow("by someone gone") << true << "-" << "" << 5 << "You have been muted by a moderator for 5 seconds.";
        QTest::newRow("time elapsed") << false << "" << "flood" << 0 << "Player mute time has elapsed.";
        QTest::newRow("unmuted by staff") << false << "Mod" << "flood" << 0 << "You have been unmuted by %Mod.";
    }
    void mutedBoxes()
    {
        QFETCH(bool, state);
        QFETCH(QString, by);
        QFETCH(QString, reason);
        QFETCH(int, seconds);
        QFETCH(QString, text);
        CLobby* pLobby = OpenConnected();
        // Maps "by" to an id. Empty gives -1, the automatic rows. "-" gives 4242, which the "by
        // someone gone" row expects to be reported as "a moderator". Any other name is looked up
        // among the lobby's players, so "Mod" resolves to the scenario's player.
        const int iBy = by.isEmpty() ? -1 : by == QLatin1String("-") ? 4242 : pLobby->FindPlayerId(by);
        // The reason goes in as a local 8-bit C string, and the non-ASCII row expects it back
        // unchanged in the box.
        pLobby->Muted(state, reason.toLocal8Bit().constData(), seconds, iBy);
        // Exactly one box must be showing, with plain text format, so the hostile row's tags are
        // shown verbatim, and with the fixed title; the lobby window stays visible behind it.
        const QList<QMessageBox*> aBoxes = VisibleBoxes();
        QCOMPARE(aBoxes.size(), 1);
        QCOMPARE(aBoxes.first()->text(), text);
        QCOMPARE(aBoxes.first()->textFormat(), Qt::PlainText);
        QCOMPARE(aBoxes.first()->windowTitle(), QStringLiteral("Lobby Message"));
        QVERIFY(pLobby->isVisible());
        // The buttons follow the player's own field, not this box; the user has no clan, so its tab is off.
        QCOMPARE(SendButtons(pLobby), QStringList({"Send", "Send", "Send (off)"}));
    }

    // Per the row names, access 1 and 2 are staff who may still speak in a silenced lobby. A
    // personal mute turns every button to "Muted (off)", even for an administrator in a silenced
    // lobby.
    void silencedLobby_data()
    {
        QTest::addColumn<int>("access");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<bool>("silenced");
        QTest::addColumn<QStringList>("buttons");
        // The user has no clan: the Clan tab, with its button, is off whatever the mute.
        const QStringList aOn = {"Send", "Send", "Send (off)"};
        const QStringList aOff = {"Muted (off)", "Muted (off)", "Muted (off)"};
        QTest::newRow("player, open") << 0 << false << false << aOn;
        QTest::newRow("player, silenced") << 0 << false << true << aOff;
        QTest::newRow("administrator, silenced") << 1 << false << true << aOn;
        QTest::newRow("moderator, silenced") << 2 << false << true << aOn;
        QTest::newRow("muted player, open") << 0 << true << false << aOff;
        QTest::newRow("muted administrator, silenced") << 1 << true << true << aOff;
    }
    void silencedLobby()
    {
        QFETCH(int, access);
        QFETCH(bool, muted);
        QFETCH(bool, silenced);
        QFETCH(QStringList, buttons);
        CLobby* pLobby = OpenConnected();
        // Access and mute are set straight on the local record before LobbyState, so the buttons
        // compared afterwards are derived from these values.
        pLobby->GetLocalPlayer()->access = access;
        pLobby->GetLocalPlayer()->muted = muted;
        pLobby->LobbyState(silenced);
        QCOMPARE(SendButtons(pLobby), buttons);
        // The Send_Sys button stays disabled in every row, whatever the access or lobby state.
        QVERIFY(!pLobby->Send_Sys->isEnabled());
        // IsLocalPlayerMuted must agree with the buttons: true exactly when the first caption
        // reads "Muted (off)". That covers a personal mute and a plain player in a silenced lobby,
        // but not staff in a silenced lobby.
        QCOMPARE(pLobby->IsLocalPlayerMuted(), buttons.first() == QLatin1String("Muted (off)"));
    }

    void silenceLines()
    {
        CLobby* pLobby = OpenConnected();
        // The notice is written to the system pane and mirrored in the All pane, while the Lobby
        // pane stays empty.
        pLobby->LobbyState(true);
        QCOMPARE(pLobby->Chat_Sys->toPlainText(), QStringLiteral("<Lobby chat has been silenced -- only administrators may speak now>"));
        QCOMPARE(pLobby->Chat_All->toPlainText(), pLobby->Chat_Sys->toPlainText());
        QVERIFY(pLobby->Chat_Lobby->toPlainText().isEmpty());
        // Clearing between steps lets each comparison see only the newest notice.
        pLobby->Chat_Sys->clear();
        pLobby->LobbyState(false);
        QCOMPARE(pLobby->Chat_Sys->toPlainText(), QStringLiteral("<Lobby chat has resumed>"));
        // Another field announces the state that stands.
        pLobby->Chat_Sys->clear();
        pLobby->LobbyField(4, 1);
        QCOMPARE(pLobby->Chat_Sys->toPlainText(), QStringLiteral("<Lobby chat has resumed>"));
        // No clear precedes this call, so the silenced line is expected on a new line after the
        // resumed one.
        pLobby->LobbyField(0, 1);
        QCOMPARE(pLobby->Chat_Sys->toPlainText(),
                 QStringLiteral("<Lobby chat has resumed>\n<Lobby chat has been silenced -- only administrators may speak now>"));
    }

    // In these rows any access of 1 or more gets the menu, and 0 gets none.
    void adminMenu_data()
    {
        QTest::addColumn<int>("access");
        QTest::addColumn<bool>("menu");
        QTest::newRow("player") << 0 << false;
        QTest::newRow("administrator") << 1 << true;
        QTest::newRow("moderator") << 2 << true;
        QTest::newRow("plus moderator") << 3 << true;
    }
    void adminMenu()
    {
        QFETCH(int, access);
        QFETCH(bool, menu);
        // The user's account carries his access; the menu comes with his own record.
        QVERIFY(NaviroControl::LoadScenario(MUTE_WORLD + QStringLiteral("account name=bob access=%1\n").arg(access)));
        CLobby* pLobby = OpenConnected();
        QCOMPARE(pLobby->GetLocalPlayer()->access, access);
        // A second arrival of the local record adds nothing.
        pLobby->SetupAdminMenu();
        const QList<QAction*> aMenus = pLobby->menubar->actions();
        QList<QMenu*> aAdmin;
        for (QAction* pAction : aMenus) {
            if (pAction->menu() && pAction->menu()->objectName() == QLatin1String("menuAdmin"))
                aAdmin << pAction->menu();
        }
        QCOMPARE(aAdmin.size(), menu ? 1 : 0);
        if (!menu)
            return;
        QCOMPARE(aAdmin.first()->title(), QStringLiteral("Admin"));
        // The Admin menu must sit directly before Help: its index in the menubar plus one equals
        // Help's index.
        QCOMPARE(aMenus.indexOf(aAdmin.first()->menuAction()) + 1, aMenus.indexOf(pLobby->menuHelp->menuAction()));
        QCOMPARE(aAdmin.first()->actions().size(), 1);
        QAction* pMute = aAdmin.first()->actions().first();
        QCOMPARE(pMute->text(), QStringLiteral("Mute Lobby"));
        QCOMPARE(pMute->shortcut(), QKeySequence(QStringLiteral("Ctrl+M")));
        QVERIFY(pMute->isCheckable());
        QVERIFY(!pMute->isChecked());
        // Clearing the journal lets the filter see only the request sent by this trigger.
        NaviroControl::ClearJournal();
        pMute->trigger();
        // The check mark waits for the service's answer.
        QCOMPARE(NaviroControl::Journal().filter(QStringLiteral("Lobby.MuteLobby")), QStringList{"Lobby.MuteLobby on=1"});
        // After LobbyState(true) the action is checked, and the next trigger is expected to
        // request on=0; LobbyState(false) then clears the check.
        pLobby->LobbyState(true);
        QVERIFY(pMute->isChecked());
        NaviroControl::ClearJournal();
        pMute->trigger();
        QCOMPARE(NaviroControl::Journal().filter(QStringLiteral("Lobby.MuteLobby")), QStringList{"Lobby.MuteLobby on=0"});
        pLobby->LobbyState(false);
        QVERIFY(!pMute->isChecked());
    }

    // The user's own arrival: the Clan tab is off when he has no clan, and the Admin
    // menu is considered then, once, whatever his access.
    void localArrival_data()
    {
        QTest::addColumn<QString>("clan");
        QTest::addColumn<int>("access");
        QTest::addColumn<bool>("clanTab");
        QTest::addColumn<bool>("menu");
        QTest::newRow("no clan, player") << "" << 0 << false << false;
        QTest::newRow("no clan, moderator") << "" << 2 << false << true;
        QTest::newRow("clan, player") << "[X]" << 0 << true << false;
        QTest::newRow("clan, administrator") << "[X]" << 1 << true << true;
        QTest::newRow("non-ASCII clan") << QString::fromUtf8("Über") << 0 << true << false;
        QTest::newRow("hostile clan") << "<b>\\\"%1&" << 0 << true << false;
    }
    void localArrival()
    {
        QFETCH(QString, clan);
        QFETCH(int, access);
        QFETCH(bool, clanTab);
        QFETCH(bool, menu);
        // Without a clan the account line omits the clan key. Otherwise the clan is quoted, so the
        // hostile row's backslash-quote sits inside the quotes.
        const QString sAccount = clan.isEmpty() ? QStringLiteral("account name=bob access=%1\n").arg(access)
                                                : QStringLiteral("account name=bob access=%1 clan=\"%2\"\n").arg(QString::number(access), clan);
        QVERIFY(NaviroControl::LoadScenario(MUTE_WORLD + sAccount));
        CLobby* pLobby = OpenConnected();
        // The clan read back equals the given string with each backslash-quote turned into a bare
        // quote. The hostile row's <b>\"%1& therefore comes back as <b>"%1&.
        QCOMPARE(FieldText::Read(pLobby->GetLocalPlayer()->clanTag), QString(clan).replace(QStringLiteral("\\\""), QStringLiteral("\"")));
        // The third tab and the Clan Send button both follow whether a clan is set, while Send_All
        // is on in every row.
        QCOMPARE(pLobby->ChatTab->isTabEnabled(2), clanTab);
        QCOMPARE(pLobby->Send_Clan->isEnabled(), clanTab);
        QCOMPARE(pLobby->Send_All->isEnabled(), true);
        // Counts menus whose object name is menuAdmin, so a duplicate would show as 2 rather than
        // passing unnoticed.
        auto AdminMenus = [pLobby] {
            int iCount = 0;
            for (QAction* pAction : pLobby->menubar->actions())
                iCount += pAction->menu() && pAction->menu()->objectName() == QLatin1String("menuAdmin");
            return iCount;
        };
        // Present from the arrival on, without being asked again.
        QCOMPARE(AdminMenus(), menu ? 1 : 0);
        // Considered once: a later change of access or a second look adds nothing.
        pLobby->GetLocalPlayer()->access = 1;
        pLobby->SetupAdminMenu();
        QCOMPARE(AdminMenus(), menu ? 1 : 0);
    }
};

// QTEST_MAIN supplies main and runs each private slot, including every data row. The moc include
// is needed because this .cpp declares a Q_OBJECT class.
QTEST_MAIN(tst_lobbymute)
#include "tst_lobbymute.moc"
