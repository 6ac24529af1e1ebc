// The player record's formatting: ping scaling and icons, display names, state colours
// and texts, the tool tip (network texts shown as text), the player's clock.
#include "CGUI.h"
#include "CClock.h"
#include "CPlayerInfo.h"
#include "CTestEnvironment.h"
#include "FlagPictures.h"
#include "FieldText.h"
#include <QApplication>
#include <QTest>
#include <QTextDocument>
#include <climits>
#include <cstring>
#include <ctime>

namespace {

// Fixed epoch second that the clock hook and the player records share, so expected times and
// offsets can be worked out by hand.
const qint64 NOW = 1700000000; // 2023-11-14 22:13:20 UTC

// Clock source installed for the whole run. It returns milliseconds: NOW seconds plus a 250 ms
// fraction. The assertions that expect exactly NOW therefore need the player code to drop the
// fraction.
qint64 FixedClockMs()
{
    return NOW * 1000 + 250;
}

// Every test builds its record from here, so any field a test does not write reads as zero or as
// an empty text.
PlayerRecord Blank()
{
    PlayerRecord record;
    // Zeroing the whole struct clears the text buffers along with the numbers, so FieldText::Write
    // only has to fill the fields a test cares about.
    std::memset(&record, 0, sizeof record);
    return record;
}

// "name" with optional access level, clan tag and whether the tag is shown.
CPlayerInfo Player(const QString& sName, int iAccess = 0, const QString& sClan = QString(), bool bShowClan = false)
{
    PlayerRecord record = Blank();
    FieldText::Write(record.name, sName);
    record.access = iAccess;
    FieldText::Write(record.clanTag, sClan);
    record.showClanTag = bShowClan ? 1 : 0;
    // Sets the player's clock equal to the fixed clock, so the offset is zero. In localTime, a
    // clock of NOW + 3615 gives a clockOffset of 3615.
    record.clock = int32_t(NOW);
    return CPlayerInfo(record);
}

// Expected icon path for a row. An empty file name stays empty, so rows with no icon compare
// against an empty string rather than against the bare theme folder.
QString Theme(const QString& sFile)
{
    return sFile.isEmpty() ? QString() : CGUI::Instance()->GetThemeFolder() + sFile;
}

} // namespace

// Data-driven Qt tests of CPlayerInfo. The clock is fixed in initTestCase and TZ is forced to UTC
// in main, so every expected text below is deterministic.
class TestPlayerInfo : public QObject {
    Q_OBJECT
private:
    CTestEnvironment m_env;

private slots:
    void initTestCase()
    {
        // Must run before any CPlayerInfo is built, because constructors and FieldChanged read the
        // clock through this hook.
        CClock::SetSource(&FixedClockMs);
        // The skin as the program loads it before any window.
        CGUI::Instance()->GetStyle(QStringLiteral("QLabel"), QStringLiteral("color"));
        // Theme() and the icon existence check are meaningful only once the theme folder is known.
        QVERIFY(!CGUI::Instance()->GetThemeFolder().isEmpty());
    }
    // Removes the hook so nothing after the tests calls back into this file's function.
    void cleanupTestCase() { CClock::SetSource(nullptr); }

    void pingScaling_data()
    {
        QTest::addColumn<int>("reported");
        QTest::addColumn<int>("stored");
        // 0.7 and 0.35 lie a hair below their decimals: whole products round down.
        QTest::newRow("200 is 48, not 49") << 200 << 48;
        QTest::newRow("400 is 97, not 98") << 400 << 97;
        QTest::newRow("100") << 100 << 24;
        QTest::newRow("1000 is 244, not 245") << 1000 << 244;
        QTest::newRow("2450") << 2450 << 600;
        QTest::newRow("4") << 4 << 0;
        QTest::newRow("9") << 9 << 2;
        QTest::newRow("0") << 0 << 0;
        // Truncation, not flooring: -49 is stored as -48, not -49.
        QTest::newRow("negative toward zero") << -200 << -48;
        QTest::newRow("largest") << INT_MAX << 526133493;
        QTest::newRow("smallest") << INT_MIN << -526133493;
    }
    void pingScaling()
    {
        QFETCH(int, reported);
        QFETCH(int, stored);
        // All three entry points must agree: the static scaler, the constructor that scales the
        // record's raw ping, and SetPing on a copy.
        QCOMPARE(CPlayerInfo::ScalePing(reported), stored);
        PlayerRecord record = Blank();
        record.ping = reported;
        const CPlayerInfo info(record);
        QCOMPARE(info.ping, stored);
        CPlayerInfo later = info;
        later.SetPing(reported);
        QCOMPARE(later.ping, stored);
    }

    void pingIcon_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("file");
        // Stored pings of 1 or less get no icon. Above that, bands of 100 with inclusive upper
        // bounds apply: 2–100, 101–200, and so on up to 600. Anything above 600 gets the last
        // icon.
        QTest::newRow("negative") << -5 << QString();
        QTest::newRow("0") << 0 << QString();
        QTest::newRow("1") << 1 << QString();
        QTest::newRow("2") << 2 << QStringLiteral("Icons/gp.png");
        QTest::newRow("100") << 100 << QStringLiteral("Icons/gp.png");
        QTest::newRow("101") << 101 << QStringLiteral("Icons/mgp.png");
        QTest::newRow("200") << 200 << QStringLiteral("Icons/mgp.png");
        QTest::newRow("201") << 201 << QStringLiteral("Icons/dgp.png");
        QTest::newRow("300") << 300 << QStringLiteral("Icons/dgp.png");
        QTest::newRow("301") << 301 << QStringLiteral("Icons/yp.png");
        QTest::newRow("400") << 400 << QStringLiteral("Icons/yp.png");
        QTest::newRow("401") << 401 << QStringLiteral("Icons/op.png");
        QTest::newRow("500") << 500 << QStringLiteral("Icons/op.png");
        QTest::newRow("501") << 501 << QStringLiteral("Icons/rp.png");
        QTest::newRow("600") << 600 << QStringLiteral("Icons/rp.png");
        QTest::newRow("601") << 601 << QStringLiteral("Icons/drp.png");
    }
    void pingIcon()
    {
        QFETCH(int, stored);
        QFETCH(QString, file);
        const QString sIcon = CPlayerInfo::GetPingIcon(stored);
        QCOMPARE(sIcon, Theme(file));
        // Also checks that the theme really ships each icon file, not only that the path text
        // matches.
        if (!sIcon.isEmpty())
            QVERIFY2(QFile::exists(sIcon), qPrintable(sIcon));
    }

    void displayName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("access");
        QTest::addColumn<bool>("noPrefix");
        QTest::addColumn<QString>("clan");
        QTest::addColumn<bool>("showClan");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("short15");
        // Access 1, 2 and 3 give the prefixes '#', '%' and '+'. Any other level gets none. The
        // clan tag appears as [tag] only when showClan is set.
        QTest::newRow("player") << "Bob" << 0 << false << "" << false << "Bob" << "Bob";
        QTest::newRow("administrator") << "Bob" << 1 << false << "" << false << "#Bob" << "#Bob";
        QTest::newRow("moderator with clan") << "Bob" << 2 << false << "ABC" << true << "%[ABC]Bob" << "%[ABC]Bob";
        QTest::newRow("plus moderator") << "Bob" << 3 << false << "" << false << "+Bob" << "+Bob";
        QTest::newRow("other level") << "Bob" << 7 << false << "" << false << "Bob" << "Bob";
        // noRankPrefix drops only the rank sign. The shown clan tag stays.
        QTest::newRow("prefix suppressed") << "Bob" << 1 << true << "ABC" << true << "[ABC]Bob" << "[ABC]Bob";
        QTest::newRow("tag not shown") << "Bob" << 0 << false << "ABC" << false << "Bob" << "Bob";
        // "%[ABC]Abcdefghij" is 16 characters, one over the limit, so GetShortName falls back to
        // the bare name. The name is not truncated.
        QTest::newRow("16 gives the bare name") << "Abcdefghij" << 2 << false << "ABC" << true << "%[ABC]Abcdefghij"
                                             << "Abcdefghij";
        QTest::newRow("exactly 15") << "Abcdefghi" << 2 << false << "ABC" << true << "%[ABC]Abcdefghi"
                                    << "%[ABC]Abcdefghi";
        // A bare name longer than the limit comes back whole.
        QTest::newRow("long bare name") << "Abcdefghijklmnopq" << 0 << false << "" << false << "Abcdefghijklmnopq"
                                        << "Abcdefghijklmnopq";
        QTest::newRow("non-ASCII") << QStringLiteral("Zoë Łódź") << 1 << false << QStringLiteral("Ñü") << true
                                   << QStringLiteral("#[Ñü]Zoë Łódź") << QStringLiteral("#[Ñü]Zoë Łódź");
        // The display name is plain text: markup characters and "%1"-style placeholders pass
        // through unchanged and unsubstituted.
        QTest::newRow("hostile") << "<b>%1&\"x'" << 3 << false << "%2" << true << "+[%2]<b>%1&\"x'"
                                 << "+[%2]<b>%1&\"x'";
    }
    void displayName()
    {
        QFETCH(QString, name);
        QFETCH(int, access);
        QFETCH(bool, noPrefix);
        QFETCH(QString, clan);
        QFETCH(bool, showClan);
        QFETCH(QString, display);
        QFETCH(QString, short15);
        CPlayerInfo info = Player(name, access, clan, showClan);
        info.noRankPrefix = noPrefix ? 1 : 0;
        QCOMPARE(info.GetDisplayName(), display);
        QCOMPARE(info.GetShortName(15), short15);
    }

    void stateColour_data()
    {
        QTest::addColumn<int>("access");
        QTest::addColumn<bool>("noPrefix");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("game");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("status");
        // Status text numbers games from one, so game 4 reads "Game 5". A game of -1 means no
        // game: "Looking", or plain "Playing" when state is 1.
        QTest::newRow("looking") << 0 << false << 0 << -1 << "looking-color" << "Looking";
        QTest::newRow("waiting") << 0 << false << 0 << 4 << "waiting-color" << "Waiting in Game 5";
        QTest::newRow("playing in a game") << 0 << false << 1 << 0 << "playing-color" << "Playing in Game 1";
        QTest::newRow("playing elsewhere") << 0 << false << 1 << -1 << "playing-color" << "Playing";
        QTest::newRow("admin looking") << 1 << false << 0 << -1 << "admin-color" << "Looking";
        QTest::newRow("admin waiting") << 1 << false << 0 << 2 << "admin-color" << "Waiting in Game 3";
        // State 1 outranks rank colours: an administrator who is playing gets playing-color.
        QTest::newRow("admin playing") << 1 << false << 1 << 2 << "playing-color" << "Playing in Game 3";
        // Access 2 and 3 share mod-color whatever the game. Access 1 gets admin-color whether
        // looking or waiting.
        QTest::newRow("moderator") << 2 << false << 0 << -1 << "mod-color" << "Looking";
        QTest::newRow("plus moderator") << 3 << false << 0 << 1 << "mod-color" << "Waiting in Game 2";
        // With the prefix suppressed, staff fall back to the colours of ordinary players.
        QTest::newRow("admin without prefix") << 1 << true << 0 << -1 << "looking-color" << "Looking";
        QTest::newRow("moderator without prefix") << 2 << true << 0 << 0 << "waiting-color" << "Waiting in Game 1";
        // Neither 0 nor 1: not playing, never fatal.
        QTest::newRow("state 7 looking") << 0 << false << 7 << -1 << "looking-color" << "Looking";
        QTest::newRow("state -1 waiting") << 0 << false << -1 << 3 << "waiting-color" << "Waiting in Game 4";
    }
    void stateColour()
    {
        QFETCH(int, access);
        QFETCH(bool, noPrefix);
        QFETCH(int, state);
        QFETCH(int, game);
        QFETCH(QString, colour);
        QFETCH(QString, status);
        CPlayerInfo info = Player(QStringLiteral("Ann"), access);
        info.noRankPrefix = noPrefix ? 1 : 0;
        info.state = state;
        info.game = game;
        QCOMPARE(info.GetStateColorName(), colour);
        // The colour value must be the one the theme defines under PlayerList for the name that
        // GetStateColorName returns.
        QCOMPARE(info.GetStateColor(), CGUI::Instance()->GetStyleColor(QStringLiteral("PlayerList"), colour));
        QCOMPARE(info.GetStatusText(), status);
    }

    void toolTip_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        // Network text must appear escaped in the raw markup. After rendering by QTextDocument, it
        // must read exactly as sent. The raw markup must not contain the absent text.
        QTest::addColumn<QString>("markup");  // must be in the tip's markup
        QTest::addColumn<QString>("shown");   // must be in the text a label shows
        QTest::addColumn<QString>("absent");  // must not be in the markup
        // The ampersand and double quote are escaped, while the single quote and "%1" stay as they
        // are.
        QTest::newRow("hostile name") << "name" << "<b>Eve</b>&\"%1'" << "&lt;b&gt;Eve&lt;/b&gt;&amp;&quot;%1'"
                                      << "<b>Eve</b>&\"%1'" << "<b>Eve";
        QTest::newRow("non-ASCII name") << "name" << QStringLiteral("Zoë Łódź") << QStringLiteral("<big>Zoë Łódź</big>")
                                        << QStringLiteral("Zoë Łódź") << "";
        QTest::newRow("hostile clan tag") << "clanTag" << "<i>%1" << "[&lt;i&gt;%1]" << "[<i>%1]" << "<i>";
        QTest::newRow("hostile clan name") << "clanName" << "A&B <u>" << "[TAG]A&amp;B &lt;u&gt;" << "[TAG]A&B <u>"
                                           << "<u>";
        QTest::newRow("hostile note") << "note" << "<script>x</script>" << "&lt;script&gt;"
                                      << "<script>x</script>" << "<script>";
        QTest::newRow("hostile nation") << "nation" << "<img src=x>" << "Nation: &lt;img src=x&gt;"
                                        << "Nation: <img src=x>" << "<img src=x>";
        QTest::newRow("non-ASCII nation") << "nation" << QStringLiteral("Österreich") << QStringLiteral("Nation: Österreich")
                                          << QStringLiteral("Nation: Österreich") << "";
        // A flag code becomes an image path under Resources/Flags.
        QTest::newRow("flag") << "flagCode" << "de" << "<img src=\"Resources/Flags/de.png\">" << "" << "";
        QTest::newRow("flag of 24") << "flagCode" << "abcdefghijklmnopqrstuv_-"
                                    << "<img src=\"Resources/Flags/abcdefghijklmnopqrstuv_-.png\">" << "" << "";
        // Codes with a quote, slash, blank or non-ASCII letter must yield no image tag at all.
        QTest::newRow("flag with quote") << "flagCode" << "de\" onerror=\"x" << "" << "" << "<img";
        QTest::newRow("flag as path") << "flagCode" << "../../etc/x" << "" << "" << "<img";
        QTest::newRow("flag with blank") << "flagCode" << "de x" << "" << "" << "<img";
        QTest::newRow("flag non-ASCII") << "flagCode" << QStringLiteral("dé") << "" << "" << "<img";
        // With no flag, the name block is followed directly by the non-breaking space and line
        // break.
        QTest::newRow("no flag") << "flagCode" << "" << "</big></span>&nbsp;<br>" << "" << "<img";
        // A nation the program has no picture for shows none rather than a broken one.
        QTest::newRow("flag without a picture") << "flagCode" << "il" << "</big></span>&nbsp;<br>" << "" << "<img";
    }
    void toolTip()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, markup);
        QFETCH(QString, shown);
        QFETCH(QString, absent);
        PlayerRecord record = Blank();
        FieldText::Write(record.name, QStringLiteral("Ann"));
        FieldText::Write(record.clanTag, QStringLiteral("TAG"));
        // Only the named field is overwritten. The name "Ann" and the tag "TAG" stay in place for
        // the other rows, which is why the clan-name row expects "[TAG]".
        if (field == QLatin1String("name"))
            FieldText::Write(record.name, value);
        else if (field == QLatin1String("clanTag"))
            FieldText::Write(record.clanTag, value);
        else if (field == QLatin1String("clanName"))
            FieldText::Write(record.clanName, value);
        else if (field == QLatin1String("note"))
            FieldText::Write(record.note, value);
        else if (field == QLatin1String("nation"))
            FieldText::Write(record.nation, value);
        else if (field == QLatin1String("flagCode"))
            FieldText::Write(record.flagCode, value);
        // Built before the tool tip is asked for. The 24-character code listed here is the one
        // whose row expects an image.
        const CFlagPictures pictures({QStringLiteral("abcdefghijklmnopqrstuv_-")});
        const CPlayerInfo info(record);
        const QString sTip = info.GetToolTip(CPlayerInfo::SToolTipView());
        // Every tip, whatever its contents, is wrapped as Qt rich text.
        QVERIFY(sTip.startsWith(QLatin1String("<qt>")) && sTip.endsWith(QLatin1String("</qt>")));
        if (!markup.isEmpty())
            QVERIFY2(sTip.contains(markup), qPrintable(sTip));
        if (!absent.isEmpty())
            QVERIFY2(!sTip.contains(absent), qPrintable(sTip));
        if (!shown.isEmpty()) {
            QTextDocument document;
            // Rendering checks that the escaping undoes cleanly, so the label shows the original
            // characters.
            document.setHtml(sTip);
            QVERIFY2(document.toPlainText().contains(shown), qPrintable(document.toPlainText()));
        }
    }

    // The blocks that depend on the lobby, the viewer and the Control key.
    void toolTipBlocks_data()
    {
        QTest::addColumn<bool>("rated");
        QTest::addColumn<bool>("staff");
        QTest::addColumn<bool>("control");
        QTest::addColumn<int>("perf");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        const QString sRated = QStringLiteral("<br>Rating: 1700<br>Wins: 12<br>Losses: 3<br>Incs: 1<br>Streak: -2</span>");
        // With default view flags, only the always-present lines appear. Gold Member shows, while
        // rating, IP and the Control-key line stay hidden, and the name does not use the level-5
        // fixed colour.
        QTest::newRow("ordinary viewer, unrated") << false << false << false << 0 << QStringList{"Gold Member"}
                                                  << QStringList{"Rating:", "IP:", "Game Installed", "#000000;"};
        // The rated-lobby block lists rating, wins, losses, incs and streak, with a negative
        // streak printed as is.
        QTest::newRow("rated lobby") << true << false << false << 0 << QStringList{sRated}
                                     << QStringList{"IP:", "Game Installed"};
        // Only a staff viewer sees the IP, and its angle brackets are escaped.
        QTest::newRow("staff viewer") << false << true << false << 0
                                      << QStringList{"IP: 10.0.0.&lt;1&gt;"} << QStringList{"Rating:", "Game Installed"};
        // Holding Control adds the installed flag and the record's ctrlText, escaped like other
        // network text.
        QTest::newRow("control held") << false << false << true << 0
                                      << QStringList{"Game Installed: Yes</span>", "'>x&amp;%1</span>"}
                                      << QStringList{"IP:"};
        // Performance level 5 puts a literal black colour on the name instead of the theme's
        // name-color.
        QTest::newRow("level 5 colours") << false << false << false << 5
                                         << QStringList{"<span style='color: #000000;'><big>Ann</big>"}
                                         << QStringList{"name-color"};
    }
    void toolTipBlocks()
    {
        QFETCH(bool, rated);
        QFETCH(bool, staff);
        QFETCH(bool, control);
        QFETCH(int, perf);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        PlayerRecord record = Blank();
        FieldText::Write(record.name, QStringLiteral("Ann"));
        FieldText::Write(record.ip, QStringLiteral("10.0.0.<1>"));
        FieldText::Write(record.ctrlText, QStringLiteral("x&%1"));
        record.rating = 1700;
        record.wins = 12;
        record.losses = 3;
        record.incs = 1;
        record.streak = -2;
        record.goldMember = 1;
        record.gameInstalled = 1;
        const CPlayerInfo info(record);
        CPlayerInfo::SToolTipView view;
        view.bRatedLobby = rated;
        view.bViewerStaff = staff;
        view.bControlHeld = control;
        view.iPerfLevel = perf;
        const QString sTip = info.GetToolTip(view);
        for (const QString& sPart : present)
            QVERIFY2(sTip.contains(sPart), qPrintable(sPart + QStringLiteral(" in ") + sTip));
        for (const QString& sPart : absent)
            QVERIFY2(!sTip.contains(sPart), qPrintable(sPart + QStringLiteral(" in ") + sTip));
        // At any other level, the name span must use the theme's PlayerToolTip name-color value.
        if (perf != 5) {
            const QString sName = CGUI::Instance()->GetStyle(QStringLiteral("PlayerToolTip"), QStringLiteral("name-color"));
            QVERIFY(sTip.contains(QStringLiteral("<span style='color: %1'><big>Ann</big>").arg(sName)));
        }
    }

    // A playing player: no ping icon line change, the time he has played, the ping line.
    void toolTipPlaying()
    {
        PlayerRecord record = Blank();
        FieldText::Write(record.name, QStringLiteral("Ann"));
        record.state = 1;
        // A negative stateSince of -3725 yields a play time of 3725 seconds, shown as 01:02:05
        // against the fixed clock.
        record.stateSince = -3725;
        record.ping = 400;
        CPlayerInfo info(record);
        // Set after construction: the game number shows one higher, as "Game 3".
        info.game = 2;
        const QString sTip = info.GetToolTip(CPlayerInfo::SToolTipView());
        QVERIFY2(sTip.contains(QLatin1String("'>Playing in Game 3</span><br>")), qPrintable(sTip));
        QVERIFY2(sTip.contains(QLatin1String("'>Playing for 01:02:05</span><br>")), qPrintable(sTip));
        // The raw ping of 400 is shown scaled, as 97ms, the same value pingScaling expects.
        QVERIFY2(sTip.contains(QLatin1String("'>97ms</span>")), qPrintable(sTip));
        info.state = 0;
        // After leaving the playing state, the change notice clears the start time, and the
        // "Playing for" line disappears.
        info.FieldChanged(1);
        QCOMPARE(info.stateStart, time_t(0));
        QVERIFY(!info.GetToolTip(CPlayerInfo::SToolTipView()).contains(QLatin1String("Playing for")));
        info.state = 1;
        // Re-entering play stamps the start with the fixed clock in whole seconds, so the 250 ms
        // fraction is gone.
        info.FieldChanged(1);
        QCOMPARE(info.stateStart, time_t(NOW));
        info.stateStart = NOW - 5;
        // A change notice with another argument must leave an existing start time alone.
        info.FieldChanged(2);
        QCOMPARE(info.stateStart, time_t(NOW - 5));
    }

    void duration_data()
    {
        QTest::addColumn<uint>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0u << "00:00:00";
        QTest::newRow("59") << 59u << "00:00:59";
        QTest::newRow("3725") << 3725u << "01:02:05";
        QTest::newRow("a day less one") << 86399u << "23:59:59";
        // Hours do not wrap at 24: 360000 seconds is 100 whole hours.
        QTest::newRow("100 hours") << 360000u << "100:00:00";
    }
    void duration()
    {
        QFETCH(uint, seconds);
        QFETCH(QString, text);
        QCOMPARE(CPlayerInfo::FormatDuration(seconds), text);
    }

    // The player's wall clock, read as UTC, shown on the local clock (TZ=UTC here).
    void localTime()
    {
        // main sets TZ to UTC, so the bias is zero and local time equals UTC.
        QCOMPARE(CPlayerInfo::GetUtcBias(), 0);
        PlayerRecord record = Blank();
        record.clock = int32_t(NOW + 3600 + 15);
        CPlayerInfo info(record);
        // The offset is the player's clock minus the fixed clock: (NOW + 3615) − NOW = 3615.
        QCOMPARE(info.clockOffset, 3615);
        // The fixed time of 22:13:20 plus 1:00:15 gives 23:13:35, printed on a 12-hour clock with
        // PM.
        QCOMPARE(info.GetLocalTime(), QStringLiteral("11:13:35 PM"));
        QVERIFY(info.GetToolTip(CPlayerInfo::SToolTipView()).contains(QLatin1String("'>Time: 11:13:35 PM</span>")));
    }

    // Without a lobby the viewer is an ordinary player.
    void visibility()
    {
        CPlayerInfo info = Player(QStringLiteral("Ann"));
        QVERIFY(info.IsVisible());
        // A hidden player is not visible to a viewer without a lobby.
        info.hidden = 1;
        QVERIFY(!info.IsVisible());
    }

    // The server's pseudo-player is a defined, empty record.
    void serverPlayer()
    {
        // A default-constructed record, not built from a PlayerRecord: empty name, game -1, no
        // lobby, zero ping.
        const CPlayerInfo info;
        QCOMPARE(info.GetDisplayName(), QString());
        QCOMPARE(info.game, -1);
        QCOMPARE(info.lobby, nullptr);
        QCOMPARE(info.ping, 0);
    }
};

int main(int argc, char** argv)
{
    // Must come before tzset and QApplication, so every later local-time conversion uses UTC.
    qputenv("TZ", "UTC");
    tzset();
    QApplication app(argc, argv);
    TestPlayerInfo test;
    // Lets tests locate files relative to this source file.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_playerinfo.moc"
