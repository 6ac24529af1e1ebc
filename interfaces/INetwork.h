/*
 * Declares the network library, reached through the exported GetINetwork. After Init it makes the
 * lobby list, messenger and lobby connections, each given the user's credentials, a client
 * identifier and version, and the callback object passed last.
 */
#pragma once
#include "IGRNetwork.h"
#include "IIMNetwork.h"
#include "ILobbyListNetwork.h"
#include "ILobbyNetwork.h"

class IFactory;

// Version and port constants, declared beside the client identifier string below.
enum { KAVORIA_VERSION = 106, LOBBY_LIST_PORT = 14600 };
#define KAVORIA_CLIENT_ID "Kavoria-GUI"

// The network library: makes the connection objects.
class INetwork {
public:
    virtual bool Init(IFactory* pFactory) = 0;
    virtual void DeInit() = 0;
    virtual ILobbyListNetwork* CreateILobbyListNetwork(const char* pUser, const char* pPassword, int iMode,
        const char* pClientId, int iVersion, const char* pServer, int iPort, ILobbyListGUI* pGUI) = 0;
    virtual IIMNetwork* CreateIIMNetwork(const char* pUser, const char* pPassword, const char* pClientId,
        int iVersion, const char* pHost, int iPort, IIMGUI* pGUI) = 0;
    // Unlike the other two, this takes no server or port argument; it is given a LobbyDescriptor
    // instead.
    virtual ILobbyNetwork* CreateILobbyNetwork(const char* pUser, const char* pPassword, const char* pClientId,
        int iVersion, int iGameInstalled, const LobbyDescriptor* pLobby, ILobbyGUI* pGUI) = 0;
protected:
    ~INetwork() = default;
};

extern "C" INetwork* GetINetwork();
