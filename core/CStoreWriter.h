#pragma once
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class QThread;

// The disk work of the settings store, away from the thread the windows run on: one write
// at a time on a thread of its own, under the lock that copies of the program share, over
// the file as it is then (another copy may have written it), written whole and read back
// before it takes the file's place. Done comes on the thread that made the writer.
class CStoreWriter : public QObject {
    Q_OBJECT
public:
    // One write: the file as the store's settings object names it, whether what the file
    // holds is dropped (it could not be read), and the values that go over it.
    struct SJob {
        QString sFile;
        bool bFromDefaults = false;
        QMap<QString, QString> values;
    };
    struct SResult {
        bool bWritten = false;
        QStringList aLog; // lines for the log
    };

    CStoreWriter();
    ~CStoreWriter() override; // waits for a running write

    // A write runs, or has ended and its result is not taken yet.
    bool IsBusy() const { return m_pThread != nullptr; }
    // Only while none is busy.
    void Start(SJob job);
    // The result of the write once it has ended, waited for when bWait; false when none has.
    bool Take(bool bWait, SResult* pResult);
    // Waits for a running write to end; its result waits to be taken.
    void Wait();

    // What writes cut short left beside sFile, or beside where its link leads.
    static QStringList Leftovers(const QString& sFile);
    // Only while the lock is held: then no other copy's write runs, and none is ours.
    static void RemoveLeftovers(const QString& sFile);

signals:
    void Done();

private:
    struct SMemory;
    static bool Write(const SJob& job, SMemory* pMemory, QStringList* pLog);
    static QString WrittenByQt(const QString& sFile, const QMap<QString, QVariant>& values);
    static bool ReadsBackAs(const QString& sWritten, const QMap<QString, QVariant>& values);

    QThread* m_pThread = nullptr;
    // Written by the write's thread, read here once it has ended.
    SResult m_result;
    // The file as the last write left it; the write's thread's alone.
    std::unique_ptr<SMemory> m_pMemory;
};
