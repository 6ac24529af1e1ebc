#pragma once
#include "GameDesc.h"
#include "ui_GameSettings.h"
#include <QDialog>
#include <QPointer>

class CGameRoom;
class CLobby;

// The settings of one game of a lobby: title, description, password, population and
// the three switches. Save sends the whole record for the game; opened from a room it
// also keeps the values as the user's room defaults for the lobby. Deletes itself
// when closed.
class CGameSettings : public QDialog, public Ui::GameSettings {
    Q_OBJECT
public:
    // pRoom may be null (staff editing a game from the lobby's game list); the record
    // is read here only.
    CGameSettings(CLobby* pLobby, int iGame, const GameDesc* pRecord, CGameRoom* pRoom, QWidget* pParent = nullptr,
                  Qt::WindowFlags flags = Qt::WindowFlags());

public slots:
    void exitProc();
    void Save();

private:
    void StoreDefaults(const QString& sPassword);
    GameDesc BuildRecord() const;

    // The lobby or the room may go while the dialog waits in its own event loop.
    QPointer<CLobby> m_pLobby;
    QPointer<CGameRoom> m_pGameRoom;
    int m_nGame;
    // The game's state as the record had it: a save changes the settings, not whether
    // the game is running.
    int32_t m_iState;
};
