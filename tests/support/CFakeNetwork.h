#pragma once
// A network layer of scripted connections in place of the stand-in: each connection keeps
// the arguments it was made with, records every call and delivers what a test queued on
// it inside its next Poll. m_aJournal holds every connection's calls in one order.
#include "CFakeIMConnection.h"
#include "CFakeLaunch.h"
#include "CFakeLobbyConnection.h"
#include "CFakeLobbyList.h"
#include "CTestEnvironment.h"
#include "INetwork.h"

class CFakeNetwork final : public INetwork {
public:
    bool Init(IFactory*) override { return true; }
    void DeInit() override {}
    ILobbyListNetwork* CreateILobbyListNetwork(const char* pUser, const char* pPassword, int iMode,
        const char* pClientId, int iVersion, const char* pServer, int iPort, ILobbyListGUI* pGUI) override;
    IIMNetwork* CreateIIMNetwork(const char* pUser, const char* pPassword, const char* pClientId, int iVersion,
        const char* pHost, int iPort, IIMGUI* pGUI) override;
    ILobbyNetwork* CreateILobbyNetwork(const char* pUser, const char* pPassword, const char* pClientId, int iVersion,
        int iGameInstalled, const LobbyDescriptor* pLobby, ILobbyGUI* pGUI) override;

    CFakeLobbyList* Last() const { return m_aOpen.isEmpty() ? nullptr : m_aOpen.last(); }
    CFakeLobbyConnection* LastLobby() const { return m_aLobbies.isEmpty() ? nullptr : m_aLobbies.last(); }
    CFakeIMConnection* LastIM() const { return m_aMessengers.isEmpty() ? nullptr : m_aMessengers.last(); }
    // Forgets the journal and the counts; connections still open stay with their owners.
    void ClearRecords();

    // Open connections, oldest first; a released one leaves its list.
    QList<CFakeLobbyList*> m_aOpen;
    QList<CFakeLobbyConnection*> m_aLobbies;
    QList<CFakeIMConnection*> m_aMessengers;
    int m_iCreated = 0;     // login and lobby-list connections
    int m_iReleased = 0;
    QStringList m_aJournal;
};

CFakeNetwork& FakeNetwork();

// The shared fixture with the fake network, or none at all (the anti-cheat check withheld it),
// and the scripted launch layer when a test sets one.
class CFakeNetworkEnvironment final : public CTestEnvironment {
public:
    INetwork* GetNetwork() override { return m_bWithhold ? nullptr : &FakeNetwork(); }
    ILaunch* GetLaunch() override { return m_pLaunch ? m_pLaunch : CTestEnvironment::GetLaunch(); }
    bool m_bWithhold = false;
    CFakeLaunch* m_pLaunch = nullptr;
};
