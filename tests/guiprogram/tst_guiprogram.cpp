// The program as a process, from a first start with an empty settings store up to its log-in dialog.
#include "BrokenLibraries.h"
#include "ProgramCopy.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TestGUIProgram : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void firstStart();
    void nextStartKeepsMachineIdAndSettings();
    void brokenPluginsLetTheProgramRun();
    void pluginCrashingWhileLoadingIsNamed();

private:
    // Starts the program, waits for its log-in dialog and ends it there; returns the log.
    QString RunToLogin(const QStringList& aArgs);
    QSettings* Store();
    // The last run ended normally, with the refused log-in's code and no sanitizer report.
    void VerifyCleanEnd();
    QString m_sEnd; // how the last run ended, with what it wrote to stderr
    QTemporaryDir m_program;
    QTemporaryDir m_home;
};

void TestGUIProgram::initTestCase()
{
    QVERIFY(CopyProgram(m_program.path()));
    const QDir built(qEnvironmentVariable("KAVORIA_PROGRAM_DIR"));
    for (const char* pName : {"Template", "Resources", "Icons", "kavo.png"})
        QVERIFY(QFile::link(built.filePath(QLatin1String(pName)), m_program.filePath(QLatin1String(pName))));
    QVERIFY(QDir(m_program.path()).mkdir(QStringLiteral("Plugins")));
    for (const char* pName : {"testlobbyplugin.so", "testimplugin.so"})
        QVERIFY(QFile::copy(built.filePath(QStringLiteral("Plugins/") + QLatin1String(pName)),
                            m_program.filePath(QStringLiteral("Plugins/") + QLatin1String(pName))));
}

QSettings* TestGUIProgram::Store()
{
    return new QSettings(m_home.filePath(QStringLiteral("config/Kavoria/Kavoria.conf")), QSettings::IniFormat);
}

QString TestGUIProgram::RunToLogin(const QStringList& aArgs)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KAVORIA_NONINTERACTIVE"), QStringLiteral("1"));
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("share")));
    QFile::remove(m_program.filePath(QStringLiteral("Vexa.log")));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(m_home.path());
    process.start(m_program.filePath(QStringLiteral("kavoria")), aArgs);
    if (!process.waitForStarted())
        return QString();
    QString sLog;
    auto readLog = [&] {
        QFile file(m_program.filePath(QStringLiteral("Vexa.log")));
        sLog = file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
        return sLog;
    };
    // The dialog waits for the user; the test is done with the program once it is up.
    const bool bUp = QTest::qWaitFor([&] { return readLog().contains(QStringLiteral("Login Started"))
                                 || process.state() == QProcess::NotRunning; }, 60000);
    // Asked to end, it leaves as from a refused log-in, giving back all it holds.
    process.terminate();
    if (!process.waitForFinished(60000))
        process.kill();
    m_sEnd = QStringLiteral("exit %1, code %2\n").arg(int(process.exitStatus())).arg(process.exitCode())
        + QString::fromLocal8Bit(process.readAllStandardError());
    return bUp ? readLog() : QString();
}

void TestGUIProgram::VerifyCleanEnd()
{
    QVERIFY2(m_sEnd.startsWith(QStringLiteral("exit 0, code 1\n")), qPrintable(m_sEnd));
    QVERIFY2(!m_sEnd.contains(QStringLiteral("Sanitizer")), qPrintable(m_sEnd));
}

void TestGUIProgram::firstStart()
{
    const QString sLog = RunToLogin({QStringLiteral("kavo://play.kavoria.net:4000/?game=7")});
    QStringList aLines = sLog.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& sLine : aLines)
        sLine = sLine.mid(9);
    const QStringList aExpected = {"DIR=" + QDir(m_program.path()).canonicalPath(),
        "args=kavo://play.kavoria.net:4000/?game=7", "PerfLevel=0", "VerboseLogging=0",
        "Using theme Template/Vivid/", ":) -> smile.png", "Loading plugins...",
        "testimplugin.so [IM Plugin]", "testlobbyplugin.so [Lobby Plugin]", "CGUI::Update Finished",
        "Login Started"};
    qsizetype iAt = -1;
    for (const QString& sLine : aExpected) {
        const qsizetype iLine = aLines.indexOf(sLine, iAt + 1);
        QVERIFY2(iLine > iAt, qPrintable(sLine + QStringLiteral(" in\n") + sLog));
        iAt = iLine;
    }
    QVERIFY(!sLog.contains(QStringLiteral("Debug assert failed")));
    VerifyCleanEnd();

    // Every first-run default, stored as text.
    std::unique_ptr<QSettings> pStore(Store());
    pStore->beginGroup(QStringLiteral("User"));
    for (const char* pKey : {"AutoLogin", "Save", "username", "password", "View", "Skin", "FlashGame", "FlashIM",
             "FlashLobby", "SoundFull", "SoundLaunch", "SoundIM", "EnterExit", "Emoticons", "LastLobby",
             "BadWords", "TimeStamps", "TimeStampsIM", "DisableTV", "FriendInvites", "ChatHistory",
             "PerformanceMode", "GameRoomSounds", "SoundFriendOnline", "VerboseLogging", "Geometry"})
        QVERIFY2(pStore->contains(QLatin1String(pKey)), pKey);
    QCOMPARE(pStore->value(QStringLiteral("Skin")).toString(), QStringLiteral("Vivid"));
    QCOMPARE(pStore->value(QStringLiteral("ChatHistory")).toString(), QStringLiteral("3000"));
    QVERIFY(pStore->value(QStringLiteral("Geometry")).toString().startsWith(QStringLiteral("[x,y]={")));

    // The handler of "kavo://" links for this user is the program itself.
    QFile entry(m_home.filePath(QStringLiteral("share/applications/kavoria-kavo.desktop")));
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QString sEntry = QString::fromUtf8(entry.readAll());
    QVERIFY(sEntry.contains(QStringLiteral("MimeType=x-scheme-handler/kavo;\n")));
    // Quoted only when the path needs it: readers such as xdg-mime take the first word as it stands.
    const QString sProgram = QDir(m_program.path()).canonicalPath() + QStringLiteral("/kavoria");
    const bool bPlain = !sProgram.contains(QRegularExpression(QStringLiteral("[ \\t\\n\"'\\\\><~|&;$*?#()`]")));
    QVERIFY2(sEntry.contains((bPlain ? QStringLiteral("Exec=%1 %u\n") : QStringLiteral("Exec=\"%1\" %u\n")).arg(sProgram)),
             qPrintable(sEntry));
    // And the user's defaults name it.
    QFile defaults(m_home.filePath(QStringLiteral("config/mimeapps.list")));
    QVERIFY(defaults.open(QIODevice::ReadOnly));
    QVERIFY(defaults.readAll().contains("\nx-scheme-handler/kavo=kavoria-kavo.desktop;\n"));
}

void TestGUIProgram::nextStartKeepsMachineIdAndSettings()
{
    std::unique_ptr<QSettings> pStore(Store());
    const QString sMachineId = pStore->value(QStringLiteral("User/Geometry")).toString();
    QVERIFY(!sMachineId.isEmpty());
    pStore->setValue(QStringLiteral("User/Emoticons"), QStringLiteral("0"));
    pStore->setValue(QStringLiteral("User/ChatHistory"), QStringLiteral("0"));
    pStore->sync();
    const QString sLog = RunToLogin({});
    QVERIFY(sLog.contains(QStringLiteral("Login Started")));
    QVERIFY(!sLog.contains(QStringLiteral("args=")));
    VerifyCleanEnd();
    pStore.reset(Store());
    QCOMPARE(pStore->value(QStringLiteral("User/Geometry")).toString(), sMachineId);
    QCOMPARE(pStore->value(QStringLiteral("User/Emoticons")).toString(), QStringLiteral("0"));
    QCOMPARE(pStore->value(QStringLiteral("User/ChatHistory")).toString(), QStringLiteral("3000"));
}

// Each library in the plug-in folder that cannot be loaded whole is logged with the
// loader's reason and skipped; the program goes on to its log-in and ends cleanly.
void TestGUIProgram::brokenPluginsLetTheProgramRun()
{
    const QString sPlugins = m_program.filePath(QStringLiteral("Plugins/"));
    const QString sSound = sPlugins + QStringLiteral("testlobbyplugin.so");
    const QList<std::pair<int, const char*>> aBroken = {{BrokenLibraries::CutShort, "cut.so"},
        {BrokenLibraries::Class32, "class32.so"}, {BrokenLibraries::AArch64, "aarch64.so"},
        {BrokenLibraries::SegmentPastEnd, "segment.so"}, {BrokenLibraries::Unresolved, "unresolved.so"},
        {BrokenLibraries::NullEntry, "nullentry.so"}};
    for (const auto& [iKind, pName] : aBroken)
        QVERIFY(BrokenLibraries::Make(iKind, sSound, sPlugins + QLatin1String(pName)));
    const QString sLog = RunToLogin({});
    for (const auto& [iKind, pName] : aBroken)
        QFile::remove(sPlugins + QLatin1String(pName));
    for (const char* pLine : {" Loading plugin aarch64.so...\n", " aarch64.so [Failed to load] ",
             " Loading plugin class32.so...\n", " class32.so [Failed to load] ", " Loading plugin cut.so...\n",
             " cut.so [Failed to load] ", " nullentry.so [Lobby Plugin]\n", " segment.so [Failed to load] ",
             " unresolved.so [Failed to load] ", " testlobbyplugin.so [Lobby Plugin]\n", " Login Started\n"})
        QVERIFY2(sLog.contains(QLatin1String(pLine)), qPrintable(QLatin1String(pLine) + QStringLiteral(" in\n") + sLog));
    VerifyCleanEnd();
}

// A library whose own start-up code crashes cannot be survived in the process: the log
// names it, as its last line, so the user knows which one to take out.
void TestGUIProgram::pluginCrashingWhileLoadingIsNamed()
{
    const QString sCrashing = m_program.filePath(QStringLiteral("Plugins/crashing.so"));
    QVERIFY(QFile::copy(BrokenLibraries::BuiltModule("crashing"), sCrashing));
    const QString sLog = RunToLogin({});
    QFile::remove(sCrashing);
    QVERIFY2(m_sEnd.startsWith(QStringLiteral("exit 1,")), qPrintable(m_sEnd)); // a crash, not a normal end
    QVERIFY2(!sLog.contains(QStringLiteral("Login Started")), qPrintable(sLog));
    QVERIFY2(sLog.endsWith(QStringLiteral(" Loading plugin crashing.so...\n")), qPrintable(sLog));
}

QTEST_GUILESS_MAIN(TestGUIProgram)
#include "tst_guiprogram.moc"
