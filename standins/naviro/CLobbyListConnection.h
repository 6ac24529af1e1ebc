/*
 * One class serves both the login and the list: the mode chosen at construction decides which
 * answers Start queues, and every answer goes to the single GUI pointer the object holds.
 */
#pragma once
// The login connection (mode 0) and the lobby-list connection (mode 1).
#include "CConnection.h"
#include "ILobbyListNetwork.h"

class CLobbyListConnection final : public ILobbyListNetwork, public CConnection {
public:
    CLobbyListConnection(const QString& sUser, const QString& sPassword, int iMode, int iVersion,
                         ILobbyListGUI* pGUI);
    void Release() override;
    void Poll() override;
    bool Inject(const CScenario::SLine& line, QString& sFault) override;

private:
    void Start();
    void SendNews(const SNews& news);
    void SendLobby(const LobbyDescriptor& record);

    QString m_sUser, m_sPassword;
    int m_iMode;
    int m_iVersion;
    ILobbyListGUI* m_pGUI;
};
