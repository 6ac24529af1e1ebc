#pragma once
#include "ui_AddFriendToGroupDlg.h"
#include <QDialog>

// Asks for a friend's user name; the group is the one the dialog was opened on.
class AddFriendToGroupDlg : public QDialog, private Ui::AddFriendToGroupDlg {
    Q_OBJECT
public:
    explicit AddFriendToGroupDlg(QWidget* pParent);

    QString GetUsername() const { return m_sUsername; }

private slots:
    void on_username_lineEdit_textChanged(const QString& sText);
    void on_ok_pushButton_clicked();

private:
    QString m_sUsername;
};
