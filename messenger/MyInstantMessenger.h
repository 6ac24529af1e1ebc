#pragma once
#include <QMainWindow>

// Placeholder friends window until the messenger lands.
class MyInstantMessenger : public QMainWindow {
    Q_OBJECT
public:
    explicit MyInstantMessenger(QWidget* pParent = nullptr);
    ~MyInstantMessenger() override;
    bool HasStoredPosition() const;
    void Exit();
    bool IsConnected() const { return false; }
    bool IsFriend(const QString&) const { return false; }
    void AddFriend(const QString&, bool) {}
    void OpenPrivateChat(const QString&, const QString&) {}
public slots:
    void messageClosed(int) {}
private:
    bool m_bExiting = false;
};
