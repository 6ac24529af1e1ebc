// Stand-in for the network library. NAVIRO_FAIL_INIT=1 makes Init fail.
#include "INetwork.h"
#include <cstdlib>
#include <cstring>

namespace {

// True when the variable is set to a non-empty value other than "0". For example, "1" or "yes"
// turn it on, while an unset variable, "" or "0" leave it off.
bool Switch(const char* pName)
{
    const char* pValue = std::getenv(pName);
    return pValue && *pValue && std::strcmp(pValue, "0") != 0;
}

// Accepts Poll and Release and does nothing else. Release deletes the object, so the caller must
// not use the pointer afterwards.
class CLobbyListConnection final : public ILobbyListNetwork {
public:
    void Release() override { delete this; }
    void Poll() override {}
};

class CIMConnection final : public IIMNetwork {
public:
    void Release() override { delete this; }
    void Poll() override {}
    void SendMessage(const char*, const char16_t*) override {}
    void AddFriend(const char*, const char*) override {}
    void RemoveFriend(const char*) override {}
    void SetStatus(int) override {}
};

// Every call is ignored. CreateIGRNetwork returns null, so a caller never gets a room connection
// from this lobby.
class CLobbyConnection final : public ILobbyNetwork {
public:
    void Release() override { delete this; }
    void Poll() override {}
    void SendChat(const ChatRecord*) override {}
    void Kick(int, const char*) override {}
    void Ban(int, const char*, int) override {}
    void Mute(int, int, const char*, int) override {}
    void MuteLobby(int) override {}
    void ChangeLobby(const char*) override {}
    void UpdateGame(int, const GameDesc*) override {}
    IGRNetwork* CreateIGRNetwork(int, const char*, IGameRoomGUI*) override { return nullptr; }
    void Test(int) override {}
};

class CNetwork final : public INetwork {
public:
    // Init fails only when NAVIRO_FAIL_INIT is switched on as Switch reads it. The factory
    // argument is not used.
    bool Init(IFactory*) override { return !Switch("NAVIRO_FAIL_INIT"); }
    void DeInit() override {}
    ILobbyListNetwork* CreateILobbyListNetwork(const char*, const char*, int, const char*, int, const char*, int,
        ILobbyListGUI*) override { return new CLobbyListConnection; }
    IIMNetwork* CreateIIMNetwork(const char*, const char*, const char*, int, const char*, int, IIMGUI*) override
    {
        return new CIMConnection;
    }
    ILobbyNetwork* CreateILobbyNetwork(const char*, const char*, const char*, int, int, const LobbyDescriptor*,
        ILobbyGUI*) override { return new CLobbyConnection; }
};

} // namespace

// A single function-local static serves every call, so each caller gets the same pointer, and the
// object lives until the process ends.
extern "C" INetwork* GetINetwork()
{
    static CNetwork s_network;
    return &s_network;
}
