#pragma once
// Platform services held in memory: settings in a map, log lines and opened targets in
// lists, so that a suite can check what the program wrote without a settings store.
#include "IPlatform.h"
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

class CFakePlatform final : public IPlatform {
public:
    bool Init(IFactory*) override { return true; }
    void DeInit() override {}
    [[gnu::format(printf, 2, 3)]] void Log(const char* pFormat, ...) override;
    const char* GetServerAddress() override { return m_aServer.constData(); }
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
    bool IsTracing() override { return m_bTracing; }

    // Settings by "group/key"; booleans are stored as "true" and "false".
    QMap<QString, QString> m_settings;
    QStringList m_aLog;             // one entry per Log call, as formatted
    QStringList m_aOpened;          // Open, in order
    QByteArray m_aServer = "127.0.0.1";
    bool m_bTracing = false;
};
