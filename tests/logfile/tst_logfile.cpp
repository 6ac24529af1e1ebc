// The log's place (the program's folder where it can be written, else the user's state
// folder), what a start says when neither can be written, and two copies sharing one log.
#include "CPlatform.h"
#include "../support/LogFileLines.h"
#include "../support/ModesHold.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>

// Each slot starts the singleton CPlatform, either in this process or as log_writer children
// sharing one folder, and then reads the log files it left. The process-wide settings a slot
// changes are the current folder, HOME, XDG_STATE_HOME, the log limit and folder permissions. Rows
// rely on Prepare resetting them before each start.
class TestLogFile : public QObject {
    Q_OBJECT
private slots:
    void placeOfTheLog_data();
    void placeOfTheLog();
    void startFailureSaysWhatAndWhere_data();
    void startFailureSaysWhatAndWhere();
    void twoCopiesShareOneBound();
    void aStartKeepsARunningCopysLines();

private:
    // A folder laid out as the rows need: the program's folder, a home and a state home.
    struct Folders {
        // The whole tree lives as long as the Folders value, so each data row gets a fresh, empty
        // layout.
        QTemporaryDir root;
        // sStateHome is filled only when the row names a state-home folder. For an unset or
        // relative XDG_STATE_HOME it stays empty.
        QString sProgram, sHome, sStateHome;
    };
    // Points HOME and XDG_STATE_HOME into the temporary tree and makes the program folder the
    // current one, so a start never touches the real user's folders.
    static void Prepare(Folders& folders, const QString& sStateHome);
    // Returns nullptr if the child does not start, prints nothing within 30 s, or prints anything
    // but "ready". A returned child has logged its first line and is blocked on its input.
    static std::unique_ptr<QProcess> StartWriter(const QString& sFolder, const char* pName, int nLines, qint64 iLimit);
};

static QStringList Lines(const QString& sPath)
{
    return LogFileLines::Read(sPath);
}

using LogFileLines::Body;

// Hidden and system entries are listed too, so any file or folder a start leaves in the program
// folder shows up when two listings are compared.
static QStringList Entries(const QString& sFolder)
{
    return QDir(sFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A path as a start failure tells it: the bidirectional control as an escape.
static QString Told(const QString& sPath)
{
    QString sTold = sPath;
    return sTold.replace(QChar(0x202E), QStringLiteral("\\u202e"));
}

void TestLogFile::Prepare(Folders& folders, const QString& sStateHome)
{
    QVERIFY(folders.root.isValid());
    QDir root(folders.root.path());
    folders.sProgram = root.filePath(QStringLiteral("program"));
    folders.sHome = root.filePath(QStringLiteral("home"));
    QVERIFY(root.mkpath(folders.sProgram) && root.mkpath(folders.sHome));
    // With HOME inside the tree, the fallback folder under .local/state lands in the tree as well.
    qputenv("HOME", QFile::encodeName(folders.sHome));
    // An empty row value unsets the variable, so the rows expecting "home" test the fallback under
    // HOME.
    if (sStateHome.isEmpty()) {
        qunsetenv("XDG_STATE_HOME");
    } else if (sStateHome == QLatin1String("relative")) {
        qputenv("XDG_STATE_HOME", "relative/state"); // not absolute: to be ignored
    } else {
        // Any other value is a folder name under the root, which may hold non-ASCII or markup
        // characters that must survive into paths and messages.
        folders.sStateHome = root.filePath(sStateHome);
        QVERIFY(root.mkpath(folders.sStateHome));
        qputenv("XDG_STATE_HOME", QFile::encodeName(folders.sStateHome));
    }
    // The start looks for the log in the current folder first, so this makes the program folder
    // the first place tried.
    QVERIFY(QDir::setCurrent(folders.sProgram));
}

// Rows cover the order of places: the writable program folder wins even with a state home set.
// Otherwise the log goes to XDG_STATE_HOME when it is absolute, and to HOME/.local/state when it
// is unset or relative.
void TestLogFile::placeOfTheLog_data()
{
    QTest::addColumn<QString>("way");        // how the program's folder is
    QTest::addColumn<QString>("stateHome");  // XDG_STATE_HOME: a folder's name, unset, or relative
    QTest::addColumn<QString>("expected");   // where the log goes
    QTest::newRow("program folder writable") << "writable" << "state" << "program";
    QTest::newRow("read-only, XDG_STATE_HOME") << "read-only" << "state" << "state home";
    QTest::newRow("read-only, no XDG_STATE_HOME") << "read-only" << QString() << "home";
    QTest::newRow("read-only, relative XDG_STATE_HOME") << "read-only" << "relative" << "home";
    // A folder already standing at the log's name blocks the program folder just as a read-only
    // folder does.
    QTest::newRow("Vexa.log is a folder") << "log is a folder" << "state" << "state home";
    QTest::newRow("non-ASCII state home") << "read-only" << QStringLiteral("Gr\u00fc\u00dfe \u2713 \u8a2d\u5b9a") << "state home";
    QTest::newRow("hostile state home") << "read-only" << QStringLiteral("<b>%1 & \"q\" \u202eevil</b>") << "state home";
}

void TestLogFile::placeOfTheLog()
{
    QFETCH(QString, way);
    QFETCH(QString, stateHome);
    QFETCH(QString, expected);
    Folders folders;
    Prepare(folders, stateHome);
    if (way == QLatin1String("log is a folder"))
        QVERIFY(QDir(folders.sProgram).mkdir(QStringLiteral("Vexa.log")));
    // Builds the expected folder from the row. For example, "read-only, no XDG_STATE_HOME" expects
    // <root>/home/.local/state/ followed by the program's subfolder name.
    const QString sFolder = expected == QLatin1String("program") ? folders.sProgram
                            : expected == QLatin1String("home")  ? folders.sHome + QStringLiteral("/.local/state/Kavoria")
                                                                 : folders.sStateHome + QStringLiteral("/Kavoria");
    // Taken before the start, so the later comparison shows anything the start created in the
    // program folder.
    const QStringList aBefore = Entries(folders.sProgram);
    CPlatform* pPlatform = CPlatform::Instance();
    // Each logged line has a time stamp, the counter and 80 fill characters, about 95 bytes, so
    // roughly 21 fit under 2048. The 60 lines below fill that almost three times.
    pPlatform->SetLogLimit(2048);
    bool bStarted = false;
    QString sPath;
    {
        if (way == QLatin1String("read-only"))
            QVERIFY(QFile::setPermissions(folders.sProgram, QFile::ReadOwner | QFile::ExeOwner));
        ModesHold::CInThisThread modes;
        bStarted = pPlatform->Init(nullptr);
        if (bStarted) {
            // The path is read while the platform is still started, before DeInit.
            sPath = QFile::decodeName(pPlatform->LogPath().c_str());
            // Long enough to be moved aside twice.
            const QByteArray aFill(80, 'x');
            for (int i = 0; i < 60; ++i)
                pPlatform->Log("line %d %s", i, aFill.constData());
            pPlatform->DeInit();
        }
    }
    // CPlatform is one instance for the whole run, so the small limit would otherwise carry over
    // to the next row and test.
    pPlatform->SetLogLimit(CPlatform::LOG_LIMIT);
    // Restored before the checks so that QTemporaryDir can remove the tree even when a check below
    // fails.
    QFile::setPermissions(folders.sProgram, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY2(bStarted, pPlatform->StartFailure().c_str());
    QCOMPARE(sPath, sFolder + QStringLiteral("/Vexa.log"));
    // Bounded and moved aside there as in the program's folder.
    const QStringList aLines = Lines(sPath);
    QVERIFY(!aLines.isEmpty());
    // A pointer to the older file as the first line shows the log was moved aside and the new file
    // began with that note.
    QCOMPARE(Body(aLines.first()), QStringLiteral("Earlier lines are in Vexa.log.old"));
    // The last numbered line must be the final one, so nothing written after the last move aside
    // was lost.
    QVERIFY(aLines.last().endsWith(QStringLiteral("line 59 ") + QString(80, QLatin1Char('x'))));
    QVERIFY(QFileInfo(sPath).size() <= 2048);
    QVERIFY(QFileInfo::exists(sFolder + QStringLiteral("/Vexa.log.old")));
    // The remaining checks apply only to the fallback folders.
    if (expected == QLatin1String("program"))
        return;
    // Nothing appeared in the program's folder; the state folder is the user's alone.
    QCOMPARE(Entries(folders.sProgram), aBefore);
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(sFolder).constData(), &st), 0);
    // Masking with 07777 drops the file-type bits and leaves the permission bits, which must be
    // owner-only.
    QCOMPARE(st.st_mode & 07777, mode_t(0700));
}

void TestLogFile::startFailureSaysWhatAndWhere_data()
{
    // Each row defeats both places in a different way. The expected message has one line per
    // place, program folder first.
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("stateHome");
    QTest::newRow("read-only folders") << "read-only" << "state";
    QTest::newRow("Vexa.log is a folder in both") << "log is a folder" << "state";
    QTest::newRow("state folder is a file") << "state folder is a file" << "state";
    QTest::newRow("non-ASCII state home") << "read-only" << QStringLiteral("Gr\u00fc\u00dfe \u2713 \u8a2d\u5b9a");
    QTest::newRow("hostile state home") << "log is a folder" << QStringLiteral("<b>%1 & \"q\" \u202eevil</b>");
}

void TestLogFile::startFailureSaysWhatAndWhere()
{
    QFETCH(QString, way);
    QFETCH(QString, stateHome);
    Folders folders;
    Prepare(folders, stateHome);
    // Rows always name a state home, so this is an absolute path under the temporary root.
    const QString sState = folders.sStateHome + QStringLiteral("/Kavoria");
    // strerror gives the C library's wording, so the expected text matches whatever language the
    // message uses.
    const QString sReadOnly = QString::fromLocal8Bit(std::strerror(EACCES));
    QString sExpected;
    if (way == QLatin1String("read-only")) {
        // With both folders read-only, the log cannot be created in the program folder and the
        // subfolder cannot be created in the state home. Both lines end with the EACCES text.
        sExpected = QStringLiteral("The log file %1/Vexa.log could not be created: %2.\nThe folder %3 could not be created: %2.")
                        .arg(Told(folders.sProgram), sReadOnly, Told(sState));
    } else if (way == QLatin1String("log is a folder")) {
        // A folder where the log should be makes opening it for writing fail with EISDIR, both
        // here and in the state subfolder.
        QVERIFY(QDir().mkpath(folders.sProgram + QStringLiteral("/Vexa.log")));
        QVERIFY(QDir().mkpath(sState + QStringLiteral("/Vexa.log")));
        sExpected = QStringLiteral("The log file %1/Vexa.log could not be opened for writing: %3.\n"
                                   "The log file %2/Vexa.log could not be opened for writing: %3.")
                        .arg(Told(folders.sProgram), Told(sState), QString::fromLocal8Bit(std::strerror(EISDIR)));
    } else {
        QVERIFY(QDir().mkpath(folders.sProgram + QStringLiteral("/Vexa.log")));
        // An empty file at the subfolder's path makes creating the log beneath it fail with
        // ENOTDIR.
        QFile file(sState);
        QVERIFY(file.open(QIODevice::WriteOnly));
        sExpected = QStringLiteral("The log file %1/Vexa.log could not be opened for writing: %3.\n"
                                   "The log file %2/Vexa.log could not be created: %4.")
                        .arg(Told(folders.sProgram), Told(sState), QString::fromLocal8Bit(std::strerror(EISDIR)),
                             QString::fromLocal8Bit(std::strerror(ENOTDIR)));
    }
    const QStringList aBefore = Entries(folders.sProgram);
    CPlatform* pPlatform = CPlatform::Instance();
    bool bStarted = false;
    {
        if (way == QLatin1String("read-only")) {
            // The state home is locked as well, so the fallback cannot create its subfolder.
            QVERIFY(QFile::setPermissions(folders.sProgram, QFile::ReadOwner | QFile::ExeOwner));
            QVERIFY(QFile::setPermissions(folders.sStateHome, QFile::ReadOwner | QFile::ExeOwner));
        }
        ModesHold::CInThisThread modes;
        bStarted = pPlatform->Init(nullptr);
        // A start that did succeed is ended here, so the singleton is stopped before the check
        // below fails the row.
        if (bStarted)
            pPlatform->DeInit();
    }
    // Write access goes back on both folders whatever the row was, so the tree can be removed.
    for (const QString& sFolder : {folders.sProgram, folders.sStateHome})
        QFile::setPermissions(sFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!bStarted);
    // Read as UTF-8 so the non-ASCII and markup rows compare character for character.
    QCOMPARE(QString::fromUtf8(pPlatform->StartFailure()), sExpected);
    // A failed start must leave the program folder exactly as it was.
    QCOMPARE(Entries(folders.sProgram), aBefore);
}

std::unique_ptr<QProcess> TestLogFile::StartWriter(const QString& sFolder, const char* pName, int nLines, qint64 iLimit)
{
    auto pProcess = std::make_unique<QProcess>();
    // The child's error output, where log_writer prints a start failure, goes straight to the
    // test's own stderr. Standard output stays readable for "ready".
    pProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    pProcess->start(QCoreApplication::applicationDirPath() + QStringLiteral("/log_writer"),
                    {sFolder, QLatin1String(pName), QString::number(nLines), QString::number(iLimit)});
    if (!pProcess->waitForStarted())
        return nullptr;
    // Data can arrive in pieces, so this waits until a whole line is buffered. Each wait is up to
    // 30 s.
    while (!pProcess->canReadLine())
        if (!pProcess->waitForReadyRead(30000))
            return nullptr;
    if (pProcess->readLine() != "ready\n")
        return nullptr;
    return pProcess;
}

// Two copies writing to one log at the same time keep it within its bound together, and
// one's moving it aside never throws away what the other moved aside.
void TestLogFile::twoCopiesShareOneBound()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // With about 95 bytes a line, one file holds about 85 lines. The 3000 lines of both copies
    // move the log aside about 35 times while they race.
    const qint64 iLimit = 8192;
    const int nLines = 1500;
    auto pA = StartWriter(dir.path(), "A", nLines, iLimit);
    auto pB = StartWriter(dir.path(), "B", nLines, iLimit);
    QVERIFY(pA && pB);
    // Both told at once (a write waits in the process object until it is sent).
    pA->write("go\n");
    pB->write("go\n");
    QVERIFY(pA->waitForBytesWritten() && pB->waitForBytesWritten());
    for (QProcess* pProcess : {pA.get(), pB.get()}) {
        QVERIFY(pProcess->waitForFinished(60000));
        QCOMPARE(pProcess->exitStatus(), QProcess::NormalExit);
        QCOMPARE(pProcess->exitCode(), 0);
    }
    const QString sLog = dir.filePath(QStringLiteral("Vexa.log"));
    const QString sOlder = dir.filePath(QStringLiteral("Vexa.log.old"));
    QVERIFY2(QFileInfo(sLog).size() <= iLimit, qPrintable(QString::number(QFileInfo(sLog).size())));
    QVERIFY2(QFileInfo(sOlder).size() <= iLimit, qPrintable(QString::number(QFileInfo(sOlder).size())));
    // What was moved aside is a whole log, not one moved again before it filled.
    QVERIFY2(QFileInfo(sOlder).size() > iLimit - 200, qPrintable(QString::number(QFileInfo(sOlder).size())));
    const QStringList aLog = Lines(sLog);
    const QStringList aOlder = Lines(sOlder);
    QCOMPARE(Body(aLog.value(0)), QStringLiteral("Earlier lines are in Vexa.log.old"));
    // There must be exactly one pointer line, the first one. Two copies must not each add their
    // own note.
    QCOMPARE(aLog.filter(QStringLiteral("Earlier lines are in")).size(), 1);
    // No line lost between the two files: each copy's lines there run on without a gap to its last.
    const QStringList aBoth = aOlder + aLog;
    for (const char* pName : {"A", "B"}) {
        // Matches only one copy's numbered fill lines. The "first" and "last" lines, the pointer
        // and the other copy's lines are skipped.
        const QRegularExpression line(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d %1 (\\d+) x+$").arg(QLatin1String(pName)));
        QList<int> aNumbers;
        for (const QString& sLine : aBoth) {
            const QRegularExpressionMatch match = line.match(sLine);
            if (match.hasMatch())
                aNumbers << match.captured(1).toInt();
        }
        // Only the tail of each copy's numbers survives in the two files, for example 1420 to
        // 1499, but within it every number must follow the one before.
        for (int i = 1; i < aNumbers.size(); ++i)
            QVERIFY2(aNumbers.at(i) == aNumbers.at(i - 1) + 1, qPrintable(QStringLiteral("%1: %2 after %3")
                .arg(QLatin1String(pName)).arg(aNumbers.at(i)).arg(aNumbers.at(i - 1))));
        // The check runs only if lines of this copy remain. It requires the run to end at nLines -
        // 1, so the copy's tail was not cut off.
        if (!aNumbers.isEmpty())
            QCOMPARE(aNumbers.last(), nLines - 1);
    }
}

// A copy started while another runs adds to the log rather than emptying it; the first start
// after both have ended empties it again.
void TestLogFile::aStartKeepsARunningCopysLines()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sLog = dir.filePath(QStringLiteral("Vexa.log"));
    const QString sOlder = dir.filePath(QStringLiteral("Vexa.log.old"));
    // Plants a log and an older file from an earlier run, one line each.
    for (const QString& sPath : {sLog, sOlder}) {
        QFile file(sPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("12:00:00 a line of an earlier run\n");
    }
    // With zero lines, A logs its first line and then waits on its input. Its start alone must
    // empty the earlier log and remove the older file.
    auto pA = StartWriter(dir.path(), "A", 0, CPlatform::LOG_LIMIT);
    QVERIFY(pA);
    QVERIFY(!Lines(sLog).join(u'\n').contains(QStringLiteral("an earlier run")));
    QVERIFY(!QFileInfo::exists(sOlder));
    {
        QFile file(sOlder); // as if A had moved its log aside
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("12:00:00 moved aside by A\n");
    }
    // B starts while A is still running and waiting.
    auto pB = StartWriter(dir.path(), "B", 0, CPlatform::LOG_LIMIT);
    QVERIFY(pB);
    // Closing its input makes B's fgets fail, and log_writer goes on anyway, so B logs its last
    // line and ends.
    pB->closeWriteChannel();
    QVERIFY(pB->waitForFinished(60000));
    QCOMPARE(pB->exitCode(), 0);
    // A ends after B, which is why "A last" must come after "B last" below.
    pA->closeWriteChannel();
    QVERIFY(pA->waitForFinished(60000));
    QCOMPARE(pA->exitCode(), 0);
    QStringList aBodies;
    for (const QString& sLine : Lines(sLog))
        aBodies << Body(sLine);
    QVERIFY2(aBodies.contains(QStringLiteral("A first")), qPrintable(aBodies.join(u'\n')));
    QVERIFY(aBodies.contains(QStringLiteral("B first")));
    QVERIFY(aBodies.indexOf(QStringLiteral("A last")) > aBodies.indexOf(QStringLiteral("B last")));
    // Each start logs its own startup line, one for A and one for B.
    QCOMPARE(aBodies.filter(QStringLiteral("Lobby system started.")).size(), 2);
    // Only B's start found another copy writing, so the shared-log note appears once.
    QCOMPARE(aBodies.filter(QStringLiteral("Another copy of the program writes to this log as well")).size(), 1);
    // B's start must leave the older file A made exactly as it was.
    QCOMPARE(Lines(sOlder), QStringList{QStringLiteral("12:00:00 moved aside by A")});

    // C starts when no copy runs, so the log is emptied to C's three lines and the older file is
    // removed.
    auto pC = StartWriter(dir.path(), "C", 0, CPlatform::LOG_LIMIT);
    QVERIFY(pC);
    pC->closeWriteChannel();
    QVERIFY(pC->waitForFinished(60000));
    aBodies.clear();
    for (const QString& sLine : Lines(sLog))
        aBodies << Body(sLine);
    QCOMPARE(aBodies, (QStringList{"Lobby system started. (version=0.106)", "C first", "C last"}));
    QVERIFY(!QFileInfo::exists(sOlder));
}

QTEST_GUILESS_MAIN(TestLogFile)
#include "tst_logfile.moc"
