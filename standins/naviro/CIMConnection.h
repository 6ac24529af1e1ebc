#pragma once
// The messenger connection: the user's friends list kept by the service, their
// presence, and private messages that simulated friends answer.
#include "CConnection.h"
#include "IIMNetwork.h"
#include <random>

struct SFriend;
struct SPlayer;

class CIMConnection final : public IIMNetwork, public CConnection {
public:
    CIMConnection(const QString& sUser, const QString& sPassword, const QString& sHost, int iPort, IIMGUI* pGUI);
    void Release() override;
    void Poll() override;
    void SendMessage(const char* pRecipient, const char16_t* pText) override;
    void AddFriend(const char* pPlayer, const char* pGroup) override;
    void RemoveFriend(const char* pPlayer) override;
    void SetStatus(int iPresence) override;
    bool Inject(const CScenario::SLine& line, QString& sFault) override;

protected:
    void BeforeDeliver() override;

private:
    CIMPlayerInfo Info(const SFriend& f) const;
    CIMPlayerInfo SelfInfo() const;
    SFriend* Find(const QString& sName);
    // A player in one of the lobbies (online), by name in any case.
    static const SPlayer* InLobby(const QString& sName);
    static SFriend FromPlayer(const SPlayer& p);
    void SendAdd(qint64 iAt, const CIMPlayerInfo& info);
    void SendEvent(qint64 iAt, unsigned uCode, const QString& sPlayer);
    void SendField(qint64 iAt, const QString& sPlayer, int iField, int iValue);
    void SendMessageFrom(qint64 iAt, const SFriend& sender, const QString& sText);

    QString m_sUser;
    IIMGUI* m_pGUI;
    bool m_bOnline = false;
    int m_iPresence = 0;
    std::mt19937 m_random;
    qint64 m_iNext = 0;
};
