#include "CSettingsStore.h"
#include "CFileLock.h"
#include "CStoreWriter.h"
#include "IPlatform.h"
#include "StoredFile.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>
#include <algorithm>
#include <sys/stat.h>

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

// A write that still runs ends first.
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
        FinishWrites(false);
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
    if (!bBroken && CStoreWriter::Leftovers(sFile).isEmpty())
        return;
    CFileLock lock(sFile, bBroken ? CFileLock::WAIT_MS : 0);
    if (lock.State() == CFileLock::HELD)
        CStoreWriter::RemoveLeftovers(sFile);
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
    if (!m_pending.isEmpty() || !m_writing.isEmpty()) {
        const QString sPath(path);
        auto it = m_pending.constFind(sPath);
        if (it != m_pending.constEnd())
            return QVariant(it.value());
        it = m_writing.constFind(sPath);
        if (it != m_writing.constEnd())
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
        WriteSoon();
    }, Qt::QueuedConnection);
}

// What waits goes to the writer, or, while it is busy, once it is done.
void CSettingsStore::WriteSoon()
{
    if (!m_bOpen)
        return;
    Collect(false);
    if (IsWriting()) {
        m_bWriteAgain = true;
        return;
    }
    FollowPlace();
    StartWrite();
}

bool CSettingsStore::Flush()
{
    if (!m_bOpen)
        return m_pending.isEmpty();
    FinishWrites(true);
    return m_pending.isEmpty();
}

bool CSettingsStore::IsWriting() const
{
    return m_pWriter && m_pWriter->IsBusy();
}

// The store was given another place (QSettings::setPath): the writes go there, and a file
// there that cannot be read is set aside first. Only while the writer is idle.
void CSettingsStore::FollowPlace()
{
    if (m_pending.isEmpty() || SettingsFiles(m_sOrganization, m_sApplication, false).first() == m_sFile)
        return;
    const QMap<QString, QString> pending = std::move(m_pending);
    Open();
    m_pending = pending;
}

// The writer takes what waits; from then on, what is set waits for the next write.
void CSettingsStore::StartWrite()
{
    if (m_pending.isEmpty())
        return;
    if (IsWriting()) {
        m_bWriteAgain = true;
        return;
    }
    if (!m_pWriter) {
        // Made on the thread the store is used on, which its results come back to.
        m_pWriter = std::make_unique<CStoreWriter>();
        QObject::connect(m_pWriter.get(), &CStoreWriter::Done, m_pWriter.get(), [this] { Collect(false); });
    }
    QCoreApplication* pApp = QCoreApplication::instance();
    if (pApp && m_pEndWaitsOn != pApp) {
        m_pEndWaitsOn = pApp;
        QObject::connect(pApp, &QObject::destroyed, m_pWriter.get(), [this] { m_pWriter->Wait(); });
    }
    m_writing = std::move(m_pending);
    m_pending.clear();
    m_pWriter->Start({m_sFile, m_bFromDefaults, m_writing});
}

// Takes in the writer's result once it has ended, waiting for it when bWait; a write that
// did not reach the file leaves its values waiting, and the user hears of the first of a
// run. Writes that came meanwhile go next, as one.
CSettingsStore::ECollected CSettingsStore::Collect(bool bWait)
{
    CStoreWriter::SResult result;
    if (!m_pWriter || !m_pWriter->Take(bWait, &result))
        return NONE;
    for (const QString& sLine : std::as_const(result.aLog))
        m_pLog->Log("%s", sLine.toLocal8Bit().constData());
    // After a failure, only new writes try again: a full disk is not tried over and over.
    const bool bAgain = result.bWritten ? !m_pending.isEmpty() : m_bWriteAgain;
    m_bWriteAgain = false;
    bool bTell = false;
    if (result.bWritten) {
        m_bFailing = false;
        m_bFromDefaults = false;
    } else {
        for (auto it = m_writing.constBegin(); it != m_writing.constEnd(); ++it)
            if (!m_pending.contains(it.key()))
                m_pending.insert(it.key(), it.value());
        // The session goes on showing the values; the next start would not have them.
        bTell = !m_bFailing;
        m_bFailing = true;
        if (bTell)
            m_pLog->Log("Settings could not be written to %s", QFile::encodeName(m_sFile).constData());
    }
    m_writing.clear();
    if (bAgain)
        StartWrite();
    if (bTell && m_failureHandler && m_sFile != m_sNotAFile)
        m_failureHandler(m_sFile);
    return result.bWritten ? WRITTEN : FAILED;
}

// Waits for the writer, and hands it what waits, until everything is written or a write
// did not get through; values that have just failed are not tried again at once.
void CSettingsStore::FinishWrites(bool bFollowPlace)
{
    bool bTry = true;
    while (IsWriting()) {
        const bool bNew = !m_pending.isEmpty();
        if (Collect(true) == FAILED && !IsWriting())
            bTry = bNew;
    }
    if (m_pending.isEmpty() || !bTry)
        return;
    if (bFollowPlace)
        FollowPlace();
    StartWrite();
    while (IsWriting())
        Collect(true);
}

void CSettingsStore::Close()
{
    Flush();
    m_pending.clear();
    m_writing.clear();
    m_pStore.reset();
    m_bOpen = false;
    m_pFlushQueuedOn.clear();
}
