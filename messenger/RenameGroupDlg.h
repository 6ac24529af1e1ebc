#pragma once
#include "ui_RenameGroupDlg.h"
#include <QDialog>

// Shows a group's current name and asks for its new one; any non-empty text, as typed.
class RenameGroupDlg : public QDialog, private Ui::RenameGroupDlg {
    Q_OBJECT
public:
    RenameGroupDlg(const QString& sCurrentName, QWidget* pParent, Qt::WindowFlags flags);

    QString GetNewGroupName() const { return newGroupName_lineEdit->text(); }

private slots:
    void on_newGroupName_lineEdit_textChanged(const QString& sText);
};
