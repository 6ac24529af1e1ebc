/*
 * Declares both sides of the messenger connection. IIMGUI receives events, errors, messages and
 * friend-list changes, and IIMNetwork sends messages, adds and removes friends and sets presence,
 * running under Poll until Release.
 */
#pragma once
#include "CIMPlayerInfo.h"
#include "ServiceCodes.h"

class IIMGUI {
public:
    virtual void NetworkEvent(unsigned int uCode, const char* pPlayer) = 0;
    virtual void NetworkError(int iCode) = 0;
    /* The friend record comes by value as the packed CIMPlayerInfo, so both sides must share its
       layout. */
    virtual void ReceiveMessage(const char* pSender, const char16_t* pText, CIMPlayerInfo info) = 0;
    virtual void AddFriend(const char* pPlayer, CIMPlayerInfo info) = 0;
    virtual void RemoveFriend(const char* pPlayer) = 0;
    virtual void FriendField(const char* pPlayer, int iField, int iValue) = 0;
protected:
    ~IIMGUI() = default;
};

class IIMNetwork {
public:
    virtual void Release() = 0;
    virtual void Poll() = 0;
    virtual void SendMessage(const char* pRecipient, const char16_t* pText) = 0;
    virtual void AddFriend(const char* pPlayer, const char* pGroup) = 0;
    virtual void RemoveFriend(const char* pPlayer) = 0;
    virtual void SetStatus(int iPresence) = 0;
protected:
    ~IIMNetwork() = default;
};
