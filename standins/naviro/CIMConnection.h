#pragma once
#include "CConnection.h"
#include "IIMNetwork.h"

class CIMConnection final : public IIMNetwork, public CConnection {
public:
    CIMConnection(const QString& sUser, const QString& sPassword, const QString& sHost, int iPort, IIMGUI* pGUI);
    void Release() override { DoRelease(); }
    void Poll() override { DoPoll(); }
    void SendMessage(const char*, const char16_t*) override {}
    void AddFriend(const char*, const char*) override {}
    void RemoveFriend(const char*) override {}
    void SetStatus(int) override {}
    bool Inject(const CScenario::SLine&, QString&) override { return true; }

private:
    IIMGUI* m_pGUI;
};
