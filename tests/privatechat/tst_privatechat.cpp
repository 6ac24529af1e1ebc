// Private chat windows against the embedded service on its manual clock: what a line
// sends (prefixes, the 799-unit bound, whole characters), the received line's HTML with
// names shown as text, the do-not-disturb notice, when an incoming message opens,
// flashes and sounds, undeliverable messages and friends who answer, the messenger
// plug-in's view of every line, one window per name and its single unregistration.
#include "IsolatedText.h"
#include "CChatWindow.h"
#include "CSmileyBrowser.h"
#include "SmileyPickerPlace.h"
#include "CTestEnvironment.h"
#include "CFakeWindowManager.h"
#include "CWarningRecorder.h"
#include "FieldText.h"
#include "FriendsTestWorld.h"
#include "IPlatform.h"
#include "OwnedAnswer.h"
#include "PrivateChatDlg.h"
#include <QPointer>
#include <QApplication>
#include <QDir>
#include <QScopeGuard>
#include <QCursor>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QTreeWidgetItem>
#include <memory>
#include <optional>

using namespace FriendsTest;

namespace {

const QString CHAT_WORLD = QStringLiteral(
    "logindelay 100\n"
    "simulate 1\n"
    "pace 3600000\n"
    "messenger im.test 5222\n"
    "account name=bob access=0\n"
    "user Nobody\n"
    "friend name=Ann group=Pals presence=0 access=1 clan=AB\n"
    "friend name=Cid group=Main presence=1 access=2\n"
    "friend name=Zoë group=Ünïcode presence=0 access=3\n"
    "friend name=Dot group=Main presence=2\n"
    "friend name=Off group=Main presence=3\n"
    "friend name=Mum group=Main presence=0 answers=0\n"
    "friend name=\"<img src=x>&\\\"%1\" group=Main presence=3\n");

QString Style(const char* pKey)
{
    return CGUI::Instance()->GetStyle(QStringLiteral("ChatMessages"), QLatin1String(pKey));
}

PrivateChatDlg* Chat(const QString& sName)
{
    return Tree() ? Tree()->GetChatWindow(sName) : nullptr;
}

CChatWindow* View(PrivateChatDlg* pChat)
{
    return pChat->findChild<CChatWindow*>(QStringLiteral("conversation_textBrowser"));
}

QLineEdit* Line(PrivateChatDlg* pChat)
{
    return pChat->findChild<QLineEdit*>(QStringLiteral("message_lineEdit"));
}

QPushButton* SendButton(PrivateChatDlg* pChat)
{
    return pChat->findChild<QPushButton*>(QStringLiteral("send_pushButton"));
}

// What the view shows, line breaks as "\n"; the joiners that keep links whole do not show.
QString Shown(PrivateChatDlg* pChat)
{
    return View(pChat)->toPlainText().replace(QChar(0x2028), u'\n').remove(QChar(0x2060));
}

QStringList SentMessages()
{
    return JournalWith(QStringLiteral("IM.SendMessage"));
}

QList<PrivateChatDlg*> ChatWindows()
{
    QList<PrivateChatDlg*> aWindows;
    for (QWidget* pWidget : QApplication::topLevelWidgets())
        if (PrivateChatDlg* pChat = qobject_cast<PrivateChatDlg*>(pWidget))
            aWindows << pChat;
    return aWindows;
}

void Say(const QString& sSender, const QString& sText)
{
    QString sError;
    QVERIFY2(NaviroControl::Inject(QStringLiteral("im message %1 %2").arg(sSender, sText), &sError), qPrintable(sError));
    Tick();
}

CIMPlayerInfo Record(const QString& sName, int iAccess, const QString& sClan = QString())
{
    CIMPlayerInfo info{};
    FieldText::Write(info.name, sName);
    info.access = iAccess;
    FieldText::Write(info.clanTag, sClan);
    info.showClanTag = !sClan.isEmpty();
    return info;
}

// The partner of a messenger plug-in that opens a conversation at once, while the
// friends window is still being built.
QString s_sEarlyPartner;

IIMPlugin* OpensChatWhileBuilt(IPlInstantMessenger* pMessenger)
{
    pMessenger->OpenPrivateChat(reinterpret_cast<const char16_t*>(s_sEarlyPartner.utf16()), u"");
    return nullptr;
}

} // namespace

class tst_privatechat : public QObject {
    Q_OBJECT
private:
    CTestEnvironment m_env;
    qsizetype m_iLogStart = 0;
    IPlatform* Platform() { return m_env.GetPlatform(); }
    // The log written by this test function.
    QString Log() const { return m_env.ReadLog().mid(m_iLogStart); }

    PrivateChatDlg* OpenChat(const QString& sName)
    {
        Tree()->OpenPrivateChat(sName, QString(), true);
        return Chat(sName);
    }

private slots:
    void initTestCase()
    {
        SignIn();
        CGUI::Instance()->GetStyle(QStringLiteral("QLabel"), QStringLiteral("color"));
        CGUI::Instance()->LoadPlugins();
    }
    void cleanupTestCase() { CClock::SetSource(nullptr); }
    void init()
    {
        m_env.ClearSettings();
        CGUI::Instance()->ForgetChatDrafts();
        QVERIFY(LoadWorld(CHAT_WORLD));
        CTrayIcon::SetAvailable(1);
        m_iLogStart = m_env.ReadLog().size();
        OpenOnline();
        QVERIFY(Window() && Window()->IsConnected());
        NaviroControl::ClearJournal();
    }
    void cleanup()
    {
        CloseFriends();
        QVERIFY(!Window());
        // Every window closed with the tree, and is gone.
        QVERIFY(ChatWindows().isEmpty());
        QVERIFY(VisibleBoxes().isEmpty());
    }

    void sendFollowsTheLine()
    {
        PrivateChatDlg* pChat = OpenChat(QStringLiteral("Ann"));
        QVERIFY(pChat);
        QCOMPARE(pChat->windowTitle(), QStringLiteral("#[AB]Ann - Conversation"));
        QVERIFY(!SendButton(pChat)->isEnabled());
        QTest::keyClick(Line(pChat), Qt::Key_A);
        QVERIFY(SendButton(pChat)->isEnabled());
        QTest::keyClick(Line(pChat), Qt::Key_Backspace);
        QVERIFY(!SendButton(pChat)->isEnabled());
        pChat->on_send_pushButton_clicked();
        QVERIFY(SentMessages().isEmpty());
        QVERIFY(Shown(pChat).isEmpty());
    }

    // What goes out, and what the echo shows, after the prefixes and the bound.
    void sentText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("handedOver");   // by the tree, past the line's own limit
        QTest::addColumn<QString>("sent");
        const QString sSmile = QString::fromUtf8("\xF0\x9F\x98\x80"); // two units
        QTest::newRow("plain") << "hello" << false << "hello";
        QTest::newRow("star") << "*hi" << false << "hi";
        QTest::newRow("bang") << "!hi" << false << "hi";
        QTest::newRow("star bang") << "*!hi" << false << "hi";
        QTest::newRow("bang star") << "!*hi" << false << "*hi";
        QTest::newRow("two stars") << "**hi" << false << "*hi";
        QTest::newRow("star only") << "*" << false << "";
        QTest::newRow("bang only") << "!" << false << "";
        QTest::newRow("star bang only") << "*!" << false << "";
        QTest::newRow("non-ASCII") << QString::fromUtf8("Grüße, Zoë ✓") << false << QString::fromUtf8("Grüße, Zoë ✓");
        QTest::newRow("markup") << "<b>&amp; \"x\" %1 %s</b>" << false << "<b>&amp; \"x\" %1 %s</b>";
        QTest::newRow("line breaks") << "a\nb" << true << "a\nb";
        QTest::newRow("800 typed") << QString(800, u'x') << false << QString(799, u'x');
        QTest::newRow("1000 handed over") << QString(1000, u'y') << true << QString(799, u'y');
        QTest::newRow("prefix then 800") << u'*' + QString(800, u'z') << true << QString(799, u'z');
        QTest::newRow("pair fits") << QString(797, u'a') + sSmile << false << QString(797, u'a') + sSmile;
        QTest::newRow("pair at the bound") << QString(798, u'a') + sSmile << false << QString(798, u'a');
    }
    void sentText()
    {
        QFETCH(QString, typed);
        QFETCH(bool, handedOver);
        QFETCH(QString, sent);
        PrivateChatDlg* pChat = OpenChat(QStringLiteral("Ann"));
        if (handedOver) {
            QVERIFY(pChat->SendText(typed));
        } else {
            Line(pChat)->setText(typed);
            // The line takes what the message's field keeps (799 units), whole characters.
            QCOMPARE(Line(pChat)->text(), typed.size() <= 799 ? typed : sent);
            QTest::mouseClick(SendButton(pChat), Qt::LeftButton);
            QVERIFY(Line(pChat)->text().isEmpty());
        }
        QCOMPARE(SentMessages(), QStringList{SentLine(QStringLiteral("Ann"), sent)});
        QVERIFY(sent.size() <= 799);
        // The echo is what went out, under the user's own name, on one line as every chat line.
        QCOMPARE(Shown(pChat), QStringLiteral("<bob> ") + OneLine(sent));
    }

    // A text handed over by the tree goes out at once through the new window.
    void openWithText()
    {
        Window()->OpenPrivateChat(QString::fromUtf8("Zoë"), QStringLiteral("*hello"));
        PrivateChatDlg* pChat = Chat(QString::fromUtf8("Zoë"));
        QVERIFY(pChat);
        QCOMPARE(SentMessages(), QStringList{SentLine(QString::fromUtf8("Zoë"), QStringLiteral("hello"))});
        QCOMPARE(Shown(pChat), QStringLiteral("<bob> hello"));
    }

    void receivedLine_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<int>("access");
        QTest::addColumn<QString>("clan");
        QTest::addColumn<bool>("record");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("level");    // the text's own colour key, or none
        QTest::addColumn<QString>("body");
        QTest::newRow("plain") << "Cid" << 0 << "" << true << "hi" << "?Cid" << "Cid" << "" << "hi";
        QTest::newRow("admin") << "Ann" << 1 << "AB" << true << "hi" << "?Ann" << "#[AB]Ann" << "admin-text-color" << "hi";
        QTest::newRow("moderator") << "Mo" << 2 << "" << true << "hi" << "?Mo" << "%Mo" << "mod-text-color" << "hi";
        QTest::newRow("plus") << "Pl" << 3 << "" << true << "hi" << "?Pl" << "+Pl" << "mod-text-color" << "hi";
        QTest::newRow("no record") << "Cid" << 1 << "" << false << "hi" << "?Cid" << "Cid" << "" << "hi";
        QTest::newRow("hostile name") << "<img src=x>&\"%1" << 0 << "" << true << "hi"
                                      << "?%3Cimg%20src%3Dx%3E%26%22%251" << "&lt;img src=x&gt;&amp;&quot;%1" << ""
                                      << "hi";
        QTest::newRow("hostile clan") << "Ed" << 0 << "<u>" << true << "hi" << "?Ed" << "[&lt;u&gt;]Ed" << "" << "hi";
        QTest::newRow("hostile text") << "Cid" << 0 << "" << true << "<b>%2</b> & \"q\"" << "?Cid" << "Cid" << ""
                                      << "&lt;b&gt;%2&lt;/b&gt; &amp; &quot;q&quot;";
        QTest::newRow("non-ASCII") << QString::fromUtf8("Zoë") << 0 << "" << true << QString::fromUtf8("grüße ✓")
                                   << "?Zo%C3%AB" << QString::fromUtf8("Zoë") << "" << QString::fromUtf8("grüße ✓");
        // One line, as every chat line: a line break is a blank.
        QTest::newRow("line breaks") << "Cid" << 0 << "" << true << "a\nb\u2029c\u2028d\u0085e" << "?Cid" << "Cid" << ""
                                     << "a b c d e";
    }
    void receivedLine()
    {
        QFETCH(QString, sender);
        QFETCH(int, access);
        QFETCH(QString, clan);
        QFETCH(bool, record);
        QFETCH(QString, text);
        QFETCH(QString, link);
        QFETCH(QString, name);
        QFETCH(QString, level);
        QFETCH(QString, body);
        const CIMPlayerInfo info = Record(sender, access, clan);
        const QString sNormal = Style("normal-text-color");
        if (!level.isEmpty())
            body = QStringLiteral("<span style=\"color: %1;\">%2</span>").arg(Style(level.toLatin1().constData()), body);
        const QString sExpected = QStringLiteral("<a href=\"") + link + QStringLiteral("\"><span style=\"color: ")
                                  + sNormal + QStringLiteral(";text-decoration: none\"><b>&lt;") + name
                                  + QStringLiteral("&gt;</b></span></a> <span style=\"color: ") + sNormal
                                  + QStringLiteral(";\">") + body + QStringLiteral("</span>");
        QCOMPARE(PrivateChatDlg::FormatLine(sender, text, record ? &info : nullptr), sExpected);
    }

    // A stamp of the local time stands directly before the name.
    void timeStamp()
    {
        Platform()->SetBool("User", "TimeStampsIM", true);
        NaviroControl::Advance(3600000 + 7 * 60000);
        const QString sStamp = QStringLiteral("[%1]").arg(
            QDateTime::fromMSecsSinceEpoch(ManualClock()).toLocalTime().toString(QStringLiteral("hh:mm")));
        const CIMPlayerInfo info = Record(QStringLiteral("Cid"), 0);
        QVERIFY(PrivateChatDlg::FormatLine(QStringLiteral("Cid"), QStringLiteral("hi"), &info)
                    .contains(QStringLiteral("<b>") + sStamp + QStringLiteral("&lt;Cid&gt;</b>")));
    }

    // An incoming text is read no further than the message buffer, ending on whole characters.
    void incomingReadWithBound_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const QString sSmile = QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("no end within the buffer") << QString(1000, u'q') << QString(800, u'q');
        QTest::newRow("pair across the bound") << QString(799, u'q') + sSmile << QString(799, u'q');
        QTest::newRow("pair inside") << QString(798, u'q') + sSmile << QString(798, u'q') + sSmile;
    }
    void incomingReadWithBound()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        const std::u16string aBuffer = text.toStdU16String();
        Tree()->ReceiveMessage("Ann", aBuffer.c_str(), Tree()->FindFriend(QStringLiteral("Ann")));
        PrivateChatDlg* pChat = Chat(QStringLiteral("Ann"));
        QVERIFY(pChat);
        QCOMPARE(Shown(pChat), QStringLiteral("<#[AB]Ann> ") + shown);
        QVERIFY(Log().contains(QStringLiteral("TestIMPlugin: Ann: ") + shown + u'\n'));
    }

    // A message from a sender whose name is markup opens his window and shows the name as text.
    void hostileSenderShownAsText()
    {
        const QString sName = QStringLiteral("<img src=x>&\"%1");
        Say(QStringLiteral("\"<img src=x>&\\\"%1\""), QStringLiteral("<i>hi</i> %s"));
        PrivateChatDlg* pChat = Chat(sName);
        QVERIFY(pChat);
        QCOMPARE(pChat->windowTitle(), sName + QStringLiteral(" - Conversation"));
        QCOMPARE(Shown(pChat), QStringLiteral("<") + sName + QStringLiteral("> <i>hi</i> %s"));
    }

    void doNotDisturbNotice_data()
    {
        QTest::addColumn<int>("presence");
        QTest::addColumn<bool>("notice");
        QTest::newRow("online") << 0 << false;
        QTest::newRow("away") << 1 << false;
        QTest::newRow("do not disturb") << 2 << true;
    }
    void doNotDisturbNotice()
    {
        QFETCH(int, presence);
        QFETCH(bool, notice);
        Tree()->GetNetwork()->SetStatus(presence);
        Tick();
        QCOMPARE(Tree()->GetMyInfo().presence, presence);
        PrivateChatDlg* pChat = OpenChat(QStringLiteral("Ann"));
        Line(pChat)->setText(QStringLiteral("one"));
        pChat->on_send_pushButton_clicked();
        pChat->SendText(QStringLiteral("two"));
        const QString sNotice =
            QStringLiteral("\n<The recipient will be unable to respond while your status is set to do-not-disturb>");
        const QString sExpected = notice ? QStringLiteral("<bob> one") + sNotice + QStringLiteral("\n<bob> two") + sNotice
                                         : QStringLiteral("<bob> one\n<bob> two");
        QCOMPARE(Shown(pChat), sExpected);
        QCOMPARE(View(pChat)->toHtml().contains(Style("sys-text-color")), notice);
        // The notice is the window's own: plug-ins never see it.
        QVERIFY(!Log().contains(QStringLiteral("unable to respond")));
        // As it says, Ann's answers wait while the user is in Do Not Disturb, and come once he leaves it.
        Tick(2000);
        QCOMPARE(Shown(pChat).count(QStringLiteral("<#[AB]Ann> ")), notice ? 0 : 2);
        Tree()->GetNetwork()->SetStatus(0);
        Tick();
        QCOMPARE(Shown(pChat).count(QStringLiteral("<#[AB]Ann> ")), 2);
    }

    // An incoming message: a new window opens quietly behind and sounds; an open window
    // flashes and sounds only while it is not in front.
    void incoming_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("front");
        QTest::addColumn<bool>("flashIM");
        QTest::addColumn<bool>("soundIM");
        QTest::addColumn<bool>("flashes");
        QTest::addColumn<bool>("sounds");
        QTest::newRow("new, both set") << false << false << true << true << false << true;
        QTest::newRow("new, sound only") << false << false << false << true << false << true;
        QTest::newRow("new, neither") << false << false << false << false << false << false;
        QTest::newRow("in front, both set") << true << true << true << true << false << false;
        QTest::newRow("behind, both set") << true << false << true << true << true << true;
        QTest::newRow("behind, flash only") << true << false << true << false << true << false;
        QTest::newRow("behind, sound only") << true << false << false << true << false << true;
        QTest::newRow("behind, neither") << true << false << false << false << false << false;
    }
    void incoming()
    {
        QFETCH(bool, open);
        QFETCH(bool, front);
        QFETCH(bool, flashIM);
        QFETCH(bool, soundIM);
        QFETCH(bool, flashes);
        QFETCH(bool, sounds);
        // A setting not set is missing: both default to off here.
        if (flashIM)
            Platform()->SetBool("User", "FlashIM", true);
        if (soundIM)
            Platform()->SetBool("User", "SoundIM", true);
        if (open) {
            PrivateChatDlg* pChat = OpenChat(QStringLiteral("Ann"));
            QVERIFY(QTest::qWaitForWindowExposed(pChat));
            QWidget* pFront = front ? static_cast<QWidget*>(pChat) : Window();
            pFront->show();
            pFront->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(pFront));
        }
        Tree()->GetTrayIcon()->ClearRecord();
        const int iOpenLogs = int(Log().count(QStringLiteral("Private Msg Window Open - new")));
        Say(QStringLiteral("Ann"), QStringLiteral("knock knock"));
        PrivateChatDlg* pChat = Chat(QStringLiteral("Ann"));
        QVERIFY(pChat);
        QVERIFY(pChat->isVisible());
        QCOMPARE(Tree()->GetChatWindowCount(), 1);
        QCOMPARE(int(Log().count(QStringLiteral("Private Msg Window Open - new"))), open ? iOpenLogs : iOpenLogs + 1);
        QCOMPARE(Shown(pChat), QStringLiteral("<#[AB]Ann> knock knock"));
        QCOMPARE(pChat->GetFlashCount() > 0, flashes);
        QCOMPARE(Tree()->GetTrayIcon()->GetSounds(), sounds ? QStringList{"soundim.wav"} : QStringList());
        // A message never takes the focus.
        if (!open)
            QVERIFY(!pChat->isActiveWindow());
    }

    // The user types in another window's line (the lobby's chat) when a message comes:
    // its window shows, and the keys still go where he types. A window he opens himself
    // takes the focus.
    // The message's window stands where none of the program's windows covers it, and the
    // user's own click into it at once takes it.
    void typingKeepsItsWindow_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<bool>("byUser");
        QTest::addColumn<bool>("clicks");
        QTest::newRow("message") << "Ann" << false << false;
        QTest::newRow("message, non-ASCII sender") << QString::fromUtf8("Zo\u00eb") << false << false;
        QTest::newRow("message, hostile sender") << "<b>%1</b>&'\u202e" << false << false;
        QTest::newRow("message, the user clicks into it at once") << "Ann" << false << true;
        QTest::newRow("opened by the user") << "Ann" << true << false;
    }
    void typingKeepsItsWindow()
    {
        QFETCH(QString, sender);
        QFETCH(bool, byUser);
        QFETCH(bool, clicks);
        QWidget typing;
        QLineEdit* pLine = new QLineEdit(&typing);
        // Where a window centred on the screen would stand.
        typing.setGeometry(300, 330, 200, 140);
        typing.show();
        typing.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&typing));
        pLine->setFocus();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("hel"));
        if (byUser)
            Tree()->OpenPrivateChat(sender, QString(), true);
        else
            Say(sender, QStringLiteral("hi"));
        PrivateChatDlg* pChat = Chat(sender);
        QVERIFY(pChat && pChat->isVisible());
        if (byUser) {
            QVERIFY(QTest::qWaitForWindowActive(pChat));
            return;
        }
        // The platform's own word of the new window comes first.
        QCoreApplication::processEvents();
        if (clicks) {
            // The window manager activates what the user clicks.
            QTest::mouseClick(Line(pChat), Qt::LeftButton);
            pChat->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(pChat));
            QCoreApplication::processEvents();
            QCOMPARE(QApplication::activeWindow(), static_cast<QWidget*>(pChat));
            return;
        }
        for (const QWidget* pOther : {static_cast<const QWidget*>(&typing), static_cast<const QWidget*>(Window())})
            QVERIFY2(!pOther->frameGeometry().intersects(pChat->frameGeometry()),
                     qPrintable(QStringLiteral("%1,%2 under %3").arg(pChat->x()).arg(pChat->y()).arg(pOther->metaObject()->className())));
        QVERIFY(QTest::qWaitForWindowActive(&typing));
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::activeWindow(), &typing);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(pLine));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("lo"));
        QCOMPARE(pLine->text(), QStringLiteral("hello"));
        QCOMPARE(Line(pChat)->text(), QString());
    }

    // "Friends invites only": a room's address from someone who is no friend shows as
    // text, nothing to click that would join the room; what he wrote shows whole, with
    // its other links, and sounds, as without the setting.
    void invitationsFromFriendsOnly_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<bool>("friendsOnly");
        QTest::addColumn<bool>("userOpened"); // the user started the conversation
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("links"); // the text's links as shown
        const QString sRoom = QStringLiteral("kavo://h:99/?game=2");
        const QString sInvite = QStringLiteral("You have been invited to join game 2. The game is located at ") + sRoom;
        const QString sPlain = QStringLiteral("hello there");
        for (const char* pSender : {"Ann", "Nobody"}) {
            const bool bFriend = QByteArray(pSender) == "Ann";
            for (bool bOn : {false, true}) {
                QTest::addRow("%s, %s, invitation", bFriend ? "friend" : "no friend", bOn ? "on" : "off")
                    << pSender << bOn << false << sInvite << (bFriend || !bOn ? QStringList{sRoom} : QStringList());
                QTest::addRow("%s, %s, plain", bFriend ? "friend" : "no friend", bOn ? "on" : "off")
                    << pSender << bOn << false << sPlain << QStringList();
            }
        }
        QTest::newRow("no friend, on, words around the room") << "Nobody" << true << false
                                                              << "your map is great, and here is my room " + sRoom
                                                                     + " see you there"
                                                              << QStringList();
        QTest::newRow("no friend, on, in the user's conversation") << "Nobody" << true << true << sInvite << QStringList();
        QTest::newRow("no friend, on, web link kept") << "Nobody" << true << false
                                                      << "map http://a.b/m.zip room " + sRoom
                                                      << QStringList{"http://a.b/m.zip"};
        QTest::newRow("no friend, on, room inside a web link") << "Nobody" << true << false
                                                               << "http://a.b/?to=kavo://h:99" << QStringList();
        QTest::newRow("no friend, on, capitals") << "Nobody" << true << false << "KAVO://h:99/?game=2" << QStringList();
        QTest::newRow("no friend, on, hostile") << "Nobody" << true << false << "<b>%1</b> & \u202e kavo://h:99/"
                                                << QStringList();
        QTest::newRow("no friend, on, hostile room") << "Nobody" << true << false
                                                     << "kavo://h:99/?game=2&x='><a href='kavo://e:1'>%1\u202e"
                                                     << QStringList();
        QTest::newRow("non-ASCII friend, on") << QString::fromUtf8("Zo\u00eb") << true << false
                                               << QString::fromUtf8("gr\u00fc\u00dfe kavo://h:99/?game=2")
                                               << QStringList{sRoom};
        QTest::newRow("no friend, on, non-ASCII room") << "Nobody" << true << false
                                                       << QString::fromUtf8("gr\u00fc\u00dfe kavo://zw\u00f6lf:7/?game=2")
                                                       << QStringList();
        QTest::newRow("no friend, on, non-ASCII plain") << "Nobody" << true << false
                                                        << QString::fromUtf8("gr\u00fc\u00dfe \u2713") << QStringList();
    }
    void invitationsFromFriendsOnly()
    {
        QFETCH(QString, sender);
        QFETCH(bool, friendsOnly);
        QFETCH(bool, userOpened);
        QFETCH(QString, text);
        QFETCH(QStringList, links);
        Platform()->SetBool("User", "FriendInvites", friendsOnly);
        Platform()->SetBool("User", "SoundIM", true);
        if (userOpened)
            QVERIFY(OpenChat(sender));
        Tree()->GetTrayIcon()->ClearRecord();
        Say(sender, text);
        PrivateChatDlg* pChat = Chat(sender);
        QVERIFY(pChat);
        QVERIFY2(Shown(pChat).contains(text), qPrintable(Shown(pChat)));
        QStringList aLinks;
        for (QTextBlock block = View(pChat)->document()->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QString sHref = it.fragment().charFormat().anchorHref();
                // The sender's name is a link of its own.
                if (!sHref.isEmpty() && !sHref.startsWith(u'?') && !aLinks.contains(sHref))
                    aLinks << sHref;
            }
        QCOMPARE(aLinks, links);
        if (!userOpened)
            QCOMPARE(Tree()->GetTrayIcon()->GetSounds(), QStringList{"soundim.wav"});
        const bool bInert = friendsOnly && sender == QLatin1String("Nobody") && text.contains(QLatin1String("kavo://"), Qt::CaseInsensitive);
        QCOMPARE(Log().contains(QStringLiteral("Invitation from Nobody, who is no friend: shown without its link\n")), bInert);
    }

    // The messenger's answer for a message that cannot be delivered: one box, the name as text.
    void undeliverable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("offline friend") << "Off";
        QTest::newRow("nobody") << "Nobody";
        QTest::newRow("markup name, offline") << "<img src=x>&\"%1";
    }
    void undeliverable()
    {
        QFETCH(QString, name);
        PrivateChatDlg* pChat = OpenChat(name);
        QVERIFY(pChat->SendText(QStringLiteral("are you there?")));
        QCOMPARE(SentMessages(), QStringList{SentLine(name, QStringLiteral("are you there?"))});
        QVERIFY(VisibleBoxes().isEmpty());
        Tick();
        const QList<QMessageBox*> aBoxes = VisibleBoxes();
        QCOMPARE(aBoxes.size(), 1);
        QCOMPARE(aBoxes.first()->windowTitle(), QStringLiteral("Kavo Friends Error"));
        QCOMPARE(aBoxes.first()->text(), QStringLiteral("Unable to deliver message to '%1'.").arg(name));
        QCOMPARE(aBoxes.first()->textFormat(), Qt::PlainText);
        CloseBoxes();
        // Nobody answers.
        Tick(5000);
        QCOMPARE(Shown(pChat), QStringLiteral("<bob> are you there?"));
    }

    // Simulated friends answer after two seconds, with their record; a friend in Do Not
    // Disturb or one who never answers does not. Qt has nothing to say about it.
    void friendAnswers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("answers");
        QTest::newRow("online admin") << "Ann" << "#[AB]Ann" << true;
        QTest::newRow("away moderator") << "Cid" << "%Cid" << true;
        QTest::newRow("non-ASCII") << QString::fromUtf8("Zoë") << QString::fromUtf8("+Zoë") << true;
        QTest::newRow("do not disturb") << "Dot" << "Dot" << false;
        QTest::newRow("never answers") << "Mum" << "Mum" << false;
    }
    void friendAnswers()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QFETCH(bool, answers);
        PrivateChatDlg* pChat = OpenChat(name);
        CWarningRecorder warnings;
        QVERIFY(pChat->SendText(QStringLiteral("hi there")));
        Tick(1900);
        QCOMPARE(Shown(pChat), QStringLiteral("<bob> hi there"));
        Tick(200);
        QVERIFY(VisibleBoxes().isEmpty());
        const QStringList aLines = Shown(pChat).split(u'\n');
        QCOMPARE(aLines.first(), QStringLiteral("<bob> hi there"));
        QCOMPARE(aLines.size(), answers ? 2 : 1);
        if (answers) {
            QVERIFY2(aLines.last().startsWith(QLatin1Char('<') + shown + QStringLiteral("> ")), qPrintable(aLines.last()));
            QCOMPARE(Tree()->GetChatWindowCount(), 1);
        }
        QCOMPARE(warnings.Matching(QString()), QStringList());
    }

    // The test plug-in logs every shown line, own and partner's, as it came.
    void pluginLogsEveryLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "hello";
        QTest::newRow("non-ASCII") << QString::fromUtf8("Grüße ✓");
        QTest::newRow("formats") << "%s%n%1 <b>&amp;</b>";
    }
    void pluginLogsEveryLine()
    {
        QFETCH(QString, text);
        PrivateChatDlg* pChat = OpenChat(QStringLiteral("Cid"));
        pChat->SendText(text);
        Say(QStringLiteral("Cid"), text);
        Say(QStringLiteral("Cid"), QStringLiteral("*second*"));
        const QString sLog = Log();
        QCOMPARE(int(sLog.count(QStringLiteral("TestIMPlugin: bob: ") + text + u'\n')), 1);
        QCOMPARE(int(sLog.count(QStringLiteral("TestIMPlugin: Cid: ") + text + u'\n')), 1);
        QCOMPARE(int(sLog.count(QStringLiteral("TestIMPlugin: Cid: *second*\n"))), 1);
        QCOMPARE(int(sLog.count(QStringLiteral("TestIMPlugin: "))), 3 + int(sLog.count(QStringLiteral("TestIMPlugin: created"))));
    }

    // "!plugin" from a partner: the plug-in answers through the messenger interface.
    void pluginWritesBack()
    {
        Say(QStringLiteral("Ann"), QStringLiteral("!plugin"));
        PrivateChatDlg* pChat = Chat(QStringLiteral("Ann"));
        QVERIFY(pChat);
        QCOMPARE(SentMessages(), QStringList{SentLine(QStringLiteral("Ann"), QStringLiteral("The test plug-in is listening."))});
        QCOMPARE(Shown(pChat), QStringLiteral("<#[AB]Ann> !plugin\n<bob> The test plug-in is listening."));
    }

    // A plug-in's request restores a minimised window and sends its text.
    void pluginOpensChat()
    {
        PrivateChatDlg* pChat = OpenChat(QStringLiteral("Ann"));
        pChat->showMinimized();
        QVERIFY(pChat->isMinimized());
        IPlInstantMessenger* pMessenger = Tree();
        pMessenger->OpenPrivateChat(u"Ann", u"from the plug-in");
        QCOMPARE(Chat(QStringLiteral("Ann")), pChat);
        QVERIFY(!pChat->isMinimized());
        QCOMPARE(SentMessages(), QStringList{SentLine(QStringLiteral("Ann"), QStringLiteral("from the plug-in"))});
        pMessenger->OpenPrivateChat(u"Ann", u"");
        QCOMPARE(SentMessages().size(), 1);
        pMessenger->Log("plug-in says %s %n 100%");
        QVERIFY(Log().contains(QStringLiteral("plug-in says %s %n 100%\n")));
    }

    void oneWindowPerName()
    {
        PrivateChatDlg* pAnn = OpenChat(QStringLiteral("Ann"));
        QCOMPARE(OpenChat(QStringLiteral("Ann")), pAnn);
        QVERIFY(Log().contains(QStringLiteral("Private Msg Window Open - old")));
        PrivateChatDlg* pLower = OpenChat(QStringLiteral("ann"));
        QVERIFY(pLower && pLower != pAnn);
        QCOMPARE(Tree()->GetChatWindowCount(), 2);
        QCOMPARE(ChatWindows().size(), 2);
    }

    // Four conversations opened in a row stand side by side on the screen, each clear of
    // the others where the screen has room for that, else a step from the one before.
    // Clear of the windows the user has open too: the friends window and the one he types in.
    void windowsStandApart_data()
    {
        QTest::addColumn<bool>("incoming");
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<QRect>("typing");
        QTest::newRow("messages, room for all") << true << QSize(280, 180) << QRect();
        QTest::newRow("opened by the user, room for all") << false << QSize(280, 180) << QRect();
        QTest::newRow("messages, no room") << true << QSize(600, 500) << QRect();
        QTest::newRow("messages while typing in the screen's middle") << true << QSize(280, 180) << QRect(200, 250, 300, 250);
    }
    void windowsStandApart()
    {
        QFETCH(bool, incoming);
        QFETCH(QSize, stored);
        QFETCH(QRect, typing);
        QWidget typingWindow;
        QList<const QWidget*> aShown = {Window()};
        if (!typing.isNull()) {
            typingWindow.setGeometry(typing);
            typingWindow.show();
            typingWindow.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&typingWindow));
            aShown << &typingWindow;
        }
        Platform()->SetInt("PVTDLG", "size.x", stored.width());
        Platform()->SetInt("PVTDLG", "size.y", stored.height());
        QList<PrivateChatDlg*> aOpened;
        for (const QString& sName : {QStringLiteral("Ann"), QStringLiteral("Cid"), QString::fromUtf8("Zoë"),
                                     QStringLiteral("Dot")}) {
            if (incoming)
                Say(sName, QStringLiteral("hi"));
            else
                OpenChat(sName);
            QCoreApplication::processEvents();
            QVERIFY(Chat(sName));
            aOpened << Chat(sName);
        }
        const QRect area = aOpened.first()->screen()->availableGeometry();
        const bool bRoom = stored.width() * 2 < area.width() && stored.height() * 2 < area.height();
        for (int i = 0; i < aOpened.size(); ++i) {
            const QRect frame = aOpened.at(i)->frameGeometry();
            QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("window %1 at %2,%3").arg(i).arg(frame.x()).arg(frame.y())));
            for (const QWidget* pShown : std::as_const(aShown))
                QVERIFY2(!bRoom || !pShown->frameGeometry().intersects(frame),
                         qPrintable(QStringLiteral("window %1 at %2,%3 on the %4").arg(i).arg(frame.x()).arg(frame.y())
                                        .arg(pShown->metaObject()->className())));
            for (int j = 0; j < i; ++j) {
                const QRect other = aOpened.at(j)->frameGeometry();
                QVERIFY2(bRoom ? !other.intersects(frame) : other.topLeft() != frame.topLeft(),
                         qPrintable(QStringLiteral("window %1 at %2,%3 on window %4 at %5,%6")
                                        .arg(i).arg(frame.x()).arg(frame.y()).arg(j).arg(other.x()).arg(other.y())));
            }
        }
    }

    // Four messages at once while a lobby and a room are open: each window opens where it can
    // be read, clear of the others of the burst (over as little of the program's windows as it
    // can where the screen has no room clear of them too), none wholly over another where the
    // screen has no room for that either; and none over the point where the pointer rests on
    // the first, the user about to click into it. Sizes are shares of the screen.
    void burstStaysReadable_data()
    {
        QTest::addColumn<QSizeF>("stored");
        QTest::addColumn<bool>("apart");
        QTest::addColumn<bool>("firstClear");
        QTest::newRow("room for the first clear of every window") << QSizeF(0.3, 0.3) << true << true;
        QTest::newRow("room for two by two") << QSizeF(0.45, 0.45) << true << false;
        QTest::newRow("no room for them apart") << QSizeF(0.6, 0.6) << false << false;
    }
    void burstStaysReadable()
    {
        QFETCH(QSizeF, stored);
        QFETCH(bool, apart);
        QFETCH(bool, firstClear);
        const QRect area = Window()->screen()->availableGeometry();
        const auto share = [&area](qreal rX, qreal rY, qreal rWidth, qreal rHeight) {
            return QRect(area.x() + qRound(area.width() * rX), area.y() + qRound(area.height() * rY),
                         qRound(area.width() * rWidth), qRound(area.height() * rHeight));
        };
        // They stand for a lobby window and a game room.
        QWidget lobby, room;
        lobby.setGeometry(share(0, 0, 0.6, 0.8));
        room.setGeometry(share(0.5, 0.35, 0.45, 0.6));
        lobby.show();
        room.show();
        QVERIFY(QTest::qWaitForWindowExposed(&room));
        const QSize size = share(0, 0, stored.width(), stored.height()).size();
        Platform()->SetInt("PVTDLG", "size.x", size.width());
        Platform()->SetInt("PVTDLG", "size.y", size.height());
        const QPoint pointerWas = QCursor::pos();
        const auto pointerBack = qScopeGuard([pointerWas] { QCursor::setPos(pointerWas); });
        QList<PrivateChatDlg*> aOpened;
        QPoint pointer;
        for (const QString& sName : {QStringLiteral("Ann"), QStringLiteral("Cid"), QString::fromUtf8("Zoë"),
                                     QStringLiteral("Dot")}) {
            Say(sName, QStringLiteral("hi"));
            QCoreApplication::processEvents();
            QVERIFY(Chat(sName));
            aOpened << Chat(sName);
            if (aOpened.size() == 1) {
                pointer = aOpened.first()->frameGeometry().center();
                QCursor::setPos(pointer);
                QCOMPARE(QCursor::pos(), pointer);
            }
        }
        for (int i = 0; i < aOpened.size(); ++i) {
            const QRect frame = aOpened.at(i)->frameGeometry();
            const QString sAt = QStringLiteral("window %1 at %2,%3").arg(i).arg(frame.x()).arg(frame.y());
            QVERIFY2(area.contains(frame), qPrintable(sAt));
            QCOMPARE(aOpened.at(i)->size(), size);
            QVERIFY2(i == 0 || !frame.contains(pointer), qPrintable(sAt + QStringLiteral(" over the pointer")));
            for (int j = 0; j < i; ++j) {
                const QRect other = aOpened.at(j)->frameGeometry();
                QVERIFY2(apart ? !other.intersects(frame) : !frame.contains(other) && frame.topLeft() != other.topLeft(),
                         qPrintable(sAt + QStringLiteral(" on window %1 at %2,%3").arg(j).arg(other.x()).arg(other.y())));
            }
        }
        if (firstClear)
            for (const QWidget* pShown : {static_cast<const QWidget*>(&lobby), static_cast<const QWidget*>(&room)})
                QVERIFY(!pShown->frameGeometry().intersects(aOpened.first()->frameGeometry()));
    }

    // A message's window placed while a frame read from another window held for a moment (a
    // margin of the desktop's panel taken for a frame) takes the size asked for once its own
    // frame comes: a placing never starts from an earlier one.
    void fitForAMomentPasses_data()
    {
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<QMargins>("passing");
        QTest::newRow("the screen's width, default size") << QSize() << QMargins(50000, 0, 50000, 0);
        QTest::newRow("the screen's width, stored size") << QSize(432, 321) << QMargins(50000, 0, 50000, 0);
        QTest::newRow("the screen's height") << QSize(300, 200) << QMargins(0, 50000, 0, 50000);
        QTest::newRow("both") << QSize(300, 200) << QMargins(50000, 50000, 50000, 50000);
    }
    void fitForAMomentPasses()
    {
        QFETCH(QSize, stored);
        QFETCH(QMargins, passing);
        CFakeWindowManager manager(3600000);
        QSize asked = stored;
        if (stored.isValid()) {
            Platform()->SetInt("PVTDLG", "size.x", stored.width());
            Platform()->SetInt("PVTDLG", "size.y", stored.height());
        } else {
            asked = PrivateChatDlg(QStringLiteral("Probe"), nullptr).size();
        }
        manager.Frame(Window(), passing, -QPoint(passing.left(), passing.top()));
        Say(QStringLiteral("Ann"), QStringLiteral("hi"));
        PrivateChatDlg* pChat = Chat(QStringLiteral("Ann"));
        QVERIFY(pChat);
        QVERIFY(pChat->size() != asked);
        const QMargins frame(4, 24, 4, 4);
        manager.Frame(pChat, frame);
        QCOMPARE(pChat->size(), asked);
        const QRect area = pChat->screen()->availableGeometry();
        QVERIFY(area.contains(pChat->geometry().marginsAdded(frame)));
    }

    // Past its placing a window stands where the user put it, as large as he made it, and no
    // other window follows it: without a window manager (no frame ever), once a late frame
    // came or before it came, and with a frame at once. The stored places of other monitors
    // still land on the screen (tests/lobby storedPlacesLandOnTheScreen).
    void placedByTheUserStays_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QRect>("put"); // an empty size leaves the size
        QTest::addColumn<bool>("beforeFrame");
        const struct {
            const char* pName;
            const char* pWindow;
            QRect put;
        } aCases[] = {
            {"chat dragged off the bottom right", "chat", QRect(600, 500, 0, 0)},
            {"chat made larger than the screen", "chat", QRect(30, 40, 2000, 2000)},
            {"friends window dragged off the right", "friends", QRect(700, 300, 0, 0)},
        };
        for (const char* pDesktop : {"no frame", "late frame", "frame at once"})
            for (const auto& item : aCases)
                QTest::addRow("%s, %s", pDesktop, item.pName) << QString::fromLatin1(pDesktop)
                                                               << QString::fromLatin1(item.pWindow) << item.put << false;
        QTest::newRow("late frame, chat dragged before its frame came")
            << "late frame" << "chat" << QRect(600, 500, 0, 0) << true;
    }
    void placedByTheUserStays()
    {
        QFETCH(QString, desktop);
        QFETCH(QString, window);
        QFETCH(QRect, put);
        QFETCH(bool, beforeFrame);
        std::optional<CFakeWindowManager> manager;
        if (desktop != QLatin1String("frame at once")) {
            manager.emplace(desktop == QLatin1String("no frame") ? 0 : 3600000);
            // The friends window opens on this desktop too.
            CloseFriends();
            OpenOnline();
        }
        Say(QStringLiteral("Ann"), QStringLiteral("hi"));
        Say(QStringLiteral("Cid"), QStringLiteral("hi"));
        PrivateChatDlg* pAnn = Chat(QStringLiteral("Ann"));
        PrivateChatDlg* pCid = Chat(QStringLiteral("Cid"));
        QVERIFY(pAnn && pCid);
        QWidget* pWindow = window == QLatin1String("chat") ? static_cast<QWidget*>(pAnn) : Window();
        const QMargins frame(4, 24, 4, 4);
        const bool bLate = desktop == QLatin1String("late frame");
        if (bLate)
            for (QWidget* pFramed : {static_cast<QWidget*>(Window()), static_cast<QWidget*>(pCid)})
                manager->Frame(pFramed, frame);
        if (bLate && !beforeFrame)
            manager->Frame(pWindow, frame);
        QCoreApplication::processEvents();
        const QRect other = pCid->geometry();
        const QRect client(put.topLeft(), put.isEmpty() ? pWindow->size() : put.size());
        CFakeWindowManager::Drag(pWindow, client);
        QCOMPARE(pWindow->geometry(), client);
        if (beforeFrame)
            manager->Frame(pWindow, frame);
        QCoreApplication::processEvents();
        Tick();
        QCOMPARE(pWindow->geometry(), client.translated(beforeFrame ? QPoint(frame.left(), frame.top()) : QPoint()));
        QCOMPARE(pCid->geometry(), other);
    }

    // Every window shows the tree's pictures, each read from its file once.
    void windowsShareTreePictures()
    {
        PrivateChatDlg* pAnn = OpenChat(QStringLiteral("Ann"));
        PrivateChatDlg* pCid = OpenChat(QStringLiteral("Cid"));
        const qint64 iOnline = Tree()->GetFriendRow(QStringLiteral("Ann"))->icon(0).cacheKey();
        QCOMPARE(pAnn->windowIcon().cacheKey(), iOnline);
        QCOMPARE(pCid->windowIcon().cacheKey(), iOnline);
        auto smiley = [](PrivateChatDlg* pChat) {
            return pChat->findChild<QPushButton*>(QStringLiteral("pushButton"))->icon();
        };
        QVERIFY(!smiley(pAnn).isNull());
        QCOMPARE(smiley(pCid).cacheKey(), smiley(pAnn).cacheKey());
    }

    // The user's close and the tree's close each leave the map once; both store the size,
    // and the next window of any partner takes it.
    void closingUnregistersOnce()
    {
        PrivateChatDlg* pAnn = OpenChat(QStringLiteral("Ann"));
        pAnn->resize(432, 321);
        QPointer<PrivateChatDlg> pGuard = pAnn;
        pAnn->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!pGuard);
        QVERIFY(!Chat(QStringLiteral("Ann")));
        QCOMPARE(int(Log().count(QStringLiteral("UnregisterChatDlg"))), 1);
        QCOMPARE(Platform()->GetInt("PVTDLG", "size.x", 0), 432);
        QCOMPARE(Platform()->GetInt("PVTDLG", "size.y", 0), 321);

        // A later message from the same partner opens a fresh, empty window of the stored size.
        Say(QStringLiteral("Ann"), QStringLiteral("again"));
        PrivateChatDlg* pAgain = Chat(QStringLiteral("Ann"));
        QVERIFY(pAgain);
        QCOMPARE(Shown(pAgain), QStringLiteral("<#[AB]Ann> again"));
        QCOMPARE(pAgain->size(), QSize(432, 321));
        PrivateChatDlg* pCid = OpenChat(QStringLiteral("Cid"));
        QCOMPARE(pCid->size(), QSize(432, 321));
        pCid->resize(400, 300);

        QPointer<PrivateChatDlg> pGuardAgain = pAgain, pGuardCid = pCid;
        CloseFriends();
        QVERIFY(!pGuardAgain && !pGuardCid);
        const QString sLog = Log();
        QCOMPARE(int(sLog.count(QStringLiteral("IMClose"))), 2);
        QCOMPARE(int(sLog.count(QStringLiteral("UnregisterChatDlg"))), 3);
        QCOMPARE(int(sLog.count(QStringLiteral("~PrivateChatDlg"))), 3);
        QCOMPARE(Platform()->GetInt("PVTDLG", "size.x", 0) == 400 || Platform()->GetInt("PVTDLG", "size.x", 0) == 432, true);
    }

    // The line typed and not sent outlives its window for the session: Escape closes the
    // window, and OK on the box of the lost connection closes the friends window with every
    // chat; the partner's next window, of the next friends window too, shows it, each
    // partner his own, nothing sent meanwhile. A line sent leaves no draft.
    void draftOutlivesItsWindow_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("lost"); // else Escape
        const QString sHostile = QStringLiteral("<b>\"x\"</b> &amp; %1 & \u202eevil");
        for (bool bLost : {false, true}) {
            const char* pWay = bLost ? "lost connection" : "Escape";
            QTest::addRow("%s, plain", pWay) << QStringLiteral("see you at") << bLost;
            QTest::addRow("%s, non-ASCII", pWay) << QStringLiteral("Grüße, Zoë ✓ 你好") << bLost;
            QTest::addRow("%s, hostile", pWay) << sHostile << bLost;
        }
    }
    void draftOutlivesItsWindow()
    {
        QFETCH(QString, text);
        QFETCH(bool, lost);
        const QString sZoe = QString::fromUtf8("Zoë");
        QPointer<PrivateChatDlg> pAnn = OpenChat(QStringLiteral("Ann"));
        KeyClicks(Line(pAnn), text);
        QPointer<PrivateChatDlg> pZoe = OpenChat(sZoe);
        KeyClicks(Line(pZoe), QStringLiteral("und du?"));
        if (lost) {
            QVERIFY(NaviroControl::Inject(QStringLiteral("im error 0x50000000")));
            Tick();
            const QList<QMessageBox*> aBoxes = VisibleBoxes();
            QCOMPARE(aBoxes.size(), 1);
            aBoxes.first()->button(QMessageBox::Ok)->click();
            // The chats go with the friends tree, one deletion later.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!Window());
            QVERIFY(!pAnn && !pZoe);
            OpenOnline();
        } else {
            QTest::keyClick(Line(pAnn), Qt::Key_Escape);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!pAnn);
            QVERIFY(pZoe);
        }
        pAnn = OpenChat(QStringLiteral("Ann"));
        QCOMPARE(Line(pAnn)->text(), text);
        QVERIFY(SendButton(pAnn)->isEnabled());
        QCOMPARE(Line(OpenChat(sZoe))->text(), QStringLiteral("und du?"));
        QVERIFY(SentMessages().isEmpty());
        // The user goes on where he stopped: the next key adds to the line, not replaces it.
        QVERIFY(!Line(pAnn)->hasSelectedText());
        QCOMPARE(Line(pAnn)->cursorPosition(), int(text.size()));
        KeyClicks(Line(pAnn), QStringLiteral("!"));
        text += u'!';
        QCOMPARE(Line(pAnn)->text(), text);

        // Sent, the line is gone for good.
        SendButton(pAnn)->click();
        QCOMPARE(SentMessages(), QStringList{SentLine(QStringLiteral("Ann"), text)});
        QTest::keyClick(Line(pAnn), Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!pAnn);
        QCOMPARE(Line(OpenChat(QStringLiteral("Ann")))->text(), QString());
    }

    // A conversation a plug-in opens while the friends window is being built belongs to
    // that window's tree all the same: it leaves the map when closed, and the partner's
    // next message opens a fresh window.
    void chatOpenedWhileWindowIsBuilt_data()
    {
        QTest::addColumn<QString>("partner");
        QTest::newRow("plain") << "Ann";
        QTest::newRow("non-ASCII") << QString::fromUtf8("Zoë");
        QTest::newRow("hostile") << "<img src=x>&\"%1";
    }
    void chatOpenedWhileWindowIsBuilt()
    {
        QFETCH(QString, partner);
        CloseFriends();
        QList<CreateIMPluginFn>& aFactories = CGUI::Instance()->GetImPluginFactories();
        const QList<CreateIMPluginFn> aLoaded = aFactories;
        s_sEarlyPartner = partner;
        aFactories.append(&OpensChatWhileBuilt);
        OpenOnline();
        aFactories = aLoaded;
        QPointer<PrivateChatDlg> pEarly = Chat(partner);
        QVERIFY(pEarly);
        QCOMPARE(Tree()->GetChatWindowCount(), 1);
        pEarly->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!pEarly);
        QVERIFY(!Chat(partner));
        QCOMPARE(Tree()->GetChatWindowCount(), 0);

        Say(Quoted(partner), QStringLiteral("after"));
        PrivateChatDlg* pAgain = Chat(partner);
        QVERIFY(pAgain);
        QVERIFY2(Shown(pAgain).endsWith(QStringLiteral("> after")), qPrintable(Shown(pAgain)));
        QCOMPARE(ChatWindows(), QList<PrivateChatDlg*>{pAgain});
    }

    // Before the first tick there is no connection: nothing is sent and the window says so.
    void noConnectionYet()
    {
        CloseFriends();
        CGUI::Instance()->ShowFriends();
        QVERIFY(!Tree()->GetNetwork());
        Tree()->OpenPrivateChat(QStringLiteral("Ann"), QString(), true);
        PrivateChatDlg* pChat = Chat(QStringLiteral("Ann"));
        Line(pChat)->setText(QStringLiteral("early"));
        pChat->on_send_pushButton_clicked();
        QCOMPARE(Line(pChat)->text(), QStringLiteral("early"));
        QVERIFY(SentMessages().isEmpty());
        QVERIFY(Shown(pChat).contains(QStringLiteral("your message was not sent")));
    }

    // A double click opens a chat with a friend who can be written to; the menu entry with any friend.
    void doubleClickOpens_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("opens");
        QTest::newRow("online") << "Ann" << true;
        QTest::newRow("away") << "Cid" << true;
        QTest::newRow("do not disturb") << "Dot" << false;
        QTest::newRow("offline") << "Off" << false;
    }
    void doubleClickOpens()
    {
        QFETCH(QString, name);
        QFETCH(bool, opens);
        QTreeWidgetItem* pRow = Tree()->GetFriendRow(name);
        QVERIFY(pRow);
        Tree()->setCurrentItem(pRow);
        emit Tree()->doubleClicked(Tree()->currentIndex());
        QCOMPARE(Chat(name) != nullptr, opens);
        if (opens)
            QVERIFY(Chat(name)->isVisible());
        // "Send an instant message" for the selected friend asks nothing of his presence.
        delete Tree()->BuildFriendMenu(Tree()->FindFriend(name), Tree());
        Tree()->slot_startPrivateChat();
        QVERIFY(Chat(name));
        QCOMPARE(Tree()->GetChatWindowCount(), 1);
    }

    // A name in a line opens the friend menu: the partner's with the record of his latest
    // message, the user's own with his current record. Names reach it whole.
    void nameLinks_data()
    {
        QTest::addColumn<QString>("partner");    // as the scenario names him
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("own");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("entry");      // the listed-or-not entry
        QTest::addColumn<bool>("enabled");
        QTest::newRow("friend") << "Ann" << "Ann" << false << "#[AB]Ann" << "&Move friend" << true;
        QTest::newRow("not a friend") << "Stranger" << "Stranger" << false << "Stranger" << "&Add friend" << true;
        QTest::newRow("markup name") << "\"<b>x</b>&%1\"" << "<b>x</b>&%1" << false << "<b>x</b>&%1" << "&Add friend"
                                     << true;
        QTest::newRow("non-ASCII") << QString::fromUtf8("Zoë") << QString::fromUtf8("Zoë") << false
                                   << QString::fromUtf8("+Zoë") << "&Move friend" << true;
        QTest::newRow("own name") << "Ann" << "bob" << true << "bob" << "&Move friend" << false;
    }
    void nameLinks()
    {
        QFETCH(QString, partner);
        QFETCH(QString, name);
        QFETCH(bool, own);
        QFETCH(QString, header);
        QFETCH(QString, entry);
        QFETCH(bool, enabled);
        Say(partner, QStringLiteral("hello"));
        const QString sPartner = own ? partner : name;
        PrivateChatDlg* pChat = Chat(sPartner);
        QVERIFY(pChat);
        pChat->SendText(QStringLiteral("hi"));
        // The service's answer to that line (for a stranger, that it cannot be delivered) comes
        // before the click: a box opened while the menu is up would close it.
        Tick();
        CloseBoxes();
        QStringList aEntries;
        QString sHeader;
        bool bEnabled = false;
        QMenu* pShown = nullptr;
        COwnedAnswer answer(this, [&] {
            pShown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!pShown)
                return;
            aEntries = Entries(pShown);
            if (QLabel* pLabel = pShown->findChild<QLabel*>(QStringLiteral("PlayerContextMenuLabel")))
                sHeader = QTextDocumentFragment::fromHtml(pLabel->text()).toPlainText();
            if (QAction* pEntry = Entry(pShown, entry))
                bEnabled = pEntry->isEnabled();
            pShown->close();
        });
        View(pChat)->RouteLink(PlayerLinkTarget(name));
        QVERIFY(pShown);
        QCOMPARE(sHeader, header);
        QVERIFY2(aEntries.contains(entry), qPrintable(aEntries.join(u',')));
        QCOMPARE(bEnabled, enabled);
        QCOMPARE(FieldText::Read(Tree()->GetSelectedFriend().name), name);
        QCOMPARE(Tree()->GetSelectedFriend().isLocal != 0, own);
    }

    // The smiley button opens the picker beside it, wholly on the screen; the code chosen by keys
    // is appended at the end of the line, wherever the cursor is, and the keys go back to the line.
    void smileyButtonAppends()
    {
        CGUI::Instance()->LoadSmileys();
        const QStringList aCodes = CGUI::Instance()->GetSmileyCodes();
        QVERIFY(!aCodes.isEmpty());
        PrivateChatDlg* pChat = OpenChat(QStringLiteral("Ann"));
        Line(pChat)->setText(QStringLiteral("see you"));
        Line(pChat)->setCursorPosition(0);
        QPushButton* pSmiley = pChat->findChild<QPushButton*>(QStringLiteral("pushButton"));
        for (bool bChoose : {true, false}) {
            // Taken by keys: beside its button, on the screen; Return picks, Escape closes.
            const QString sMisplaced = PickSmileyByKeys(pSmiley, {bChoose ? Qt::Key_Return : Qt::Key_Escape});
            QVERIFY2(sMisplaced.isEmpty(), qPrintable(sMisplaced));
            QCOMPARE(Line(pChat)->text(), QStringLiteral("see you") + aCodes.first());
            QCOMPARE(Line(pChat)->window()->focusWidget(), Line(pChat));
        }
        QVERIFY(SendButton(pChat)->isEnabled());
    }

    // A conversation with an answer (saved when KAVORIA_SCREENSHOT_DIR is set).
    void screenshot()
    {
        const QString sDir = qEnvironmentVariable("KAVORIA_SCREENSHOT_DIR");
        if (sDir.isEmpty())
            QSKIP("KAVORIA_SCREENSHOT_DIR not set");
        Platform()->SetBool("User", "TimeStampsIM", true);
        Platform()->SetBool("User", "Emoticons", true);
        CGUI::Instance()->LoadSmileys();
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        qApp->setStyleSheet(CGUI::Instance()->LoadStyleSheet(QStringLiteral("0xVexa.xsx")));
        PrivateChatDlg* pChat = OpenChat(QStringLiteral("Ann"));
        pChat->resize(460, 320);
        QVERIFY(pChat->SendText(QStringLiteral("hi Ann, up for a game? :)")));
        Tick(2100);
        Say(QStringLiteral("Ann"), QStringLiteral("\"<b>not bold</b> & \\\"%1\\\" – grüße\""));
        QVERIFY(pChat->SendText(QStringLiteral("see you in Hall\nroom 3")));
        Line(pChat)->setText(QStringLiteral("on my way"));
        QCoreApplication::processEvents();
        QVERIFY(pChat->grab().save(QDir(sDir).filePath(QStringLiteral("privatechat.png"))));
        qApp->setStyleSheet(QString());
    }
};

QTEST_MAIN(tst_privatechat)
#include "tst_privatechat.moc"
