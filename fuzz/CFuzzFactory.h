#pragma once
// The factory and platform the harnesses give the GUI manager: settings in memory,
// log lines and shell openings recorded so a harness can check them.
#include "IFactory.h"
#include "IPlatform.h"
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class CFuzzFactory : public IFactory, public IPlatform {
public:
    // Made once per process; Init hands it to the GUI manager.
    static CFuzzFactory* Instance();

    // IFactory
    IGUI* GetGUI() override;
    INetwork* GetNetwork() override { return m_pNetwork; }
    ILaunch* GetLaunch() override { return m_pLaunch; }
    IPlatform* GetPlatform() override { return this; }
    IAntiCheatFactory* GetAntiCheat() override { return nullptr; }

    // IPlatform
    bool Init(IFactory*) override { return true; }
    void DeInit() override {}
    [[gnu::format(printf, 2, 3)]] void Log(const char* pFormat, ...) override;
    const char* GetServerAddress() override { return "127.0.0.1"; }
    bool Contains(const char* pGroup, const char* pKey) override;
    void GetString(const char* pGroup, const char* pKey, char* pDest, int nLength, const char* pDefault) override;
    void GetString(const char* pGroup, const char* pKey, QString* pValue) override;
    bool GetBool(const char* pGroup, const char* pKey, bool bDefault) override;
    int GetInt(const char* pGroup, const char* pKey, int iDefault) override;
    void SetString(const char* pGroup, const char* pKey, const char* pValue) override;
    void SetBool(const char* pGroup, const char* pKey, bool bValue) override;
    void SetInt(const char* pGroup, const char* pKey, int iValue) override;
    void Open(const char* pTarget) override { m_aOpened << QString::fromLocal8Bit(pTarget); }
    void SetString(const char* pGroup, const char* pKey, const QString& sValue) override;
    bool IsTracing() override { return false; }

    // None unless a harness that opens windows on a scripted network sets them.
    INetwork* m_pNetwork = nullptr;
    ILaunch* m_pLaunch = nullptr;
    QStringList m_aOpened;
    QList<QByteArray> m_aLog;

private:
    CFuzzFactory() = default;
    static QString Key(const char* pGroup, const char* pKey);
    QMap<QString, QString> m_settings;
};
