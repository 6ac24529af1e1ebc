// The program as a process: started from elsewhere, failing to start, the fatal assertion, and
// every Exit the user can press.
#include "ProgramCopy.h"
#include "ModesHold.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QDateTime>
#include <QScopeGuard>
#include <cerrno>
#include <cstring>

class TestEntry : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void startsInItsOwnFolder_data();
    void startsInItsOwnFolder();
    void startsFromAFolderItCannotWrite();
    void initFailure_data();
    void initFailure();
    void initFailureWithoutDisplay_data();
    void initFailureWithoutDisplay();
    void noDisplay_data();
    void noDisplay();
    void fatalAssertion_data();
    void fatalAssertion();
    void everyExitEndsTheProgram_data();
    void everyExitEndsTheProgram();

private:
    QString Log() const;
    QProcessEnvironment Environment() const;
    bool RunToEnd(QProcess& process, const QProcessEnvironment& env) const;
    QTemporaryDir m_program;
    QTemporaryDir m_elsewhere;
};

void TestEntry::initTestCase()
{
    // A private copy of the program, so parallel suites never share its log.
    QVERIFY(CopyProgram(m_program.path()));
    // With its skin it comes up to the log-in dialog, where it can be asked to end; with its
    // games a lobby opens without a box saying that the lobby's game is missing.
    const QDir built(qEnvironmentVariable("KAVORIA_PROGRAM_DIR"));
    for (const char* pName : {"Template", "Resources", "Icons", "Games", "kavo.png"})
        QVERIFY(QFile::link(built.filePath(QLatin1String(pName)), m_program.filePath(QLatin1String(pName))));
}

void TestEntry::init()
{
    QFile::remove(m_program.filePath(QStringLiteral("Vexa.log")));
    QDir(m_program.path()).rmdir(QStringLiteral("Vexa.log"));
}

QString TestEntry::Log() const
{
    QFile file(m_program.filePath(QStringLiteral("Vexa.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

QProcessEnvironment TestEntry::Environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KAVORIA_NONINTERACTIVE"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_elsewhere.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("HOME"), m_elsewhere.path());
    return env;
}

// Runs the program from elsewhere until it ends by itself; false when it had to be
// killed after a minute (it waited for something).
bool TestEntry::RunToEnd(QProcess& process, const QProcessEnvironment& env) const
{
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(m_elsewhere.path());
    process.start(m_program.filePath(QStringLiteral("kavoria")), {});
    if (process.waitForFinished(60000))
        return true;
    process.kill();
    process.waitForFinished();
    return false;
}

void TestEntry::startsInItsOwnFolder_data()
{
    QTest::addColumn<QString>("switchName");
    QTest::addColumn<QString>("switchValue");
    QTest::newRow("plain") << QString() << QString();
    // A failed anti-cheat check is no failure of start-up.
    QTest::newRow("anti-cheat check fails") << "GARVEL_STARTUP_ERROR" << "0x50000010";
}

static QString FileText(const QString& sPath)
{
    QFile file(sPath);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Asked to end at its log-in dialog (sLog tells when it is there), the program leaves as
// from a refused log-in, holding nothing.
static void StopAtLogin(QProcess& process, const QString& sLog)
{
    QVERIFY(process.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(FileText(sLog).contains(QStringLiteral("Login Started")), 30000);
    process.terminate();
    QVERIFY(process.waitForFinished(60000));
    const QByteArray aErrors = process.readAllStandardError();
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    QVERIFY2(!aErrors.contains("Sanitizer"), aErrors.constData());
}

void TestEntry::startsInItsOwnFolder()
{
    QFETCH(QString, switchName);
    QFETCH(QString, switchValue);
    QProcessEnvironment env = Environment();
    if (!switchName.isEmpty())
        env.insert(switchName, switchValue);
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(m_elsewhere.path());
    process.start(m_program.filePath(QStringLiteral("kavoria")), {});
    StopAtLogin(process, m_program.filePath(QStringLiteral("Vexa.log")));
    if (QTest::currentTestFailed())
        return;

    const QStringList aLines = Log().split(QLatin1Char('\n'));
    QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d Lobby system started\\. \\(version=0\\.106\\)$"))
                .match(aLines.value(0)).hasMatch());
    QCOMPARE(aLines.value(1).mid(9), QStringLiteral("DIR=") + QDir(m_program.path()).canonicalPath());
    QCOMPARE(aLines.value(2).mid(9), QStringLiteral("LOG=") + QDir(m_program.path()).canonicalPath() + QStringLiteral("/Vexa.log"));
    QVERIFY(!QFile::exists(m_elsewhere.filePath(QStringLiteral("Vexa.log"))));
}

// Every entry of a folder with its size and time, to see that nothing changed there.
static QStringList Listing(const QString& sFolder)
{
    QStringList aListing;
    const QFileInfoList aEntries = QDir(sFolder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : aEntries)
        aListing << entry.fileName() + QLatin1Char(' ') + QString::number(entry.size()) + QLatin1Char(' ')
                        + entry.lastModified().toString(Qt::ISODateWithMs);
    return aListing;
}

// Installed, the program's folder belongs to the system: the user cannot write it (here
// it holds against root too). The program starts all the same, its log in the user's
// state folder, and the folder is left as it was.
void TestEntry::startsFromAFolderItCannotWrite()
{
    QTemporaryDir installed;
    QVERIFY(CopyProgram(installed.path()));
    const QDir built(qEnvironmentVariable("KAVORIA_PROGRAM_DIR"));
    for (const char* pName : {"Template", "Resources", "Icons", "Games", "kavo.png"})
        QVERIFY(QFile::link(built.filePath(QLatin1String(pName)), installed.filePath(QLatin1String(pName))));
    const QStringList aBefore = Listing(installed.path());
    const QString sStateHome = m_elsewhere.filePath(QStringLiteral("installed-state"));
    QDir(sStateHome).removeRecursively();
    QVERIFY(QFile::setPermissions(installed.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                                       | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    const auto restore = qScopeGuard([&] {
        QFile::setPermissions(installed.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    QProcessEnvironment env = Environment();
    env.insert(QStringLiteral("XDG_STATE_HOME"), sStateHome);
    QProcess process;
    ModesHold::InChild(process);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(m_elsewhere.path());
    process.start(installed.filePath(QStringLiteral("kavoria")), {});
    const QString sLog = sStateHome + QStringLiteral("/Kavoria/Vexa.log");
    StopAtLogin(process, sLog);
    if (QTest::currentTestFailed())
        return;
    const QStringList aLines = FileText(sLog).split(QLatin1Char('\n'));
    QCOMPARE(aLines.value(0).mid(9), QStringLiteral("Lobby system started. (version=0.106)"));
    QCOMPARE(aLines.value(1).mid(9), QStringLiteral("DIR=") + QDir(installed.path()).canonicalPath());
    QCOMPARE(aLines.value(2).mid(9), QStringLiteral("LOG=") + sLog);
    QCOMPARE(Listing(installed.path()), aBefore);
    QDir(sStateHome).removeRecursively();
}

void TestEntry::initFailure_data()
{
    // The box says what failed and where: "%1" stands for the program's folder, "%2" for the
    // state home (XDG_STATE_HOME), each as the box tells it.
    QTest::addColumn<QString>("switchName");
    QTest::addColumn<QString>("stateHome");
    QTest::addColumn<QString>("cause");
    const QString sLibrary = QStringLiteral("The %1 library %2/lib%3.so could not be started; it gave no reason.");
    QTest::newRow("network") << "NAVIRO_FAIL_INIT" << "state" << sLibrary.arg("network", "%1", "naviro");
    QTest::newRow("launch") << "BRISOL_FAIL_INIT" << "state" << sLibrary.arg("game-launch", "%1", "brisol");
    QTest::newRow("anti-cheat") << "GARVEL_FAIL_INIT" << "state" << sLibrary.arg("anti-cheat", "%1", "garvel1");
    // Its log can be opened neither in the program's folder nor in the state folder.
    const QString sLog = QStringLiteral("The log file %1/Vexa.log could not be opened for writing: Is a directory.\n"
                                        "The log file %2/Kavoria/Vexa.log could not be opened for writing: Is a directory.");
    QTest::newRow("platform") << QString() << "state" << sLog;
    QTest::newRow("platform, non-ASCII state home") << QString() << QStringLiteral("Gr\u00fc\u00dfe \u2713 \u8a2d\u5b9a") << sLog;
    QTest::newRow("platform, hostile state home") << QString() << QStringLiteral("<b>%1 & \"q\" \u202eevil</b>") << sLog;
}

void TestEntry::initFailure()
{
    QFETCH(QString, switchName);
    QFETCH(QString, stateHome);
    QFETCH(QString, cause);
    QProcessEnvironment env = Environment();
    const QString sStateHome = m_elsewhere.filePath(stateHome);
    env.insert(QStringLiteral("XDG_STATE_HOME"), sStateHome);
    QDir(sStateHome).removeRecursively();
    if (switchName.isEmpty()) {
        QVERIFY(QDir(m_program.path()).mkdir(QStringLiteral("Vexa.log")));
        QVERIFY(QDir().mkpath(sStateHome + QStringLiteral("/Kavoria/Vexa.log")));
    } else {
        env.insert(switchName, QStringLiteral("1"));
    }
    QProcess process;
    QVERIFY(RunToEnd(process, env));
    QDir(sStateHome).removeRecursively();
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    const QByteArray aErrors = process.readAllStandardError();
    QString sTold = sStateHome;
    sTold.replace(QChar(0x202E), QStringLiteral("\\u202e"));
    // Placed by hand: the paths hold "%1" themselves.
    cause.replace(QStringLiteral("%1"), QDir(m_program.path()).canonicalPath()).replace(QStringLiteral("%2"), sTold);
    cause.replace(QStringLiteral("Is a directory"), QString::fromLocal8Bit(std::strerror(EISDIR)));
    const QByteArray aBox = "Error: Application Failed to Initialize\n\n" + cause.toUtf8() + '\n';
    QVERIFY2(aErrors.contains(aBox), aErrors.constData());
    QVERIFY2(!aErrors.contains("Sanitizer"), aErrors.constData());
    QVERIFY(!Log().contains(QStringLiteral("DIR=")));
    // A failure after the platform's start is in the log as well.
    if (!switchName.isEmpty())
        QVERIFY2(Log().contains(QStringLiteral(" Start failed: ") + cause + QLatin1Char('\n')), qPrintable(Log()));
}

void TestEntry::initFailureWithoutDisplay_data()
{
    // Not unattended: the program would show its box, if a display could show it.
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("session");
    QTest::newRow("default platform") << QString() << QString();
    QTest::newRow("X asked for") << "xcb" << QString();
    QTest::newRow("wayland session") << QString() << "wayland";
    QTest::newRow("headless platform") << "offscreen" << QString(); // a box there waits for ever
}

void TestEntry::initFailureWithoutDisplay()
{
    QFETCH(QString, platform);
    QFETCH(QString, session);
    QProcessEnvironment env = Environment();
    for (const char* pName : {"KAVORIA_NONINTERACTIVE", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
        env.remove(QLatin1String(pName));
    if (!platform.isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    if (!session.isEmpty())
        env.insert(QStringLiteral("XDG_SESSION_TYPE"), session);
    env.insert(QStringLiteral("NAVIRO_FAIL_INIT"), QStringLiteral("1"));
    QProcess process;
    QVERIFY2(RunToEnd(process, env), "the program waits for an answer nobody can give");
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    const QByteArray aErrors = process.readAllStandardError();
    QVERIFY(aErrors.contains("Error: Application Failed to Initialize"));
    QVERIFY2(!aErrors.contains("Sanitizer"), aErrors.constData());
}

void TestEntry::noDisplay_data()
{
    // Nothing but the sanitizers' settings is passed on: no display, no platform, no home.
    QTest::addColumn<QStringList>("settings");
    QTest::newRow("empty environment") << QStringList();
    QTest::newRow("X asked for") << QStringList{"QT_QPA_PLATFORM=xcb"};
    QTest::newRow("X display that is not there") << QStringList{"DISPLAY=:97"};
    QTest::newRow("wayland session") << QStringList{"XDG_SESSION_TYPE=wayland"};
    QTest::newRow("X then wayland asked for") << QStringList{"QT_QPA_PLATFORM=xcb;wayland", "DISPLAY=:97"};
}

void TestEntry::noDisplay()
{
    QFETCH(QStringList, settings);
    QProcessEnvironment env;
    const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
    for (const char* pName : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
        if (own.contains(QLatin1String(pName)))
            env.insert(QLatin1String(pName), own.value(QLatin1String(pName)));
    for (const QString& sSetting : settings)
        env.insert(sSetting.section(QLatin1Char('='), 0, 0), sSetting.section(QLatin1Char('='), 1));
    QProcess process;
    QVERIFY2(RunToEnd(process, env), "the program waits although nobody can see it");
    const QByteArray aErrors = process.readAllStandardError();
    QVERIFY2(process.exitStatus() == QProcess::NormalExit, aErrors.constData());
    QCOMPARE(process.exitCode(), 1);
    QVERIFY2(aErrors.contains("Error: No display could be opened\n"), aErrors.constData());
    QVERIFY2(!aErrors.contains("Sanitizer"), aErrors.constData());
    // It got as far as the GUI manager, and left through main's own end.
    const QString sLog = Log();
    QVERIFY2(sLog.contains(QStringLiteral("DIR=")), qPrintable(sLog));
    QVERIFY2(sLog.contains(QStringLiteral(" No display could be opened\n")), qPrintable(sLog));
    QVERIFY(!sLog.contains(QStringLiteral("Login Started")));
}

void TestEntry::fatalAssertion_data()
{
    QTest::addColumn<bool>("tracing");
    QTest::newRow("tracing") << true;
    QTest::newRow("not tracing") << false;
}

void TestEntry::fatalAssertion()
{
    QFETCH(bool, tracing);
    QProcess process;
    process.setWorkingDirectory(m_program.path());
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/assert_child"),
        tracing ? QStringList{QStringLiteral("trace")} : QStringList{});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 3);
    const QString sLog = Log();
    QVERIFY2(sLog.contains(QStringLiteral("Debug assert failed on line 77 of core/Child.")), qPrintable(sLog));
    QCOMPARE(sLog.contains(QStringLiteral("Call stack:")), tracing);
    // Traced calls reach the log only while tracing.
    QCOMPARE(sLog.contains(QStringLiteral("CChild::Inner IN")), tracing);
    if (tracing) {
        const QString sStack = sLog.mid(sLog.indexOf(QStringLiteral("Call stack:")));
        const int iInner = int(sStack.indexOf(QStringLiteral("CChild::Inner")));
        QVERIFY(iInner > 0 && iInner < sStack.indexOf(QStringLiteral(" main")));
    }
}

void TestEntry::everyExitEndsTheProgram_data()
{
    // Pressed once the lobby window and the friends window are connected; "login" at the
    // log-in dialog, which ends as a refused log-in.
    QTest::addColumn<QString>("exit");
    QTest::addColumn<bool>("pressed");          // false: the program ended before
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("stored");    // the places saved on the way out
    const QStringList both{"WM/pos.x", "IMDLG/pos.x"};
    QTest::newRow("lobby window: File > Exit") << "lobby-menu" << true << 0 << both;
    QTest::newRow("lobby window: Ctrl+Q") << "lobby-key" << true << 0 << both;
    QTest::newRow("lobby window: /exit in the chat") << "lobby-chat" << true << 0 << both;
    QTest::newRow("friends window: File > Exit Kavo") << "friends-menu" << true << 0 << both;
    QTest::newRow("tray: Exit Kavo") << "tray-menu" << true << 0 << both;
    QTest::newRow("the session ends (a signal)") << "session-end" << true << 0 << both;
    // The messenger lives on after the last other window on show is closed: behind its
    // icon, or minimised where the desktop has no tray (as here).
    QTest::newRow("launcher closed, friends closed, then Exit Kavo") << "launcher-closed" << true << 0
                                                                     << QStringList{"IMDLG/pos.x"};
    QTest::newRow("lobby closed, friends closed, then Exit Kavo") << "lobby-closed" << true << 0 << both;
    // With no window on show and no icon in a tray nobody could end it: it ends.
    QTest::newRow("launcher closed, friends hidden, no tray") << "launcher-closed-hidden" << false << 0
                                                              << QStringList{"IMDLG/pos.x"};
    QTest::newRow("login dialog: Exit") << "login" << true << 1 << QStringList();
}

void TestEntry::everyExitEndsTheProgram()
{
    QFETCH(QString, exit);
    QFETCH(bool, pressed);
    QFETCH(int, code);
    QFETCH(QStringList, stored);
    QProcessEnvironment env = Environment();
    QTemporaryDir runtime; // the user's own, as a session gives it
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), QCoreApplication::applicationDirPath() + QStringLiteral("/qtplugins"));
    env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("exitpress:") + exit);
    const QString sStore = m_elsewhere.filePath(QStringLiteral("config/Kavoria/Kavoria.conf"));
    QFile::remove(sStore);
    QProcess process;
    QVERIFY2(RunToEnd(process, env), "the program runs on after its Exit");
    const QByteArray aErrors = process.readAllStandardError();
    QVERIFY2(process.readAllStandardOutput().contains("pressed " + exit.toLatin1() + '\n') == pressed, aErrors.constData());
    QVERIFY2(process.exitStatus() == QProcess::NormalExit, aErrors.constData());
    QCOMPARE(process.exitCode(), code);
    // Nothing alarming: no warning, no sanitizer report; only what Qt says of a machine
    // without sound and of the headless platform.
    QList<QByteArray> aAlarming = aErrors.split('\n');
    aAlarming.removeIf([](const QByteArray& aLine) {
        return aLine.isEmpty() || aLine == "PulseAudioService: pa_context_connect() failed"
            || aLine == "No audio device detected" || aLine == "This plugin does not support propagateSizeHints()";
    });
    QVERIFY2(aAlarming.isEmpty(), aErrors.constData());
    const QString sLog = Log();
    QVERIFY2(sLog.contains(QStringLiteral(" loop done\n")), qPrintable(sLog));
    // The windows saved their places on the way out.
    QSettings store(sStore, QSettings::IniFormat);
    for (const QString& sKey : std::as_const(stored))
        QVERIFY2(store.contains(sKey), qPrintable(sKey));
}

QTEST_GUILESS_MAIN(TestEntry)
#include "tst_entry.moc"
