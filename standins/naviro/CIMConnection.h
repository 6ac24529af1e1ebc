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
    // An answer (bAnswer) waits while the user is in Do Not Disturb and comes when he leaves it.
    void SendMessageFrom(qint64 iAt, const SFriend& sender, const QString& sText, bool bAnswer = false);
    // No connection at this service time: it never came up, or was lost before it.
    bool Gone(qint64 iAt) const { return m_bFailed || (m_iGoneAt >= 0 && iAt >= m_iGoneAt); }
    void GoneAt(qint64 iAt) { m_iGoneAt = m_iGoneAt < 0 ? iAt : qMin(m_iGoneAt, iAt); }
    // The connection fails at once; the client hears of it at iAt.
    void Failed(qint64 iAt) { m_bFailed = true; GoneAt(iAt); }
    // An answer on a connection that is gone comes no earlier than its failure.
    qint64 AnswerAt(qint64 iAt) const { return Gone(iAt) ? qMax(iAt, m_iGoneAt) : iAt; }
    // An operation on a connection that is gone reaches nobody: it fails as the lost connection.
    bool RefusedAsGone(qint64 iAt);

    QString m_sUser;
    IIMGUI* m_pGUI;
    bool m_bOnline = false;
    int m_iPresence = 0;
    std::mt19937 m_random;
    qint64 m_iNext = 0;
    struct SHeld {
        QString sSender, sText;
    };
    QList<SHeld> m_held;        // messages waiting for the user to leave Do Not Disturb
    qint64 m_iGoneAt = -1;      // service time the failure or loss is told; -1 never
    bool m_bFailed = false;     // refused or unreachable: never connected
};
