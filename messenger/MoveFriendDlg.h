#pragma once
#include "ui_MoveFriendDlg.h"
#include <QButtonGroup>
#include <QDialog>
#include <QStringList>

// Asks for the group to move a friend to: an existing group or a new name.
class MoveFriendDlg : public QDialog, private Ui::MoveFriendDlg {
    Q_OBJECT
public:
    MoveFriendDlg(const QStringList& aGroups, QWidget* pParent, Qt::WindowFlags flags);

    QString GetGroup() const { return m_sGroup; }

private slots:
    void on_ok_pushButton_clicked();
    void on_newgroup_radioButton_toggled(bool bOn);
    void on_existinggroup_radioButton_toggled(bool bOn);
    void on_newgroup_lineEdit_textChanged(const QString& sText);

private:
    QString ChosenGroup() const;
    void UpdateOk();

    QString m_sGroup;
    QStringList m_aGroups;
    QButtonGroup m_buttons;
};
