#pragma once
#include "ui_KF_Main.h"
#include <QMainWindow>

class MyTreeView;

// The friends window: the friends tree, an "Add friend" button and the File menu.
// Closing it hides it to the tray; only an exit ends it. It is the messenger's
// front door for the rest of the program.
class MyInstantMessenger : public QMainWindow, private Ui::KF_Main {
    Q_OBJECT
public:
    explicit MyInstantMessenger(QWidget* pParent = nullptr);
    ~MyInstantMessenger() override;

    void Exit();
    // Shows the window in front, whether it was hidden to the tray, minimised or both.
    void BringBack();
    bool IsConnected() const;
    void AddFriend(const QString& sName, bool bAdd);
    bool IsFriend(const QString& sName) const;
    void EnterGameStatus();
    void RestoreStatus();
    void OpenPrivateChat(const QString& sName, const QString& sText);
    bool HasStoredPosition() const;
    void ClearLobbyIMStatus();
    QMenu* GetFileMenu() const { return menuFile; }
    MyTreeView* GetTreeView() const { return userlist_treeView; }

public slots:
    void messageClosed(int iResult);
    void slot_trayShown(bool bShown);

protected:
    void closeEvent(QCloseEvent* pEvent) override;

private:
    void init();

    bool m_bBalloonPending = false;
};
