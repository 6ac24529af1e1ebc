// The game settings dialog: its ranges and how it fills, the record it sends on Save
// (as the service's journal shows it), the room defaults it stores, and staff opening it
// from the lobby's game list.
#include "CClock.h"
#include "CGUI.h"
#include "CGameRoom.h"
#include "CGameSettings.h"
#include "CLobby.h"
#include "CTestEnvironment.h"
#include "IPlatform.h"
#include "CLobbySuite.h"
#include "LobbyTestWorld.h"
#include "OwnedAnswer.h"
#include "TestBoxes.h"
#include "AddFriendDlg.h"
#include "AddFriendToGroupDlg.h"
#include "MoveFriendDlg.h"
#include "NewGroupDlg.h"
#include "PrivateChatDlg.h"
#include "RenameGroupDlg.h"
#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <memory>

using namespace LobbyTest;

namespace {

// The simulated world every test starts from: one lobby (rated, no anti-cheat, eight per room),
// two quiet players, and room 0 with a title, the description "first", a maximum of 4 and both
// players as members. staffFromGameList expects exactly room 0's title, description and maximum in
// the record it sends.
const QString SETTINGS_WORLD = QStringLiteral(
    "logindelay 100\n"
    "simulate 0\n"
    "lobby name=\"Room 1\" group=\"Cards\" host=h port=99 rooms=8 perroom=8 rated=1 anticheat=0 gid=lobbygame mode=1\n"
    "player name=Ann quiet=1\n"
    "player name=Bob quiet=1\n"
    "room number=0 title=\"Ann's table\" description=\"first\" max=4 members=Ann,Bob\n");

// Builds a game record with only the fields the tests vary; everything else is zeroed first, so
// rated, clanOnly, antiCheat and state start at 0 unless a test sets them afterwards.
GameDesc Desc(const QString& sTitle, const QString& sDescription, const QString& sPassword, int iMax)
{
    GameDesc desc = {};
    FieldText::Write(desc.title, sTitle);
    FieldText::Write(desc.description, sDescription);
    FieldText::Write(desc.password, sPassword);
    // hasPassword follows the password text alone: an empty password gives 0, any text gives 1.
    desc.hasPassword = sPassword.isEmpty() ? 0 : 1;
    desc.maxPlayers = iMax;
    return desc;
}

// Puts text in double quotes the way the journal shows it, so an expected line can be compared
// string for string.
QString Quoted(const QString& sText)
{
    QString s = sText;
    // Backslashes are doubled before quotes and newlines are escaped, because those escapes add
    // backslashes that must not be doubled again. For example, a"b\c becomes "a\"b\\c" and a
    // newline becomes \n.
    s.replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\"")).replace(u'\n', QLatin1String("\\n"));
    return u'"' + s + u'"';
}

// The journal line of the record the service received.
QString UpdateLine(int iGame, const QString& sTitle, const QString& sDescription, const QString& sPassword, int iMax,
                   int iClanOnly, int iState, int iAntiCheat, int iRated)
{
    // The multi-argument arg() fills every placeholder in a single pass, so a title such as "%1"
    // from the hostile rows is not replaced again. The numbers are turned into strings first
    // because that overload takes only strings.
    return QStringLiteral("Lobby.UpdateGame game=%1 title=%2 description=%3 password=%4 max=%5 clanonly=%6 state=%7 "
                          "anticheat=%8 rated=%9")
        .arg(QString::number(iGame), Quoted(sTitle), Quoted(sDescription), Quoted(sPassword), QString::number(iMax),
             QString::number(iClanOnly), QString::number(iState), QString::number(iAntiCheat), QString::number(iRated));
}

QStringList Updates()
{
    // Keeps only the journal's UpdateGame lines, so other traffic during a test does not affect
    // the comparisons; tests clear the journal just before the step they check.
    return NaviroControl::Journal().filter(QRegularExpression(QStringLiteral("^Lobby\\.UpdateGame")));
}

} // namespace

class tst_gamesettings : public CLobbySuite {
    Q_OBJECT
public:
    // Every test in the suite runs against SETTINGS_WORLD.
    tst_gamesettings() : CLobbySuite(SETTINGS_WORLD) {}

private:
    // Starts from the lobby record returned by Cards() and overrides only the room size and the
    // rated and anti-cheat flags, which decide the spin box maximum and whether the Rated and
    // AntiCheat boxes are enabled.
    static LobbyDescriptor Lobby(int iPerRoom = 8, bool bRated = true, bool bAntiCheat = false)
    {
        LobbyDescriptor record = Cards();
        record.playersPerRoom = iPerRoom;
        record.rated = bRated;
        record.antiCheat = bAntiCheat;
        return record;
    }
    // Joins the lobby, then advances the clock by 200 ticks before returning, so the tests work
    // with a lobby that has already had time to connect.
    CLobby* OpenConnected(const LobbyDescriptor& record = Lobby())
    {
        CLobby* pLobby = Join(record);
        Tick(200);
        return pLobby;
    }
    IPlatform* Platform() { return m_env.GetPlatform(); }
    // Every "Room" default of this user and lobby that exists, by field.
    QStringList StoredFields(CLobby* pLobby)
    {
        QStringList aFields;
        for (const char* pField : {"GameSettings", "GameTitle", "GameDescription", "GamePassword", "GamePop",
                                   "GameClanOnly", "GameRated", "GameAntiCheat"})
            if (Platform()->Contains("Room", pLobby->RoomSettingKey(QLatin1String(pField)).toLocal8Bit().constData()))
                aFields << QLatin1String(pField);
        return aFields;
    }

private slots:

    // A player chooses up to the lobby's room size, staff up to 100; a larger record
    // shows the maximum.
    void populationRange_data()
    {
        QTest::addColumn<int>("access");
        QTest::addColumn<int>("perRoom");
        QTest::addColumn<int>("recordMax");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("shown");
        // Access 0 is a player, limited to the lobby's room size; access 1 to 3 are staff, limited
        // to 100.
        QTest::newRow("player") << 0 << 8 << 4 << 8 << 4;
        QTest::newRow("player, record above the room size") << 0 << 8 << 50 << 8 << 8;
        // A record maximum of 0 shows 1, because the box's minimum is 1 and the spin box clamps
        // values to its range.
        QTest::newRow("player, record of none") << 0 << 8 << 0 << 8 << 1;
        // With a room size of 0, the expected maximum is still 1, never below the minimum of 1. So
        // the record's 4 shows as 1.
        QTest::newRow("player, lobby of no room size") << 0 << 0 << 4 << 1 << 1;
        QTest::newRow("administrator") << 1 << 8 << 50 << 100 << 50;
        // A moderator's record of 500 is clamped to the staff maximum, so the box shows 100.
        QTest::newRow("moderator") << 2 << 8 << 500 << 100 << 100;
        QTest::newRow("third staff level") << 3 << 4 << 4 << 100 << 4;
    }
    void populationRange()
    {
        QFETCH(int, access);
        QFETCH(int, perRoom);
        QFETCH(int, recordMax);
        QFETCH(int, maximum);
        QFETCH(int, shown);
        CLobby* pLobby = OpenConnected(Lobby(perRoom));
        pLobby->GetLocalPlayer()->access = access;
        const GameDesc desc = Desc(QStringLiteral("t"), QString(), QString(), recordMax);
        // The dialog lives on the stack here. Turning off delete-on-close keeps Save from deleting
        // an object the stack frame still owns.
        CGameSettings dialog(pLobby, 0, &desc, nullptr, pLobby);
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(dialog.sbGamePop->minimum(), 1);
        QCOMPARE(dialog.sbGamePop->maximum(), maximum);
        QCOMPARE(dialog.sbGamePop->value(), shown);

        // Save sends what the box shows.
        NaviroControl::ClearJournal();
        dialog.Save();
        QCOMPARE(Updates().size(), 1);
        // The surrounding spaces make the match exact, so a shown value of 1 cannot match max=10.
        QVERIFY2(Updates().first().contains(QStringLiteral(" max=%1 ").arg(shown)), qPrintable(Updates().first()));
    }

    void fill()
    {
        CLobby* pLobby = OpenConnected(Lobby(8, true, false));
        // The title holds markup and an ampersand, which must show in the line edit as literal
        // text.
        GameDesc desc = Desc(QString::fromUtf8("Tisch für <b>&vier</b>"), QStringLiteral("<b>bold?</b>\nline two"),
                             QStringLiteral("pw"), 3);
        desc.rated = 1;
        desc.clanOnly = 1;
        desc.antiCheat = 1;
        CGameSettings dialog(pLobby, 0, &desc, nullptr, pLobby);
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Game Settings"));
        QCOMPARE(dialog.leGameTitle->text(), QString::fromUtf8("Tisch für <b>&vier</b>"));
        // The password box shows its text in plain form (Normal echo mode), not masked.
        QCOMPARE(dialog.lePassword->echoMode(), QLineEdit::Normal);
        QCOMPARE(dialog.lePassword->text(), QStringLiteral("pw"));
        // Markup in a description is its text.
        QCOMPARE(dialog.teGameDescription->toPlainText(), QStringLiteral("<b>bold?</b>\nline two"));
        QCOMPARE(dialog.sbGamePop->value(), 3);
        QVERIFY(dialog.Rated->isChecked());
        QVERIFY(dialog.Rated->isEnabled());
        QVERIFY(dialog.ClanOnly->isChecked());
        // A lobby without anti-cheat: the box is off but keeps the record's state.
        QVERIFY(dialog.AntiCheat->isChecked());
        QVERIFY(!dialog.AntiCheat->isEnabled());
        // The Rated tooltip is compared word for word, markup included.
        QCOMPARE(dialog.Rated->toolTip(), QStringLiteral("<b>Results of the game are reported to the Server</b>"));
        // Tab leaves the description as it leaves every other field, and types nothing into it.
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        dialog.teGameDescription->setFocus();
        // By default a QTextEdit takes Tab as a typed character. The checks that follow show the
        // description gives up focus instead and its text stays unchanged.
        QTest::keyClick(dialog.teGameDescription, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() && QApplication::focusWidget() != dialog.teGameDescription);
        // Backtab from whichever widget took focus must land back on the description, so Tab and
        // Backtab are symmetric here.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog.teGameDescription));
        QCOMPARE(dialog.teGameDescription->toPlainText(), QStringLiteral("<b>bold?</b>\nline two"));
    }

    // Opened from the lobby (no room): the record for the game is sent with the field cuts,
    // and nothing is stored.
    void saveFromLobby_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("sentTitle");
        QTest::addColumn<QString>("sentDescription");
        QTest::addColumn<QString>("sentPassword");
        QTest::newRow("plain") << "My game" << "come in" << "" << "My game" << "come in" << "";
        // Non-ASCII text, multi-line text included, passes through unchanged when it fits.
        QTest::newRow("non-ASCII") << QString::fromUtf8("Grüße ✓ 😀") << QString::fromUtf8("Ünïcødé\nzweite Zeile")
                                   << QString::fromUtf8("pässwort") << QString::fromUtf8("Grüße ✓ 😀")
                                   << QString::fromUtf8("Ünïcødé\nzweite Zeile") << QString::fromUtf8("pässwort");
        // Markup, format specifiers and entities are sent as typed; the record and the journal
        // carry them as text.
        QTest::newRow("hostile") << "<b>%1 & \"q\"</b>" << "<b>bold</b> <a href=x>%s</a> &amp;" << "%n&<"
                                 << "<b>%1 & \"q\"</b>" << "<b>bold</b> <a href=x>%s</a> &amp;" << "%n&<";
        // A field keeps one unit fewer than its length suggests (31 of 32 for the title, 19 of 20
        // for the password, 255 for the description), matching the counts in
        // boxesTakeWhatTheirFieldKeeps.
        QTest::newRow("32-character title") << QString(32, u't') << "d" << "" << QString(31, u't') << "d" << "";
        QTest::newRow("20-character password") << "t" << "d" << QString(20, u'p') << "t" << "d" << QString(19, u'p');
        QTest::newRow("long description") << "t" << QString(300, u'd') << "" << "t" << QString(255, u'd') << "";
        // A pair that would end in the last unit is left out whole.
        QTest::newRow("pair at the title's end") << QString(30, u't') + QString::fromUtf8("😀") << "d" << ""
                                                 << QString(30, u't') << "d" << "";
    }
    void saveFromLobby()
    {
        QFETCH(QString, title);
        QFETCH(QString, description);
        QFETCH(QString, password);
        QFETCH(QString, sentTitle);
        QFETCH(QString, sentDescription);
        QFETCH(QString, sentPassword);
        CLobby* pLobby = OpenConnected();
        // The local player is made staff (access 1) before the dialog opens.
        pLobby->GetLocalPlayer()->access = 1;
        QVERIFY(pLobby->HasGame(0));
        const GameDesc desc = pLobby->GetGame(0);
        // Held in a QPointer because the dialog deletes itself when it closes; the pointer turns
        // null when that happens instead of dangling.
        QPointer<CGameSettings> pDialog = new CGameSettings(pLobby, 0, &desc, nullptr, pLobby);
        pDialog->leGameTitle->setText(title);
        pDialog->teGameDescription->setPlainText(description);
        pDialog->lePassword->setText(password);
        // The spin box is set to 6 and ClanOnly is checked; both appear in the expected record as
        // max=6 and clanonly=1.
        pDialog->sbGamePop->setValue(6);
        pDialog->ClanOnly->setChecked(true);
        // The cut is already made by the box when the text is set, not later at Save.
        QCOMPARE(pDialog->leGameTitle->text(), sentTitle);
        NaviroControl::ClearJournal();
        QSignalSpy finished(pDialog.data(), &QDialog::finished);
        // Clicking Save must close the dialog exactly once, with result code 0.
        pDialog->pbSave->click();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), 0);
        // State 0, anti-cheat 0 and rated 1 come from game 0's record in the lobby. The dialog
        // keeps those values because the test never touches those boxes.
        QCOMPARE(Updates(), QStringList{UpdateLine(0, sentTitle, sentDescription, sentPassword, 6, 1, 0, 0, 1)});
        // Opened from the lobby with no room, Save stores no Room defaults at all.
        QVERIFY(StoredFields(pLobby).isEmpty());
        // The dialog goes when it closes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(pDialog.isNull());
    }

    // Save writes the record's flags as the boxes hold them, also a disabled box; the
    // state is the game's.
    void flagsAndState()
    {
        // A lobby that is neither rated nor anti-cheat, so both boxes are disabled while still
        // showing the record's checked state.
        CLobby* pLobby = OpenConnected(Lobby(8, false, false));
        GameDesc desc = Desc(QStringLiteral("t"), QString(), QString(), 2);
        desc.rated = 1;
        desc.antiCheat = 1;
        desc.state = 1;
        // Game index 3 is passed through to the record as game=3. The dialog is left for its
        // parent lobby to delete.
        CGameSettings* pDialog = new CGameSettings(pLobby, 3, &desc, nullptr, pLobby);
        QVERIFY(!pDialog->Rated->isEnabled());
        QVERIFY(!pDialog->AntiCheat->isEnabled());
        NaviroControl::ClearJournal();
        pDialog->Save();
        // rated=1 and anticheat=1 are sent even though both boxes are disabled, state=1 is the
        // record's own, and clanonly stays 0 from Desc.
        QCOMPARE(Updates(), QStringList{UpdateLine(3, "t", "", "", 2, 0, 1, 1, 1)});
    }

    void cancelSendsNothing_data()
    {
        QTest::addColumn<int>("way");
        // Each way of closing without saving must delete the dialog, send no record and store no
        // defaults.
        QTest::newRow("Cancel") << 0;
        QTest::newRow("close button") << 1;
        QTest::newRow("Escape") << 2;
    }
    void cancelSendsNothing()
    {
        QFETCH(int, way);
        CLobby* pLobby = OpenConnected();
        const GameDesc desc = Desc(QStringLiteral("t"), QString(), QString(), 2);
        QPointer<CGameSettings> pDialog = new CGameSettings(pLobby, 0, &desc, nullptr, pLobby);
        pDialog->show();
        // Waiting until the window is exposed lets the Escape key and the close request reach a
        // visible, active dialog.
        QVERIFY(QTest::qWaitForWindowExposed(pDialog));
        // The title is edited so that a wrongly sent record would differ from the original one.
        pDialog->leGameTitle->setText(QStringLiteral("changed"));
        NaviroControl::ClearJournal();
        if (way == 0)
            pDialog->pbCancel->click();
        else if (way == 1)
            pDialog->close();
        else
            QTest::keyClick(pDialog.data(), Qt::Key_Escape);
        // Runs the pending deletes, so a dialog that failed to delete itself on close is caught by
        // the isNull check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(pDialog.isNull());
        QVERIFY(Updates().isEmpty());
        QVERIFY(StoredFields(pLobby).isEmpty());
    }

    // Staff with Control held edit any game from the game list; without either, the
    // details action does not open the dialog.
    void staffFromGameList_data()
    {
        QTest::addColumn<int>("access");
        QTest::addColumn<bool>("control");
        QTest::addColumn<bool>("opens");
        // Only staff holding Control open the dialog; staff without Control, or a player with
        // Control, do not.
        QTest::newRow("staff, Control") << 1 << true << true;
        QTest::newRow("staff") << 1 << false << false;
        QTest::newRow("player, Control") << 0 << true << false;
    }
    void staffFromGameList()
    {
        QFETCH(int, access);
        QFETCH(bool, control);
        QFETCH(bool, opens);
        CLobby* pLobby = OpenConnected();
        pLobby->GetLocalPlayer()->access = access;
        pLobby->show();
        QVERIFY(QTest::qWaitForWindowExposed(pLobby));
        if (control)
            QTest::keyPress(pLobby, Qt::Key_Control, Qt::ControlModifier);
        NaviroControl::ClearJournal();
        QString sSeenTitle;
        int iMaximum = 0;
        bool bSeen = false;
        // The callback looks for a settings dialog under the lobby and returns without acting when
        // there is none, so bSeen stays false in the rows that must not open it. When the dialog
        // exists, it records what the dialog shows, renames the game and saves.
        COwnedAnswer answer(this, [&] {
            CGameSettings* pDialog = pLobby->findChild<CGameSettings*>();
            if (!pDialog)
                return;
            bSeen = true;
            sSeenTitle = pDialog->leGameTitle->text();
            iMaximum = pDialog->sbGamePop->maximum();
            pDialog->leGameTitle->setText(QStringLiteral("Renamed & <b>"));
            pDialog->pbSave->click();
        });
        // Triggers the details action for game 0 from the game list.
        pLobby->glInfoGame(0);
        if (control)
            QTest::keyRelease(pLobby, Qt::Key_Control, Qt::NoModifier);
        // Delivers any events still queued before the results are compared.
        QCoreApplication::processEvents();
        QCOMPARE(bSeen, opens);
        if (!opens) {
            QVERIFY(Updates().isEmpty());
            return;
        }
        QCOMPARE(sSeenTitle, QStringLiteral("Ann's table"));
        // Staff get the maximum of 100 even though the lobby holds eight per room.
        QCOMPARE(iMaximum, 100);
        // Only the title changes. The description "first", the maximum 4 and rated 1 come from
        // room 0 of the world, and the markup in the new title is sent as typed.
        QCOMPARE(Updates(), QStringList{UpdateLine(0, "Renamed & <b>", "first", "", 4, 0, 0, 0, 1)});
        QVERIFY(StoredFields(pLobby).isEmpty());
    }

    // The host's Settings button: the defaults are stored as typed, the record goes out
    // with the field cuts, the room follows the service's echo, and the next room the
    // user hosts in the lobby sends the defaults again.
    void saveFromRoom_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("sentTitle");
        QTest::addColumn<QString>("sentPassword");
        // The description is not cut in any of these rows, so the test compares the sent
        // description with the typed one directly; only the title and the password have expected
        // columns.
        QTest::newRow("markup in the description") << "Friday game" << "<b>bold</b> stays as typed\nline two" << "pw"
                                                   << "Friday game" << "pw";
        QTest::newRow("non-ASCII") << QString::fromUtf8("Grüße ✓") << QString::fromUtf8("Ünïcødé 😀") << QString::fromUtf8("päss")
                                   << QString::fromUtf8("Grüße ✓") << QString::fromUtf8("päss");
        QTest::newRow("hostile") << "<i>%1</i> & \"%2\"" << "<a href=\"x\">%s</a> &amp; %n" << "&<%1"
                                 << "<i>%1</i> & \"%2\"" << "&<%1";
        // Full fields: the 32-letter title is cut to 31 and the 20-letter password to 19, as in
        // the lobby rows.
        QTest::newRow("full fields") << QString(32, u'T') << QString(10, u'd') << QString(20, u'P')
                                     << QString(31, u'T') << QString(19, u'P');
        QTest::newRow("no password") << "open" << "" << "" << "open" << "";
    }
    void saveFromRoom()
    {
        QFETCH(QString, title);
        QFETCH(QString, description);
        QFETCH(QString, password);
        QFETCH(QString, sentTitle);
        QFETCH(QString, sentPassword);
        CLobby* pLobby = OpenConnected();
        // Hosting game 3 opens a room in which the local player is the host; the check after Tick
        // confirms both.
        pLobby->glLaunchGame(3);
        Tick();
        QPointer<CGameRoom> pRoom = pLobby->GetGameRoom();
        QVERIFY(pRoom && pRoom->IsJoined() && pRoom->IsHost());
        NaviroControl::ClearJournal();
        int iMaximum = 0;
        // The callback expects the dialog to be a modal child of the room. It fills every box,
        // turns Rated off and saves.
        COwnedAnswer answer(this, [&] {
            CGameSettings* pDialog = pRoom->findChild<CGameSettings*>();
            QVERIFY(pDialog && pDialog->isModal());
            iMaximum = pDialog->sbGamePop->maximum();
            pDialog->leGameTitle->setText(title);
            pDialog->teGameDescription->setPlainText(description);
            pDialog->lePassword->setText(password);
            pDialog->sbGamePop->setValue(3);
            pDialog->ClanOnly->setChecked(true);
            pDialog->Rated->setChecked(false);
            pDialog->pbSave->click();
        });
        pRoom->qpbSettings->click();
        // Opened from the room by a player, the limit is the lobby's eight per room, not the staff
        // limit of 100.
        QCOMPARE(iMaximum, 8);
        // The record carries clanonly=1 and rated=0 as the boxes held them; anti-cheat stays 0
        // because this lobby has none.
        QCOMPARE(Updates(), QStringList{UpdateLine(3, sentTitle, description, sentPassword, 3, 1, 0, 0, 0)});

        // The defaults keep what the boxes took, whole.
        auto key = [pLobby](const char* pField) { return pLobby->RoomSettingKey(QLatin1String(pField)).toLocal8Bit(); };
        // The key combines the user's id, the lobby's group and name, and the field name.
        QCOMPARE(key("GameTitle"), QByteArray("uid:777,lobby:Cards-Room 1,field:GameTitle"));
        QVERIFY(Platform()->GetBool("Room", key("GameSettings").constData(), false));
        QCOMPARE(CGUI::Instance()->GetSetting("Room", key("GameTitle").constData()), sentTitle);
        QCOMPARE(CGUI::Instance()->GetSetting("Room", key("GameDescription").constData()), description);
        QCOMPARE(CGUI::Instance()->GetSetting("Room", key("GamePassword").constData()), sentPassword);
        QCOMPARE(Platform()->GetInt("Room", key("GamePop").constData(), 0), 3);
        QVERIFY(Platform()->GetBool("Room", key("GameClanOnly").constData(), false));
        // The defaults passed to GetBool and GetInt are the opposite of the expected values, so a
        // missing key fails the check instead of passing by default.
        QVERIFY(!Platform()->GetBool("Room", key("GameRated").constData(), true));
        QVERIFY(!Platform()->GetBool("Room", key("GameAntiCheat").constData(), true));

        // The service's echo reaches the room, which keeps the password it was given.
        Tick();
        QVERIFY(pRoom);
        const GameDesc& desc = pRoom->GetGameDesc();
        QCOMPARE(FieldText::Read(desc.title), sentTitle);
        QCOMPARE(FieldText::Read(desc.description), description);
        QCOMPARE(FieldText::Read(desc.password), sentPassword);
        // hasPassword in the echoed record follows the saved password, so the empty-password row
        // expects 0.
        QCOMPARE(int(desc.hasPassword), sentPassword.isEmpty() ? 0 : 1);
        QCOMPARE(desc.maxPlayers, 3);

        // Opened again, the dialog shows the description as it was typed.
        QString sShown;
        // The dialog is reopened and cancelled at once. It only reads back the description, markup
        // included, from the room's current record.
        COwnedAnswer answerAgain(this, [&] {
            CGameSettings* pDialog = pRoom->findChild<CGameSettings*>();
            QVERIFY(pDialog);
            sShown = pDialog->teGameDescription->toPlainText();
            pDialog->pbCancel->click();
        });
        pRoom->qpbSettings->click();
        QCOMPARE(sShown, description);

        // The next room the user hosts here is set up from the defaults.
        pRoom->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(pRoom.isNull());
        Tick();
        NaviroControl::ClearJournal();
        pLobby->glLaunchGame(5);
        Tick();
        // Game 5 is set up from the stored defaults alone, and its record matches the one saved
        // for game 3 field for field.
        QCOMPARE(Updates(), QStringList{UpdateLine(5, sentTitle, description, sentPassword, 3, 1, 0, 0, 0)});
    }

    // Every text box that fills a field of a record takes what the field keeps and no
    // more (UTF-16 units or local 8-bit bytes, its zero left out), whole characters only;
    // what is typed into a full box is left out, not the text after it nor before it.
    void boxesTakeWhatTheirFieldKeeps_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("atEnd");
        QTest::addColumn<QString>("kept");
        const struct {
            const char* pBox;
            int nKeeps;
        } aBoxes[] = {{"settings title", 31},     {"settings password", 19}, {"settings description", 255},
                      {"password prompt", 19},    {"lobby chat", 449},       {"room chat", 449},
                      {"private chat", 799},      {"add friend name", 254},  {"add friend group", 254},
                      {"add to group name", 254}, {"move friend group", 254}, {"new group", 254},
                      {"rename group", 254}};
        const QString sPair = QString::fromUtf8("\xf0\x9f\x98\x80");
        for (const auto& box : aBoxes) {
            const int n = box.nKeeps;
            const QString sBox = QLatin1String(box.pBox);
            // addRow names each row as box name, colon, case name, and starts the row with the box
            // name so the test knows which widget to build.
            auto row = [&](const char* pCase) -> QTestData& { return QTest::addRow("%s: %s", box.pBox, pCase) << sBox; };
            // With the cursor at the start (atEnd false) of an empty box, typing n+3 letters keeps
            // exactly n.
            row("past the end") << QString() << QString(n + 3, u'a') << false << QString(n, u'a');
            row("character across the end") << QString() << QString(n - 1, u'a') + sPair << false << QString(n - 1, u'a');
            // n-1 letters plus a letter and a combining mark come to n+1 units. The letter alone
            // would fit, but it is dropped with its mark so the character is never split, leaving
            // n-1 letters.
            row("letter and mark across the end") << QString() << QString(n - 1, u'a') + QStringLiteral("e\u0301") << false
                                                  << QString(n - 1, u'a');
            row("non-ASCII") << QString() << QString::fromUtf8("Gr\xc3\xbc\xc3\x9f") + sPair << false
                             << QString::fromUtf8("Gr\xc3\xbc\xc3\x9f") + sPair;
            row("hostile") << QString() << QStringLiteral("<b>%1 & \"q\"\u202e") << false << QStringLiteral("<b>%1 & \"q\"\u202e");
            // Two letters typed at the front of a full box are refused, and the letters already in
            // the box stay.
            row("typed into a full box") << QString(n, u'b') << QStringLiteral("zz") << false << QString(n, u'b');
            // A mark joins the box's last letter; it does not fit with it, and the letter stays.
            row("mark typed after a full box") << QString(n, u'a') << QStringLiteral("\u0301") << true << QString(n, u'a');
            row("mark typed after a full word") << QString(n - 4, u'b') + QStringLiteral("cafe") << QStringLiteral("\u0301")
                                                << true << QString(n - 4, u'b') + QStringLiteral("cafe");
            // With room to spare, the mark is accepted and joins the final e.
            row("mark typed with room") << QStringLiteral("cafe") << QStringLiteral("\u0301") << true
                                        << QStringLiteral("cafe\u0301");
            // With one unit free, the letter would fit but its mark would not, so both are
            // refused.
            row("letter and mark typed after a full box") << QString(n - 1, u'a') << QStringLiteral("e\u0301") << true
                                                          << QString(n - 1, u'a');
            row("hostile typed after a full box") << QString(n, u'a') << QStringLiteral("\u202e&%1") << true << QString(n, u'a');
        }
    }
    void boxesTakeWhatTheirFieldKeeps()
    {
        QFETCH(QString, box);
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(bool, atEnd);
        QFETCH(QString, kept);
        CLobby* pLobby = OpenConnected();
        // Owns only the windows this test builds itself; the password prompt and the chat boxes
        // belong to the lobby or the room and are never put in it.
        std::unique_ptr<QWidget> pWindow;
        QWidget* pBox = nullptr;
        // Takes ownership of a new window, deleting any earlier one, and finds the box by its
        // object name.
        auto named = [&](QWidget* pMade, const char* pName) {
            pWindow.reset(pMade);
            pBox = pMade->findChild<QWidget*>(QLatin1String(pName));
        };
        const GameDesc desc = pLobby->GetGame(0);
        if (box.startsWith(QLatin1String("settings"))) {
            // The settings dialog is built with no parent so that only the unique_ptr owns it, and
            // delete-on-close is turned off so the two never both delete it.
            named(new CGameSettings(pLobby, 0, &desc, nullptr, nullptr),
                  box.endsWith(QLatin1String("title"))      ? "leGameTitle"
                  : box.endsWith(QLatin1String("password")) ? "lePassword"
                                                            : "teGameDescription");
            pWindow->setAttribute(Qt::WA_DeleteOnClose, false);
        } else if (box == QLatin1String("password prompt")) {
            pBox = pLobby->findChild<QDialog*>(QStringLiteral("Password"))->findChild<QLineEdit*>(QStringLiteral("lePassword"));
        } else if (box == QLatin1String("lobby chat")) {
            pBox = pLobby->findChild<QLineEdit*>(QStringLiteral("ChatSend_Lobby"));
        } else if (box == QLatin1String("room chat")) {
            // The room chat box exists only after a room is hosted, so game 3 is launched first.
            pLobby->glLaunchGame(3);
            Tick();
            QVERIFY(pLobby->GetGameRoom());
            pBox = pLobby->GetGameRoom()->ChatSend;
        } else if (box == QLatin1String("private chat")) {
            named(new PrivateChatDlg(QStringLiteral("Ann"), nullptr), "message_lineEdit");
        } else if (box.startsWith(QLatin1String("add friend"))) {
            named(new AddFriendDlg({QStringLiteral("Friends")}, nullptr, {}), box.endsWith(QLatin1String("name")) ? "username_lineEdit"
                                                                                                      : "newgroup_lineEdit");
        } else if (box == QLatin1String("add to group name")) {
            named(new AddFriendToGroupDlg(nullptr), "username_lineEdit");
        } else if (box == QLatin1String("move friend group")) {
            named(new MoveFriendDlg({QStringLiteral("Friends")}, nullptr, {}), "newgroup_lineEdit");
        } else if (box == QLatin1String("new group")) {
            named(new NewGroupDlg(nullptr, {}), "newGroupName_lineEdit");
        } else {
            named(new RenameGroupDlg(QStringLiteral("Old"), nullptr, {}), "newGroupName_lineEdit");
        }
        QVERIFY(pBox);
        // The box is enabled first because some boxes, such as the password prompt, may be
        // disabled while their window is not in use, and a disabled box may not take the insert
        // calls.
        pBox->setEnabled(true);
        if (auto* pLine = qobject_cast<QLineEdit*>(pBox)) {
            pLine->clear();
            pLine->insert(before);
            // The cursor goes to the end of the starting text or to its start. This decides where
            // the typed text lands, just as the rows set up.
            pLine->setCursorPosition(atEnd ? int(before.size()) : 0);
            pLine->insert(typed);
            QCOMPARE(pLine->text(), kept);
        } else {
            // Every box that is not a QLineEdit must be a QTextEdit, as the settings description
            // is; anything else fails the check.
            auto* pEdit = qobject_cast<QTextEdit*>(pBox);
            QVERIFY(pEdit);
            pEdit->clear();
            pEdit->insertPlainText(before);
            // The QTextEdit path mirrors the line edit path, with moveCursor putting the cursor at
            // the end or the start.
            pEdit->moveCursor(atEnd ? QTextCursor::End : QTextCursor::Start);
            pEdit->insertPlainText(typed);
            QCOMPARE(pEdit->toPlainText(), kept);
        }
    }

    // The dialog as the user sees it (saved when KAVORIA_SCREENSHOT_DIR is set).
    void screenshot()
    {
        // Without a screenshot directory set, the test is skipped and nothing else runs.
        const QString sDir = ScreenshotDir();
        if (sDir.isEmpty())
            QSKIP("KAVORIA_SCREENSHOT_DIR not set");
        CLobby* pLobby = OpenConnected(Lobby(8, true, false));
        // A title with non-ASCII text and a description with markup, an ampersand and "%1" show
        // how the dialog displays such text as typed.
        GameDesc desc = Desc(QString::fromUtf8("Ann's table – Grüße"),
                             QStringLiteral("Friendly games, <b>no</b> rush.\nNewcomers welcome & \"%1\" too."),
                             QStringLiteral("secret"), 4);
        desc.rated = 1;
        CGameSettings* pDialog = new CGameSettings(pLobby, 0, &desc, nullptr, pLobby);
        pDialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(pDialog));
        // grab() renders the shown dialog to a pixmap, which is saved as a PNG in the chosen
        // directory; a failed save fails the test.
        QVERIFY(pDialog->grab().save(QDir(sDir).filePath(QStringLiteral("gamesettings.png"))));
        pDialog->close();
        qApp->setStyleSheet(QString());
    }
};

// QTEST_MAIN creates the application and runs the private slots in the order they are declared,
// each _data slot feeding the rows of the slot with the same name. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_gamesettings)
#include "tst_gamesettings.moc"
