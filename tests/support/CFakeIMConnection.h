#pragma once
// The fake network's messenger connection: records every call as "IM.<operation> ..." and
// delivers queued events inside its Poll.
#include "CFakeScript.h"
#include "IIMNetwork.h"
#include <QString>

class CFakeNetwork;

class CFakeIMConnection final : public IIMNetwork, public CFakeRecorder {
public:
    CFakeIMConnection(CFakeNetwork* pOwner, IIMGUI* pGUI);

    void Queue(const CFakeScript<IIMGUI>::Step& step) { m_script.Queue(step); }
    void QueueEvent(unsigned uCode, const QString& sPlayer = QString());
    void QueueError(int iCode);
    // A friend's record as the service sends it: the own record, when the name is the user's.
    void QueueFriend(const QString& sName, int iPresence = IMP_Online, const QString& sGroup = QString());

    void Release() override;
    void Poll() override;
    void SendMessage(const char* pRecipient, const char16_t* pText) override;
    void AddFriend(const char* pPlayer, const char* pGroup) override;
    void RemoveFriend(const char* pPlayer) override;
    void SetStatus(int iPresence) override;

    IIMGUI* m_pGUI;
    QString m_sUser, m_sPassword, m_sClient, m_sHost;
    int m_iVersion = 0, m_iPort = 0, m_iPolls = 0;

private:
    CFakeNetwork* m_pOwner;
    CFakeScript<IIMGUI> m_script;
};
