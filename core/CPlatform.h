#pragma once
#include "CLogFile.h"
#include "CSettingsStore.h"
#include "IPlatform.h"
#include "IStartFailure.h"
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

class QSemaphore;
class QVariant;

// Log file, settings store and shell services; one per process.
class CPlatform : public IPlatform, public IStartFailure {
public:
    static CPlatform* Instance();

    bool Init(IFactory* pFactory) override;
    void DeInit() override;
    [[gnu::format(printf, 2, 3)]] void Log(const char* pFormat, ...) override;
    const char* GetServerAddress() override;
    bool Contains(const char* pGroup, const char* pKey) override;
    void GetString(const char* pGroup, const char* pKey, char* pDest, int nLength, const char* pDefault) override;
    void GetString(const char* pGroup, const char* pKey, QString* pValue) override;
    bool GetBool(const char* pGroup, const char* pKey, bool bDefault) override;
    int GetInt(const char* pGroup, const char* pKey, int iDefault) override;
    void SetString(const char* pGroup, const char* pKey, const char* pValue) override;
    void SetBool(const char* pGroup, const char* pKey, bool bValue) override;
    void SetInt(const char* pGroup, const char* pKey, int iValue) override;
    void Open(const char* pTarget) override;
    void SetString(const char* pGroup, const char* pKey, const QString& sValue) override;
    bool IsTracing() override;
    std::string StartFailure() const override { return m_sStartFailure; }

    bool IsReady() const { return m_bReady; }
    // Called with an address Open was given as written when it is no valid address (the
    // desktop's opener would get nothing of it).
    void SetInvalidAddressHandler(std::function<void(const QString&)> handler) { m_invalidAddressHandler = std::move(handler); }
    // Writes text of the program's own (the tracing library's) as it stands, never as a
    // format; its line breaks end lines.
    void LogText(const char* pText);
    // Called with the settings file's path when a write does not reach it, once for each
    // run of failed writes (a write that gets through ends the run).
    void SetStoreFailureHandler(std::function<void(const QString&)> handler) { m_store.SetFailureHandler(std::move(handler)); }
    // Called with the settings file's path when it could not be read and the store starts
    // from the defaults, and with the name the file is kept under (empty: not kept; the
    // path itself: not a file, left as it is).
    void SetStoreUnreadableHandler(std::function<void(const QString&, const QString&)> handler)
    {
        m_store.SetUnreadableHandler(std::move(handler));
    }
    // Writes the settings that wait for the event loop to turn and waits for the store's
    // writer; false when not all of them reached the file.
    bool FlushStore() { return m_store.Flush(); }
    // Whether the store's writer is at a write (or its result waits for the event loop).
    bool IsStoreWriting() const { return m_store.IsWriting(); }
    // The size at which the log file is moved aside (as Vexa.log.old, replacing one moved
    // before) and begun anew, so that a long session cannot fill the disk; it bounds the
    // lines of every copy that writes to the same log.
    void SetLogLimit(qint64 iBytes) { m_log.SetLimit(iBytes); }
    static constexpr qint64 LOG_LIMIT = CLogFile::LIMIT;
    // Where the log is written: the program's folder, or the user's state folder.
    const std::string& LogPath() const { return m_log.Path(); }

private:
    CPlatform() = default;
    // One line for each piece of pText; a '\n' ends a piece where pMarked (pText formatted
    // with another byte for its own breaks) has none there, or always without pMarked.
    void WriteLines(const char* pText, const char* pMarked);
    void WriteLogLine(const char* pText, int nLength);
    void StoreValue(const char* pGroup, const char* pKey, const QString& sValue);
    QVariant ReadValue(const char* pGroup, const char* pKey);

    std::atomic<QSemaphore*> m_pLogLock{nullptr};
    bool m_bReady = false;
    CSettingsStore m_store{this};
    std::function<void(const QString&)> m_invalidAddressHandler;
    CLogFile m_log; // written under the log's lock
    std::string m_sStartFailure;
};
