/*
 * Declares the lobby list connection: ILobbyListGUI receives its events, errors, each found lobby
 * and news items, while ILobbyListNetwork needs only Poll and Release.
 */
#pragma once
#include "LobbyDescriptor.h"
#include "ServiceCodes.h"

class ILobbyListGUI {
public:
    virtual void LobbyListEvent(int iCode) = 0;
    virtual void LobbyListError(int iCode) = 0;
    virtual void FoundLobby(const LobbyDescriptor* pLobby) = 0;
    virtual void News(const char* pFirst, const char* pSecond, int iValue, const char* pBody) = 0;
protected:
    ~ILobbyListGUI() = default;
};

class ILobbyListNetwork {
public:
    virtual void Release() = 0;
    virtual void Poll() = 0;
protected:
    ~ILobbyListNetwork() = default;
};
