#pragma once
#include <QMap>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class CStoreWriter;
class IPlatform;
class QSettings;

// The user's settings file as the program reads and writes it. Writes made together reach
// the file together: they wait until the event loop turns, and then go to a writer of
// their own, away from the windows' thread, as one whole file that takes the old one's
// place only once it is on the disk, read back whole. While the writer is at it, further
// writes wait and go as one write after it. Reads see a value as soon as it is set, whether
// or not it has reached the file. Copies of the program may share the file: a write puts
// this copy's own changes over the file as another copy left it, so neither loses the
// other's. Only a file is read: a pipe, a device or a socket in its place is left as it is.
class CSettingsStore {
public:
    explicit CSettingsStore(IPlatform* pLog);
    ~CSettingsStore();

    // The value under "group/key", or an invalid one.
    QVariant Value(QLatin1StringView path);
    void SetValue(const QString& sPath, const QString& sValue);
    // Writes what waits and waits for the writer; false when not everything written reached
    // the file (it waits on for the next write).
    bool Flush();
    // Whether a write runs, or has ended and is not taken in yet (the event loop takes it).
    bool IsWriting() const;
    // Flushes and lets go of the file; the next read opens it again.
    void Close();

    // Both are called on the thread the store is used on, the failure once for each run of
    // failed writes (a write that gets through ends the run).
    void SetFailureHandler(std::function<void(const QString&)> handler) { m_failureHandler = std::move(handler); }
    void SetUnreadableHandler(std::function<void(const QString&, const QString&)> handler)
    {
        m_unreadableHandler = std::move(handler);
    }

    // How many copies of unreadable files are kept beside the store's file.
    static constexpr int KEPT_COPIES = 3;

private:
    void Store();
    void Open();
    QString KeepUnreadable(const QString& sFile, bool* pMade);
    void TellUnreadable(const QString& sFile, const QString& sKept);
    void QueueFlush();
    void WriteSoon();
    void FollowPlace();
    void StartWrite();
    enum ECollected { NONE, WRITTEN, FAILED };
    ECollected Collect(bool bWait);
    void FinishWrites(bool bFollowPlace);

    IPlatform* m_pLog;
    // The settings object that reads go through, for the names it was opened with; none
    // when the file is not one.
    std::unique_ptr<QSettings> m_pStore;
    bool m_bOpen = false;
    // The file that writes go to (without the links that lead from it).
    QString m_sFile;
    QString m_sOrganization;
    QString m_sApplication;
    // The file could be neither read nor set aside: the store starts from nothing.
    bool m_bFromDefaults = false;
    // Written and not yet handed to the writer, by "group/key".
    QMap<QString, QString> m_pending;
    // With the writer and not yet known to have reached the file.
    QMap<QString, QString> m_writing;
    std::unique_ptr<CStoreWriter> m_pWriter;
    // Writes came while the writer was busy: they go once it is done.
    bool m_bWriteAgain = false;
    // The application whose event loop is to flush the waiting writes.
    QPointer<QObject> m_pFlushQueuedOn;
    // The application whose end waits for a running write (a suite may end without the
    // platform's DeInit, and Qt's own parts go with the application).
    QPointer<QObject> m_pEndWaitsOn;
    bool m_bFailing = false;
    // What stands in the file's place is not a file: the user heard that it is not written.
    QString m_sNotAFile;
    std::function<void(const QString&)> m_failureHandler;
    std::function<void(const QString&, const QString&)> m_unreadableHandler;
};
