// Lobby chat: what a typed line sends (prefixes and commands, as the service's journal
// shows it) and how a received line reads in the panes.
#include "CChatWindow.h"
#include "ColourContrast.h"
#include "CClock.h"
#include "CPlayerList.h"
#include "CGUI.h"
#include "CCustomStyle.h"
#include "CGUITestAccess.h"
#include "CGameRoom.h"
#include "CLobby.h"
#include "COptions.h"
#include "OwnedAnswer.h"
#include "PrivateChatDlg.h"
#include "CTestEnvironment.h"
#include "CWarningRecorder.h"
#include "CLobbySuite.h"
#include "LobbyTestWorld.h"
#include "MyInstantMessenger.h"
#include "MyTreeView.h"
#include "IPlLobby.h"
#include "IPlatform.h"
#include "TestBoxes.h"
#include "SmileyPickerPlace.h"
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QStyleFactory>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <cmath>
#include <memory>
#include <QTextBrowser>

using namespace LobbyTest;

namespace {

// The scenario this suite is built on: one lobby, "Room 1", with a player for each kind of sender
// the chat tells apart (access levels 1 to 3, an admin with norank, a gold member, a clan member
// showing his clan) and room 2 holding Gold and Mod; a second lobby, "Front", is only a target for
// "/lobby". The receivedLines rows expect access 1 to show as "#", 2 as "%" and 3 as "+", and
// Quiet, with norank, to show no prefix.
const QString CHAT_WORLD = QStringLiteral(
    "logindelay 100\n"
    "simulate 0\n"
    "lobby name=\"Room 1\" group=\"Cards\" host=h port=99 rooms=8 perroom=4 gid=lobbygame mode=1\n"
    "player name=Ann quiet=1\n"
    "player name=Adm access=1 quiet=1\n"
    "player name=Mod access=2 quiet=1\n"
    "player name=Plus access=3 quiet=1\n"
    "player name=Quiet access=1 norank=1 quiet=1\n"
    "player name=Gold gold=1 quiet=1\n"
    "player name=Cid clan=X clanname=\"X Team\" showclan=1 quiet=1\n"
    "room number=2 title=Table members=Gold,Mod\n"
    "lobby name=\"Front\" group=\"Strategy\" host=h port=98 rooms=10 mode=2\n");

// Players whose names hold blanks, and the names' labels in the journal.
const QString BLANK_NAMES = QString::fromUtf8(
    "player lobby=\"Room 1\" name=Ev quiet=1\n"
    "player lobby=\"Room 1\" name=\"Ev il\" clan=\"C T\" showclan=1 quiet=1\n"
    "player lobby=\"Room 1\" name=\"Jürgen Müller ✓\" quiet=1\n"
    "player lobby=\"Room 1\" name=\"<b>%1</b> & \\\"x\\\" \u202e\" quiet=1\n"
    "player lobby=\"Room 1\" name=\"Line\\nBreak\" quiet=1\n"
    "player lobby=\"Room 1\" name=Ten quiet=1\n"
    "player lobby=\"Room 1\" name=\"Ten 10\" quiet=1\n");
// Pairs each name added by BLANK_NAMES with a short label, so the expected journal lines in
// commandNamesHoldBlanks stay readable. OpenWithBlankNames warns for any name here that the lobby
// does not know, so these names must stay in step with the scenario text above, with its escapes
// resolved (the "\\n" there is the real line break here).
const QList<QPair<QString, QString>> BLANK_LABELS = {
    {QStringLiteral("Ev"), QStringLiteral("Ev")},
    {QStringLiteral("Ev il"), QStringLiteral("EvIl")},
    {QString::fromUtf8("Jürgen Müller ✓"), QStringLiteral("Juergen")},
    {QString::fromUtf8("<b>%1</b> & \"x\" \u202e"), QStringLiteral("Hostile")},
    {QStringLiteral("Line\nBreak"), QStringLiteral("LineBreak")},
    {QStringLiteral("Ten"), QStringLiteral("Ten")},
    {QStringLiteral("Ten 10"), QStringLiteral("Ten10")},
};
// The same text as the fourth blank name, so rows can type that player's name into a command.
const QString HOSTILE = QString::fromUtf8("<b>%1</b> & \"x\" \u202e");

// The Vivid skin's chat colours.
const QString NORMAL = QStringLiteral("#dbeaf0");
// Colour of an admin's text, and of a broadcast head from an admin without prefix (Quiet).
const QString ADMIN = QStringLiteral("#ff5d73");
// Shared by moderators and plus moderators; the receivedLines rows give both the same level
// colour.
const QString MOD = QStringLiteral("#ffb703");
// Only a gold member's broadcast uses this; his lobby lines are NORMAL.
const QString GOLD = QStringLiteral("#ffd166");
// The head colour of every clan-channel line, whoever sends it.
const QString CLAN = QStringLiteral("#8be04e");

// Builds a record as the connection would deliver it. The zero start leaves every unit of the text
// buffer after the written text at zero, which unterminatedRecordIsReadBounded avoids on purpose
// by filling the buffer itself.
ChatRecord Record(int iChannel, const QString& sText)
{
    ChatRecord record = {};
    record.channel = iChannel;
    FieldText::Write(record.text, sText);
    return record;
}

// The line as the window builds it, from its parts.
QString Line(int iChannel, const QString& sLink, const QString& sName, const QString& sLevel, const QString& sText,
             const QString& sStamp = QString())
{
    // The two-argument arg replaces %1 and %2 in one pass, so a "%1" inside the text stays as
    // typed and is not replaced again.
    const QString sBody = QStringLiteral("<span style=\"color: %1;\">%2</span>").arg(sLevel, sText);
    // The head takes NORMAL on the lobby channel, CLAN on the clan channel and the sender's level
    // colour otherwise. For example, Gold's broadcast gets a GOLD head and GOLD text, while his
    // lobby line, passed NORMAL as the level by the test, gets NORMAL for both.
    const QString sHeadColor = iChannel == 0 ? NORMAL : iChannel == 1 ? CLAN : sLevel;
    // Five arguments are replaced in one pass, so a "%2" in a name or link is left alone. The
    // stamp sits inside the bold part before the escaped "<", and "@Clan" follows the name only on
    // channel 1. Line(1, "?Ann", "Ann", NORMAL, "hi", "[12:00]") reads as plain text
    // "[12:00]<Ann@Clan> hi".
    const QString sHead = QStringLiteral("<a href=\"%1\"><span style=\"color: %2;text-decoration: none\"><b>%3&lt;%4%5&gt;</b></span></a> ")
                              .arg(sLink, sHeadColor, sStamp, sName, iChannel == 1 ? QStringLiteral("@Clan") : QString());
    // A broadcast body is bold and keeps only its own level-colour span; the other channels wrap
    // the body once more in the head's colour.
    if (iChannel == 2)
        return sHead + QStringLiteral("<b>%1</b>").arg(sBody);
    return sHead + QStringLiteral("<span style=\"color: %1;\">%2</span>").arg(sHeadColor, sBody);
}

// A lobby plug-in that keeps what it is shown, each text read up to its zero.
class CSeeingPlugin final : public ILobbyPlugin {
public:
    // Static because the window creates and releases the plug-in itself through the factory; the
    // list outlives each instance, and a test clears it before use.
    static QStringList s_aSeen;
    // The factory handed to CGUI's list; it ignores the lobby it is given.
    static ILobbyPlugin* Create(IPlLobby*) { return new CSeeingPlugin; }
    void Reserved0() override {}
    // The plug-in owns itself: the lobby ends it through Release, not by deleting it.
    void Release() override { delete this; }
    void Reserved2() override {}
    // QString::fromUtf16 without a size reads each pointer up to its terminating zero. Text longer
    // than the record's buffer would therefore show here as more than 450 units.
    void ChatMessage(const char16_t* pSender, const char16_t* pText) override
    {
        s_aSeen << QStringLiteral("%1: %2").arg(QString::fromUtf16(pSender), QString::fromUtf16(pText));
    }
};
// Out-of-class definition of the static list.
QStringList CSeeingPlugin::s_aSeen;

} // namespace

// A test suite on CLobbySuite with CHAT_WORLD as its scenario. Each slot opens the lobby itself
// through OpenConnected or OpenWithBlankNames and reads results from the window's panes or from
// the service's journal.
class tst_lobbychat : public CLobbySuite {
    Q_OBJECT
public:
    tst_lobbychat() : CLobbySuite(CHAT_WORLD) {}

private:
    // Joins the lobby that Cards() names and advances the clock by 200, more than the scenario's
    // logindelay of 100. Tests look players up by name right after this returns.
    CLobby* OpenConnected()
    {
        CLobby* pLobby = Join(Cards());
        Tick(200);
        return pLobby;
    }
    // The journal's lobby calls since it was last cleared, player names for their ids.
    static QStringList Sent(CLobby* pLobby)
    {
        // Keeps only journal lines that begin with "Lobby.", so other entries in the journal never
        // reach the comparisons.
        QStringList aLines = NaviroControl::Journal().filter(QRegularExpression(QStringLiteral("^Lobby\\.")));
        for (QString& sLine : aLines) {
            // Only Ann, Adm and Plus are swapped for names; any other id, such as the -1 sent for
            // an unknown "Zed", stays a number. The trailing space in the pattern keeps id 1 from
            // matching the start of "player=12 ".
            for (const char* pName : {"Ann", "Adm", "Plus"})
                sLine.replace(QStringLiteral("player=%1 ").arg(pLobby->FindPlayerId(QLatin1String(pName))),
                              QStringLiteral("player=%1 ").arg(QLatin1String(pName)));
        }
        return aLines;
    }

private slots:

    // The rows cover the prefixes and commands typed in the Lobby pane. "sent" is the exact list
    // of journal lines after the click, empty when the client sends nothing.
    void typedLines_data()
    {
        QTest::addColumn<int>("access");
        QTest::addColumn<bool>("gold");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("sent");
        // One expected SendChat line; the text stands between double quotes as the journal writes
        // it.
        const auto Chat = [](int iChannel, const QString& sText) {
            return QStringList{QStringLiteral("Lobby.SendChat channel=%1 text=\"%2\"").arg(iChannel).arg(sText)};
        };
        QTest::newRow("plain") << 0 << false << "hi all" << Chat(0, "hi all");
        QTest::newRow("non-ASCII") << 0 << false << QString::fromUtf8("Grüße ✓ 😀") << Chat(0, QString::fromUtf8("Grüße ✓ 😀"));
        QTest::newRow("hostile") << 0 << false << "<b>%1 & %2</b>" << Chat(0, "<b>%1 & %2</b>");
        // A leading "@" sends the rest on the clan channel. The rows below show that the rest is
        // taken as it stands: a star or a slash after "@" is neither a broadcast nor a command,
        // and a lone "@" sends empty text.
        QTest::newRow("clan") << 0 << false << "@ours" << Chat(1, "ours");
        QTest::newRow("clan keeps star") << 3 << false << "@*x" << Chat(1, "*x");
        QTest::newRow("clan keeps slash") << 0 << false << "@/kick Ann" << Chat(1, "/kick Ann");
        QTest::newRow("clan alone") << 0 << false << "@" << Chat(1, "");
        QTest::newRow("star, plain player") << 0 << false << "*hey" << Chat(0, "*hey");
        // A leading "*" turns into a broadcast (channel 2, star removed) for access 3, for a gold
        // member and for an admin (access 1). For a plain player at access 0 the star stays in an
        // ordinary lobby line.
        QTest::newRow("star, plus moderator") << 3 << false << "*hey" << Chat(2, "hey");
        QTest::newRow("star, gold member") << 0 << true << "*hey" << Chat(2, "hey");
        QTest::newRow("star alone, admin") << 1 << false << "*" << Chat(2, "");
        // 500 typed units go out as 449: the sent text is cut to 449 UTF-16 units.
        QTest::newRow("too long") << 0 << false << QString(500, QLatin1Char('x')) << Chat(0, QString(449, QLatin1Char('x')));
        // A pair that would end in unit 449 is left out whole.
        QTest::newRow("pair at the end") << 0 << false << QString(448, QLatin1Char('x')) + QString::fromUtf8("😀")
                                         << Chat(0, QString(448, QLatin1Char('x')));
        // 447 units plus a two-unit pair make exactly 449, so the pair is kept. With 448 units in
        // front, the pair would take units 448 and 449, and the row above expects it dropped whole
        // rather than split.
        QTest::newRow("pair that fits") << 0 << false << QString(447, QLatin1Char('x')) + QString::fromUtf8("😀")
                                        << Chat(0, QString(447, QLatin1Char('x')) + QString::fromUtf8("😀"));
        // A lone slash, an unknown command and a command spelt with a capital send nothing, yet
        // typedLines still expects the input cleared.
        QTest::newRow("slash alone") << 0 << false << "/" << QStringList();
        QTest::newRow("unknown command") << 0 << false << "/dance Ann" << QStringList();
        QTest::newRow("commands are case-sensitive") << 1 << false << "/Kick Ann" << QStringList();
        // After the command, the first word is the player's name, looked up and sent as his id.
        // The rest of the line, if any, is the reason.
        QTest::newRow("kick") << 0 << false << "/kick Ann" << QStringList{"Lobby.Kick player=Ann reason=\"\""};
        QTest::newRow("kick, reason") << 0 << false << "/kick Ann go away now"
                                      << QStringList{"Lobby.Kick player=Ann reason=\"go away now\""};
        // Only one space separates the name from the reason, so of two spaces one is left at the
        // front of the reason.
        QTest::newRow("kick, two spaces") << 0 << false << "/kick Ann  word"
                                          << QStringList{"Lobby.Kick player=Ann reason=\" word\""};
        // An unknown name still sends kick and ban, with id -1. Mute and unmute of an unknown name
        // send nothing (rows further down).
        QTest::newRow("kick, nobody") << 0 << false << "/kick Zed" << QStringList{"Lobby.Kick player=-1 reason=\"\""};
        QTest::newRow("kick, alone") << 0 << false << "/kick" << QStringList();
        // A name typed with its rank prefix, as the chat shows it, finds the same player.
        QTest::newRow("kick, display name") << 0 << false << "/kick #Adm" << QStringList{"Lobby.Kick player=Adm reason=\"\""};
        QTest::newRow("ban") << 0 << false << "/ban Ann cheat" << QStringList{"Lobby.Ban player=Ann reason=\"cheat\" minutes=0"};
        QTest::newRow("ban, nobody") << 0 << false << "/ban Zed" << QStringList{"Lobby.Ban player=-1 reason=\"\" minutes=0"};
        QTest::newRow("bantime") << 0 << false << "/bantime Ann 30 bad manners"
                                 << QStringList{"Lobby.Ban player=Ann reason=\"bad manners\" minutes=30"};
        // When the word after the name is not a number, minutes fall to 0. The word is still used
        // up, so only "x" is left as the reason.
        QTest::newRow("bantime, no number") << 0 << false << "/bantime Ann soon x"
                                            << QStringList{"Lobby.Ban player=Ann reason=\"x\" minutes=0"};
        // "/bantime" needs a word after the name; with only the name, nothing is sent.
        QTest::newRow("bantime, two words") << 0 << false << "/bantime Ann" << QStringList();
        // With no number, a mute lasts 300 seconds with an empty reason. A word that is not a
        // number gives 0 seconds instead (row "mute, no number").
        QTest::newRow("mute") << 0 << false << "/mute Ann" << QStringList{"Lobby.Mute player=Ann on=1 reason=\"\" seconds=300"};
        QTest::newRow("mute, seconds and reason") << 0 << false << "/mute Ann 60 spam <b>%1</b> & more"
                                                  << QStringList{"Lobby.Mute player=Ann on=1 reason=\"spam <b>%1</b> & more\" seconds=60"};
        QTest::newRow("mute, no number") << 0 << false << "/mute Ann x" << QStringList{"Lobby.Mute player=Ann on=1 reason=\"\" seconds=0"};
        QTest::newRow("mute, nobody") << 0 << false << "/mute Zed 60" << QStringList();
        QTest::newRow("unmute") << 0 << false << "/unmute Ann" << QStringList{"Lobby.Mute player=Ann on=0 reason=\"\" seconds=0"};
        QTest::newRow("unmute, nobody") << 0 << false << "/unmute Zed" << QStringList();
        // "/lobby" takes the rest of the line as the name, inner double spaces included, and sends
        // even an empty name.
        QTest::newRow("lobby") << 0 << false << "/lobby Front" << QStringList{"Lobby.ChangeLobby name=\"Front\""};
        QTest::newRow("lobby, no name") << 0 << false << "/lobby" << QStringList{"Lobby.ChangeLobby name=\"\""};
        QTest::newRow("lobby, inner spaces") << 0 << false << "/lobby Room  1" << QStringList{"Lobby.ChangeLobby name=\"Room  1\""};
        // The one test command here that sends: pltest2b puts a Lobby.Test call in the journal.
        QTest::newRow("pltest2b") << 0 << false << "/pltest2b" << QStringList{"Lobby.Test value=0"};
        // "/clone" changes only the local record and never reaches the service (see
        // cloneRenamesOnlyForAnAdministrator).
        QTest::newRow("clone") << 1 << false << "/clone Zed" << QStringList();
    }
    // Types one data row in the Lobby pane and compares what reached the journal. Access and gold
    // are set on the local record after the connection is made.
    void typedLines()
    {
        QFETCH(int, access);
        QFETCH(bool, gold);
        QFETCH(QString, typed);
        QFETCH(QStringList, sent);
        CLobby* pLobby = OpenConnected();
        // Sent maps Ann's id to her name, so the rows depend on her being in the lobby.
        QVERIFY(pLobby->FindPlayerId(QStringLiteral("Ann")) != -1);
        pLobby->GetLocalPlayer()->access = access;
        pLobby->GetLocalPlayer()->goldMember = gold;
        // Cleared after log-in so only calls caused by this click are compared.
        NaviroControl::ClearJournal();
        pLobby->ChatSend_Lobby->setText(typed);
        pLobby->Send_Lobby->click();
        // The input is emptied for every row, including those that send nothing.
        QVERIFY(pLobby->ChatSend_Lobby->text().isEmpty());
        // Compared as a whole list, so an extra call fails the row just as a missing one does.
        QCOMPARE(Sent(pLobby), sent);
        // The sender's own line is not shown until the service delivers it.
        QVERIFY(pLobby->Chat_Lobby->toPlainText().isEmpty());
    }

    // Each pane's smiley button opens the picker beside it, wholly on the screen; the code picked
    // by keys goes to the end of that pane's line, and the keys go back to the line.
    void smileyButtonsOpenBesideThemselves_data()
    {
        // The pane number is the tab index and selects the matching line edit and button below: 0
        // All, 1 Lobby, 3 System.
        QTest::addColumn<int>("pane");
        QTest::addColumn<QString>("typed");
        QTest::newRow("All") << 0 << "hi ";
        QTest::newRow("Lobby, non-ASCII") << 1 << QString::fromUtf8("Grüße ✓ 😀 ");
        // (The Clan pane is for a player with a clan.)
        QTest::newRow("System, hostile") << 3 << QString::fromUtf8("<b>%1</b> & \"x\" \u202e ");
    }
    // Loads the smileys, types a line, picks the second smiley with keys and checks where the code
    // and the focus end up.
    void smileyButtonsOpenBesideThemselves()
    {
        QFETCH(int, pane);
        QFETCH(QString, typed);
        // Codes are read only after loading; at least two are needed because one Right from the
        // first code lands on the second.
        CGUI::Instance()->LoadSmileys();
        const QStringList aCodes = CGUI::Instance()->GetSmileyCodes();
        QVERIFY(aCodes.size() >= 2);
        CLobby* pLobby = OpenConnected();
        // The pane's tab is made current so its button is on the screen when clicked.
        pLobby->ChatTab->setCurrentIndex(pane);
        // Both lists follow the tab order, so one index picks a line edit and the button beside
        // it.
        QLineEdit* pLine = QList<QLineEdit*>{pLobby->ChatSend_All, pLobby->ChatSend_Lobby, pLobby->ChatSend_Clan,
                                             pLobby->ChatSend_Sys}.at(pane);
        QPushButton* pSmiley = QList<QPushButton*>{pLobby->tbSmileyAll, pLobby->tbSmileyLobby, pLobby->tbSmileyClan,
                                                   pLobby->tbSmileySys}.at(pane);
        pLine->setText(typed);
        // Right moves from the first code to the second and Space picks it. The helper's non-empty
        // return describes where the picker appeared misplaced, and it is shown as the failure
        // message.
        const QString sMisplaced = PickSmileyByKeys(pSmiley, {Qt::Key_Right, Qt::Key_Space});
        QVERIFY2(sMisplaced.isEmpty(), qPrintable(sMisplaced));
        // The code is appended with no separator of its own; the typed texts already end in a
        // space.
        QCOMPARE(pLine->text(), typed + aCodes.at(1));
        // The keys must come back to the pane's line so the user can go on typing.
        QCOMPARE(pLobby->focusWidget(), pLine);
        // Nothing is sent until the user sends it.
        QCOMPARE(Sent(pLobby).filter(QStringLiteral("SendChat")), QStringList());
    }

    // The lobby with the players whose names hold blanks, connected.
    CLobby* OpenWithBlankNames()
    {
        // The blank-named players are added before joining, so they arrive with the lobby's player
        // list. A failure only warns; the row's own checks then fail.
        QString sError;
        if (!NaviroControl::ExtendScenario(BLANK_NAMES, &sError))
            qWarning("%s", qPrintable(sError));
        CLobby* pLobby = OpenConnected();
        // A missing player is reported by label, since the raw names hold markup and a line break.
        for (const auto& [sName, sLabel] : BLANK_LABELS) {
            if (pLobby->FindPlayerId(sName) == -1)
                qWarning("%s is not in the lobby", qPrintable(sLabel));
        }
        return pLobby;
    }
    // The journal's lobby calls since it was last cleared, the labels of the players with
    // blanks in their names for their ids.
    static QStringList SentByLabel(CLobby* pLobby)
    {
        // Builds on Sent, so Ann, Adm and Plus are already names. The loop below swaps the ids of
        // the blank-named players for their labels.
        QStringList aLines = Sent(pLobby);
        for (QString& sLine : aLines) {
            // The trailing space keeps an id from matching the start of a longer id, as in Sent.
            for (const auto& [sName, sLabel] : BLANK_LABELS)
                sLine.replace(QStringLiteral("player=%1 ").arg(pLobby->FindPlayerId(sName)), QStringLiteral("player=%1 ").arg(sLabel));
        }
        return aLines;
    }

    // A command that takes a name takes its blanks too: the name runs as far as it names a
    // player present (the longest such run, unless only a shorter one is followed by the number
    // the command takes), or between double quotes; what follows is the command's.
    void commandNamesHoldBlanks_data()
    {
        // Worked cases follow the rule in the comment above. "/kick Ev il go away": "Ev il" is the
        // longest run naming a player, so the reason is "go away". "/kick Ev go away": "Ev go"
        // names nobody, so "Ev" is the name. "/kick Zed Zee now": no run names anyone, so the
        // first word is the name, sent as -1.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("sent");
        // Name and reason are replaced in one pass, so the "%2" in the hostile row's reason stays
        // as typed.
        const auto Kick = [](const QString& sWho, const QString& sReason) {
            return QStringList{QStringLiteral("Lobby.Kick player=%1 reason=\"%2\"").arg(sWho, sReason)};
        };
        const auto Ban = [](const QString& sWho, const QString& sReason, int iMinutes) {
            return QStringList{QStringLiteral("Lobby.Ban player=%1 reason=\"%2\" minutes=%3").arg(sWho, sReason).arg(iMinutes)};
        };
        const auto Mute = [](const QString& sWho, int iOn, const QString& sReason, int iSeconds) {
            return QStringList{QStringLiteral("Lobby.Mute player=%1 on=%2 reason=\"%3\" seconds=%4")
                                   .arg(sWho).arg(iOn).arg(sReason).arg(iSeconds)};
        };
        QTest::newRow("kick, a blank") << "/kick Ev il" << Kick("EvIl", "");
        // The name as a player row shows it, with the clan tag in brackets, finds the same player.
        QTest::newRow("kick, copied from the row") << "/kick [C T]Ev il" << Kick("EvIl", "");
        QTest::newRow("kick, a blank and a reason") << "/kick Ev il go away" << Kick("EvIl", "go away");
        QTest::newRow("kick, the shorter name") << "/kick Ev go away" << Kick("Ev", "go away");
        // Quotes end the name at "Ev", so "il" begins the reason even though "Ev il" is a player
        // too.
        QTest::newRow("kick, the shorter name quoted") << "/kick \"Ev\" il spam" << Kick("Ev", "il spam");
        QTest::newRow("kick, quoted") << "/kick \"[C T]Ev il\" spam" << Kick("EvIl", "spam");
        QTest::newRow("kick, nobody") << "/kick Zed Zee now" << Kick("-1", "Zee now");
        QTest::newRow("kick, non-ASCII") << QString::fromUtf8("/kick Jürgen Müller ✓ tschüß")
                                         << Kick("Juergen", QString::fromUtf8("tschüß"));
        QTest::newRow("kick, hostile") << "/kick " + HOSTILE + " %2 & <i>" << Kick("Hostile", "%2 & <i>");
        // A blank typed where the name holds a line break still matches that player.
        QTest::newRow("kick, a line break typed as a blank") << "/kick Line Break bye" << Kick("LineBreak", "bye");
        QTest::newRow("ban") << "/ban Ev il cheat" << Ban("EvIl", "cheat", 0);
        QTest::newRow("ban, hostile") << "/ban " + HOSTILE << Ban("Hostile", "", 0);
        QTest::newRow("bantime") << "/bantime Ev il 30 bad manners" << Ban("EvIl", "bad manners", 30);
        // "Ten 10" is the longest name and is followed by 5, so it wins and the ban lasts 5
        // minutes.
        QTest::newRow("bantime, a name ending in a number") << "/bantime Ten 10 5 x" << Ban("Ten10", "x", 5);
        // The longest run, "Ten 10", has no number after it, but "Ten" is followed by 10. The
        // shorter name is taken and 10 becomes the minutes.
        QTest::newRow("bantime, the number after the shorter name") << "/bantime Ten 10" << Ban("Ten", "", 10);
        // No number follows any run naming a player, so "/bantime" sends nothing.
        QTest::newRow("bantime, the minutes left out") << "/bantime Ev il" << QStringList();
        QTest::newRow("bantime, non-ASCII") << QString::fromUtf8("/bantime Jürgen Müller ✓ 60 Grüße")
                                            << Ban("Juergen", QString::fromUtf8("Grüße"), 60);
        QTest::newRow("mute") << "/mute Ev il" << Mute("EvIl", 1, "", 300);
        QTest::newRow("mute, seconds and reason") << "/mute Ev il 60 spam" << Mute("EvIl", 1, "spam", 60);
        QTest::newRow("mute, the shorter name and seconds") << "/mute Ev 60" << Mute("Ev", 1, "", 60);
        // The number for mute may be left out, so the longest name "Ten 10" is kept and the
        // default of 300 seconds applies.
        QTest::newRow("mute, a name ending in a number") << "/mute Ten 10" << Mute("Ten10", 1, "", 300);
        QTest::newRow("mute, hostile") << "/mute " + HOSTILE + " 5" << Mute("Hostile", 1, "", 5);
        QTest::newRow("unmute") << "/unmute [C T]Ev il" << Mute("EvIl", 0, "", 0);
        QTest::newRow("unmute, non-ASCII") << QString::fromUtf8("/unmute Jürgen Müller ✓") << Mute("Juergen", 0, "", 0);
    }
    // Types each command in the Lobby pane of a lobby that holds the blank-named players and
    // compares the journal with ids shown as labels.
    void commandNamesHoldBlanks()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, sent);
        CLobby* pLobby = OpenWithBlankNames();
        NaviroControl::ClearJournal();
        pLobby->ChatSend_Lobby->setText(typed);
        pLobby->Send_Lobby->click();
        QCOMPARE(SentByLabel(pLobby), sent);
    }

    // "/ignore" and "/unignore" take the rest of the line as the name: the player's lines are
    // dropped, or shown again, and the user is told (nothing goes to the service to answer).
    void ignoreTakesTheWholeName_data()
    {
        // The rows check the ignore flag on the named player's record and the single System line
        // that answers the command.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("player"); // whose flag the command sets or clears; "" for none
        QTest::addColumn<bool>("ignored");   // the flag after the command
        QTest::addColumn<QString>("told");   // the System line, the player's shown name for %1
        QTest::newRow("a blank") << "/ignore Ev il" << "Ev il" << true << "<You are ignoring %1.>";
        QTest::newRow("copied from the row") << "/ignore [C T]Ev il" << "Ev il" << true << "<You are ignoring %1.>";
        QTest::newRow("the shorter name") << "/ignore Ev" << "Ev" << true << "<You are ignoring %1.>";
        QTest::newRow("non-ASCII") << QString::fromUtf8("/ignore Jürgen Müller ✓") << QString::fromUtf8("Jürgen Müller ✓")
                                   << true << "<You are ignoring %1.>";
        QTest::newRow("hostile") << "/ignore " + HOSTILE << HOSTILE << true << "<You are ignoring %1.>";
        QTest::newRow("a line break typed as a blank") << "/ignore Line Break" << "Line\nBreak" << true
                                                       << "<You are ignoring %1.>";
        QTest::newRow("unignore") << "/unignore Ev il" << "Ev il" << false << "<You no longer ignore %1.>";
        // The rows without a player leave "told" as it stands: an unknown name gets a refusal, and
        // a bare "/ignore" gets no line at all.
        QTest::newRow("nobody") << "/ignore Zed Zee" << "" << false << "<There is no such player.>";
        // "bob" is the local player's own name in this scenario (ownNameIsRefused types it too).
        QTest::newRow("himself") << "/ignore bob" << "bob" << false << "<You cannot ignore yourself.>";
        QTest::newRow("alone") << "/ignore" << "" << false << "";
    }
    // Sets the flag to the opposite of what the command should leave, sends the line from the All
    // pane, then checks the flag, the System line and the journal.
    void ignoreTakesTheWholeName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, player);
        QFETCH(bool, ignored);
        QFETCH(QString, told);
        CLobby* pLobby = OpenWithBlankNames();
        // An empty "player" stands for no record; the check after it makes a misspelt name in a
        // row fail instead of passing quietly.
        const int iPlayer = player.isEmpty() ? -1 : pLobby->FindPlayerId(player);
        QVERIFY(player.isEmpty() || iPlayer != -1);
        // Ignored before, for the command that stops it.
        if (iPlayer != -1)
            pLobby->FindPlayerInfo(iPlayer)->ignored = typed.startsWith(QLatin1String("/unignore"));
        NaviroControl::ClearJournal();
        pLobby->ChatSend_All->setText(typed);
        pLobby->Send_All->click();
        if (iPlayer != -1)
            QCOMPARE(bool(pLobby->FindPlayerInfo(iPlayer)->ignored), ignored);
        // The shown name, not the typed text, fills %1, so the line tells the name as the window
        // spells it.
        const QString sTold = iPlayer == -1 ? told : told.arg(pLobby->FindPlayerInfo(iPlayer)->GetShownName());
        // Both panes hold exactly the answer: the command is not echoed and nothing else is
        // written.
        QCOMPARE(pLobby->Chat_Sys->toPlainText(), sTold);
        QCOMPARE(pLobby->Chat_All->toPlainText(), sTold);
        // Ignoring is kept in the client; no call reaches the journal.
        QCOMPARE(Sent(pLobby), QStringList());
    }

    // Staff kicking, banning or muting themselves are refused in the client with a System
    // line where they look (the System and All panes, the pane in front, the open room);
    // nothing is sent.
    void ownNameIsRefused_data()
    {
        // "bob" is the local player, so every row names the user himself.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("tab");      // the pane typed in (All, Lobby); -1 the open room
        QTest::addColumn<QString>("line");
        const QString sKick = QStringLiteral("<You cannot kick yourself.>");
        const QString sBan = QStringLiteral("<You cannot ban yourself.>");
        QTest::newRow("kick") << "/kick bob" << 1 << sKick;
        QTest::newRow("kick, display name") << "/kick #bob" << 0 << sKick;
        QTest::newRow("kick, hostile reason") << "/kick bob <b>%1</b> & \"x\"" << 0 << sKick;
        QTest::newRow("kick, non-ASCII reason") << QString::fromUtf8("/kick bob tschüß ✓") << 1 << sKick;
        QTest::newRow("ban") << "/ban bob" << 1 << sBan;
        QTest::newRow("bantime") << "/bantime bob 30 x" << 0 << sBan;
        QTest::newRow("kick, typed in the room") << "/kick bob" << -1 << sKick;
        QTest::newRow("ban, typed in the room") << "/ban #bob" << -1 << sBan;
        const QString sMute = QStringLiteral("<You cannot mute yourself.>");
        QTest::newRow("mute") << "/mute bob 60 <i>&</i>" << 1 << sMute;
        QTest::newRow("mute, typed in the room") << "/mute #bob" << -1 << sMute;
    }
    // Makes the user staff (access 1), types the command in the chosen pane or the open room, then
    // checks the refusal everywhere it should appear and that nothing was sent.
    void ownNameIsRefused()
    {
        QFETCH(QString, typed);
        QFETCH(int, tab);
        QFETCH(QString, line);
        CLobby* pLobby = OpenConnected();
        pLobby->GetLocalPlayer()->access = 1;
        CGameRoom* pRoom = nullptr;
        if (tab == -1) {
            // For the room rows a game is launched and, after a tick, the test requires the user
            // to be in its room before typing there.
            pLobby->glLaunchGame(4);
            Tick();
            pRoom = pLobby->GetGameRoom();
            QVERIFY(pRoom && pRoom->IsJoined());
        }
        NaviroControl::ClearJournal();
        if (pRoom) {
            pRoom->ChatSend->setText(typed);
            pRoom->qpbSend->click();
            // In the room the refusal must reach the room's own chat as well.
            QVERIFY2(pRoom->Chat->toPlainText().contains(line), qPrintable(pRoom->Chat->toPlainText()));
        } else {
            pLobby->ChatTab->setCurrentIndex(tab);
            QLineEdit* pEdit = QList<QLineEdit*>{pLobby->ChatSend_All, pLobby->ChatSend_Lobby}.at(tab);
            pEdit->setText(typed);
            QList<QPushButton*>{pLobby->Send_All, pLobby->Send_Lobby}.at(tab)->click();
            QTextEdit* pPane = QList<QTextEdit*>{pLobby->Chat_All, pLobby->Chat_Lobby}.at(tab);
            QVERIFY2(pPane->toPlainText().contains(line), qPrintable(pPane->toPlainText()));
        }
        // Whichever place was typed in, System and All hold exactly this one line.
        QCOMPARE(pLobby->Chat_Sys->toPlainText(), line);
        QCOMPARE(pLobby->Chat_All->toPlainText(), line);
        QCOMPARE(Sent(pLobby), QStringList());
        // The player list's menu asks the same of the window.
        pLobby->KickPlayer(pLobby->GetLocalPlayerId(), QString());
        pLobby->BanPlayer(pLobby->GetLocalPlayerId(), QString(), 5);
        pLobby->MutePlayer(pLobby->GetLocalPlayerId());
        QCOMPARE(Sent(pLobby), QStringList());
        QCOMPARE(pLobby->Chat_Sys->toPlainText().split(u'\n').mid(1),
                 QStringList({"<You cannot kick yourself.>", "<You cannot ban yourself.>", "<You cannot mute yourself.>"}));
        // After another tick the user is still logged in and no message box has been left open by
        // the refusals.
        Tick();
        QVERIFY(pLobby->GetLocalPlayerId() != -1);
        QVERIFY(VisibleBoxes().isEmpty());
    }

    // "expected" is the whole line from Line(): the link is "?" and the record's name, the shown
    // name carries the rank prefix or clan tag, and the level colour comes from rank or gold. An
    // empty "expected" means the window builds no line.
    void receivedLines_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("player, lobby") << "Ann" << 0 << "hello" << Line(0, "?Ann", "Ann", NORMAL, "hello");
        QTest::newRow("player, clan") << "Ann" << 1 << "ours" << Line(1, "?Ann", "Ann", NORMAL, "ours");
        QTest::newRow("player, broadcast") << "Ann" << 2 << "all" << Line(2, "?Ann", "Ann", NORMAL, "all");
        QTest::newRow("admin, lobby") << "Adm" << 0 << "x" << Line(0, "?Adm", "#Adm", ADMIN, "x");
        QTest::newRow("moderator, clan") << "Mod" << 1 << "x" << Line(1, "?Mod", "%Mod", MOD, "x");
        QTest::newRow("plus moderator, broadcast") << "Plus" << 2 << "x" << Line(2, "?Plus", "+Plus", MOD, "x");
        // With norank the admin shows no prefix and NORMAL text in the lobby and clan; his
        // broadcast still takes the ADMIN colour (next rows).
        QTest::newRow("admin without prefix, lobby") << "Quiet" << 0 << "x" << Line(0, "?Quiet", "Quiet", NORMAL, "x");
        QTest::newRow("admin without prefix, clan") << "Quiet" << 1 << "x" << Line(1, "?Quiet", "Quiet", NORMAL, "x");
        QTest::newRow("admin without prefix, broadcast") << "Quiet" << 2 << "x" << Line(2, "?Quiet", "Quiet", ADMIN, "x");
        QTest::newRow("gold member, lobby") << "Gold" << 0 << "x" << Line(0, "?Gold", "Gold", NORMAL, "x");
        QTest::newRow("gold member, broadcast") << "Gold" << 2 << "x" << Line(2, "?Gold", "Gold", GOLD, "x");
        QTest::newRow("clan tag") << "Cid" << 0 << "x" << Line(0, "?Cid", "[X]Cid", NORMAL, "x");
        QTest::newRow("non-ASCII text") << "Ann" << 0 << QString::fromUtf8("Grüße ✓") << Line(0, "?Ann", "Ann", NORMAL, QString::fromUtf8("Grüße ✓"));
        // Markup characters and quotes in the text become entities, while "%1" and "%2" stay
        // literal.
        QTest::newRow("hostile text") << "Ann" << 0 << "<img src=x> \"%1\" & %2"
                                      << Line(0, "?Ann", "Ann", NORMAL, "&lt;img src=x&gt; &quot;%1&quot; &amp; %2");
        // Channels other than 0, 1 and 2 produce an empty line, negative ones included.
        QTest::newRow("unknown channel") << "Ann" << 3 << "x" << QString();
        QTest::newRow("negative channel") << "Ann" << -1 << "x" << QString();
    }
    // Only builds the line; nothing is shown in a pane here.
    void receivedLines()
    {
        QFETCH(QString, sender);
        QFETCH(int, channel);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        CLobby* pLobby = OpenConnected();
        const int iSender = pLobby->FindPlayerId(sender);
        QVERIFY(iSender != -1);
        const ChatRecord record = Record(channel, text);
        QCOMPARE(pLobby->ChatMessageText(iSender, &record), expected);
    }

    // The link puts the name after "?" with characters such as "#", "?", "&", "%" and non-ASCII
    // percent-encoded (ö as the UTF-8 bytes %C3%B6). The shown name is HTML-escaped, so "&"
    // becomes "&amp;" while "#" and "?" stay.
    void hostileNameIsText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("shown");
        QTest::newRow("markup") << "<img src=x>\"%2" << "?%3Cimg%20src%3Dx%3E%22%252" << "&lt;img src=x&gt;&quot;%2";
        QTest::newRow("link characters") << "a#b?c&d" << "?a%23b%3Fc%26d" << "a#b?c&amp;d";
        QTest::newRow("non-ASCII") << QString::fromUtf8("Jörg") << "?J%C3%B6rg" << QString::fromUtf8("Jörg");
    }
    // Overwrites Ann's record name, then checks both the built line and what the pane shows.
    void hostileNameIsText()
    {
        QFETCH(QString, name);
        QFETCH(QString, link);
        QFETCH(QString, shown);
        CLobby* pLobby = OpenConnected();
        const int iAnn = pLobby->FindPlayerId(QStringLiteral("Ann"));
        FieldText::Write(pLobby->FindPlayerInfo(iAnn)->name, name);
        const ChatRecord record = Record(0, QStringLiteral("hi"));
        QCOMPARE(pLobby->ChatMessageText(iAnn, &record), Line(0, link, shown, NORMAL, "hi"));
        pLobby->ChatMessage(iAnn, &record);
        // The plain text of the pane gives the name back exactly as stored, so the escaping only
        // changes the markup.
        QCOMPARE(pLobby->Chat_Lobby->toPlainText(), QStringLiteral("<%1> hi").arg(name));
    }

    // With TimeStamps on before the lobby opens, a received line's head starts with the clock's
    // time.
    void timeStampInFront()
    {
        m_env.GetPlatform()->SetBool("User", "TimeStamps", true);
        CLobby* pLobby = OpenConnected();
        const int iAnn = pLobby->FindPlayerId(QStringLiteral("Ann"));
        // Built from the suite's manual clock in local time as hh:mm; brackets included, that is 7
        // characters, which the next check holds.
        const QString sStamp = QStringLiteral("[%1]").arg(
            QDateTime::fromMSecsSinceEpoch(ManualClock()).toLocalTime().toString(QStringLiteral("hh:mm")));
        QCOMPARE(sStamp.size(), 7);
        const ChatRecord record = Record(1, QStringLiteral("hi"));
        QCOMPARE(pLobby->ChatMessageText(iAnn, &record), Line(1, "?Ann", "Ann", NORMAL, "hi", sStamp));
    }

    // Lobby and broadcast lines go to the Lobby pane, clan lines to the Clan pane, and All gets
    // whatever either gets. An unknown channel reaches no pane.
    void linesReachTheirPanes_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<bool>("lobby");
        QTest::addColumn<bool>("clan");
        QTest::newRow("lobby") << 0 << true << false;
        QTest::newRow("clan") << 1 << false << true;
        QTest::newRow("broadcast") << 2 << true << false;
        QTest::newRow("unknown") << 7 << false << false;
    }
    // Feeds one record from Ann straight to the window, bypassing the service.
    void linesReachTheirPanes()
    {
        QFETCH(int, channel);
        QFETCH(bool, lobby);
        QFETCH(bool, clan);
        CLobby* pLobby = OpenConnected();
        const ChatRecord record = Record(channel, QStringLiteral("line"));
        pLobby->ChatMessage(pLobby->FindPlayerId(QStringLiteral("Ann")), &record);
        QCOMPARE(pLobby->Chat_Lobby->toPlainText().contains(QStringLiteral("line")), lobby);
        QCOMPARE(pLobby->Chat_Clan->toPlainText().contains(QStringLiteral("line")), clan);
        QCOMPARE(pLobby->Chat_All->toPlainText().contains(QStringLiteral("line")), lobby || clan);
        // Received chat never writes to the System pane.
        QVERIFY(pLobby->Chat_Sys->toPlainText().isEmpty());
    }

    // Lines from a sender id the window does not know, or from an ignored sender, are dropped
    // before they reach any pane.
    void droppedLines()
    {
        CLobby* pLobby = OpenConnected();
        const ChatRecord record = Record(0, QStringLiteral("line"));
        // A sender the window does not know, an ignored one.
        pLobby->ChatMessage(4242, &record);
        const int iAnn = pLobby->FindPlayerId(QStringLiteral("Ann"));
        // ToggleIgnore flips the flag, so the second call below restores it.
        pLobby->ToggleIgnore(iAnn);
        pLobby->ChatMessage(iAnn, &record);
        QVERIFY(pLobby->Chat_All->toPlainText().isEmpty());
        pLobby->ToggleIgnore(iAnn);
        pLobby->ChatMessage(iAnn, &record);
        // Only the line sent after un-ignoring shows; the dropped ones are not kept for later.
        QCOMPARE(pLobby->Chat_All->toPlainText(), QStringLiteral("<Ann> line"));
    }

    // The record's text buffer is filled to the end with no terminating zero. The built line holds
    // 450 'y' and not 451, so the text is read only up to the buffer's size of 450 units.
    void unterminatedRecordIsReadBounded()
    {
        CLobby* pLobby = OpenConnected();
        ChatRecord record = {};
        record.channel = 0;
        std::fill(std::begin(record.text), std::end(record.text), u'y');
        const QString sLine = pLobby->ChatMessageText(pLobby->FindPlayerId(QStringLiteral("Ann")), &record);
        QVERIFY(sLine.contains(QString(450, QLatin1Char('y'))));
        QVERIFY(!sLine.contains(QString(451, QLatin1Char('y'))));
    }

    // A line injected through the service is delivered on the next tick. Its markup shows as
    // typed, because the pane's plain text holds the tags.
    void serviceLinesAreShown()
    {
        CLobby* pLobby = OpenConnected();
        QVERIFY(NaviroControl::Inject(QStringLiteral("lobby chat Ann 0 <b>anyone</b> for a game?")));
        Tick();
        QCOMPARE(pLobby->Chat_Lobby->toPlainText(), QStringLiteral("<Ann> <b>anyone</b> for a game?"));
    }

    // A simulated player named in the user's line answers after a moment, the user's name
    // in his answer as it stands, and Qt has nothing to say about any of it.
    void namedPlayerAnswers_data()
    {
        // The player's name is matched in any case: "Rex", "rex" and "REX".
        QTest::addColumn<QString>("typed");
        QTest::newRow("plain") << "hi Rex";
        QTest::newRow("non-ASCII") << QString::fromUtf8("Grüße, rex ✓");
        QTest::newRow("hostile") << "<b>%1 & \"REX\"</b>";
    }
    // Adds Rex to the scenario, joins, then turns on the simulation the scenario starts with off.
    // The own line comes back from the service, then Rex answers with one of four fixed lines, and
    // no Qt warning is recorded meanwhile.
    void namedPlayerAnswers()
    {
        QFETCH(QString, typed);
        QVERIFY(NaviroControl::ExtendScenario(QStringLiteral("player lobby=\"Room 1\" name=Rex\npace 3600000\n")));
        CLobby* pLobby = OpenConnected();
        NaviroControl::SetSimulation(true);
        CWarningRecorder warnings;
        pLobby->ChatSend_Lobby->setText(typed);
        pLobby->Send_Lobby->click();
        // 1500 of clock time gives the echo of the own line and the answer time to arrive.
        Tick(1500);
        const QStringList lines = pLobby->Chat_Lobby->toPlainText().split(u'\n');
        // Exactly the echoed own line and one answer.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0), QStringLiteral("<bob> ") + typed);
        const QStringList answers{"<Rex> yes?", "<Rex> hi bob :D", "<Rex> not now, sorry", "<Rex> sure, host one ;)"};
        QVERIFY2(answers.contains(lines.at(1)), qPrintable(lines.at(1)));
        QCOMPARE(warnings.Matching(QString()), QStringList());
    }

    void pluginsSeeEveryShownOrUnknownLine()
    {
        // The factory must be in the list while the lobby opens; it is removed right after so
        // lobbies opened by later tests do not load this plug-in.
        CGUI::Instance()->GetLobbyPluginFactories().append(&CSeeingPlugin::Create);
        CSeeingPlugin::s_aSeen.clear();
        CLobby* pLobby = OpenConnected();
        CGUI::Instance()->GetLobbyPluginFactories().removeAll(&CSeeingPlugin::Create);
        const int iAnn = pLobby->FindPlayerId(QStringLiteral("Ann"));
        const int iAdm = pLobby->FindPlayerId(QStringLiteral("Adm"));
        // Ann's record name is overwritten with markup to show the plug-in gets it raw, not
        // escaped.
        FieldText::Write(pLobby->FindPlayerInfo(iAnn)->name, QStringLiteral("<i>\"%1\"</i>"));
        ChatRecord full = {};
        full.channel = 0;
        std::fill(std::begin(full.text), std::end(full.text), u'y');
        const ChatRecord hostile = Record(0, QString::fromUtf8("<b>Grüße</b> & %2"));
        const ChatRecord odd = Record(5, QStringLiteral("odd"));
        // Four records: hostile text from Ann, a full unterminated buffer from Adm, an unknown
        // channel from Adm, and finally a line from Adm after he is ignored.
        pLobby->ChatMessage(iAnn, &hostile);
        pLobby->ChatMessage(iAdm, &full);
        pLobby->ChatMessage(iAdm, &odd);
        pLobby->ToggleIgnore(iAdm);
        pLobby->ChatMessage(iAdm, &hostile);
        // Three entries: the plug-in gets raw name and text, the sender as shown with Adm's "#"
        // prefix, a bounded 450-unit text, and the channel-5 line that no pane shows. The line
        // from the ignored Adm is not passed on.
        QCOMPARE(CSeeingPlugin::s_aSeen,
                 QStringList({QString::fromUtf8("<i>\"%1\"</i>: <b>Grüße</b> & %2"),
                              QStringLiteral("#Adm: ") + QString(450, QLatin1Char('y')), QStringLiteral("#Adm: odd")}));
    }

    void testCommandsLog_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("logged");
        QTest::newRow("pltest") << "pltest" << "playlistest";
        QTest::newRow("pltest2") << "pltest2" << "playlistest2";
        QTest::newRow("pltest2b") << "pltest2b" << "playlistest2b";
    }
    // ChatCommand takes the command without its slash and returns true when it handles it. The log
    // is searched only after the mark taken before the call.
    void testCommandsLog()
    {
        QFETCH(QString, command);
        QFETCH(QString, logged);
        CLobby* pLobby = OpenConnected();
        const int iMark = int(m_env.ReadLog().size());
        QVERIFY(pLobby->ChatCommand(command));
        // The newline makes the match a whole log line, so "playlistest" is not found inside
        // "playlistest2".
        QVERIFY2(m_env.ReadLog().mid(iMark).contains(logged + QLatin1Char('\n')), qPrintable(m_env.ReadLog().mid(iMark)));
        // The player-row test refreshes every row on each tick and leaves the window whole.
        Tick();
        // One tick after the test command, the player list still finds Ann.
        QCOMPARE(pLobby->FindPlayerId(QStringLiteral("Ann")) != -1, true);
    }

    void sentRecordIsTerminated()
    {
        // The record itself, as the connection gets it: unit 449 and the padding are zero.
        CLobby* pLobby = OpenConnected();
        NaviroControl::ClearJournal();
        // 449 units of é plus "tail" make 453 units. The journal shows only the 449 é, so the cut
        // counts UTF-16 units, not bytes, and "tail" never goes out.
        pLobby->SendChat(0, QString(449, QChar(0x00e9)) + QStringLiteral("tail"));
        QCOMPARE(Sent(pLobby), QStringList{QStringLiteral("Lobby.SendChat channel=0 text=\"%1\"").arg(QString(449, QChar(0x00e9)))});
    }

    void cloneRenamesOnlyForAnAdministrator_data()
    {
        QTest::addColumn<int>("access");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("name");
        // An admin (access 1) renames the local record to the rest of the line, blanks included.
        // 300 units come out as 254.
        QTest::newRow("admin") << 1 << "Zed" << "Zed";
        QTest::newRow("admin, non-ASCII") << 1 << QString::fromUtf8("Jürgen") << QString::fromUtf8("Jürgen");
        QTest::newRow("admin, too long") << 1 << QString(300, QLatin1Char('z')) << QString(254, QLatin1Char('z'));
        // The name is the rest of the line, blanks and all.
        QTest::newRow("admin, blanks") << 1 << "[C T]Ev  il " << "[C T]Ev  il ";
        QTest::newRow("admin, hostile") << 1 << HOSTILE << HOSTILE;
        // Below admin the name stays "bob", yet ChatCommand still reports the command handled.
        QTest::newRow("moderator") << 2 << "Zed" << "bob";
        QTest::newRow("player") << 0 << "Zed" << "bob";
    }
    // Runs "clone" with the row's word at the row's access and checks the local name; no call is
    // sent in any row.
    void cloneRenamesOnlyForAnAdministrator()
    {
        QFETCH(int, access);
        QFETCH(QString, word);
        QFETCH(QString, name);
        CLobby* pLobby = OpenConnected();
        pLobby->GetLocalPlayer()->access = access;
        NaviroControl::ClearJournal();
        QVERIFY(pLobby->ChatCommand(QStringLiteral("clone ") + word));
        QCOMPARE(pLobby->GetLocalPlayer()->GetName(), name);
        QCOMPARE(Sent(pLobby), QStringList());
    }

    void connectionTestRunsEachTick()
    {
        CLobby* pLobby = OpenConnected();
        NaviroControl::ClearJournal();
        // The first "pltest2" starts a test that sends one Lobby.Test call on each tick: two ticks
        // give two lines.
        pLobby->ChatCommand(QStringLiteral("pltest2"));
        Tick();
        Tick();
        QCOMPARE(Sent(pLobby), QStringList({QStringLiteral("Lobby.Test value=0"), QStringLiteral("Lobby.Test value=0")}));
        // A second "pltest2" stops it. The journal is cleared after that call, so only what later
        // ticks send is compared.
        pLobby->ChatCommand(QStringLiteral("pltest2"));
        NaviroControl::ClearJournal();
        Tick();
        QCOMPARE(Sent(pLobby), QStringList());
    }

    void sortCommandSortsTheGameList()
    {
        CLobby* pLobby = OpenConnected();
        // "sort" turns on sorting of the game list by column 3, ascending.
        pLobby->ChatCommand(QStringLiteral("sort"));
        QVERIFY(pLobby->GameList->isSortingEnabled());
        QCOMPARE(pLobby->GameList->horizontalHeader()->sortIndicatorSection(), 3);
        QCOMPARE(pLobby->GameList->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    }

    void moderationFromTheMenu()
    {
        CLobby* pLobby = OpenConnected();
        const int iAnn = pLobby->FindPlayerId(QStringLiteral("Ann"));
        NaviroControl::ClearJournal();
        // MutePlayer reads the record's muted flag. The first call mutes for 300 seconds; after
        // the flag is set by hand, the second unmutes with 0 seconds.
        pLobby->MutePlayer(iAnn);
        pLobby->FindPlayerInfo(iAnn)->muted = 1;
        pLobby->MutePlayer(iAnn);
        // The journal escapes quotes in a reason as \" and leaves markup, "&" and "%1" as given.
        pLobby->KickPlayer(iAnn, QString::fromUtf8("Grüße \"%1\""));
        pLobby->BanPlayer(iAnn, QStringLiteral("<i>&</i>"), 10);
        QCOMPARE(Sent(pLobby), QStringList({QStringLiteral("Lobby.Mute player=Ann on=1 reason=\"\" seconds=300"),
                                            QStringLiteral("Lobby.Mute player=Ann on=0 reason=\"\" seconds=0"),
                                            QString::fromUtf8("Lobby.Kick player=Ann reason=\"Grüße \\\"%1\\\"\""),
                                            QStringLiteral("Lobby.Ban player=Ann reason=\"<i>&</i>\" minutes=10")}));
    }
    // A click on the sender's name in a pane, with no key held, opens the player
    // list's menu for that player, whatever characters the name holds.
    void clickedNameOpensThePlayerMenu_data()
    {
        // The names put characters that matter in a link or in markup, a percent escape written as
        // text, and characters outside the BMP into Ann's record.
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Ann";
        QTest::newRow("link characters") << "a#b%c?d";
        QTest::newRow("quotes and markup") << "<i>\"Ann's\"</i> %1 & %2";
        QTest::newRow("percent escape as text") << "50%25";
        QTest::newRow("non-ASCII") << QString::fromUtf8("J\u00f6rg \u540d\U0001F600");
    }
    // Takes the link the window itself builds for Ann's line, routes it as a plain click and
    // checks that the player menu opens for Ann.
    void clickedNameOpensThePlayerMenu()
    {
        QFETCH(QString, name);
        CLobby* pLobby = OpenConnected();
        const int iAnn = pLobby->FindPlayerId(QStringLiteral("Ann"));
        FieldText::Write(pLobby->FindPlayerInfo(iAnn)->name, name);
        const ChatRecord record = Record(0, QStringLiteral("hi"));
        const QRegularExpressionMatch link =
            QRegularExpression(QStringLiteral("<a href=\"([^\"]*)\">")).match(pLobby->ChatMessageText(iAnn, &record));
        QVERIFY(link.hasMatch());
        QString sMenuTitle;
        // The callback reads the popup menu, if one is active, collecting each action's text
        // followed by "|", and closes it so the test does not wait on the menu.
        COwnedAnswer answer(this, [&] {
            if (QMenu* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* pAction : pMenu->actions())
                    sMenuTitle += pAction->text() + QLatin1Char('|');
                pMenu->close();
            }
        });
        // The captured href goes through the same routing as a click on the name.
        pLobby->Chat_Lobby->RouteLink(link.captured(1));
        QCOMPARE(pLobby->UserList->GetMenuPlayer(), iAnn);
        // "Send a Message|" must appear as a whole action text.
        QVERIFY2(sMenuTitle.contains(QStringLiteral("Send a Message|")), qPrintable(sMenuTitle));
    }

    // Names that match no player open nothing, change no menu target and send nothing, whether
    // clicked as a link or with any mix of Control and Shift.
    void clickedUnknownNameDoesNothing()
    {
        CLobby* pLobby = OpenConnected();
        const int iMenuBefore = pLobby->UserList->GetMenuPlayer();
        bool bMenu = false;
        COwnedAnswer answer(this, [&] {
            if (QWidget* pPopup = QApplication::activePopupWidget()) {
                bMenu = true;
                pPopup->close();
            }
        });
        NaviroControl::ClearJournal();
        // A plain click routed through a link built for a name that is not in the lobby.
        pLobby->Chat_All->RouteLink(PlayerLinkTarget(QStringLiteral("Nobody")));
        for (bool bControl : {false, true})
            for (bool bShift : {false, true})
                pLobby->ChatNameClicked(QStringLiteral("Zed%"), bControl, bShift);
        // Lets posted events run so a popup opened late would still be caught before the checks.
        QCoreApplication::processEvents();
        QVERIFY(!bMenu);
        QCOMPARE(pLobby->UserList->GetMenuPlayer(), iMenuBefore);
        QCOMPARE(Sent(pLobby), QStringList());
    }

    // "restart" logs out with the automatic log-in allowed, "exit" closes every window
    // and leaves the log-in flags as they were; neither sends anything.
    void restartAndExit_data()
    {
        // "closes" says the lobby window is gone; "autoLogin" is the log-in flag afterwards.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("autoLogin");
        QTest::newRow("restart") << "/restart" << true << true;
        QTest::newRow("restart, more words") << "/restart <b>now</b> & \"%1\"" << true << true;
        QTest::newRow("exit") << "/exit" << true << false;
        QTest::newRow("exit, more words") << QString::fromUtf8("/exit tschüß") << true << false;
        QTest::newRow("commands are case-sensitive") << "/Exit" << false << false;
        QTest::newRow("only the first word counts") << "/ restart" << false << false;
    }
    // Types the command in the Lobby pane, lets deferred deletes run, then checks the window, the
    // list of lobbies and the log-in flags.
    void restartAndExit()
    {
        QFETCH(QString, typed);
        QFETCH(bool, closes);
        QFETCH(bool, autoLogin);
        // Nothing open: only the flags change, to a restart without automatic log-in.
        CGUI::Instance()->Logout(false);
        QPointer<CLobby> pLobby = OpenConnected();
        NaviroControl::ClearJournal();
        pLobby->ChatSend_Lobby->setText(typed);
        pLobby->Send_Lobby->click();
        // The closed window is deleted later; running deferred deletes here lets the QPointer read
        // null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(pLobby.isNull(), closes);
        QCOMPARE(CGUI::Instance()->GetLobbies().isEmpty(), closes);
        QVERIFY(CGUI::Instance()->IsRestartRequested());
        QCOMPARE(CGUI::Instance()->IsAutoLoginAllowed(), autoLogin);
        QCOMPARE(NaviroControl::Journal().filter(QStringLiteral("Lobby.SendChat")), QStringList());
        // Restores auto-login for the tests that follow.
        CGUI::Instance()->Logout(true);
    }

    // Control and a click on a name in a pane opens a private chat with that player
    // (under his record's name, whatever it holds); with Shift as well, the game he
    // sits in. Neither opens the player menu.
    void controlClickOpensPrivateChat_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Ann";
        QTest::newRow("markup and quotes") << "<i>\"Ann's\"</i> %1 & %2";
        QTest::newRow("non-ASCII") << QString::fromUtf8("J\u00f6rg \u540d");
    }
    // Control and a click on Ann's name, under an overwritten record name, must open exactly one
    // private chat window keyed by that name, with no menu and no room.
    void controlClickOpensPrivateChat()
    {
        QFETCH(QString, name);
        CLobby* pLobby = OpenConnected();
        const int iAnn = pLobby->FindPlayerId(QStringLiteral("Ann"));
        FieldText::Write(pLobby->FindPlayerInfo(iAnn)->name, name);
        // Without the friends window there is nobody to open it.
        pLobby->ChatNameClicked(name, true, false);
        CGUI::Instance()->ShowFriends();
        MyInstantMessenger* pFriends = CGUI::Instance()->GetMessenger();
        QVERIFY(pFriends);
        const int iMenuBefore = pLobby->UserList->GetMenuPlayer();
        const ChatRecord record = Record(0, QStringLiteral("hi"));
        const QRegularExpressionMatch link =
            QRegularExpression(QStringLiteral("<a href=\"([^\"]*)\">")).match(pLobby->ChatMessageText(iAnn, &record));
        QVERIFY(link.hasMatch());
        // The name is read back from the link the window built, so decoding the link has to give
        // the raw name.
        pLobby->ChatNameClicked(PlayerNameOf(link.captured(1)), true, false);
        QVERIFY(pFriends->GetTreeView()->GetChatWindow(name));
        QCOMPARE(pFriends->GetTreeView()->GetChatWindowCount(), 1);
        QCOMPARE(pLobby->UserList->GetMenuPlayer(), iMenuBefore);
        QVERIFY(!pLobby->GetGameRoom());
        // Closes the friends window and any box left open, then runs deferred deletes so the next
        // test starts without them.
        pFriends->Exit();
        CloseBoxes();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The history bound saved in Settings holds at once for every open chat view (the
    // lobby's four panes, the room's, a private chat's) and for the lines after it.
    void historyBoundFromSettings()
    {
        // Control, Shift and a click on Gold joins his room (room 2), which supplies the room's
        // chat view for the checks.
        CLobby* pLobby = OpenConnected();
        pLobby->ChatNameClicked(QStringLiteral("Gold"), true, true);
        Tick();
        QVERIFY(pLobby->GetGameRoom());
        CGUI::Instance()->ShowFriends();
        MyInstantMessenger* pFriends = CGUI::Instance()->GetMessenger();
        QVERIFY(pFriends);
        pFriends->GetTreeView()->OpenPrivateChat(QStringLiteral("Ann"), QString(), true);
        PrivateChatDlg* pPrivate = pFriends->GetTreeView()->GetChatWindow(QStringLiteral("Ann"));
        QVERIFY(pPrivate);
        // Six views: the lobby's four panes, the room's chat and the private chat's browser found
        // by its object name.
        const QList<QTextEdit*> aViews = {pLobby->Chat_All, pLobby->Chat_Lobby, pLobby->Chat_Clan, pLobby->Chat_Sys,
                                          pLobby->GetGameRoom()->Chat,
                                          pPrivate->findChild<CChatWindow*>(QStringLiteral("conversation_textBrowser"))};
        // The position of the last block, less one, counts roughly the characters held before the
        // last line.
        const auto Held = [](QTextEdit* pView) { return pView->document()->lastBlock().position() - 1; };
        for (QTextEdit* pView : aViews) {
            QVERIFY(pView);
            // Sixty lines of 57 or 58 characters hold well over 2000 characters, as the check
            // below requires, so a bound of 200 has to cut each view.
            for (int i = 0; i < 60; ++i)
                AppendChat(pView, QStringLiteral("line %1 ").arg(i) + QString(50, u'w'));
            QVERIFY(Held(pView) > 2000);
        }
        // Nothing that asks for a restart differs from the store.
        m_env.GetPlatform()->SetString("User", "Skin", "Vivid");
        m_env.GetPlatform()->SetInt("User", "PerformanceMode", 1);
        CGUI::Instance()->ShowSettings();
        COptions* pOptions = nullptr;
        for (QWidget* pWindow : QApplication::topLevelWidgets())
            pOptions = pOptions ? pOptions : qobject_cast<COptions*>(pWindow);
        QVERIFY(pOptions);
        // Set to 200, then the button applies the value, which is checked in the store.
        pOptions->ChatHistoryBuf->setValue(200);
        QTest::mouseClick(pOptions->pushButton, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(m_env.GetPlatform()->GetInt("User", "ChatHistory", 0), 200);
        for (QTextEdit* pView : aViews) {
            // Every view is cut to at most 200 but not emptied, and still ends with the last line,
            // so lines go from the front.
            QVERIFY2(Held(pView) <= 200 && Held(pView) > 0, qPrintable(pView->objectName()));
            QVERIFY(pView->toPlainText().endsWith(QStringLiteral("line 59 ") + QString(50, u'w')));
            // A line appended after the change still keeps the view within the bound.
            AppendChat(pView, QStringLiteral("one more"));
            QVERIFY2(Held(pView) <= 200 && Held(pView) > 0, qPrintable(pView->objectName()));
        }
        // Returns to the suite's history size so later tests are not cut to 200.
        CGUI::Instance()->SetChatHistory(CHAT_HISTORY_CHARS);
        pFriends->Exit();
        CloseBoxes();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Every colour of the chat reads on the ground the performance level gives the view:
    // the skin's sheet below the plainest level, the platform's ground at it.
    void chatReadableAtEveryLevel_data()
    {
        QTest::addColumn<int>("level");
        for (int iLevel = 0; iLevel <= 5; ++iLevel)
            QTest::addRow("level %d", iLevel) << iLevel;
    }
    // Dresses the application at one performance level, shows the lobby with lines from every kind
    // of sender, and requires every text fragment in the All and System panes to reach a 4.5:1
    // contrast with the ground actually drawn.
    void chatReadableAtEveryLevel()
    {
        QFETCH(int, level);
        // As a start-up pass dresses the application at that level.
        CGUITestAccess::SetPerfLevel(level);
        CCustomStyle::ApplyForPerfLevel(level);
        // Level 5 runs with no style sheet; the others use the skin's sheet.
        qApp->setStyleSheet(level == 5 ? QString() : CGUI::Instance()->GetStyleText());
        // qScopeGuard runs even when a check returns early, so later tests always get level 0 and
        // no sheet.
        const auto restore = qScopeGuard([] {
            CGUITestAccess::SetPerfLevel(0);
            CCustomStyle::ApplyForPerfLevel(0);
            qApp->setStyleSheet(QString());
        });
        m_env.GetPlatform()->SetBool("User", "EnterExit", true);
        CLobby* pLobby = OpenConnected();
        pLobby->resize(900, 700);
        pLobby->show();
        // The window must be exposed before its viewport is grabbed for the ground colour.
        QVERIFY(QTest::qWaitForWindowExposed(pLobby));
        for (const char* pLine : {"lobby chat Ann 0 hello http://www.kavoria.net", "lobby chat Adm 0 admin line",
                                  "lobby chat Mod 0 moderator line", "lobby chat Gold 2 gold broadcast",
                                  "lobby chat Cid 1 clan line", "lobby chat Plus 2 plus broadcast"})
            QVERIFY(NaviroControl::Inject(QLatin1String(pLine)));
        Tick();
        QCoreApplication::processEvents();
        // The cast gives the braced list a single element type.
        for (QTextEdit* pView : {static_cast<QTextEdit*>(pLobby->Chat_All), static_cast<QTextEdit*>(pLobby->Chat_Sys)}) {
            // Making the pane's page current puts it on the screen before the grab.
            pLobby->ChatTab->setCurrentWidget(pView->parentWidget());
            QCoreApplication::processEvents();
            const QColor ground = Ground(pView->viewport()->grab().toImage());
            int iColours = 0;
            for (QTextBlock block = pView->document()->begin(); block.isValid(); block = block.next())
                for (auto it = block.begin(); !it.atEnd(); ++it) {
                    const QTextCharFormat format = it.fragment().charFormat();
                    // A fragment with no brush of its own is drawn in the palette's text colour,
                    // so that colour is the one tested.
                    const QColor colour = format.foreground().style() == Qt::NoBrush
                                              ? pView->palette().color(QPalette::Text) : format.foreground().color();
                    ++iColours;
                    QVERIFY2(ContrastRatio(colour, ground) >= 4.5,
                             qPrintable(QStringLiteral("%1 on %2 in %3: %4").arg(colour.name(), ground.name(),
                                        pView->objectName(), it.fragment().text())));
                }
            // Each pane must hold at least one fragment, so an empty pane cannot pass.
            QVERIFY(iColours > 0);
        }
    }

    void controlShiftClickJoinsThePlayersGame_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("room");
        // "%Mod" is Mod's name with its rank prefix; room is the game id from the record, -1 for
        // none.
        QTest::newRow("in a game") << "Gold" << 2;
        QTest::newRow("display name, in a game") << "%Mod" << 2;
        QTest::newRow("in no game") << "Ann" << -1;
    }
    // Control, Shift and a click on the name join the player's game if he has one, and open
    // neither the menu nor a private chat.
    void controlShiftClickJoinsThePlayersGame()
    {
        QFETCH(QString, name);
        QFETCH(int, room);
        CLobby* pLobby = OpenConnected();
        const int iPlayer = pLobby->FindPlayerId(name);
        // First checks that the record shows the room the row expects, so a scenario change fails
        // here and not at the join.
        QCOMPARE(pLobby->FindPlayerInfo(iPlayer)->game, room);
        const int iMenuBefore = pLobby->UserList->GetMenuPlayer();
        pLobby->ChatNameClicked(name, true, true);
        Tick();
        // With no game, no room is opened, so the -1 from the ternary matches the row.
        QCOMPARE(pLobby->GetGameRoom() ? pLobby->GetGameRoom()->GetGameId() : -1, room);
        QCOMPARE(pLobby->UserList->GetMenuPlayer(), iMenuBefore);
        QVERIFY(!CGUI::Instance()->GetMessenger() || !CGUI::Instance()->GetMessenger()->GetTreeView()->GetChatWindowCount());
    }

    // Saves a picture of the lobby pane with stamped lines from each kind of sender; skipped when
    // ScreenshotDir() is empty.
    void screenshot()
    {
        const QString sDir = ScreenshotDir();
        if (sDir.isEmpty())
            QSKIP("KAVORIA_SCREENSHOT_DIR not set");
        m_env.GetPlatform()->SetBool("User", "TimeStamps", true);
        CLobby* pLobby = OpenConnected();
        pLobby->resize(1100, 760);
        pLobby->show();
        for (const char* pLine : {"lobby chat Ann 0 anyone for a game? :)", "lobby chat Adm 0 welcome to Room 1",
                                  "lobby chat Mod 0 please keep it friendly", "lobby chat Plus 2 server restart in 10 minutes",
                                  "lobby chat Cid 0 <b>not bold</b> & \"%1\"", "lobby chat Gold 2 gold broadcast"})
            QVERIFY(NaviroControl::Inject(QLatin1String(pLine)));
        Tick();
        // The player list's first redraw.
        Tick(1300);
        // Tab 1 is the Lobby pane.
        pLobby->ChatTab->setCurrentIndex(1);
        QCoreApplication::processEvents();
        QVERIFY(pLobby->grab().save(QDir(sDir).filePath(QStringLiteral("lobbychat.png"))));
        // Clears any application-wide style sheet the picture may have used, so later tests do not
        // inherit it.
        qApp->setStyleSheet(QString());
    }
};

// Creates the application and runs every private slot of the suite; the moc include supplies the
// meta-object code for Q_OBJECT.
QTEST_MAIN(tst_lobbychat)
#include "tst_lobbychat.moc"
