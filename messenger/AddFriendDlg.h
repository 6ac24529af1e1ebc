#pragma once
#include "ui_AddFriendDlg.h"
#include <QButtonGroup>
#include <QDialog>
#include <QStringList>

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
    void on_newgroup_radioButton_toggled(bool bOn);
    void on_existinggroup_radioButton_toggled(bool bOn);
    void on_newgroup_lineEdit_textChanged(const QString& sText);

private:
    QString ChosenGroup() const;
    void UpdateOk();

    QString m_sUsername;
    QString m_sGroup;
    QStringList m_aGroups;
    QButtonGroup m_buttons;
};
