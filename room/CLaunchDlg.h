#pragma once
#include "ui_Launch.h"
#include <QDialog>

class CGameRoom;

// "Paused Lobby": stands over a game room while its game is launched and played. However
// it is closed, its going is the user's word that the game is over: it resumes its room.
class CLaunchDlg : public QDialog, private Ui::Launch {
    Q_OBJECT
public:
    // The parent is the room that resumes when the dialog goes.
    explicit CLaunchDlg(QWidget* pParent);
    ~CLaunchDlg() override;

    void SetStatus(const QString& sText);
    QString GetStatus() const;
    // The room is going without its game's result: the dialog no longer resumes it.
    void ForgetRoom() { m_pGameRoom = nullptr; }

public slots:
    void procResume();

private:
    CGameRoom* m_pGameRoom;
};
