#pragma once
#include "ui_AddFriendDlg.h"
#include <QDialog>

class CGroupChoice;

// Asks for a friend's user name and the group to file him under: an existing group
// from the list or a new name. It sends nothing; the names come back as typed.
class AddFriendDlg : public QDialog, private Ui::AddFriendDlg {
    Q_OBJECT
public:
    AddFriendDlg(const QStringList& aGroups, QWidget* pParent, Qt::WindowFlags flags);

    QString GetUsername() const { return m_sUsername; }
    QString GetGroup() const { return m_sGroup; }

private slots:
    void on_username_lineEdit_textChanged(const QString& sText);
    void on_ok_pushButton_clicked();

private:
    void UpdateOk();

    QString m_sUsername;
    QString m_sGroup;
    CGroupChoice* m_pGroupChoice = nullptr;
};
