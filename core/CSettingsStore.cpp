#include "CSettingsStore.h"
#include "IPlatform.h"
#include "IniText.h"
#include "StoredFile.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QFile::Permissions OWNER_ONLY = QFile::ReadOwner | QFile::WriteOwner;
const QLatin1StringView STAMP_FORMAT("yyyyMMdd-HHmmss");
const QByteArray BYTE_ORDER_MARK("\xef\xbb\xbf");

QString CopyPrefix(const QString& sFile)
{
    return sFile + QStringLiteral(".unreadable-");
}

// Copies of unreadable files kept beside sFile, the newest first: their names carry the
// time ("stamp", or "stamp-N" for the Nth of one second).
QStringList KeptCopies(const QString& sFile)
{
    const QFileInfo info(sFile);
    const QString sPrefix = info.fileName() + QStringLiteral(".unreadable-");
    QStringList aNames = info.absoluteDir().entryList({sPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
    const auto order = [&sPrefix](const QString& sName) {
        const QString sStamp = sName.mid(sPrefix.size(), STAMP_FORMAT.size());
        const int iNumber = sName.size() > sPrefix.size() + STAMP_FORMAT.size() + 1
                                ? sName.mid(sPrefix.size() + STAMP_FORMAT.size() + 1).toInt()
                                : 1;
        return std::make_pair(sStamp, iNumber);
    };
    std::sort(aNames.begin(), aNames.end(), [&order](const QString& a, const QString& b) { return order(a) > order(b); });
    QStringList aPaths;
    for (const QString& sName : std::as_const(aNames))
        aPaths << info.absoluteDir().filePath(sName);
    return aPaths;
}

// Copies of the program that share the settings file write it one at a time, each over
// what the one before left. The lock is the system's (flock) on a hidden file beside the
// settings, so a copy that dies lets go of it; a folder that takes no new file is locked
// itself. A file system without locks is written as before, unlocked.
class CFileLock {
public:
    enum EState { HELD, BUSY, NONE };

    CFileLock(const QString& sFile, int iWaitMs)
    {
        const QFileInfo info(sFile);
        const QByteArray aLock = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".lock"));
        // Never waits at the opening: a pipe in the lock's place would hold a read-only open.
        m_fd = ::open(aLock.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (m_fd < 0)
            m_fd = ::open(aLock.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0)
            m_fd = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0)
            return;
        QElapsedTimer waited;
        waited.start();
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK || waited.elapsed() >= iWaitMs) {
                m_eState = errno == EWOULDBLOCK ? BUSY : NONE;
                ::close(m_fd);
                m_fd = -1;
                return;
            }
            QThread::msleep(5);
        }
        m_eState = HELD;
    }
    ~CFileLock() { Release(); }
    void Release()
    {
        if (m_fd >= 0)
            ::close(m_fd); // lets go of the lock
        m_fd = -1;
    }
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;

    EState State() const { return m_eState; }

private:
    int m_fd = -1;
    EState m_eState = NONE;
};

// Another copy's write of a large file takes well under a second; one that holds the
// lock far longer is stuck, and this write waits for the next try.
const int LOCK_WAIT_MS = 5000;

// What writes cut short left beside the settings file, or beside where its link leads.
QStringList Leftovers(const QString& sFile)
{
    const QString sTarget = StoredFile::Target(sFile);
    QStringList aPaths = StoredFile::Leftovers(sTarget);
    if (sTarget != sFile)
        aPaths += StoredFile::Leftovers(sFile);
    return aPaths;
}

// Only while the lock is held: then no other copy's write is running, and none is ours.
void RemoveLeftovers(const QString& sFile)
{
    for (const QString& sPath : Leftovers(sFile))
        QFile::remove(sPath);
}

QByteArray Content(const QString& sFile, bool* pRead)
{
    QFile file(sFile);
    *pRead = file.open(QIODevice::ReadOnly);
    return *pRead ? file.readAll() : QByteArray();
}

// The folder Qt keeps settings files of the scope in, as the application's settings
// object would name it, learnt from an object of a name no program has: the files such an
// object opens are not there.
QString SettingsFolder(QSettings::Scope scope)
{
    const QString sNone = QStringLiteral(".kavoria-no-such-settings");
    const QSettings none(QSettings::defaultFormat(), scope, sNone, sNone);
    return QFileInfo(QFileInfo(none.fileName()).path()).path();
}

// The files the application's settings object reads, the user's own first, then those it
// falls back on; named without opening any of them.
QStringList SettingsFiles(const QString& sOrganization, const QString& sApplication, bool bFallbacks)
{
    const QString sOrg = sOrganization.isEmpty() ? QStringLiteral("Unknown Organization") : sOrganization;
    const QString sUser = SettingsFolder(QSettings::UserScope) + QLatin1Char('/');
    QStringList aFiles;
    if (!sApplication.isEmpty())
        aFiles << sUser + sOrg + QLatin1Char('/') + sApplication + QStringLiteral(".conf");
    aFiles << sUser + sOrg + QStringLiteral(".conf");
    if (bFallbacks) {
        const QString sSystem = SettingsFolder(QSettings::SystemScope) + QLatin1Char('/');
        if (!sApplication.isEmpty())
            aFiles << sSystem + sOrg + QLatin1Char('/') + sApplication + QStringLiteral(".conf");
        aFiles << sSystem + sOrg + QStringLiteral(".conf");
    }
    return aFiles;
}

// Whether Qt may open sPath: a file, a folder (it reads nothing of one), or nothing there.
// It would wait on a pipe for ever, and read a device without end.
bool MayOpen(const QString& sPath)
{
    struct stat st;
    return ::stat(QFile::encodeName(sPath).constData(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode);
}

// An editor may begin the file with a byte-order mark. Qt reads the keys after it but takes
// the mark for a broken line: the file is whole when what follows the mark reads without a
// fault, as Qt reads the file. What follows is read from a private file of a new name (Qt
// reads a name it knows again only when its time changed), beside the file as a write's
// new file is, or elsewhere when its folder takes none.
bool ReadsPastMark(const QString& sFile)
{
    bool bRead = false;
    const QByteArray aContent = Content(sFile, &bRead);
    if (!bRead || !aContent.startsWith(BYTE_ORDER_MARK))
        return false;
    const QFileInfo target(StoredFile::Target(sFile));
    QTemporaryFile beside(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".new-XXXXXX"));
    QTemporaryFile elsewhere;
    QTemporaryFile* pRest = beside.open() ? &beside : elsewhere.open() ? &elsewhere : nullptr;
    const QByteArray aRest = aContent.mid(BYTE_ORDER_MARK.size());
    if (!pRest || pRest->write(aRest) != aRest.size() || !pRest->flush())
        return false;
    const QSettings rest(pRest->fileName(), QSettings::IniFormat);
    const QSettings own(sFile, QSettings::IniFormat);
    const QStringList aKeys = rest.allKeys();
    if (rest.status() != QSettings::NoError || own.allKeys() != aKeys)
        return false;
    return std::all_of(aKeys.cbegin(), aKeys.cend(), [&](const QString& sKey) { return own.value(sKey) == rest.value(sKey); });
}

} // namespace

CSettingsStore::CSettingsStore(IPlatform* pLog) : m_pLog(pLog)
{
}

CSettingsStore::~CSettingsStore() = default;

// The chat reads two switches for every line, so reads go through one settings object
// kept open rather than a new one, or several, per call (each opening looks at the
// files again). It sees what other settings objects of the process write too: the
// objects of one file share its contents.
void CSettingsStore::Store()
{
    const QString sOrganization = QCoreApplication::organizationName();
    const QString sApplication = QCoreApplication::applicationName();
    if (m_bOpen && sOrganization == m_sOrganization && sApplication == m_sApplication)
        return;
    // What waits belongs to the file it was written for.
    if (m_bOpen)
        FlushTo(m_sFile);
    m_pending.clear();
    m_sOrganization = sOrganization;
    m_sApplication = sApplication;
    Open();
}

// Qt reads a file it cannot parse as far as it can, and its next write replaces the file
// with that: the file goes aside under a name of its own first, the store starts empty
// (the defaults), and the user is told once. What is not a file at all is never opened.
void CSettingsStore::Open()
{
    m_bOpen = true;
    m_bFromDefaults = false;
    m_sNotAFile.clear();
    m_pStore.reset();
    const QStringList aFiles = SettingsFiles(m_sOrganization, m_sApplication, true);
    m_sFile = aFiles.first();
    const QString& sFile = m_sFile;
    if (!MayOpen(sFile)) {
        // Left as it is: the store starts from the defaults, and a write that would replace
        // it cannot; the user hears of both at once.
        m_bFromDefaults = true;
        m_sNotAFile = sFile;
        TellUnreadable(sFile, sFile);
        return;
    }
    // The files it falls back on are left out when one of them is not a file.
    QStringList aNotFiles = aFiles;
    aNotFiles.removeIf(MayOpen);
    const auto reader = [&aNotFiles, &sFile] {
        return aNotFiles.isEmpty() ? std::make_unique<QSettings>() : std::make_unique<QSettings>(sFile, QSettings::IniFormat);
    };
    for (const QString& sNotFile : std::as_const(aNotFiles))
        m_pLog->Log("Settings in %s not read: it is not a file", QFile::encodeName(sNotFile).constData());
    m_pStore = reader();
    m_pStore->allKeys(); // parses every group: a broken one shows in status()
    // A fallback's file is not the user's.
    const bool bBroken = m_pStore->status() == QSettings::FormatError && QFileInfo(sFile).isFile() && !ReadsPastMark(sFile);
    // What a write cut short left goes, unless another copy's write runs now (it may be
    // that copy's own). A broken file is set aside while no other copy writes the file.
    if (!bBroken && Leftovers(sFile).isEmpty())
        return;
    CFileLock lock(sFile, bBroken ? LOCK_WAIT_MS : 0);
    if (lock.State() == CFileLock::HELD)
        RemoveLeftovers(sFile);
    if (!bBroken)
        return;
    bool bMade = false;
    const QString sKept = KeepUnreadable(sFile, &bMade);
    if (bMade) {
        // The new copy is read on its own: the objects of one file share what Qt read before,
        // and the file may have been mended since.
        QSettings copy(sKept, QSettings::IniFormat);
        copy.allKeys();
        if (copy.status() != QSettings::FormatError) {
            QFile::remove(sKept);
            return;
        }
    }
    // Older copies go, the newest few stay; never the one this start keeps.
    const QStringList aCopies = KeptCopies(sFile);
    int nLeft = sKept.isEmpty() ? 0 : 1;
    for (const QString& sCopy : aCopies) {
        if (sCopy == sKept)
            continue;
        if (nLeft < KEPT_COPIES)
            ++nLeft;
        else
            QFile::remove(sCopy);
    }
    // A link stays, its target emptied.
    const bool bLink = QFileInfo(sFile).isSymLink();
    if (!sKept.isEmpty() && (bLink ? StoredFile::WriteWhole(sFile, QByteArray(), OWNER_ONLY) : QFile::remove(sFile))) {
        m_pStore = reader();
    } else {
        // Left where it is (its folder takes no deletion, or it could not be copied): the
        // store forgets what it read and never writes it back; a write that would replace
        // the file cannot, and says so.
        m_bFromDefaults = true;
    }
    lock.Release(); // the user may take his time over the notice
    TellUnreadable(sFile, sKept);
}

// The log and the user hear of it; sKept is the file itself when it was left as it is.
void CSettingsStore::TellUnreadable(const QString& sFile, const QString& sKept)
{
    if (sKept == sFile)
        m_pLog->Log("Settings could not be read from %s and are not written there: it is not a file, and was left as it is",
                    QFile::encodeName(sFile).constData());
    else
        m_pLog->Log("Settings could not be read from %s; %s%s", QFile::encodeName(sFile).constData(),
                    sKept.isEmpty() ? "not kept" : "kept as ", QFile::encodeName(sKept).constData());
    if (m_unreadableHandler)
        m_unreadableHandler(sFile, sKept);
}

// A copy of the unreadable sFile under a name of its own, or a kept copy that already holds
// the same bytes (a file that could not be set aside at an earlier start); nothing when no
// copy could be made.
QString CSettingsStore::KeepUnreadable(const QString& sFile, bool* pMade)
{
    bool bRead = false;
    const QByteArray aContent = Content(sFile, &bRead);
    if (!bRead)
        return QString();
    for (const QString& sCopy : KeptCopies(sFile))
        if (StoredFile::Holds(sCopy, aContent))
            return sCopy;
    const QString sStem = CopyPrefix(sFile) + QDateTime::currentDateTime().toString(STAMP_FORMAT);
    for (int i = 1; i < 100; ++i) {
        const QString sName = i == 1 ? sStem : sStem + QLatin1Char('-') + QString::number(i);
        if (QFileInfo::exists(sName))
            continue;
        *pMade = StoredFile::WriteWhole(sName, aContent, OWNER_ONLY);
        return *pMade ? sName : QString();
    }
    return QString();
}

QVariant CSettingsStore::Value(QLatin1StringView path)
{
    Store();
    if (!m_pending.isEmpty()) {
        const auto it = m_pending.constFind(QString(path));
        if (it != m_pending.constEnd())
            return QVariant(it.value());
    }
    return m_bFromDefaults || !m_pStore ? QVariant() : m_pStore->value(path);
}

void CSettingsStore::SetValue(const QString& sPath, const QString& sValue)
{
    Store(); // a file that cannot be read is set aside before a write replaces it
    m_pending.insert(sPath, sValue);
    QueueFlush();
}

// Once per turn of the event loop; without one (before the application, after it) each
// write goes out at once.
void CSettingsStore::QueueFlush()
{
    QCoreApplication* pApp = QCoreApplication::instance();
    if (!pApp) {
        Flush();
        return;
    }
    if (m_pFlushQueuedOn == pApp)
        return;
    m_pFlushQueuedOn = pApp;
    QMetaObject::invokeMethod(pApp, [this] {
        m_pFlushQueuedOn.clear();
        Flush();
    }, Qt::QueuedConnection);
}

bool CSettingsStore::Flush()
{
    if (m_pending.isEmpty() || !m_bOpen)
        return true;
    if (SettingsFiles(m_sOrganization, m_sApplication, false).first() != m_sFile) {
        // The store was given another place (QSettings::setPath): the writes go there, and
        // a file there that cannot be read is set aside first.
        const QMap<QString, QString> pending = m_pending;
        Open();
        m_pending = pending;
    }
    return FlushTo(m_sFile);
}

bool CSettingsStore::FlushTo(const QString& sFile)
{
    if (m_pending.isEmpty())
        return true;
    if (!WriteFile(sFile)) {
        // The session goes on showing the values; the next start would not have them.
        if (!m_bFailing) {
            m_bFailing = true;
            m_pLog->Log("Settings could not be written to %s", QFile::encodeName(sFile).constData());
            if (m_failureHandler && sFile != m_sNotAFile)
                m_failureHandler(sFile);
        }
        return false;
    }
    m_bFailing = false;
    m_bFromDefaults = false;
    m_pending.clear();
    if (m_pStore)
        m_pStore->sync(); // reads the new file in
    return true;
}

void CSettingsStore::Close()
{
    Flush();
    m_pending.clear();
    m_pStore.reset();
    m_bOpen = false;
    m_pFlushQueuedOn.clear();
}

// The whole store with what waits, written into a file beside sFile (or beside where its
// link leads), and put in its place once it reads back whole, as Qt reads it. Another copy
// of the program may have written the file since this one read it: under the lock, what
// waits goes over the file as it is now, so each copy's writes win for their own keys and
// none of the other's are lost.
bool CSettingsStore::WriteFile(const QString& sFile)
{
    if (!QDir().mkpath(QFileInfo(sFile).absolutePath()))
        return false;
    const CFileLock lock(sFile, LOCK_WAIT_MS);
    if (lock.State() == CFileLock::BUSY) {
        m_pLog->Log("Settings file %s stayed locked by another copy", QFile::encodeName(sFile).constData());
        return false;
    }
    if (lock.State() == CFileLock::HELD)
        RemoveLeftovers(sFile);
    const QString sTarget = StoredFile::Target(sFile);
    // Only a file is read and replaced: a pipe or a device in its place is the user's.
    struct stat st;
    if (::stat(QFile::encodeName(sTarget).constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return false;
    QMap<QString, QVariant> values;
    if (!m_bFromDefaults) {
        // The file's own keys, without those the store reads from the fallback files.
        // The object shares what the store read of the file, and reads it again when
        // another copy changed it.
        const QSettings own(sFile, QSettings::IniFormat);
        for (const QString& sKey : own.allKeys())
            values.insert(sKey, own.value(sKey));
    }
    for (auto it = m_pending.constBegin(); it != m_pending.constEnd(); ++it)
        values.insert(it.key(), it.value());
    QString sNew;
    QByteArray aText;
    // Text values (all the program writes) are written directly, which is several times
    // faster than through Qt; anything else, or a text Qt would read otherwise, by Qt.
    if (IniText(values, &aText)) {
        sNew = StoredFile::WrittenBeside(sTarget, aText);
        if (sNew.isEmpty())
            return false;
        if (!ReadsBackAs(sNew, values)) {
            QFile::remove(sNew);
            sNew.clear();
        }
    }
    if (sNew.isEmpty())
        sNew = WrittenByQt(sTarget, values);
    if (sNew.isEmpty())
        return false;
    // Qt reads the file in again only when its size or time changed (to the millisecond):
    // each file is later than the one it replaces, so every copy sees the change.
    const QFileInfo old(sTarget);
    if (old.exists()) {
        const QDateTime oldTime = old.lastModified();
        QFile file(sNew);
        if (QFileInfo(sNew).lastModified() <= oldTime && file.open(QIODevice::ReadWrite))
            file.setFileTime(oldTime.addMSecs(1), QFileDevice::FileModificationTime);
    }
    return StoredFile::Replace(sNew, sTarget, OWNER_ONLY);
}

// values written by Qt into a file beside sFile, on the disk and read back whole; its path,
// or nothing.
QString CSettingsStore::WrittenByQt(const QString& sFile, const QMap<QString, QVariant>& values)
{
    const QString sNew = StoredFile::NewFileBeside(sFile);
    if (sNew.isEmpty())
        return QString();
    bool bWritten = false;
    {
        QSettings written(sNew, QSettings::IniFormat);
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            written.setValue(it.key(), it.value());
        written.sync();
        bWritten = written.status() == QSettings::NoError;
    }
    if (!bWritten || !StoredFile::Sync(sNew) || !ReadsBackAs(sNew, values)) {
        QFile::remove(sNew);
        return QString();
    }
    return sNew;
}

// Whether the file sWritten holds exactly values, as Qt reads it from the disk. Read under
// another name (a link), since Qt's objects of one name share what it wrote.
bool CSettingsStore::ReadsBackAs(const QString& sWritten, const QMap<QString, QVariant>& values)
{
    const QString sCheck = sWritten + QStringLiteral("-check");
    const QByteArray aCheck = QFile::encodeName(sCheck);
    // A file system without links gets a copy.
    if (::link(QFile::encodeName(sWritten).constData(), aCheck.constData()) != 0 && !QFile::copy(sWritten, sCheck))
        return false;
    bool bSame = false;
    {
        QSettings read(sCheck, QSettings::IniFormat);
        const QStringList aKeys = read.allKeys();
        bSame = read.status() == QSettings::NoError && aKeys.size() == values.size();
        for (auto it = values.constBegin(); bSame && it != values.constEnd(); ++it)
            bSame = read.value(it.key()) == it.value();
    }
    ::unlink(aCheck.constData());
    return bSame;
}
