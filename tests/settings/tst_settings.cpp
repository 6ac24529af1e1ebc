// The declared settings: each key spelt in one product file, read with its declared value
// while missing, written as the store has always held it, and a change told by one signal
// that the chat views follow whoever wrote it.
#include "CChatWindow.h"
#include "CGUI.h"
#include "CSettingNotifier.h"
#include "CTestEnvironment.h"
#include "IPlatform.h"
#include "Settings.h"
#include <QDirIterator>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

// Lets a pointer to a setting travel as test-row data; QTest::addColumn and QFETCH for const
// CSetting* need the type registered this way.
Q_DECLARE_METATYPE(const CSetting*)

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    // Runs before every row of every test, so each row starts with nothing stored; missingValue's
    // first check relies on it.
    void init() { m_env.ClearSettings(); }
    void keySpeltOnce_data();
    void keySpeltOnce();
    void missingValue_data();
    void missingValue();
    void textsStoredAsGiven_data();
    void textsStoredAsGiven();
    void changeIsToldOnce_data();
    void changeIsToldOnce();
    void chatViewsFollowTheStoredBound();

private:
    IPlatform* Platform() { return m_env.GetPlatform(); }
    CTestEnvironment m_env;
};

// The product's sources (the suites aside) that spell the key as a literal.
static QStringList FilesSpelling(const QString& sKey)
{
    const QString sRoot = qEnvironmentVariable("KAVORIA_SOURCE_DIR");
    // The key is matched only with its quotes, so a file holding "Skin" as a literal counts, but
    // one that only mentions Skin in a comment or identifier does not.
    const QByteArray aLiteral = '"' + sKey.toLatin1() + '"';
    QStringList aFiles;
    QDirIterator it(sRoot, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString sPath = it.next();
        // The root and its separator are cut off: with a root of /src, /src/core/Settings.h gives
        // core/Settings.h, the form the comparison expects.
        const QString sRelative = sPath.mid(sRoot.size() + 1);
        // Any top-level name that begins with build is skipped, not only a folder called build.
        if (sRelative.startsWith(QLatin1String("tests/")) || sRelative.startsWith(QLatin1String("build")))
            continue;
        QFile file(sPath);
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(aLiteral))
            aFiles << sRelative;
    }
    return aFiles;
}

void TestSettings::keySpeltOnce_data()
{
    QTest::addColumn<QString>("key");
    for (const char* pKey : {"FlashLobby", "ChatHistory", "EnterExit", "BadWords", "VerboseLogging", "FriendInvites",
                             "PerformanceMode", "Skin", "TimeStamps", "Emoticons", "AutoLogin", "LastLobby"})
        QTest::newRow(pKey) << QString::fromLatin1(pKey);
}

void TestSettings::keySpeltOnce()
{
    QFETCH(QString, key);
    // An unset source root fails here, not later as a list of files that does not match.
    QVERIFY(!qEnvironmentVariable("KAVORIA_SOURCE_DIR").isEmpty());
    // Exactly one file may spell the key: a second copy of the literal, or none, fails the row.
    QCOMPARE(FilesSpelling(key), QStringList{QStringLiteral("core/Settings.h")});
}

void TestSettings::missingValue_data()
{
    QTest::addColumn<const CSetting*>("setting");
    QTest::addColumn<QVariant>("missing");
    // The switches a window shows on until the user turns them off.
    QTest::newRow("IMOffline") << &Settings::IMOffline << QVariant(true);
    QTest::newRow("AutoHideLauncher") << &Settings::AutoHideLauncher << QVariant(true);
    // Everything else reads as off, 0 or empty, whatever the first start writes.
    QTest::newRow("EnterExit") << &Settings::EnterExit << QVariant(false);
    QTest::newRow("FlashLobby") << &Settings::FlashLobby << QVariant(false);
    QTest::newRow("FriendInvites") << &Settings::FriendInvites << QVariant(false);
    QTest::newRow("IMOnTop") << &Settings::IMOnTop << QVariant(false);
    QTest::newRow("ChatHistory") << &Settings::ChatHistory << QVariant(0);
    QTest::newRow("PerformanceMode") << &Settings::PerformanceMode << QVariant(0);
    QTest::newRow("View") << &Settings::View << QVariant(0);
    QTest::newRow("Skin") << &Settings::Skin << QVariant(QString());
    QTest::newRow("Geometry") << &Settings::Geometry << QVariant(QString());
}

void TestSettings::missingValue()
{
    QFETCH(const CSetting*, setting);
    QFETCH(QVariant, missing);
    // Nothing is stored, because init cleared the store before this row.
    QVERIFY(!setting->IsStored(Platform()));
    // The declared type chooses the accessor, so each row is read the way the product reads that
    // setting.
    switch (setting->Type()) {
    case CSetting::BOOL: QCOMPARE(QVariant(setting->Bool(Platform())), missing); break;
    case CSetting::INT: QCOMPARE(QVariant(setting->Int(Platform())), missing); break;
    case CSetting::TEXT: QCOMPARE(QVariant(setting->Text(Platform())), missing); break;
    }
    // Reading writes nothing.
    QVERIFY(!setting->IsStored(Platform()));
}

void TestSettings::textsStoredAsGiven_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QStringLiteral("Vivid");
    QTest::newRow("non-ASCII") << QString::fromUtf8("Th\xc3\xa8me \xe6\x97\xa5\xe6\x9c\xac");
    // Markup, quotes and a %1 placeholder must be stored as literal text, not interpreted.
    QTest::newRow("hostile") << QString::fromUtf8("<b>\"%1\" & 'x'\xe2\x80\xae</b>");
    // A null string: an empty value must also read back as given.
    QTest::newRow("empty") << QString();
}

// A text written whole or as 8-bit text reads back as given, under the stored key.
void TestSettings::textsStoredAsGiven()
{
    QFETCH(QString, text);
    Settings::Skin.SetText(Platform(), text);
    QCOMPARE(Settings::Skin.Text(Platform()), text);
    QString sStored;
    // The raw store is read under group User and key Skin, so the setting's accessors cannot hide
    // a wrong key or a changed form.
    Platform()->GetString("User", "Skin", &sStored);
    QCOMPARE(sStored, text);
    m_env.ClearSettings();
    // The same text is passed again as a const char* of local 8-bit text; the round trip holds
    // only where the local encoding keeps those characters.
    Settings::Skin.SetText(Platform(), text.toLocal8Bit().constData());
    QCOMPARE(Settings::Skin.Text(Platform()), text);
}

void TestSettings::changeIsToldOnce_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("told");
    QTest::newRow("first write") << "first" << 1;
    QTest::newRow("same value again") << "same" << 0;
    QTest::newRow("another value") << "other" << 1;
    QTest::newRow("the first start's value over none") << "firstrun" << 1;
    QTest::newRow("a text, non-ASCII") << "text" << 1;
}

void TestSettings::changeIsToldOnce()
{
    QFETCH(QString, step);
    QFETCH(int, told);
    // The starting values are written before the connection, so they are never counted.
    Settings::EnterExit.SetBool(Platform(), true);
    Settings::Skin.SetText(Platform(), QStringLiteral("Vivid"));
    // For first and firstrun, the store is emptied, so the step writes over no stored value.
    if (step == QLatin1String("first") || step == QLatin1String("firstrun"))
        m_env.ClearSettings();
    QList<QByteArray> aTold;
    const QMetaObject::Connection connection = QObject::connect(
        CSettingNotifier::Instance(), &CSettingNotifier::SettingChanged,
        [&aTold](const CSetting& setting) { aTold << setting.Key(); });
    // The connection is dropped on every way out, a failed check included, so the lambda never
    // runs against aTold after this frame is gone.
    const auto disconnect = qScopeGuard([connection] { QObject::disconnect(connection); });
    const char* pKey = "EnterExit";
    // For same, true is written over the true set above, so no signal is expected.
    if (step == QLatin1String("first") || step == QLatin1String("same"))
        Settings::EnterExit.SetBool(Platform(), true);
    else if (step == QLatin1String("other"))
        Settings::EnterExit.SetBool(Platform(), false);
    else if (step == QLatin1String("firstrun"))
        Settings::EnterExit.WriteFirstRunValue(Platform());
    else {
        pKey = "Skin";
        Settings::Skin.SetText(Platform(), QString::fromUtf8("Th\xc3\xa8me\xe2\x80\xae"));
    }
    // The signal must name the key once for each expected notice: told 1 gives {"EnterExit"} or
    // {"Skin"}, and told 0 gives an empty list.
    QCOMPARE(aTold, QList<QByteArray>(told, QByteArray(pKey)));
}

// The bound of the chat views follows a change of the stored setting, whoever writes it:
// the settings dialog pushes nothing.
void TestSettings::chatViewsFollowTheStoredBound()
{
    // The global chat bound is put back even on a failed check, so later tests see the default.
    const auto restore = qScopeGuard([] { CGUI::Instance()->SetChatHistory(CHAT_HISTORY_CHARS); });
    Settings::ChatHistory.SetInt(Platform(), 3000);
    QWidget window;
    CChatWindow* pView = new CChatWindow(&window);
    SetupChatView(pView, nullptr, nullptr);
    // Each line is about 58 characters, so 60 lines come to about 3,470, well past the later bound
    // of 200.
    for (int i = 0; i < 60; ++i)
        AppendChat(pView, QStringLiteral("line %1 ").arg(i) + QString(50, u'w'));
    QVERIFY(pView->document()->characterCount() > 2000);
    Settings::ChatHistory.SetInt(Platform(), 200);
    QCOMPARE(CGUI::Instance()->GetChatHistory(), 200);
    // QTextDocument counts one more character than its text, so a bound of 200 allows 201.
    QVERIFY(pView->document()->characterCount() <= 201);
    // Trimming drops the oldest lines first; the newest line survives.
    QVERIFY(pView->toPlainText().endsWith(QStringLiteral("line 59 ") + QString(50, u'w')));
    // None stored is the default bound, as at the next start.
    Settings::ChatHistory.SetInt(Platform(), 0);
    // A value of 0 counts as nothing stored, and the bound falls back to CHAT_HISTORY_CHARS.
    QCOMPARE(CGUI::Instance()->GetChatHistory(), CHAT_HISTORY_CHARS);
}

// The full QApplication is needed because this suite creates a QWidget.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
