#include "RenameGroupDlg.h"
#include "ApplySkinLabelColors.h"

RenameGroupDlg::RenameGroupDlg(const QString& sCurrentName, QWidget* pParent, Qt::WindowFlags flags)
    : QDialog(pParent, flags)
{
    setupUi(this);
    ok_pushButton->setEnabled(false);
    oldGroupName_lineEdit->setText(sCurrentName);
    ApplySkinLabelColors(this);
}

void RenameGroupDlg::on_newGroupName_lineEdit_textChanged(const QString& sText)
{
    ok_pushButton->setEnabled(!sText.isEmpty());
}
