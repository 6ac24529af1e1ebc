// The example plug-ins, loaded as the program loads them from folders of their own: the
// lobby one answers "!ping" with "pong", the messenger one the same in a conversation, and
// the game's board passes notes as game messages both ways. The entry points they define
// are the ones the interfaces declare.
#include "CGUI.h"
#include "CPayload.h"
#include "CRecordingGameHost.h"
#include "CTestEnvironment.h"
#include "IGame.h"
#include "IGameFactory.h"
#include "IPlInstantMessenger.h"
#include "IPlLobby.h"
#include "IPlatform.h"
#include "LoadGameFactory.h"
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <type_traits>

// What a plug-in defines is checked against these declarations when it is compiled.
static_assert(std::is_same_v<decltype(&CreateLobbyPlugin), CreateLobbyPluginFn>);
static_assert(std::is_same_v<decltype(&CreateIMPlugin), CreateIMPluginFn>);
static_assert(std::is_same_v<decltype(&CreateIGameFactory), PFN_CreateIGameFactory>);

namespace {

const QString EXAMPLES = QStringLiteral(KAVORIA_EXAMPLES_DIR);
constexpr int32_t NOTE = 0x4E50;

QString Text(const char16_t* pText)
{
    return pText ? QString::fromUtf16(pText) : QStringLiteral("(null)");
}

class CLobbyRecorder final : public IPlLobby {
public:
    void SendChat(const char16_t* pText) override { m_aSent << Text(pText); }
    void Log(const char* pText) override { m_aLog << QString::fromUtf8(pText); }
    QStringList m_aSent;
    QStringList m_aLog;
};

class CMessengerRecorder final : public IPlInstantMessenger {
public:
    void OpenPrivateChat(const char16_t* pName, const char16_t* pText) override
    {
        m_aOpened << Text(pName) + QStringLiteral(": ") + Text(pText);
    }
    void Log(const char* pText) override { m_aLog << QString::fromUtf8(pText); }
    QStringList m_aOpened;
    QStringList m_aLog;
};

const char16_t* Utf16(const QString& sText)
{
    return reinterpret_cast<const char16_t*>(sText.utf16());
}

// The chat lines of the tables: who says what, and whether "pong" comes back.
void AddChatRows()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("answered");
    QTest::newRow("ping") << QStringLiteral("Ann") << QStringLiteral("!ping") << true;
    QTest::newRow("ping from a non-ASCII name") << QString::fromUtf8("Zoë ✓ 😀") << QStringLiteral("!ping") << true;
    QTest::newRow("ping from a hostile name") << QString::fromUtf8("<b>\"%1\" & %s\u202e") << QStringLiteral("!ping") << true;
    QTest::newRow("other line") << QStringLiteral("Ann") << QStringLiteral("hello") << false;
    QTest::newRow("ping with more") << QStringLiteral("Ann") << QStringLiteral("!ping me") << false;
    QTest::newRow("upper case") << QStringLiteral("Ann") << QStringLiteral("!PING") << false;
    QTest::newRow("non-ASCII line") << QStringLiteral("Ann") << QString::fromUtf8("!pïng 😀") << false;
    QTest::newRow("hostile line") << QStringLiteral("Ann") << QString::fromUtf8("<b>!ping</b> %1 & \"x\" \u202e") << false;
    QTest::newRow("the answer itself") << QStringLiteral("Ann") << QStringLiteral("pong") << false;
}

} // namespace

class TestExamples : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void loadedAsThePluginFolder();
    void pingInALobby_data() { AddChatRows(); }
    void pingInALobby();
    void pingInAConversation_data() { AddChatRows(); }
    void pingInAConversation();
    void ownPingNotAnswered();
    void notesBothWays_data();
    void notesBothWays();

private:
    CTestEnvironment m_env;
};

void TestExamples::initTestCase()
{
    // The examples' own folder is the plug-in folder here; the program's holds none of them.
    const QString sPlugins = m_env.Folder() + QStringLiteral("/Plugins");
    QVERIFY(QFile::remove(sPlugins));
    QVERIFY(QFile::link(EXAMPLES + QStringLiteral("/Plugins"), sPlugins));
    for (const char* pName : {"Plugins/pinglobby.so", "Plugins/pingim.so", "Games/notepass/notepass.so"})
        QVERIFY2(!QFile::exists(QDir(qEnvironmentVariable("KAVORIA_PROGRAM_DIR")).filePath(QLatin1String(pName))), pName);
    // The messenger example asks the program's settings for the user's name through this.
    QCOMPARE(GetIPlatform(), m_env.GetPlatform());
    CGUI::Instance()->LoadPlugins();
}

void TestExamples::loadedAsThePluginFolder()
{
    const QString sLog = m_env.ReadLog();
    QVERIFY2(sLog.contains(QStringLiteral(" pinglobby.so [Lobby Plugin]\n")), qPrintable(sLog));
    QVERIFY2(sLog.contains(QStringLiteral(" pingim.so [IM Plugin]\n")), qPrintable(sLog));
    QVERIFY(!sLog.contains(QStringLiteral(".so [Failed to load]")));
    QCOMPARE(CGUI::Instance()->GetLobbyPluginFactories().size(), 1);
    QCOMPARE(CGUI::Instance()->GetImPluginFactories().size(), 1);
}

void TestExamples::pingInALobby()
{
    QFETCH(QString, sender);
    QFETCH(QString, text);
    QFETCH(bool, answered);
    CLobbyRecorder lobby;
    ILobbyPlugin* pPlugin = CGUI::Instance()->GetLobbyPluginFactories().value(0)(&lobby);
    QVERIFY(pPlugin);
    pPlugin->ChatMessage(Utf16(sender), Utf16(text));
    pPlugin->Release();
    QCOMPARE(lobby.m_aSent, answered ? QStringList{QStringLiteral("pong")} : QStringList());
}

void TestExamples::pingInAConversation()
{
    QFETCH(QString, sender);
    QFETCH(QString, text);
    QFETCH(bool, answered);
    m_env.GetPlatform()->SetString("User", "username", "bob");
    CMessengerRecorder messenger;
    IIMPlugin* pPlugin = CGUI::Instance()->GetImPluginFactories().value(0)(&messenger);
    QVERIFY(pPlugin);
    pPlugin->ChatMessage(Utf16(sender), Utf16(text));
    pPlugin->Release();
    // The answer goes to the conversation with whoever asked, under the name as it came.
    QCOMPARE(messenger.m_aOpened, answered ? QStringList{sender + QStringLiteral(": pong")} : QStringList());
}

// The user's own line is shown in the conversation too; answering it would open one with himself.
void TestExamples::ownPingNotAnswered()
{
    const QString sUser = QString::fromUtf8("Zoë <b>%1</b>");
    m_env.GetPlatform()->SetString("User", "username", sUser);
    CMessengerRecorder messenger;
    IIMPlugin* pPlugin = CGUI::Instance()->GetImPluginFactories().value(0)(&messenger);
    QVERIFY(pPlugin);
    pPlugin->ChatMessage(Utf16(sUser), u"!ping");
    pPlugin->ChatMessage(u"Ann", u"!ping");
    pPlugin->Release();
    QCOMPARE(messenger.m_aOpened, QStringList{QStringLiteral("Ann: pong")});
}

void TestExamples::notesBothWays_data()
{
    QTest::addColumn<QString>("note");
    QTest::newRow("plain") << QStringLiteral("hello");
    QTest::newRow("non-ASCII") << QString::fromUtf8("Grüße ✓ 😀");
    QTest::newRow("hostile") << QString::fromUtf8("<b>\"%1\" & %s%n</b>\u202e");
}

void TestExamples::notesBothWays()
{
    QFETCH(QString, note);
    QString sError;
    IGameFactory* pFactory = LoadGameFactory(EXAMPLES, QStringLiteral("notepass"), &sError);
    QVERIFY2(pFactory, qPrintable(sError));
    QVERIFY(pFactory->HasBoard());
    CRecordingGameHost host;
    IGame* pGame = pFactory->CreateGame(&host);
    QVERIFY(pGame);
    QScopedPointer<QWidget> pBoard(pGame->GetWidget()); // the room's to own, as it would
    QVERIFY(pBoard);
    QCOMPARE(host.m_messages, QStringList{QStringLiteral("Note Pass ready")});

    // Passed: the note goes to the room as one game message.
    QLineEdit* pNote = pBoard->findChild<QLineEdit*>(QStringLiteral("Note"));
    QPushButton* pPass = pBoard->findChild<QPushButton*>(QStringLiteral("PassNote"));
    QVERIFY(pNote && pPass);
    pNote->setText(note);
    pPass->click();
    CPayload expected;
    const QByteArray aNote = note.toUtf8();
    expected.WriteInt(int32_t(aNote.size()));
    expected.WriteBytes(aNote.constData(), int32_t(aNote.size()));
    QCOMPARE(host.m_sent.size(), 1);
    QCOMPARE(host.m_sent.first().iType, NOTE);
    QCOMPARE(host.m_sent.first().body, QByteArray(expected.Data(), expected.Length()));
    QVERIFY(pNote->text().isEmpty());

    // Received: the note shows on the board as text.
    pGame->HandleData(NOTE, &expected);
    QLabel* pReceived = pBoard->findChild<QLabel*>(QStringLiteral("ReceivedNote"));
    QVERIFY(pReceived);
    QCOMPARE(pReceived->text(), QStringLiteral("Last note: ") + note);
    QCOMPARE(pReceived->textFormat(), Qt::PlainText);
    // Other messages, and none at all, leave it be.
    CPayload other;
    other.WriteInt(7);
    pGame->HandleData(NOTE + 1, &other);
    pGame->HandleData(NOTE, nullptr);
    QCOMPARE(pReceived->text(), QStringLiteral("Last note: ") + note);

    pGame->Release();
    pFactory->Release();
}

QTEST_MAIN(TestExamples)
#include "tst_examples.moc"
