#pragma once
#include "ui_NewGroupDlg.h"
#include <QDialog>

// Asks for the name of a group to make; any non-empty text, as typed.
class NewGroupDlg : public QDialog, private Ui::NewGroupDlg {
    Q_OBJECT
public:
    NewGroupDlg(QWidget* pParent, Qt::WindowFlags flags);

    QString GetNewGroupName() const { return newGroupName_lineEdit->text(); }

private slots:
    void on_newGroupName_lineEdit_textChanged(const QString& sText);
};
