#pragma once
// The fake network's login and lobby-list connection: keeps the arguments it was made
// with and delivers scripted events on its next Poll.
#include "CFakeScript.h"
#include "ILobbyListNetwork.h"
#include <QString>

class CFakeNetwork;

class CFakeLobbyList final : public ILobbyListNetwork, public CFakeRecorder {
public:
    CFakeLobbyList(CFakeNetwork* pOwner, ILobbyListGUI* pGUI);
    void Release() override;
    void Poll() override;
    void Queue(const CFakeScript<ILobbyListGUI>::Step& step) { m_script.Queue(step); }

    ILobbyListGUI* m_pGUI;
    int m_iPolls = 0;
    QString m_sUser, m_sPassword, m_sClient, m_sServer;
    int m_iMode = -1, m_iVersion = 0, m_iPort = 0;

private:
    CFakeNetwork* m_pOwner;
    CFakeScript<ILobbyListGUI> m_script;
};

// A lobby-list record as the service would report it.
LobbyDescriptor MakeLobby(const QString& sGroup, const QString& sName, int iPlayers, int iMax,
                          const QString& sHost = QStringLiteral("10.0.0.1"), int iPort = 15000);
