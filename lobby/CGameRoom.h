#pragma once
#include "GameDesc.h"
#include "IGRNetwork.h"
#include <QDialog>
#include <QPointer>
#include <QStringList>

class CLobby;

// The game room of one game of a lobby, as far as the lobby window needs it: it opens
// the room connection and notes every call the lobby window makes on it. The room's
// own window, chat and members come with the room's own work.
class CGameRoom : public QDialog, public IGameRoomGUI {
    Q_OBJECT
public:
    CGameRoom(CLobby* pLobby, int iGame, const QString& sPassword, QWidget* pParent = nullptr,
              Qt::WindowFlags flags = Qt::WindowFlags());
    ~CGameRoom() override;

    int GetGameId() const { return m_iGame; }
    CLobby* GetLobby() const;
    bool IsHost() const;
    bool IsJoined() const { return m_bJoined; }

    // What the lobby window tells its open room.
    void GameDescription(const GameDesc& desc);
    void PlayerConnect(int iPlayer);
    void PlayerDisconnect(int iPlayer, bool bWasHost);
    void PlayerField(int iPlayer);
    void LobbyNetworkEvent(int iCode, int iValue);
    void LauncherEvent(int iCode);
    void Reset();
    void LobbyClose();
    void KickPlayer(int iPlayer);
    void SendChatMessage(int iChannel, const QString& sText);

    // IGameRoomGUI
    void NetworkError(unsigned int uCode) override;
    void NetworkEvent(unsigned int uCode) override;
    void ChatMessage(int iPlayer, const ChatRecord* pRecord) override;
    void Launch(const LaunchInfo* pInfo) override;
    void* AntiCheatQuery(void* pQuery) override;
    void GameDataIn(int iType, CPayload* pPayload) override;

    // Every call above, oldest first, e.g. "PlayerConnect 4".
    QStringList GetCalls() const { return m_aCalls; }

private:
    void Note(const QString& sCall);
    void ReleaseConnection();

    // The room may outlive its lobby window by a deferred deletion.
    QPointer<CLobby> m_pLobby;
    int m_iGame;
    IGRNetwork* m_pNetwork = nullptr;
    bool m_bJoined = false;
    bool m_bClosing = false;
    QStringList m_aCalls;
};
