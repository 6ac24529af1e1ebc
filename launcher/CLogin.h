#pragma once
#include "ILobbyListNetwork.h"
#include "ui_LoginDialog.h"
#include <QDialog>

class QAbstractButton;
class QMessageBox;
class QRegularExpressionValidator;
class QTimer;

// The login dialog: takes the credentials, runs one login connection at a time and
// ends with 1 once the service has let the user in.
class CLogin : public QDialog, public Ui::LoginDialog, public ILobbyListGUI {
    Q_OBJECT
public:
    explicit CLogin(QWidget* pParent = nullptr, Qt::WindowFlags flags = {});
    ~CLogin() override;

    // ILobbyListGUI
    void LobbyListEvent(int iCode) override;
    void LobbyListError(int iCode) override;
    void FoundLobby(const LobbyDescriptor* pLobby) override;
    void News(const char* pFirst, const char* pSecond, int iValue, const char* pBody) override;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

public slots:
    void procLogin();
    void procLoginTimer();
    void procFinished(int iResult);
    void messageClosed(int iResult);

private:
    QRegularExpressionValidator* m_pValidator = nullptr;
    int m_bAutoLogin = 0;
    bool m_bFinished = false;
    bool m_bConnected = false;
    bool m_bLoginHadFocus = false;
    QTimer* m_pTimer = nullptr;
    ILobbyListNetwork* m_pNetwork = nullptr;
    QAbstractButton* m_pUpdateYes = nullptr;
    QMessageBox* m_pUpdateBox = nullptr;
};
