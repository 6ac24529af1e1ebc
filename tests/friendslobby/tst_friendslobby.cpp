// The friends window and the open lobby windows: friend marks follow the friend list,
// and a lost messenger connection clears them.
#include "BidiOrder.h"
#include "CChatWindow.h"
#include "CGameInfo.h"
#include "CLinkOpener.h"
#include "CLobby.h"
#include "CNetText.h"
#include "CPlayerInfo.h"
#include "PrivateChatDlg.h"
#include "CTestEnvironment.h"
#include "FieldText.h"
#include "FriendsTestWorld.h"
#include "IPlatform.h"
#include "KeepLinksWhole.h"
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QTableWidget>
#include <QTextEdit>
#include <memory>

using namespace FriendsTest;

namespace {

// Empty when the last link of a view, laid out in every width that holds it whole, is
// never broken inside; else the width that broke it.
QString LinkKeptWhole(const QTextDocument* pView, const QString& sLink)
{
    // Laid out apart from its view, which lays its document out as it sees fit.
    const std::unique_ptr<QTextDocument> pCopy(pView->clone());
    // pDoc is only borrowed from pCopy, which frees the clone on every return path below, so the
    // width changes never reach the view's own document.
    QTextDocument* pDoc = pCopy.get();
    // Searching backward from the last position finds the last "http" in the document, so only the
    // final link of the view is tested; the cursor selects just those four letters.
    const QTextCursor found = pDoc->find(QStringLiteral("http"), pDoc->characterCount() - 1, QTextDocument::FindBackward);
    // A view with no "http" returns a non-empty text, so the caller's isEmpty check fails instead
    // of passing with nothing tested.
    if (found.isNull())
        return QStringLiteral("no link");
    const QTextBlock block = found.block();
    // The link's start as an offset inside its block, the unit that
    // QTextLayout::lineForTextPosition takes.
    const int iStart = found.selectionStart() - block.position();
    // The link ends its line.
    int iEnd = int(block.text().size()) - 1;
    // Steps back over trailing characters that are not letters, so iEnd lands on the link's last
    // letter; for ".../g-h" it stops on the 'h'. It never moves before iStart.
    while (iEnd > iStart && !block.text().at(iEnd).isLetter())
        --iEnd;
    // The width the whole link needs on one line, in the link's own font with any unset font
    // properties taken from the document's default font.
    const qreal rLink = QFontMetricsF(found.charFormat().font().resolve(pDoc->defaultFont())).horizontalAdvance(sLink);
    // Tries 181 widths: 60, 63, and so on up to 600 pixels.
    for (int iWidth = 60; iWidth <= 600; iWidth += 3) {
        pDoc->setTextWidth(iWidth);
        // Setting the width only invalidates the layout; asking for the size lays the document out
        // now, so the block's lines exist before they are read.
        pDoc->documentLayout()->documentSize();
        // A width counts only when the link plus 8 pixels of slack fits inside the margins; with a
        // 4-pixel margin and a 300-pixel link, 308 < w - 8 first holds at 318. At such a width,
        // the link's first and last letters on different lines mean it was broken inside.
        if (rLink + 8 < iWidth - 2 * pDoc->documentMargin()
            && block.layout()->lineForTextPosition(iStart).lineNumber() != block.layout()->lineForTextPosition(iEnd).lineNumber())
            return QStringLiteral("broken at width %1").arg(iWidth);
    }
    // Either every counted width kept the link on one line, or no width was wide enough to count.
    return QString();
}

// True only when the lobby knows the name and that player's info has the friend flag; an unknown
// name reads as unmarked.
bool Marked(CLobby* pLobby, const QString& sName)
{
    const int iPlayer = pLobby->FindPlayerId(sName);
    // -1 is the not-found id, tested before FindPlayerInfo is given it.
    return iPlayer != -1 && pLobby->FindPlayerInfo(iPlayer)->isFriend;
}

} // namespace

// Qt Test runs initTestCase once, then init, the test and cleanup for each test function and each
// data row, and cleanupTestCase at the end.
class tst_friendslobby : public QObject {
    Q_OBJECT
private:
    // Holds the settings cleared before each test and the platform used for switches and for
    // opening addresses.
    CTestEnvironment m_env;

private slots:
    void initTestCase()
    {
        SignIn();
        CGUI::Instance()->GetStyle(QStringLiteral("QLabel"), QStringLiteral("color"));
        // Tray support is switched on once, before any test; the "friend balloon" row reads its
        // balloons from the tray icon.
        CTrayIcon::SetAvailable(1);
    }
    // Runs once after every test: the clock source is reset to none.
    void cleanupTestCase() { CClock::SetSource(nullptr); }
    void init()
    {
        // Each test function and data row starts from cleared settings and a freshly loaded world,
        // so friends and marks changed by one row never reach the next.
        m_env.ClearSettings();
        // A failure here stops the test before it runs on a world that did not load.
        QVERIFY(LoadWorld(WORLD));
    }
    void cleanup()
    {
        // Runs after each test and data row, also after one that failed.
        CloseAll();
    }

    void marksFollowTheFriendList()
    {
        const LobbyDescriptor record = Hall();
        CLobby* pLobby = JoinWithFriends(record);
        // The friends window's connection and the lobby's messenger status must both be up, or the
        // marks below would test nothing.
        QVERIFY(Window()->IsConnected());
        QVERIFY(pLobby->GetIMStatus());
        // In the world loaded by init, Ann starts as a friend and Dee does not.
        QVERIFY(Marked(pLobby, QStringLiteral("Ann")));
        QVERIFY(!Marked(pLobby, QStringLiteral("Dee")));
        // Friends added and removed are marked and unmarked.
        Window()->AddFriend(QStringLiteral("Dee"), true);
        // The mark is read only after TickAll, once the friend list's change has had time to reach
        // the lobby.
        TickAll();
        QVERIFY(Marked(pLobby, QStringLiteral("Dee")));
        Window()->AddFriend(QStringLiteral("Ann"), false);
        TickAll();
        QVERIFY(!Marked(pLobby, QStringLiteral("Ann")));
    }

    // Two rows, one per injected command; both must end with the same cleared marks and the same
    // single box.
    void lostConnectionClearsMarks_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("event") << "im event 4";
        // The code is given in hexadecimal; the box shows it without the "0x" prefix.
        QTest::newRow("error") << "im error 0x50000000";
    }
    void lostConnectionClearsMarks()
    {
        QFETCH(QString, command);
        const LobbyDescriptor record = Hall();
        CLobby* pLobby = JoinWithFriends(record);
        QVERIFY(Marked(pLobby, QStringLiteral("Ann")));
        // Inject's result is checked so that a command not taken fails here, not at the mark
        // check.
        QVERIFY(NaviroControl::Inject(command));
        TickAll();
        QVERIFY(!pLobby->GetIMStatus());
        QVERIFY(!Marked(pLobby, QStringLiteral("Ann")));
        const QList<QMessageBox*> aBoxes = VisibleBoxes();
        // Exactly one box must be shown for the loss, whichever command caused it.
        QCOMPARE(aBoxes.size(), 1);
        QCOMPARE(aBoxes.first()->text(), QStringLiteral("Network Connection Error.\n\nError Code: 50000000"));
    }

    // A bidirectional control in a text from the network reorders only that text's own
    // field: whatever follows it in the line, row, tip or title keeps its order. What the
    // program added for showing it never leaves the program: a copy holds the text as it
    // came, and a name taken from one finds its player.
    void networkTextStaysInItsField_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("copied"); // a text that the place breaks where a line is full
        // Six directional controls and one right-to-left letter, which the rows name by the given
        // names.
        const struct {
            ushort uCode;
            const char* pName;
        } aControls[] = {{0x202E, "RLO"}, {0x202D, "LRO"}, {0x202B, "RLE"},
                         {0x202A, "LRE"}, {0x2067, "RLI"}, {0x2066, "LRI"}, {0x05E9, "Hebrew letter"}};
        // 7 characters times 20 places make 140 rows, all with an empty third column.
        for (const auto& control : aControls)
            for (const char* pPlace : {"chat line", "chat view", "chat text", "arrival line", "kick line", "player row", "player tip",
                                       "lobby title", "room title", "friend row", "friend tip", "private chat",
                                       "private chat text", "private chat title", "friend balloon", "tip of a leading name",
                                       "mute box", "titles of a leading name", "name after its clan tag", "copies"})
                QTest::addRow("%s in %s", control.pName, pPlace) << QString(QChar(control.uCode))
                                                                    << QString::fromLatin1(pPlace) << QString();
        // Addresses Qt cannot read, so that the invalid-address box shows them too.
        const struct {
            const char* pName;
            QString sText;
        } aWords[] = {
            {"a long word", QStringLiteral("http://") + QString(120, QLatin1Char('a')) + QStringLiteral(".example/faq")},
            {"a non-ASCII long word", QStringLiteral("http://gr\u00fc\u00dfe.example:99999/") + QStringLiteral("\u00e9t\u00e9").repeated(30)},
            {"a hostile long word", QStringLiteral("http://<b>%1</b>&\"q\"'\u202e") + QString(100, QLatin1Char('x')) + QStringLiteral(".example/")},
            {"a long word with its own zero-width space",
             QStringLiteral("http://") + QString(60, QLatin1Char('a')) + QChar(0x200B) + QString(80, QLatin1Char('b')) + QStringLiteral(".example/")}};
        // 4 words times 2 places make 8 more rows; their control column is empty, so the test
        // takes the branch chosen by a non-empty copied text.
        for (const auto& word : aWords)
            for (const char* pPlace : {"copies from the invalid-address box", "copies from the description of Game Info"})
                QTest::addRow("%s in %s", word.pName, pPlace) << QString() << QString::fromLatin1(pPlace) << word.sText;
    }
    void networkTextStaysInItsField()
    {
        QFETCH(QString, control);
        QFETCH(QString, place);
        QFETCH(QString, copied);
        // Names, a nation, a group and a title that open a control and leave it open.
        const QString sName = QStringLiteral("Rlo") + control + QStringLiteral("x");
        const QString sLate = QStringLiteral("Late") + control + QStringLiteral("y");
        // Replaces init's world: %1 is the name and %2 the control, so the clan tag is "K", the
        // control, "V", and a second friend is named with the control before "Lead".
        QVERIFY(LoadWorld(QStringLiteral("logindelay 100\nsimulate 0\nmessenger im.test 5222\naccount name=bob access=1\n"
                                         "friend name=%1 group=Pals presence=0 nation=%1 gold=1 clan=K%2V\n"
                                         "friend name=%2Lead group=Pals presence=0\n"
                                         "lobby name=Hall group=Cards host=h port=99 rooms=4 perroom=4 mode=2\n"
                                         "player name=%1 quiet=1 hidden=1 nation=%1 gold=1 clan=K%2V showclan=1\n"
                                         "room number=0 title=\"%1 game\" members=%1\n")
                              .arg(sName, control)));
        // The switch is set before the lobby is joined.
        m_env.GetPlatform()->SetBool("User", "EnterExit", true);
        LobbyDescriptor record = Hall();
        // The group becomes a right-to-left text only for the "titles of a leading name" row;
        // every other row stores the name there.
        FieldText::Write(record.group, place == QLatin1String("titles of a leading name") ? control + QStringLiteral("\u05d3\u05e0\u05d4 Lead games")
                                                                                           : sName);
        CLobby* pLobby = JoinWithFriends(record);
        const int iPlayer = pLobby->FindPlayerId(sName);
        QVERIFY(iPlayer != -1);
        // Returns the raw text of the lobby's text view with the given object name.
        auto view = [pLobby](const char* pName) {
            return pLobby->findChild<QTextEdit*>(QLatin1String(pName))->document()->toRawText();
        };
        // Zero-initialized; only its text is written before ChatMessageText reads it.
        ChatRecord chat = {};
        // Each branch leaves this empty on success or sets a description of what went wrong; it is
        // checked once, at the end.
        QString sWrong;
        if (place == QLatin1String("chat line")) {
            FieldText::Write(chat.text, QStringLiteral("hello there"));
            sWrong = BidiOrder::Check(pLobby->ChatMessageText(iPlayer, &chat), true, QStringLiteral("hello there"));
        } else if (place == QLatin1String("chat view")) {
            // A name that leads its line with its control or script, in the pane itself.
            const QString sLead = control + QStringLiteral("Lead");
            QVERIFY(NaviroControl::Inject(QStringLiteral("lobby join name=") + sLead));
            TickAll();
            QVERIFY(NaviroControl::Inject(QStringLiteral("lobby chat %1 0 hello there").arg(sLead)));
            TickAll();
            // Pending events are run so that the pane holds the new line before its document is
            // read.
            QCoreApplication::processEvents();
            sWrong = BidiOrder::CheckDocument(pLobby->findChild<QTextEdit*>(QStringLiteral("Chat_Lobby"))->document(),
                                              QStringLiteral("hello there"));
        } else if (place == QLatin1String("chat text")) {
            // The control sits inside the message, "ab" then the control then "cd", and no
            // following text is named for the check.
            FieldText::Write(chat.text, QStringLiteral("ab") + control + QStringLiteral("cd"));
            sWrong = BidiOrder::Check(pLobby->ChatMessageText(iPlayer, &chat), true, QString());
        } else if (place == QLatin1String("arrival line")) {
            // This name joins after the lobby is open, so its arrival line is written into the
            // system pane.
            QVERIFY(NaviroControl::Inject(QStringLiteral("lobby join name=") + sLate));
            TickAll();
            sWrong = BidiOrder::Check(view("Chat_Sys"), false, QStringLiteral("has entered the Lobby"));
        } else if (place == QLatin1String("kick line")) {
            // The reason carries the control too, as "Why", the control, "z".
            QVERIFY(NaviroControl::Inject(QStringLiteral("lobby leave %1 kind=1 reason=Why%2z").arg(sName, control)));
            TickAll();
            sWrong = BidiOrder::Check(view("Chat_Sys"), false, QStringLiteral("]>"));
        } else if (place == QLatin1String("player row")) {
            TickAll(2000);
            // TickAll(2000) and the flush make the row exist before the search, which looks in
            // column 1 and through nested items.
            pLobby->UserList->FlushUpdateBuffer();
            const QList<QTreeWidgetItem*> aRows =
                pLobby->UserList->findItems(QStringLiteral("Rlo"), Qt::MatchContains | Qt::MatchRecursive, 1);
            QCOMPARE(aRows.size(), 1);
            sWrong = BidiOrder::Check(aRows.first()->text(1), false, QStringLiteral("(H)"));
        } else if (place == QLatin1String("player tip")) {
            sWrong = BidiOrder::Check(pLobby->FindPlayerInfo(iPlayer)->GetToolTip(CPlayerInfo::SToolTipView{}), true,
                                      QStringLiteral("Gold Member"));
        } else if (place == QLatin1String("lobby title")) {
            // The title is checked for order first, then compared exactly.
            sWrong = BidiOrder::Check(pLobby->windowTitle(), false, QStringLiteral("Hall"));
            // The window manager draws it: no control it may not know, isolates among them.
            QCOMPARE(pLobby->windowTitle(), (control.at(0).isLetter() ? sName : QStringLiteral("Rlox")) + " - Hall");
        } else if (place == QLatin1String("room title")) {
            // The world has one room, titled with the name and " game".
            const QList<QTableWidgetItem*> aTitles = pLobby->GameList->findItems(QStringLiteral("game"), Qt::MatchContains);
            QCOMPARE(aTitles.size(), 1);
            sWrong = BidiOrder::Check(aTitles.first()->text(), false, QString());
            // Checks run in turn, and the first failure is the one kept.
            if (sWrong.isEmpty())
                sWrong = BidiOrder::Check(CNetText(sName + QStringLiteral(" game")).Tip(), true, QString());
        } else if (place == QLatin1String("friend row")) {
            // Checked before the row is dereferenced on the next line.
            QVERIFY(Tree()->GetFriendRow(sName));
            sWrong = BidiOrder::Check(Tree()->GetFriendRow(sName)->text(0), false, QString());
        } else if (place == QLatin1String("friend tip")) {
            sWrong = BidiOrder::Check(Tree()->FindFriend(sName).GetToolTip(), true, QStringLiteral("Gold Member"));
        } else if (place == QLatin1String("private chat")) {
            sWrong = BidiOrder::Check(PrivateChatDlg::FormatLine(sName, QStringLiteral("hello there"), nullptr), true,
                                      QStringLiteral("hello there"));
        } else if (place == QLatin1String("private chat text")) {
            sWrong = BidiOrder::Check(PrivateChatDlg::FormatLine(QStringLiteral("Ann"), QStringLiteral("ab") + control,
                                                                 nullptr), true, QString());
        } else if (place == QLatin1String("friend balloon")) {
            CTrayIcon* pTray = Tree()->GetTrayIcon();
            QVERIFY(NaviroControl::Inject(QStringLiteral("im presence %1 3").arg(sName)));
            TickAll();
            // The first presence change sets up the state; the record is cleared before the
            // second, so exactly one balloon, from the second change, is counted.
            pTray->ClearRecord();
            QVERIFY(NaviroControl::Inject(QStringLiteral("im presence %1 0").arg(sName)));
            TickAll();
            QCOMPARE(pTray->GetBalloons().size(), 1);
            sWrong = BidiOrder::Check(pTray->GetBalloons().first().sText, false, QStringLiteral("is now online"));
        } else if (place == QLatin1String("tip of a leading name")) {
            // The tips as a label shows them, of a name that leads them with its control or script.
            const QString sLead = control + QStringLiteral("Lead");
            QVERIFY(NaviroControl::Inject(QStringLiteral("lobby join name=") + sLead));
            TickAll();
            const int iLead = pLobby->FindPlayerId(sLead);
            QVERIFY(iLead != -1);
            // The tip HTML is laid out as a QTextDocument, as a label would show it.
            QTextDocument tip;
            tip.setHtml(pLobby->FindPlayerInfo(iLead)->GetToolTip(CPlayerInfo::SToolTipView{}));
            sWrong = BidiOrder::CheckDocument(&tip, QStringLiteral("Looking"));
            // The world makes this leading name a friend, so a missing friend row is reported
            // instead of skipping the check.
            if (sWrong.isEmpty() && Tree()->HasFriend(sLead)) {
                tip.setHtml(Tree()->FindFriend(sLead).GetToolTip());
                sWrong = BidiOrder::CheckDocument(&tip, QStringLiteral("Online"));
            } else if (sWrong.isEmpty()) {
                sWrong = QStringLiteral("no friend row for the leading name");
            }
        } else if (place == QLatin1String("mute box")) {
            // The muting player and the reason both carry the control; the box text is then
            // checked for order after "]." and after "seconds".
            QVERIFY(NaviroControl::Inject(QStringLiteral("lobby muted 1 by=%1 seconds=30 reason=Why%2z").arg(sName, control)));
            TickAll();
            const QList<QMessageBox*> aBoxes = VisibleBoxes();
            QCOMPARE(aBoxes.size(), 1);
            sWrong = BidiOrder::Check(aBoxes.first()->text(), false, QStringLiteral("]."));
            if (sWrong.isEmpty())
                sWrong = BidiOrder::Check(aBoxes.first()->text(), false, QStringLiteral("seconds"));
        } else if (place == QLatin1String("name after its clan tag")) {
            // The tag's control stays in the tag: the name after it reads as it came.
            TickAll(2000);
            pLobby->UserList->FlushUpdateBuffer();
            const QList<QTreeWidgetItem*> aRows =
                pLobby->UserList->findItems(QStringLiteral("Rlo"), Qt::MatchContains | Qt::MatchRecursive, 1);
            QCOMPARE(aRows.size(), 1);
            // The tag keeps its control in the row's text; the check below proves the name after
            // it still reads "Rlo".
            QVERIFY2(aRows.first()->text(1).contains(QStringLiteral("K") + control), qPrintable(aRows.first()->text(1)));
            sWrong = BidiOrder::Reads(aRows.first()->text(1), false, QStringLiteral("Rlo"));
            FieldText::Write(chat.text, QStringLiteral("hello there"));
            // The same reading is then required of the chat line and of the friend row, in that
            // order.
            if (sWrong.isEmpty())
                sWrong = BidiOrder::Reads(pLobby->ChatMessageText(iPlayer, &chat), true, QStringLiteral("Rlo"));
            if (sWrong.isEmpty())
                sWrong = BidiOrder::Reads(Tree()->GetFriendRow(sName)->text(0), false, QStringLiteral("Rlo"));
        } else if (place == QLatin1String("copies")) {
            // A copy holds the text as it came: an isolate it leaves open is closed on the
            // screen only.
            auto asCopied = [](const QString& sText) { return sText; };
            // For the LRO row this is "[K", U+202D, "V]Rlo", U+202D, "x", as the copies below must
            // hold it.
            const QString sShown = QStringLiteral("[%1]%2").arg(asCopied(QStringLiteral("K") + control + QStringLiteral("V")),
                                                                 asCopied(sName));
            // Hyphens give the layout places where it could break the link.
            const QString sLink = QStringLiteral("http://x.example/a-b/c-d/e-f/g-h");
            // The windows' showing is taken in first: the friends window's activation, still
            // pending, would come after the lobby's and take the keys. The program's own watch
            // of the clipboard is the one that acts.
            QVERIFY(QTest::qWaitForWindowExposed(pLobby));
            // Activated and awaited, so that the keys and copies go to the lobby.
            QApplication::setActiveWindow(pLobby);
            QVERIFY(QTest::qWaitForWindowActive(pLobby));
            QClipboard* pClipboard = QGuiApplication::clipboard();
            // Copies all of a view; it fails with the code point's name if the copied HTML holds
            // U+2068, U+2060 or U+202C, else it gives the last line of the plain text.
            auto copy = [pClipboard](QTextEdit* pView) {
                pClipboard->clear();
                pView->selectAll();
                pView->copy();
                const QString sHtml = pClipboard->mimeData()->html();
                for (ushort uMark : {0x2068, 0x2060, 0x202C})
                    if (sHtml.contains(QChar(uMark)))
                        return QStringLiteral("U+%1 in the copy").arg(uMark, 4, 16, QLatin1Char('0'));
                // The last line is the newest chat line.
                return pClipboard->text().split(QLatin1Char('\n')).last();
            };
            QTextEdit* pPane = pLobby->findChild<QTextEdit*>(QStringLiteral("Chat_Lobby"));
            QVERIFY(NaviroControl::Inject(QStringLiteral("lobby chat %1 0 hello there %2").arg(sName, sLink)));
            TickAll();
            QCoreApplication::processEvents();
            QCOMPARE(copy(pPane), QStringLiteral("<%1> hello there %2").arg(sShown, sLink));
            QVERIFY2(LinkKeptWhole(pPane->document(), sLink).isEmpty(), qPrintable(LinkKeptWhole(pPane->document(), sLink)));
            // The name alone, from inside the line, and a command that names its player with it.
            const QTextCursor found = pPane->document()->find(QStringLiteral("> hello there"), pPane->document()->characterCount() - 1,
                                                              QTextDocument::FindBackward);
            QVERIFY(!found.isNull());
            QTextCursor name = found;
            // The selection starts just after the line's first '<' and ends where "> hello there"
            // starts: the shown tag and name.
            name.setPosition(found.block().position() + int(found.block().text().indexOf(QLatin1Char('<'))) + 1);
            name.setPosition(found.selectionStart(), QTextCursor::KeepAnchor);
            pPane->setTextCursor(name);
            pPane->copy();
            QCOMPARE(pClipboard->text(), sShown);
            // The name copied from the line, tag included, must find the same player as the name
            // itself.
            QCOMPARE(pLobby->FindPlayerId(pClipboard->text()), iPlayer);
            QCOMPARE(pLobby->FindPlayerId(asCopied(sName)), iPlayer);
            // A row of the player list.
            TickAll(2000);
            pLobby->UserList->FlushUpdateBuffer();
            const QList<QTreeWidgetItem*> aRows =
                pLobby->UserList->findItems(QStringLiteral("Rlo"), Qt::MatchContains | Qt::MatchRecursive, 1);
            QCOMPARE(aRows.size(), 1);
            // The row is made current in column 1, the name column searched above, before the copy
            // keys are sent.
            pLobby->UserList->setCurrentItem(aRows.first(), 1);
            pClipboard->clear();
            pLobby->UserList->setFocus();
            QTest::keySequence(pLobby->UserList, QKeySequence::Copy);
            // The row copies as tag, name and "(H)".
            QCOMPARE(pClipboard->text(), sShown + QStringLiteral("(H)"));
            // A private chat.
            const std::unique_ptr<PrivateChatDlg> pChat(new PrivateChatDlg(sName, nullptr));
            QTextEdit* pView = pChat->findChild<QTextEdit*>(QStringLiteral("conversation_textBrowser"));
            // The formatted line, with the link at its end, is added to the dialog's conversation
            // view.
            AppendChat(pView, PrivateChatDlg::FormatLine(sName, QStringLiteral("hello there ") + sLink, nullptr));
            QCOMPARE(copy(pView), QStringLiteral("<%1> hello there %2").arg(asCopied(sName), sLink));
            QVERIFY2(LinkKeptWhole(pView->document(), sLink).isEmpty(), qPrintable(LinkKeptWhole(pView->document(), sLink)));
        } else if (!copied.isEmpty()) {
            // A word no line holds is broken where its line is full; a copy holds it as it
            // came, a zero-width space of its own kept.
            CLinkOpener opener(QStringLiteral("true"));
            QLabel* pLabel = nullptr;
            QWidget* pButton = nullptr;
            // Installs the opener before the platform is asked to open the address, so that its
            // one box shows the address.
            if (place.contains(QLatin1String("invalid-address"))) {
                opener.Install();
                m_env.GetPlatform()->Open(copied.toLocal8Bit().constData());
                const QList<QMessageBox*> aBoxes = VisibleBoxes();
                QCOMPARE(aBoxes.size(), 1);
                // "qt_msgbox_label" is the object name Qt gives the text label of a QMessageBox.
                pLabel = aBoxes.first()->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                pButton = aBoxes.first()->buttons().value(0);
            } else {
                QVERIFY(NaviroControl::Inject(QStringLiteral("lobby join name=Gus")));
                TickAll();
                // Gus hosts game 1 with the long word as its description, quoted for the command.
                QVERIFY(NaviroControl::Inject(QStringLiteral("lobby host Gus 1 title=Long description=") + Quoted(copied)));
                TickAll();
                // Control, held by an earlier copy's keys, would open a staff member's settings instead.
                QTest::keyRelease(pLobby, Qt::Key_Control);
                pLobby->glInfoGame(1);
                QVERIFY(pLobby->GetGameInfo());
                pLabel = pLobby->GetGameInfo()->GameInfoDesc;
            }
            QVERIFY(pLabel && pLabel->isVisible());
            // The label must hold more zero-width spaces than the word brings, so it added break
            // points of its own.
            QVERIFY2(pLabel->text().count(QChar(0x200B)) > copied.count(QChar(0x200B)), qPrintable(pLabel->text()));
            QApplication::setActiveWindow(pLabel->window());
            QVERIFY(QTest::qWaitForWindowActive(pLabel->window()));
            // For the box, focus reaches the label by Tab from its first button; the check below
            // proves it got there.
            if (pButton) { // Tab leads from the button to the text
                pButton->setFocus(Qt::TabFocusReason);
                QTest::keyClick(pButton, Qt::Key_Tab);
            } else { // the description, given the focus that its keys need
                pLabel->setFocus(Qt::OtherFocusReason);
            }
            QCOMPARE(QApplication::focusWidget(), pLabel);
            QClipboard* pClipboard = QGuiApplication::clipboard();
            pClipboard->clear();
            QTest::keySequence(pLabel, QKeySequence::SelectAll);
            QTest::keySequence(pLabel, QKeySequence::Copy);
            // Releases the Control key that the key sequence left held, so later keys do not act
            // as shortcuts.
            QTest::keyRelease(pLabel, Qt::Key_Control);
            const QString sWhole = pClipboard->text();
            // The last copied line must equal the word exactly: the label's added breaks are gone
            // and the word's own zero-width space is still there.
            QCOMPARE(sWhole.split(QLatin1Char('\n')).last(), copied);
            // Copied in two parts, split at the first break, it is the same.
            const QString sShown = pLabel->selectedText();
            // The position of the first zero-width space in the selected text, where the selection
            // is cut in two.
            const int iSplit = int(sShown.indexOf(QChar(0x200B)));
            QString sParts;
            // With a break at 40 in a 130-character selection, the parts are 0 to 40 and 40 to
            // 130; their copies are joined in order.
            for (const auto& part : {qMakePair(0, iSplit), qMakePair(iSplit, int(sShown.size()) - iSplit)}) {
                pLabel->setSelection(part.first, part.second);
                QTest::keySequence(pLabel, QKeySequence::Copy);
                QTest::keyRelease(pLabel, Qt::Key_Control);
                sParts += pClipboard->text();
            }
            QCOMPARE(sParts, sWhole);
        } else if (place == QLatin1String("titles of a leading name")) {
            // The window manager lays a title out in the direction of its first letter.
            sWrong = BidiOrder::CheckTitle(pLobby->windowTitle(), QStringLiteral("- Hall"));
            // The dialog's title leads with the control or script before "Lead".
            const std::unique_ptr<PrivateChatDlg> pChat(new PrivateChatDlg(control + QStringLiteral("Lead"), nullptr));
            if (sWrong.isEmpty())
                sWrong = BidiOrder::CheckTitle(pChat->windowTitle(), QStringLiteral("- Conversation"));
            // A group in right-to-left script reads as the lobby list shows it, isolated.
            if (sWrong.isEmpty() && control.at(0).isLetter())
                sWrong = BidiOrder::ReadsAsIsolated(pLobby->windowTitle(), control + QStringLiteral("\u05d3\u05e0\u05d4 Lead games"));
        } else {
            // Reached by the "private chat title" row, the only place with no branch of its own.
            const std::unique_ptr<PrivateChatDlg> pChat(new PrivateChatDlg(sName, nullptr));
            sWrong = BidiOrder::Check(pChat->windowTitle(), false, QStringLiteral("Conversation"));
            // As with the lobby title, a letter stays and a control is dropped, so the RLO row
            // expects "Rlox - Conversation".
            QCOMPARE(pChat->windowTitle(), (control.at(0).isLetter() ? sName : QStringLiteral("Rlox")) + " - Conversation");
        }
        // The single check of every branch's result, printing what went wrong.
        QVERIFY2(sWrong.isEmpty(), qPrintable(sWrong));
    }
};

// Makes the program's main, which creates the QApplication and runs every test of the class; the
// moc include is needed because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(tst_friendslobby)
#include "tst_friendslobby.moc"
