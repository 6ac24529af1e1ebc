// Text from the network in the lobby, room and private chat windows: each text meant for
// one line stays on it, a chat line begins with its sender, a chat line takes no file,
// and copies and look-ups hold a name as it came.
#include "CChatWindow.h"
#include "CGameRoom.h"
#include "CLobby.h"
#include "CPlayerInfo.h"
#include "CPlayerList.h"
#include "CTestEnvironment.h"
#include "FieldText.h"
#include "FriendsTestWorld.h"
#include "IsolatedText.h"
#include "PrivateChatDlg.h"
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QUrl>
#include <algorithm>
#include <memory>

using namespace FriendsTest;

namespace {

const QChar FSI(0x2068), PDI(0x2069), LRI(0x2066), RLI(0x2067), RLO(0x202E);

// A text as a scenario line writes it in quotes: a line feed as its escape.
QString Written(const QString& sText)
{
    return Quoted(sText);
}

// The line breaks a text from the network may carry.
bool IsBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

bool HoldsLineBreak(const QString& sText)
{
    return std::any_of(sText.begin(), sText.end(), IsBreak);
}

// As one line shows it: each line break a blank.
QString Blanked(QString sText)
{
    std::replace_if(sText.begin(), sText.end(), IsBreak, QChar(u' '));
    return sText;
}

QString WithoutIsolates(QString sText)
{
    sText.removeIf([](QChar c) { return c.unicode() >= 0x2066 && c.unicode() <= 0x2069; });
    return sText;
}

// The last line of a chat pane: whole (no line of its own after it) and its text.
QString LastLine(QTextEdit* pPane, bool* pWhole = nullptr)
{
    QTextBlock block = pPane->document()->lastBlock();
    if (pWhole)
        *pWhole = block.userState() != 1;
    return block.text();
}

QString Copied(QTextEdit* pView, int iFrom = -1, int iTo = -1)
{
    QClipboard* pClipboard = QGuiApplication::clipboard();
    pClipboard->clear();
    if (iFrom < 0) {
        pView->selectAll();
    } else {
        QTextCursor cursor(pView->document());
        cursor.setPosition(iFrom);
        cursor.setPosition(iTo, QTextCursor::KeepAnchor);
        pView->setTextCursor(cursor);
    }
    pView->copy();
    return pClipboard->text();
}

// A drag over the line and, where it is taken, the drop.
void Drop(QLineEdit* pLine, QMimeData* pData)
{
    const QPoint at = pLine->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, pData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pLine, &enter);
    if (!enter.isAccepted())
        return;
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, pData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pLine, &move);
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, pData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pLine, &drop);
}

} // namespace

class tst_networktext : public QObject {
    Q_OBJECT
private:
    CTestEnvironment m_env;

    CLobby* Join(const QString& sWorld)
    {
        if (!LoadWorld(sWorld))
            return nullptr;
        return JoinWithFriends(Hall());
    }

private slots:
    void initTestCase()
    {
        SignIn();
        CTrayIcon::SetAvailable(1);
    }
    void cleanupTestCase() { CClock::SetSource(nullptr); }
    void init() { m_env.ClearSettings(); }
    void cleanup() { CloseAll(); }

    // A line or paragraph separator from the network shows as a blank: a name, a clan tag,
    // a note, a friend, a room's title, a chat line and a private one stay on their line,
    // and a chat line begins with its sender (a paragraph separator made the rest of a
    // line a line of its own, with no sender before it).
    void lineBreaksShowAsBlanks_data()
    {
        QTest::addColumn<QString>("lead");
        const struct {
            ushort uCode;
            const char* pName;
        } aBreaks[] = {{0x0A, "LF"}, {0x0D, "CR"}, {0x0B, "VT"}, {0x0C, "FF"},
                       {0x85, "U+0085"}, {0x2028, "U+2028"}, {0x2029, "U+2029"}};
        const struct {
            const char* pName;
            QString sText;
        } aTexts[] = {{"plain", QStringLiteral("Ann")},
                      {"non-ASCII", QStringLiteral("Zo\u00eb\u65e5")},
                      {"hostile", QStringLiteral("<b>%1&amp;\"q\"</b>\u202e")}};
        for (const auto& text : aTexts)
            for (const auto& brk : aBreaks)
                QTest::addRow("%s, %s", text.pName, brk.pName) << text.sText + QChar(brk.uCode);
    }
    void lineBreaksShowAsBlanks()
    {
        QFETCH(QString, lead);
        const QString sName = lead + QStringLiteral("x");
        const QString sTag = lead + QStringLiteral("T");
        const QString sText = lead + QStringLiteral("<Admin> b");
        CLobby* pLobby = Join(QStringLiteral("logindelay 100\nsimulate 0\nmessenger im.test 5222\naccount name=bob access=1\n"
                                             "friend name=%1 group=Pals presence=0 clan=%2 note=%3\n"
                                             "lobby name=Hall group=Cards host=h port=99 rooms=4 perroom=4 mode=2\n"
                                             "player name=%1 quiet=1 clan=%2 showclan=1 note=%3\n"
                                             "room number=0 title=%3 members=%1\n")
                                  .arg(Written(sName), Written(sTag), Written(sText)));
        QVERIFY(pLobby);
        const int iPlayer = pLobby->FindPlayerId(sName);
        QVERIFY(iPlayer != -1);
        const CPlayerInfo* pInfo = pLobby->FindPlayerInfo(iPlayer);
        const QString sShown = pInfo->GetShownName();
        QVERIFY2(!HoldsLineBreak(sShown), qPrintable(sShown));
        QCOMPARE(WithoutIsolates(sShown), WithoutIsolates(QStringLiteral("[%1]%2").arg(Blanked(sTag), Blanked(sName))));
        // The player list's row, its tip (the note among it) and the room's title.
        TickAll(2000);
        pLobby->UserList->FlushUpdateBuffer();
        QTreeWidgetItem* pRow = pLobby->UserList->GetRow(iPlayer);
        QVERIFY(pRow);
        QVERIFY2(!HoldsLineBreak(pRow->text(1)), qPrintable(pRow->text(1)));
        QTextDocument tip;
        tip.setHtml(pInfo->GetToolTip(CPlayerInfo::SToolTipView{}));
        // The note whole on a line of its own.
        const QStringList aTipLines = WithoutIsolates(tip.toPlainText()).split(QRegularExpression(QStringLiteral("[\n\u2028]")));
        QVERIFY2(aTipLines.contains(WithoutIsolates(Blanked(sText))), qPrintable(aTipLines.join(QLatin1String(" | "))));
        const QList<QTableWidgetItem*> aTitles = pLobby->GameList->findItems(QStringLiteral("Admin"), Qt::MatchContains);
        QCOMPARE(aTitles.size(), 1);
        QVERIFY2(!HoldsLineBreak(aTitles.first()->text()), qPrintable(aTitles.first()->text()));
        // The friend's row.
        QVERIFY(Tree()->GetFriendRow(sName));
        QVERIFY2(!HoldsLineBreak(Tree()->GetFriendRow(sName)->text(0)), qPrintable(Tree()->GetFriendRow(sName)->text(0)));
        // A chat line, as the service sends it, in the pane of its channel and in "All".
        QVERIFY(NaviroControl::Inject(QStringLiteral("lobby chat %1 0 %2").arg(iPlayer).arg(sText)));
        TickAll();
        for (const char* pPane : {"Chat_Lobby", "Chat_All"}) {
            bool bWhole = false;
            const QString sLine = LastLine(pLobby->findChild<QTextEdit*>(QLatin1String(pPane)), &bWhole);
            QVERIFY2(bWhole, pPane);
            QVERIFY2(!HoldsLineBreak(sLine), qPrintable(sLine));
            QVERIFY2(sLine.startsWith(QLatin1Char('<') + sShown + QLatin1Char('>')), qPrintable(sLine));
            QVERIFY2(WithoutIsolates(sLine).endsWith(WithoutIsolates(Blanked(sText))), qPrintable(sLine));
        }
        // A private chat line.
        const std::unique_ptr<PrivateChatDlg> pChat(new PrivateChatDlg(sName, nullptr));
        QTextEdit* pView = pChat->findChild<QTextEdit*>(QStringLiteral("conversation_textBrowser"));
        AppendChat(pView, PrivateChatDlg::FormatLine(sName, sText, nullptr));
        bool bWhole = false;
        const QString sLine = LastLine(pView, &bWhole);
        QVERIFY(bWhole);
        QVERIFY2(!HoldsLineBreak(sLine), qPrintable(sLine));
        QVERIFY2(sLine.startsWith(QLatin1Char('<') + IsolatedText(sName) + QLatin1Char('>')), qPrintable(sLine));
        // Window titles.
        QVERIFY(!HoldsLineBreak(TitleText(sName)));
    }

    // A file dropped on a chat line is refused, as on the chat view: its local path would
    // be in the line, ready to be sent to strangers. Dropped text still lands.
    void chatLinesTakeNoFile_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("lands");
        const char* const aLines[] = {"ChatSend_All", "ChatSend_Lobby", "ChatSend_Clan", "ChatSend_Sys", "room", "private chat"};
        const struct {
            const char* pName;
            QStringList aUrls;
            QString sText;
            bool bLands;
        } aDrops[] = {
            {"a file", {"file:///home/u/notes.txt"}, "file:///home/u/notes.txt", false},
            {"a file with a non-ASCII name", {"file:///home/u/Gr%C3%BC%C3%9Fe.txt"}, "file:///home/u/Grüße.txt", false},
            {"a file with a hostile name", {"file:///tmp/%3Cb%3E%251%26.txt"}, "file:///tmp/<b>%1&.txt", false},
            {"a web page and a file", {"http://x.example/a", "file:///etc/passwd"}, "http://x.example/a", false},
            {"a file of another computer", {"sftp://host/home/u/notes.txt"}, "sftp://host/home/u/notes.txt", false},
            {"text", {}, "hello there", true},
            {"non-ASCII text", {}, "Gr\u00fc\u00dfe \u65e5\u672c \u2713", true},
            {"hostile text", {}, "<b>%1</b> & \"q\" \u202eevil", true},
            {"a web page from a browser", {"https://x.example/a?b=c"}, "https://x.example/a?b=c", true}};
        for (const char* pLine : aLines)
            for (const auto& drop : aDrops)
                QTest::addRow("%s on %s", drop.pName, pLine) << QString::fromLatin1(pLine) << drop.aUrls << drop.sText << drop.bLands;
    }
    void chatLinesTakeNoFile()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, urls);
        QFETCH(QString, text);
        QFETCH(bool, lands);
        CLobby* pLobby = Join(QStringLiteral("logindelay 100\nsimulate 0\nmessenger im.test 5222\naccount name=bob clan=KV\n"
                                             "lobby name=Hall group=Cards host=h port=99 rooms=4 perroom=4 mode=2\n"
                                             "player name=Ann quiet=1\nroom number=0 title=Game members=Ann\n"));
        QVERIFY(pLobby);
        std::unique_ptr<PrivateChatDlg> pChat;
        std::unique_ptr<CGameRoom> pRoom;
        QLineEdit* pLine = nullptr;
        if (line == QLatin1String("room")) {
            // The room's window as the lobby makes it; its chat line is there from the start.
            pRoom.reset(new CGameRoom(pLobby, 0, QString()));
            pLine = pRoom->ChatSend;
        } else if (line == QLatin1String("private chat")) {
            pChat.reset(new PrivateChatDlg(QStringLiteral("Ann"), nullptr));
            pLine = pChat->findChild<QLineEdit*>(QStringLiteral("message_lineEdit"));
        } else {
            pLine = pLobby->findChild<QLineEdit*>(line);
        }
        QVERIFY(pLine);
        pLine->clear();
        QMimeData data;
        QList<QUrl> aUrls;
        for (const QString& sUrl : std::as_const(urls))
            aUrls << QUrl(sUrl);
        if (!aUrls.isEmpty())
            data.setUrls(aUrls);
        data.setText(text);
        Drop(pLine, &data);
        QCOMPARE(pLine->text(), lands ? text : QString());
    }

    // A copy holds the text as it came: the sender's own marks (a U+2069 that closes
    // nothing), none of the program's (the end it gives an isolate left open). A chat
    // pane, a private chat, a row of the player list; the name copied alone finds its
    // player, and "/kick" with it acts on that player, never on another one it reads as.
    void copiesHoldTheTextAsItCame_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("text");
        QTest::newRow("name closing isolates it never opened")
            << QStringLiteral("B_") + RLO + QStringLiteral("RLO") + LRI + QStringLiteral("x") + PDI + PDI << QString()
            << QStringLiteral("hello");
        QTest::newRow("text closing an isolate it never opened")
            << QStringLiteral("Cid") << QString() << RLO + QStringLiteral("evil") + PDI + QStringLiteral(" end");
        QTest::newRow("name leaving an isolate open") << QStringLiteral("Eve") + LRI << QString() << QStringLiteral("hi");
        QTest::newRow("name closing the isolate it opened") << QStringLiteral("Ada") + LRI + PDI << QString() << QStringLiteral("hi");
        QTest::newRow("clan tag leaving an isolate open") << QStringLiteral("Tag") << QStringLiteral("K") + RLI + QStringLiteral("V")
                                                          << QStringLiteral("hi") + RLI;
        QTest::newRow("non-ASCII") << QStringLiteral("Zo\u00eb") + RLI + QStringLiteral("\u65e5") << QStringLiteral("\u00dc") + PDI
                                   << QStringLiteral("Gr\u00fc\u00dfe ") + LRI + QStringLiteral("\u2713") + PDI + PDI;
        QTest::newRow("hostile") << QStringLiteral("<b>%1&") + PDI + QStringLiteral("</b>") << QStringLiteral("\"q\"") + LRI
                                 << QStringLiteral("<i>&amp; %1</i> ") + PDI + RLO + QStringLiteral("x") + FSI;
    }
    void copiesHoldTheTextAsItCame()
    {
        QFETCH(QString, name);
        QFETCH(QString, tag);
        QFETCH(QString, text);
        // "Eve" beside every name: one that reads as "Eve" with the marks left out.
        CLobby* pLobby = Join(QStringLiteral("logindelay 100\nsimulate 0\nmessenger im.test 5222\naccount name=bob access=1\n"
                                             "lobby name=Hall group=Cards host=h port=99 rooms=4 perroom=4 mode=2\n"
                                             "player name=Eve quiet=1\nplayer name=%1 quiet=1 showclan=1 %2\n")
                                  .arg(Written(name), tag.isEmpty() ? QString() : QStringLiteral("clan=") + Written(tag)));
        QVERIFY(pLobby);
        const int iPlayer = pLobby->FindPlayerId(name);
        QVERIFY(iPlayer != -1);
        QVERIFY(iPlayer != pLobby->FindPlayerId(QStringLiteral("Eve")));
        const QString sDisplay = tag.isEmpty() ? name : QStringLiteral("[%1]%2").arg(tag, name);
        QCOMPARE(pLobby->FindPlayerInfo(iPlayer)->GetDisplayName(), sDisplay);
        QVERIFY(NaviroControl::Inject(QStringLiteral("lobby chat %1 0 %2").arg(iPlayer).arg(text)));
        TickAll();
        // The whole line, and the name alone from inside it.
        QTextEdit* pPane = pLobby->findChild<QTextEdit*>(QStringLiteral("Chat_Lobby"));
        QCOMPARE(Copied(pPane).split(QLatin1Char('\n')).last(), QStringLiteral("<%1> %2").arg(sDisplay, text));
        const QTextBlock line = pPane->document()->lastBlock();
        const int iClose = 1 + int(pLobby->FindPlayerInfo(iPlayer)->GetShownName().size());
        QCOMPARE(line.text().mid(iClose, 2), QStringLiteral("> "));
        const QString sName = Copied(pPane, line.position() + 1, line.position() + iClose);
        QCOMPARE(sName, sDisplay);
        QCOMPARE(pLobby->FindPlayerId(sName), iPlayer);
        // A row of the player list, as the program's copy of a row leaves it.
        TickAll(2000);
        pLobby->UserList->FlushUpdateBuffer();
        QTreeWidgetItem* pRow = pLobby->UserList->GetRow(iPlayer);
        QVERIFY(pRow);
        QCOMPARE(WithoutShowingMarks(pRow->text(1)), sDisplay);
        QCOMPARE(pLobby->FindPlayerId(WithoutShowingMarks(pRow->text(1))), iPlayer);
        // The shown name, as another program copies it with the marks, still finds its player.
        QCOMPARE(pLobby->FindPlayerId(pLobby->FindPlayerInfo(iPlayer)->GetShownName()), iPlayer);
        // "/kick" with the copied name.
        const qsizetype nKicks = NaviroControl::Journal().filter(QStringLiteral("Lobby.Kick")).size();
        pLobby->SendChat(0, QStringLiteral("/kick ") + sName);
        const QStringList aKicks = NaviroControl::Journal().filter(QStringLiteral("Lobby.Kick"));
        if (!sName.contains(QLatin1Char(' '))) {
            QCOMPARE(aKicks.size(), nKicks + 1);
            QVERIFY2(aKicks.last().startsWith(QStringLiteral("Lobby.Kick player=%1 ").arg(iPlayer)), qPrintable(aKicks.last()));
        }
        // A private chat.
        const std::unique_ptr<PrivateChatDlg> pChat(new PrivateChatDlg(name, nullptr));
        QTextEdit* pView = pChat->findChild<QTextEdit*>(QStringLiteral("conversation_textBrowser"));
        AppendChat(pView, PrivateChatDlg::FormatLine(name, text, nullptr));
        QCOMPARE(Copied(pView), QStringLiteral("<%1> %2").arg(name, text));
    }

    // A look-up matches the name exactly as it came; it falls back (the marks of shown
    // text left out) only where exactly one player reads as it: "Eve" with an isolate
    // left open copied as the old program did (its closer added) named "Eve".
    void lookUpsMatchTheNameAsItCame_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found"); // the player's name, empty for nobody
        const QString sOpen = QStringLiteral("Eve") + LRI;
        QTest::newRow("plain name") << "Eve" << "Eve";
        QTest::newRow("name leaving an isolate open") << sOpen << sOpen;
        QTest::newRow("with a closer it never had") << sOpen + PDI << "";
        QTest::newRow("as shown, marks and all") << FSI + sOpen + PDI + PDI << sOpen;
        QTest::newRow("a plain name in isolates") << FSI + QStringLiteral("Eve") + PDI << "Eve";
        QTest::newRow("a name cut short") << "Ev" << "";
        QTest::newRow("non-ASCII in isolates") << FSI + QStringLiteral("Zo\u00eb") + PDI << "Zo\u00eb";
        QTest::newRow("non-ASCII, a closer it never had") << QStringLiteral("Zo\u00eb") + PDI << "Zo\u00eb";
        QTest::newRow("hostile") << QStringLiteral("<b>%1&") + RLO << QStringLiteral("<b>%1&") + RLO;
        QTest::newRow("hostile, a closer it never had") << QStringLiteral("<b>%1&") + RLO + PDI << QStringLiteral("<b>%1&") + RLO;
    }
    void lookUpsMatchTheNameAsItCame()
    {
        QFETCH(QString, typed);
        QFETCH(QString, found);
        CLobby* pLobby = Join(QStringLiteral("logindelay 100\nsimulate 0\nmessenger im.test 5222\naccount name=bob access=1\n"
                                             "lobby name=Hall group=Cards host=h port=99 rooms=4 perroom=4 mode=2\n"
                                             "player name=Eve quiet=1\nplayer name=%1 quiet=1\nplayer name=Zo\u00eb quiet=1\n"
                                             "player name=%2 quiet=1\n")
                                  .arg(Written(QStringLiteral("Eve") + LRI), Written(QStringLiteral("<b>%1&") + RLO)));
        QVERIFY(pLobby);
        // Shown once, as the lists show them.
        for (const QString& sName : {QStringLiteral("Eve") + LRI, QStringLiteral("Zo\u00eb")})
            pLobby->FindPlayerInfo(pLobby->FindPlayerId(sName))->GetShownName();
        const int iExpected = found.isEmpty() ? -1 : pLobby->FindPlayerId(found);
        QVERIFY(found.isEmpty() || iExpected != -1);
        QCOMPARE(pLobby->FindPlayerId(typed), iExpected);
    }
};

QTEST_MAIN(tst_networktext)
#include "tst_networktext.moc"
