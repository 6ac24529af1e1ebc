/*
 * Fakes the network layer for the login tests. CFakeNetwork builds a CFakeLobbyList for each
 * lobby-list request, records its arguments and keeps it in m_aOpen until the connection's Release
 * removes and deletes it. Tests queue steps on a connection, and each Poll runs them against the
 * connection's GUI. CFakeNetworkEnvironment hands out the one FakeNetwork() instance, or null when
 * m_bWithhold is set. MakeLobby builds records for FoundLobby steps.
 */
#pragma once
// A lobby-list network of our own for the dialog tests: each connection keeps the
// arguments it was made with and delivers scripted events on its next Poll.
#include "CTestEnvironment.h"
#include "FieldText.h"
#include "INetwork.h"
#include <QList>
#include <QStringList>
#include <cstring>
#include <functional>

typedef std::function<void(ILobbyListGUI*)> LobbyListStep;

class CFakeLobbyList final : public ILobbyListNetwork {
public:
    explicit CFakeLobbyList(ILobbyListGUI* pGUI) : m_pGUI(pGUI) {}
    void Release() override;
    void Poll() override
    {
        ++m_iPolls;
        // Copied and cleared before running, so steps queued by a running step wait for the next
        // Poll instead of running in this one.
        const QList<LobbyListStep> aSteps = m_aQueued;
        m_aQueued.clear();
        for (const LobbyListStep& step : aSteps)
            step(m_pGUI);
    }
    void Queue(const LobbyListStep& step) { m_aQueued << step; }

    ILobbyListGUI* m_pGUI;
    QList<LobbyListStep> m_aQueued;
    int m_iPolls = 0;
    QString m_sUser, m_sPassword, m_sClient, m_sServer;
    int m_iMode = -1, m_iVersion = 0, m_iPort = 0;
};

class CFakeNetwork final : public INetwork {
public:
    bool Init(IFactory*) override { return true; }
    void DeInit() override {}
    ILobbyListNetwork* CreateILobbyListNetwork(const char* pUser, const char* pPassword, int iMode,
        const char* pClientId, int iVersion, const char* pServer, int iPort, ILobbyListGUI* pGUI) override
    {
        // The connection is deleted by its own Release, which also takes it out of m_aOpen.
        CFakeLobbyList* pConnection = new CFakeLobbyList(pGUI);
        pConnection->m_sUser = QString::fromLocal8Bit(pUser);
        pConnection->m_sPassword = QString::fromLocal8Bit(pPassword);
        pConnection->m_iMode = iMode;
        pConnection->m_sClient = QString::fromLatin1(pClientId);
        pConnection->m_iVersion = iVersion;
        pConnection->m_sServer = QString::fromLatin1(pServer);
        pConnection->m_iPort = iPort;
        m_aOpen << pConnection;
        ++m_iCreated;
        return pConnection;
    }
    IIMNetwork* CreateIIMNetwork(const char*, const char*, const char*, int, const char*, int, IIMGUI*) override
    {
        return nullptr;
    }
    ILobbyNetwork* CreateILobbyNetwork(const char*, const char*, const char*, int, int, const LobbyDescriptor*,
        ILobbyGUI*) override { return nullptr; }

    // Returns the newest connection still open, or null when none is open.
    CFakeLobbyList* Last() const { return m_aOpen.isEmpty() ? nullptr : m_aOpen.last(); }

    QList<CFakeLobbyList*> m_aOpen;
    int m_iCreated = 0;
    int m_iReleased = 0;
};

inline CFakeNetwork& FakeNetwork()
{
    // One instance for the whole process, so the counters keep growing across tests. Tests compare
    // against a snapshot rather than against zero.
    static CFakeNetwork s_network;
    return s_network;
}

inline void CFakeLobbyList::Release()
{
    FakeNetwork().m_aOpen.removeAll(this);
    ++FakeNetwork().m_iReleased;
    delete this;
}

// The shared fixture with the fake network, or none at all (the anti-cheat check withheld it).
class CFakeNetworkEnvironment final : public CTestEnvironment {
public:
    INetwork* GetNetwork() override { return m_bWithhold ? nullptr : &FakeNetwork(); }
    bool m_bWithhold = false;
};

inline LobbyDescriptor MakeLobby(const QString& sGroup, const QString& sName, int iPlayers, int iMax,
                                 const QString& sHost = QStringLiteral("10.0.0.1"), int iPort = 15000)
{
    LobbyDescriptor lobby;
    // Zeroed first, so text fields and every field not set below hold zero bytes.
    std::memset(&lobby, 0, sizeof lobby);
    FieldText::Write(lobby.host, sHost);
    lobby.port = iPort;
    FieldText::Write(lobby.name, sName);
    FieldText::Write(lobby.group, sGroup);
    lobby.players = iPlayers;
    lobby.maxPlayers = iMax;
    lobby.gameRooms = 20;
    lobby.playersPerRoom = 8;
    FieldText::Write(lobby.GID, QStringLiteral("sg1"));
    return lobby;
}
