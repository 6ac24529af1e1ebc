#pragma once
#include "ui_MoveFriendDlg.h"
#include <QDialog>

class CGroupChoice;

// Asks for the group to move a friend to: an existing group or a new name.
class MoveFriendDlg : public QDialog, private Ui::MoveFriendDlg {
    Q_OBJECT
public:
    MoveFriendDlg(const QStringList& aGroups, QWidget* pParent, Qt::WindowFlags flags);

    QString GetGroup() const { return m_sGroup; }

private slots:
    void on_ok_pushButton_clicked();

private:
    void UpdateOk();

    QString m_sGroup;
    CGroupChoice* m_pGroupChoice = nullptr;
};
