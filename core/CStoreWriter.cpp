#include "CStoreWriter.h"
#include "CFileLock.h"
#include "IniText.h"
#include "StoredFile.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QThread>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QFile::Permissions OWNER_ONLY = QFile::ReadOwner | QFile::WriteOwner;

// A file as the system tells one apart from what replaced it or wrote into it.
struct SFileState {
    dev_t iDevice = 0;
    ino_t iNode = 0;
    off_t iSize = -1;
    timespec modified{};
    timespec changed{};

    static SFileState Of(const QString& sPath)
    {
        struct stat st;
        SFileState state;
        if (::stat(QFile::encodeName(sPath).constData(), &st) == 0)
            state = {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
        return state;
    }
    bool operator==(const SFileState& other) const
    {
        return iSize >= 0 && iDevice == other.iDevice && iNode == other.iNode && iSize == other.iSize
               && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec
               && changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

} // namespace

// What the last write put in the file: while the file is still the one it left, the next
// write need not read it again (for a large store, the longest part of a write).
struct CStoreWriter::SMemory {
    QString sFile;
    SFileState state;
    QMap<QString, QVariant> values;
};

CStoreWriter::CStoreWriter() : m_pMemory(std::make_unique<SMemory>())
{
}

CStoreWriter::~CStoreWriter()
{
    if (m_pThread) {
        m_pThread->wait();
        delete m_pThread;
    }
}

void CStoreWriter::Start(SJob job)
{
    Q_ASSERT(!m_pThread);
    m_result = SResult();
    m_pThread = QThread::create([this, job = std::move(job)] {
        m_result.bWritten = Write(job, m_pMemory.get(), &m_result.aLog);
    });
    connect(m_pThread, &QThread::finished, this, &CStoreWriter::Done);
    m_pThread->start();
}

bool CStoreWriter::Take(bool bWait, SResult* pResult)
{
    if (!m_pThread || (!bWait && !m_pThread->isFinished()))
        return false;
    m_pThread->wait();
    delete m_pThread;
    m_pThread = nullptr;
    *pResult = std::move(m_result);
    return true;
}

void CStoreWriter::Wait()
{
    if (m_pThread)
        m_pThread->wait();
}

QStringList CStoreWriter::Leftovers(const QString& sFile)
{
    const QString sTarget = StoredFile::Target(sFile);
    QStringList aPaths = StoredFile::Leftovers(sTarget);
    if (sTarget != sFile)
        aPaths += StoredFile::Leftovers(sFile);
    return aPaths;
}

void CStoreWriter::RemoveLeftovers(const QString& sFile)
{
    for (const QString& sPath : Leftovers(sFile))
        QFile::remove(sPath);
}

// The whole store with the job's values, written into a file beside the store's file (or
// beside where its link leads), and put in its place once it reads back whole, as Qt reads
// it. Another copy of the program may have written the file since this one read it: under
// the lock, the values go over the file as it is now, so each copy's writes win for their
// own keys and none of the other's are lost.
bool CStoreWriter::Write(const SJob& job, SMemory* pMemory, QStringList* pLog)
{
    const QString& sFile = job.sFile;
    if (!QDir().mkpath(QFileInfo(sFile).absolutePath()))
        return false;
    const CFileLock lock(sFile, CFileLock::WAIT_MS);
    if (lock.State() == CFileLock::BUSY) {
        *pLog << QStringLiteral("Settings file %1 stayed locked by another copy").arg(sFile);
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
    if (!job.bFromDefaults) {
        if (pMemory->sFile == sFile && pMemory->state == SFileState::Of(sTarget)) {
            values = pMemory->values;
        } else {
            // The file's own keys, without those the store reads from the fallback files.
            // The object shares what the store read of the file, and reads it again when
            // another copy changed it.
            const QSettings own(sFile, QSettings::IniFormat);
            for (const QString& sKey : own.allKeys())
                values.insert(sKey, own.value(sKey));
        }
    }
    pMemory->sFile.clear();
    for (auto it = job.values.constBegin(); it != job.values.constEnd(); ++it)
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
    if (!StoredFile::Replace(sNew, sTarget, OWNER_ONLY))
        return false;
    *pMemory = {sFile, SFileState::Of(sTarget), std::move(values)};
    // The store's reads share what Qt read of the file: it reads the new one in here, not
    // on the thread the windows run on.
    const QSettings reread(sFile, QSettings::IniFormat);
    return true;
}

// values written by Qt into a file beside sFile, on the disk and read back whole; its path,
// or nothing.
QString CStoreWriter::WrittenByQt(const QString& sFile, const QMap<QString, QVariant>& values)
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
bool CStoreWriter::ReadsBackAs(const QString& sWritten, const QMap<QString, QVariant>& values)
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
