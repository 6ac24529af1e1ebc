#pragma once
#include "GameDesc.h"
#include "ui_GameInfo.h"
#include <QDialog>
#include <QPointer>
#include <QVector>

class CLobby;
class QLabel;

// The small frameless popup over a game of the game list: the game's description and
// its players, the host first. It follows the game's players while it is open, closes
// when it loses the focus or its game goes, and deletes itself when closed.
class CGameInfo : public QDialog, public Ui::GameInfo {
    Q_OBJECT
public:
    CGameInfo(CLobby* pLobby, int iGame, QWidget* pParent = nullptr, Qt::WindowFlags flags = {});
    ~CGameInfo() override;

    // Fills the popup from the lobby's game and shows it by the position (the pointer),
    // wholly on the screen (PopupPlace); a game the lobby no longer holds closes it instead.
    void ShowAt(const QPoint& position);
    void AddPlayer(int iPlayer);
    // bWasHost: the player was first in the game's list before the change.
    void RemovePlayer(int iPlayer, bool bWasHost);
    // The lobby's record of a player changed or went: a row of his is drawn again or dropped.
    void UpdatePlayer(int iPlayer);
    // The lobby's game changed: rows follow its player list; a game gone closes the popup.
    void GameChanged();

    int GetGameId() const { return m_iGame; }
    bool IsHost(int iPlayer) const;
    int GetHost() const;
    // None once the lobby window is gone (the popup then goes with it).
    CLobby* GetLobby() const { return m_pLobby; }
    QLabel* GetBorder() const { return m_pBorder; }
    QPoint GetPosition() const { return m_position; }

    // Where a link of a game's description goes: kavo:// links to the link handler, web
    // pages to the browser; anything else (files, programs, other schemes) nowhere.
    static void OpenLink(const QString& sLink);

protected:
    bool event(QEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void focusOutEvent(QFocusEvent* pEvent) override;

private:
    void SetupForm();
    QVector<int> LobbyPlayers() const;
    QString GroupOf(int iPlayer) const;

    QPointer<CLobby> m_pLobby;
    int m_iGame = -1;
    GameDesc m_game = {};
    QPoint m_position;
    QLabel* m_pBorder = nullptr;
    // The ids the list was last told about, host first.
    QVector<int> m_aShown;
};
