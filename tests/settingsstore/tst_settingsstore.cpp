// The settings file as the store meets it and writes it: what is not a file is never opened
// (a start would wait on a pipe for ever), a byte-order mark is read past, and the disk work
// of a write is done by a writer of its own while the windows go on.
#include "CPlatform.h"
#include "StoredFile.h"
#include "../support/LogFileLines.h"
#include "../support/StoreHome.h"
#include "../support/UnwritableStore.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

const char* const START_ARGUMENT = "--settings-start";
const QString NON_ASCII = QStringLiteral("J\u00fcrgen \u674e \U0001F600");
const QString HOSTILE = QStringLiteral("<b>%1</b> & \"q\" 'x' \u202eevil");

QByteArray FileBytes(const QString& sPath)
{
    QFile file(sPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

// Names beside the store's file, but for the lock that copies share.
QStringList Beside(const QString& sFolder)
{
    QStringList aNames = QDir(sFolder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    aNames.removeAll(QStringLiteral(".Kavoria.conf.lock"));
    return aNames;
}

// The lock another copy takes while it writes the file; held here, the store's writer waits.
class CHeldLock {
public:
    explicit CHeldLock(const QString& sFolder)
        : m_fd(::open(QFile::encodeName(sFolder + QStringLiteral("/.Kavoria.conf.lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        m_bHeld = m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
    }
    ~CHeldLock() { Release(); }
    CHeldLock(const CHeldLock&) = delete;
    CHeldLock& operator=(const CHeldLock&) = delete;
    bool IsHeld() const { return m_bHeld; }
    void Release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
    bool m_bHeld = false;
};

// Counts the times a file took the place of sName in sFolder (each write of the store is one).
class CReplacements {
public:
    CReplacements(const QString& sFolder, const QString& sName) : m_sName(QFile::encodeName(sName))
    {
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0)
            // Both ends of each move: two like events in a row would be told as one.
            ::inotify_add_watch(m_fd, QFile::encodeName(sFolder).constData(), IN_MOVED_FROM | IN_MOVED_TO);
    }
    ~CReplacements()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CReplacements(const CReplacements&) = delete;
    CReplacements& operator=(const CReplacements&) = delete;
    int Count()
    {
        alignas(inotify_event) char aBuffer[8192];
        ssize_t n;
        while (m_fd >= 0 && (n = ::read(m_fd, aBuffer, sizeof(aBuffer))) > 0) {
            for (char* p = aBuffer; p < aBuffer + n;) {
                const auto* pEvent = reinterpret_cast<const inotify_event*>(p);
                if ((pEvent->mask & IN_MOVED_TO) && pEvent->len > 0 && m_sName == pEvent->name)
                    ++m_iCount;
                p += sizeof(inotify_event) + pEvent->len;
            }
        }
        return m_iCount;
    }

private:
    int m_fd = -1;
    QByteArray m_sName;
    int m_iCount = 0;
};

} // namespace

class TestSettingsStore : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void notAFileIsLeftAsItIs_data();
    void notAFileIsLeftAsItIs();
    void notAFileIsNotReplaced_data();
    void notAFileIsNotReplaced();
    void markIsReadPast_data();
    void markIsReadPast();
    void writeLeavesTheWindowsFree();
    void lastWriteWins();
    void failureToldOnceOnTheWindowsThread_data();
    void failureToldOnceOnTheWindowsThread();
    void exitWaitsForTheWriter();

private:
    void ReopenStore();
    // The store opened anew in a home of dir's that holds one skin line; its file's path, or
    // nothing when it could not be written.
    QString SkinStoreIn(const QTemporaryDir& dir);
    QString Home(const QString& sName) const { return m_dir.filePath(sName); }
    QTemporaryDir m_dir;
    CPlatform* m_pPlatform = nullptr;
};

void TestSettingsStore::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(StoreHome::Enter(m_dir.path()));
    m_pPlatform = CPlatform::Instance();
    QVERIFY(m_pPlatform->Init(nullptr));
}

void TestSettingsStore::cleanupTestCase()
{
    m_pPlatform->DeInit();
}

void TestSettingsStore::cleanup()
{
    m_pPlatform->SetStoreFailureHandler(nullptr);
    m_pPlatform->SetStoreUnreadableHandler(nullptr);
    m_pPlatform->FlushStore();
    UnwritableStore::Restore(m_dir.filePath(QStringLiteral("config")));
    ReopenStore();
}

void TestSettingsStore::ReopenStore()
{
    StoreHome::Reopen(m_pPlatform);
}

QString TestSettingsStore::SkinStoreIn(const QTemporaryDir& dir)
{
    const QString sHome = dir.filePath(QStringLiteral("home"));
    const QString sFile = UnwritableStore::WithContent(sHome, "[User]\nSkin=\"Vivid\"\n");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, sHome);
    ReopenStore();
    return sFile;
}

void TestSettingsStore::notAFileIsLeftAsItIs_data()
{
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("what"); // what stands at home/Kavoria/Kavoria.conf, or beside it
    QTest::newRow("a pipe") << "home" << "pipe";
    QTest::newRow("a link to a pipe") << "home" << "link to a pipe";
    QTest::newRow("a device") << "home" << "device";
    QTest::newRow("a socket") << "home" << "socket";
    QTest::newRow("a pipe, non-ASCII home") << QStringLiteral("Gr\u00fc\u00dfe \u2713 \u8a2d\u5b9a") << "pipe";
    QTest::newRow("a link to a pipe, hostile home") << QStringLiteral("<b>%1 & \"q\" \u202eevil</b>") << "link to a pipe";
    // The settings shared by all the organisation's programs, read beside the user's own.
    QTest::newRow("a pipe for the shared settings") << "home" << "shared pipe";
    QTest::newRow("a pipe for the shared settings, the user's own broken") << "home" << "shared pipe, own broken";
}

// Qt waits for ever on a pipe it opens (and reads a device without end): a start with one
// in the settings file's place goes on from the defaults, the user is told once that it
// could not be read and what is set is not kept, and it is left as it is, neither removed
// nor replaced. Each start runs in a process of its own, so that one that hangs is seen,
// and ended.
void TestSettingsStore::notAFileIsLeftAsItIs()
{
    QFETCH(QString, home);
    QFETCH(QString, what);
    QTemporaryDir dir;
    const QString sHome = dir.filePath(home);
    const QString sFolder = sHome + QStringLiteral("/Kavoria");
    const QString sFile = sFolder + QStringLiteral("/Kavoria.conf");
    QVERIFY(QDir().mkpath(sFolder) && QDir().mkpath(dir.filePath(QStringLiteral("system"))));
    const bool bShared = what.startsWith(QLatin1String("shared pipe"));
    const bool bBroken = what.endsWith(QLatin1String("own broken"));
    // What is not a file, and stays as it is.
    const QByteArray aFile = QFile::encodeName(bShared ? sHome + QStringLiteral("/Kavoria.conf") : sFile);
    const QByteArray aPipe = QFile::encodeName(dir.filePath(QStringLiteral("pipe")));
    int fdSocket = -1;
    if (what == QLatin1String("pipe")) {
        QVERIFY(::mkfifo(aFile.constData(), 0600) == 0);
    } else if (what == QLatin1String("link to a pipe")) {
        QVERIFY(::mkfifo(aPipe.constData(), 0600) == 0);
        QVERIFY(::symlink(aPipe.constData(), aFile.constData()) == 0);
    } else if (what == QLatin1String("device")) {
        // A device of the test's own (a store that replaced it would replace the system's
        // too, as root); a user, who may make none, has a link to the system's, which he
        // could not replace.
        if (::mknod(aFile.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
            if (::geteuid() == 0)
                QSKIP("no device can be made here");
            QVERIFY(::symlink("/dev/null", aFile.constData()) == 0);
        }
    } else if (what == QLatin1String("socket")) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(aFile.size()) < sizeof(address.sun_path));
        qstrcpy(address.sun_path, aFile.constData());
        fdSocket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(fdSocket >= 0 && ::bind(fdSocket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0);
    } else {
        QVERIFY(!UnwritableStore::WithContent(sHome, bBroken ? "[User\nSkin=Vivid\n" : "[User]\nSkin=\"Vivid\"\n").isEmpty());
        QVERIFY(::mkfifo(aFile.constData(), 0600) == 0);
    }
    struct stat before;
    QVERIFY(::lstat(aFile.constData(), &before) == 0);

    QProcess start;
    start.setProcessChannelMode(QProcess::SeparateChannels);
    start.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(START_ARGUMENT), sHome, dir.filePath(QStringLiteral("system"))});
    const bool bEnded = start.waitForFinished(20000);
    if (!bEnded) {
        start.kill();
        start.waitForFinished();
    }
    const QStringList aSaid = QString::fromUtf8(start.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    struct stat after;
    const bool bThere = ::lstat(aFile.constData(), &after) == 0;
    const QStringList aBeside = Beside(sFolder);
    if (fdSocket >= 0)
        ::close(fdSocket);

    QVERIFY2(bEnded, "the start waited on the settings file");
    QCOMPARE(start.exitCode(), 0);
    QVERIFY(bThere);
    QCOMPARE(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
    QCOMPARE(after.st_ino, before.st_ino);
    const QString sNew = QStringLiteral("Night \u00e9 <b>%1</b>");
    if (bShared) {
        QCOMPARE(QSettings(sFile, QSettings::IniFormat).value(QStringLiteral("User/Skin")).toString(), sNew);
        if (!bBroken) {
            QCOMPARE(aSaid, QStringList({QStringLiteral("read\tVivid"), QStringLiteral("flushed\t1")}));
            QCOMPARE(aBeside, QStringList{QStringLiteral("Kavoria.conf")});
            return;
        }
        QCOMPARE(aSaid.size(), 3);
        QVERIFY2(aSaid.at(0).startsWith(QStringLiteral("unreadable\t") + sFile + QLatin1Char('\t') + sFile + QStringLiteral(".unreadable-")),
                 qPrintable(aSaid.at(0)));
        QCOMPARE(aSaid.mid(1), QStringList({QStringLiteral("read\t"), QStringLiteral("flushed\t1")}));
        QCOMPARE(aBeside.size(), 2);
        return;
    }
    // Told once: the box says that what is set now is not kept.
    QCOMPARE(aSaid, QStringList({QStringLiteral("unreadable\t") + sFile + QLatin1Char('\t') + sFile, QStringLiteral("read\t"),
                                 QStringLiteral("flushed\t0")}));
    QCOMPARE(aBeside, QStringList{QStringLiteral("Kavoria.conf")});
    // Where a link leads is left alone too.
    struct stat target;
    QVERIFY(::stat(aFile.constData(), &target) == 0);
    QCOMPARE(target.st_mode & S_IFMT, what == QLatin1String("device") ? mode_t(S_IFCHR)
                                      : what == QLatin1String("socket")         ? mode_t(S_IFSOCK)
                                                                                 : mode_t(S_IFIFO));
}

// A start of the program on the settings in argv[2] (the system's in argv[3]), in a process
// of its own: what it is told, what it reads and whether its write reached the file, a line
// each on its output.
static int RunStart(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Kavoria"));
    QCoreApplication::setApplicationName(QStringLiteral("Kavoria"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromUtf8(argv[2]));
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, QString::fromUtf8(argv[3]));
    CPlatform* pPlatform = CPlatform::Instance();
    QByteArray aSaid;
    pPlatform->SetStoreUnreadableHandler([&aSaid](const QString& sPath, const QString& sKept) {
        aSaid += "unreadable\t" + sPath.toUtf8() + '\t' + sKept.toUtf8() + '\n';
    });
    pPlatform->SetStoreFailureHandler([&aSaid](const QString& sPath) { aSaid += "failed\t" + sPath.toUtf8() + '\n'; });
    QString sSkin;
    pPlatform->GetString("User", "Skin", &sSkin);
    aSaid += "read\t" + sSkin.toUtf8() + '\n';
    pPlatform->SetString("User", "Skin", QStringLiteral("Night \u00e9 <b>%1</b>"));
    const bool bFlushed = pPlatform->FlushStore();
    aSaid += "flushed\t" + QByteArray(bFlushed ? "1" : "0") + '\n';
    std::fwrite(aSaid.constData(), 1, size_t(aSaid.size()), stdout);
    return 0;
}

void TestSettingsStore::notAFileIsNotReplaced_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("link");
    QTest::newRow("a pipe") << "mimeapps.list" << false;
    QTest::newRow("a link to a pipe") << "mimeapps.list" << true;
    QTest::newRow("a link to a pipe, hostile name") << QStringLiteral("<b>%1 & \"q\" \u202e.list") << true;
}

// Every file the program keeps for the user (its desktop entry, the desktop's list of
// handlers) is replaced only when it is a file: a pipe or a device in its place, or where
// its link leads, stays as it was.
void TestSettingsStore::notAFileIsNotReplaced()
{
    QFETCH(QString, name);
    QFETCH(bool, link);
    QTemporaryDir dir;
    const QString sPath = dir.filePath(name);
    const QString sPipe = link ? dir.filePath(QStringLiteral("elsewhere/pipe")) : sPath;
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("elsewhere"))));
    QVERIFY(::mkfifo(QFile::encodeName(sPipe).constData(), 0644) == 0);
    if (link)
        QVERIFY(QFile::link(sPipe, sPath));
    struct stat before;
    QVERIFY(::stat(QFile::encodeName(sPipe).constData(), &before) == 0);
    const bool bWritten = StoredFile::WriteWhole(sPath, "[Default Applications]\nx-scheme-handler/kavo=kavoria.desktop;\n",
                                                 QFile::ReadOwner | QFile::WriteOwner);
    struct stat after;
    QVERIFY(::stat(QFile::encodeName(sPipe).constData(), &after) == 0);
    QVERIFY(!bWritten);
    QVERIFY(S_ISFIFO(after.st_mode));
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(QFileInfo(sPath).isSymLink(), link);
    QCOMPARE(Beside(dir.path()), QStringList{name});
    QCOMPARE(Beside(dir.filePath(QStringLiteral("elsewhere"))), link ? QStringList{QStringLiteral("pipe")} : QStringList());
}

void TestSettingsStore::markIsReadPast_data()
{
    QTest::addColumn<QString>("home");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("whole");
    const QByteArray aMark("\xef\xbb\xbf");
    const QByteArray aUser = "[User]\nusername=\"J\xc3\xbcrgen \xe6\x9d\x8e \xf0\x9f\x98\x80\"\n"
                             "title=\"<b>%1</b> & \\\"q\\\" 'x' \xe2\x80\xae" "evil\"\nSkin=Vivid\n";
    QTest::newRow("a group first") << "home" << aMark + aUser << true;
    QTest::newRow("a comment first") << "home" << aMark + "; written by an editor\n" + aUser << true;
    QTest::newRow("Windows line ends") << "home" << aMark + QByteArray(aUser).replace("\n", "\r\n") << true;
    QTest::newRow("a key at the top") << "home" << aMark + "loose=1\n" + aUser << true;
    QTest::newRow("the mark alone") << "home" << aMark << true;
    QTest::newRow("non-ASCII home") << QStringLiteral("Gr\u00fc\u00dfe \u2713 \u8a2d\u5b9a") << aMark + aUser << true;
    // Past the mark, the file is as broken as without it.
    QTest::newRow("broken past the mark, hostile home") << QStringLiteral("<b>%1 & \"q\" \u202eevil</b>")
                                                        << aMark + "[User\nSkin=Vivid\n" << false;
}

// An editor that begins the file with a byte-order mark: the store reads past it, keeps
// every value, and its next write leaves a file that reads whole.
void TestSettingsStore::markIsReadPast()
{
    QFETCH(QString, home);
    QFETCH(QByteArray, content);
    QFETCH(bool, whole);
    QTemporaryDir dir;
    const QString sFile = UnwritableStore::WithContent(dir.filePath(home), content);
    QVERIFY(!sFile.isEmpty());
    QList<QStringList> aTold;
    QStringList aFailed;
    m_pPlatform->SetStoreUnreadableHandler([&aTold](const QString& sPath, const QString& sKept) { aTold << QStringList{sPath, sKept}; });
    m_pPlatform->SetStoreFailureHandler([&aFailed](const QString& sPath) { aFailed << sPath; });
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(home));
    ReopenStore();
    QString sName;
    QString sTitle;
    m_pPlatform->GetString("User", "username", &sName);
    m_pPlatform->GetString("User", "title", &sTitle);
    m_pPlatform->SetString("User", "View", QStringLiteral("1"));
    QVERIFY(m_pPlatform->FlushStore());
    const QStringList aBeside = Beside(QFileInfo(sFile).path());
    QSettings written(sFile, QSettings::IniFormat);
    const QStringList aKeys = written.allKeys();

    QCOMPARE(aFailed, QStringList());
    QCOMPARE(written.status(), QSettings::NoError);
    QCOMPARE(written.value(QStringLiteral("User/View")).toString(), QStringLiteral("1"));
    if (!whole) {
        QCOMPARE(aTold.size(), 1);
        QCOMPARE(FileBytes(aTold.first().at(1)), content);
        QCOMPARE(aKeys, QStringList{QStringLiteral("User/View")});
        return;
    }
    QCOMPARE(aTold, QList<QStringList>());
    QCOMPARE(aBeside, QStringList{QStringLiteral("Kavoria.conf")});
    if (content.size() == 3) {
        QCOMPARE(aKeys, QStringList{QStringLiteral("User/View")});
        return;
    }
    QCOMPARE(sName, NON_ASCII);
    QCOMPARE(sTitle, HOSTILE);
    QCOMPARE(written.value(QStringLiteral("User/username")).toString(), NON_ASCII);
    QCOMPARE(written.value(QStringLiteral("User/title")).toString(), HOSTILE);
    QCOMPARE(written.value(QStringLiteral("User/Skin")).toString(), QStringLiteral("Vivid"));
    QCOMPARE(aKeys.size(), content.contains("loose=1") ? 5 : 4);
}

// The writer waits while another copy holds the lock: the windows' thread is not held up
// meanwhile, reads see the new value, and the value reaches the file once the lock is free.
void TestSettingsStore::writeLeavesTheWindowsFree()
{
    QTemporaryDir dir;
    const QString sFile = SkinStoreIn(dir);
    QVERIFY(!sFile.isEmpty());
    QStringList aFailed;
    m_pPlatform->SetStoreFailureHandler([&aFailed](const QString& sPath) { aFailed << sPath; });
    CHeldLock lock(QFileInfo(sFile).path());
    QVERIFY(lock.IsHeld());
    QElapsedTimer timer;
    timer.start();
    m_pPlatform->SetString("User", "Skin", HOSTILE);
    QCoreApplication::sendPostedEvents(); // the write goes to the writer
    const qint64 iTurn = timer.elapsed();
    bool bTurned = false;
    QTimer::singleShot(0, [&bTurned] { bTurned = true; });
    QTRY_VERIFY(bTurned);
    const QByteArray aWhileLocked = FileBytes(sFile);
    QString sRead;
    m_pPlatform->GetString("User", "Skin", &sRead);
    const QStringList aFailedWhileLocked = aFailed;
    lock.Release();
    QTRY_COMPARE_WITH_TIMEOUT(QSettings(sFile, QSettings::IniFormat).value(QStringLiteral("User/Skin")).toString(), HOSTILE, 10000);

    QCOMPARE(aFailedWhileLocked, QStringList());
    // The writer would wait for the lock for five seconds.
    QVERIFY2(iTurn < 2500, qPrintable(QString::number(iTurn)));
    QCOMPARE(aWhileLocked, QByteArray("[User]\nSkin=\"Vivid\"\n"));
    QCOMPARE(sRead, HOSTILE);
    QVERIFY(m_pPlatform->FlushStore());
    QCOMPARE(aFailed, QStringList());
}

// Writes made while the writer is at one wait, and go as one write after it: the file ends
// with the last value of each key, and reads see each value as soon as it is set.
void TestSettingsStore::lastWriteWins()
{
    QTemporaryDir dir;
    const QString sFile = SkinStoreIn(dir);
    QVERIFY(!sFile.isEmpty());
    QStringList aFailed;
    m_pPlatform->SetStoreFailureHandler([&aFailed](const QString& sPath) { aFailed << sPath; });
    CReplacements replaced(QFileInfo(sFile).path(), QStringLiteral("Kavoria.conf"));
    CHeldLock lock(QFileInfo(sFile).path());
    QVERIFY(lock.IsHeld());
    QStringList aRead;
    const auto read = [this, &aRead](const char* pKey) {
        QString sValue;
        m_pPlatform->GetString("Order", pKey, &sValue);
        aRead << sValue;
    };
    m_pPlatform->SetString("Order", "k", "1");
    QCoreApplication::sendPostedEvents(); // the first write, waiting for the lock
    read("k");
    m_pPlatform->SetString("Order", "k", "2");
    m_pPlatform->SetString("Order", "name", NON_ASCII);
    QCoreApplication::sendPostedEvents();
    read("k");
    m_pPlatform->SetString("Order", "k", "3");
    m_pPlatform->SetString("Order", "title", HOSTILE);
    QCoreApplication::sendPostedEvents();
    read("k");
    read("name");
    read("title");
    lock.Release();
    QTRY_COMPARE_WITH_TIMEOUT(QSettings(sFile, QSettings::IniFormat).value(QStringLiteral("Order/title")).toString(), HOSTILE, 10000);
    QVERIFY(m_pPlatform->FlushStore());
    const int nLockedWrites = replaced.Count();
    // A burst of writes, the event loop turning now and then.
    for (int i = 0; i < 100; ++i) {
        m_pPlatform->SetInt("Order", "burst", i);
        if (i % 7 == 0)
            QCoreApplication::sendPostedEvents();
    }
    QVERIFY(m_pPlatform->FlushStore());
    QSettings written(sFile, QSettings::IniFormat);

    QCOMPARE(aRead, QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), NON_ASCII, HOSTILE}));
    QCOMPARE(aFailed, QStringList());
    QCOMPARE(written.value(QStringLiteral("Order/k")).toString(), QStringLiteral("3"));
    QCOMPARE(written.value(QStringLiteral("Order/name")).toString(), NON_ASCII);
    QCOMPARE(written.value(QStringLiteral("Order/title")).toString(), HOSTILE);
    QCOMPARE(written.value(QStringLiteral("Order/burst")).toString(), QStringLiteral("99"));
    QCOMPARE(written.value(QStringLiteral("User/Skin")).toString(), QStringLiteral("Vivid"));
    // The first write, then what came while it waited, as one; the burst in no more writes
    // than the event loop's turns.
    QCOMPARE(nLockedWrites, 2);
    const int nBurst = replaced.Count() - nLockedWrites;
    QVERIFY2(nBurst >= 1 && nBurst <= 16, qPrintable(QString::number(nBurst)));
}

void TestSettingsStore::failureToldOnceOnTheWindowsThread_data()
{
    UnwritableStore::AddRows();
}

// A write that does not reach the file is told once, on the windows' thread (the user is
// shown a box there), with the file's path, however many writes fail after it.
void TestSettingsStore::failureToldOnceOnTheWindowsThread()
{
    QFETCH(QString, way);
    QFETCH(QString, home);
    QTemporaryDir dir;
    const QString sFile = UnwritableStore::Make(dir.filePath(home), way);
    ReopenStore();
    QStringList aTold;
    bool bElsewhere = false;
    m_pPlatform->SetStoreFailureHandler([&aTold, &bElsewhere](const QString& sPath) {
        aTold << sPath;
        bElsewhere = bElsewhere || QThread::currentThread() != QCoreApplication::instance()->thread();
    });
    const int nBefore = int(LogFileLines::Read(QStringLiteral("Vexa.log")).size());
    m_pPlatform->SetString("User", "word", HOSTILE);
    QCoreApplication::sendPostedEvents();
    QTRY_COMPARE(aTold.size(), 1);
    for (int i = 0; i < 3; ++i) {
        m_pPlatform->SetInt("User", "number", i);
        QCoreApplication::sendPostedEvents();
        QTRY_VERIFY(!m_pPlatform->IsStoreWriting());
    }
    QVERIFY(!m_pPlatform->FlushStore());
    QString sWord;
    m_pPlatform->GetString("User", "word", &sWord);
    const QStringList aLogged = LogFileLines::Read(QStringLiteral("Vexa.log")).mid(nBefore);
    m_pPlatform->SetStoreFailureHandler(nullptr);
    QFile::setPermissions(dir.filePath(home) + QStringLiteral("/Kavoria"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QCOMPARE(aTold, QStringList{sFile});
    QVERIFY(!bElsewhere);
    QCOMPARE(sWord, HOSTILE); // the session goes on with it
    QCOMPARE(aLogged.filter(QStringLiteral("Settings could not be written to ")).size(), 1);
}

// The program's end (the platform's DeInit) waits for the writer: the write it is at, held
// up by another copy's lock, and what was set after it both reach the file.
void TestSettingsStore::exitWaitsForTheWriter()
{
    QTemporaryDir dir;
    const QString sFile = SkinStoreIn(dir);
    QVERIFY(!sFile.isEmpty());
    CHeldLock lock(QFileInfo(sFile).path());
    QVERIFY(lock.IsHeld());
    m_pPlatform->SetString("End", "first", NON_ASCII);
    QCoreApplication::sendPostedEvents();
    m_pPlatform->SetString("End", "last", HOSTILE);
    std::thread release([&lock] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        lock.Release();
    });
    m_pPlatform->DeInit();
    release.join();
    QSettings written(sFile, QSettings::IniFormat);
    const QString sFirst = written.value(QStringLiteral("End/first")).toString();
    const QString sLast = written.value(QStringLiteral("End/last")).toString();
    QVERIFY(m_pPlatform->Init(nullptr));

    QCOMPARE(sFirst, NON_ASCII);
    QCOMPARE(sLast, HOSTILE);
    QCOMPARE(written.value(QStringLiteral("User/Skin")).toString(), QStringLiteral("Vivid"));
}

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], START_ARGUMENT) == 0)
        return RunStart(argc, argv);
    QCoreApplication app(argc, argv);
    TestSettingsStore test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settingsstore.moc"
