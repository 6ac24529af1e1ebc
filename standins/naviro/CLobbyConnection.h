#pragma once
#include "CConnection.h"
#include "ILobbyNetwork.h"
#include "LobbyDescriptor.h"

class CLobbyConnection final : public ILobbyNetwork, public CConnection {
public:
    CLobbyConnection(const QString& sUser, int iVersion, bool bInstalled, const LobbyDescriptor& lobby,
                     ILobbyGUI* pGUI);
    void Release() override;
    void Poll() override;
    void SendChat(const ChatRecord*) override {}
    void Kick(int, const char*) override {}
    void Ban(int, const char*, int) override {}
    void Mute(int, int, const char*, int) override {}
    void MuteLobby(int) override {}
    void ChangeLobby(const char*) override {}
    void UpdateGame(int, const GameDesc*) override {}
    IGRNetwork* CreateIGRNetwork(int, const char*, IGameRoomGUI*) override { return nullptr; }
    void Test(int) override {}
    bool Inject(const CScenario::SLine&, QString&) override { return true; }

private:
    ILobbyGUI* m_pGUI;
};
