#pragma once
#include <QMap>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class IPlatform;
class QSettings;

// The user's settings file as the program reads and writes it. Writes made together reach
// the file together: they wait until the event loop turns (or Flush), and then go out as
// one whole file that takes the old one's place only once it is on the disk, read back
// whole. Reads see a value as soon as it is set, whether or not it has reached the file.
// Copies of the program may share the file: a write puts this copy's own changes over the
// file as another copy left it, so neither loses the other's. Only a file is read: a pipe,
// a device or a socket in its place is left as it is.
class CSettingsStore {
public:
    explicit CSettingsStore(IPlatform* pLog);
    ~CSettingsStore();

    // The value under "group/key", or an invalid one.
    QVariant Value(QLatin1StringView path);
    void SetValue(const QString& sPath, const QString& sValue);
    // Writes what waits; false when it could not reach the file (it waits on for the next write).
    bool Flush();
    // Flushes and lets go of the file; the next read opens it again.
    void Close();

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
    bool FlushTo(const QString& sFile);
    bool WriteFile(const QString& sFile);
    static QString WrittenByQt(const QString& sFile, const QMap<QString, QVariant>& values);
    static bool ReadsBackAs(const QString& sWritten, const QMap<QString, QVariant>& values);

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
    // Written and not yet in the file, by "group/key".
    QMap<QString, QString> m_pending;
    // The application whose event loop is to flush the waiting writes.
    QPointer<QObject> m_pFlushQueuedOn;
    bool m_bFailing = false;
    // What stands in the file's place is not a file: the user heard that it is not written.
    QString m_sNotAFile;
    std::function<void(const QString&)> m_failureHandler;
    std::function<void(const QString&, const QString&)> m_unreadableHandler;
};
