/*
 * Builds the rename dialog with the group's current name shown beside an empty new-name field; OK
 * is enabled only while that field holds text.
 */
#include "RenameGroupDlg.h"
#include "ApplySkinLabelColors.h"
#include "CFieldValidator.h"
#include "CIMPlayerInfo.h"

RenameGroupDlg::RenameGroupDlg(const QString& sCurrentName, QWidget* pParent, Qt::WindowFlags flags)
    : QDialog(pParent, flags)
{
    setupUi(this);
    // Same bound as a new group's name.
    CFieldValidator::LimitTo<decltype(CIMPlayerInfo::group)>(newGroupName_lineEdit);
    ok_pushButton->setEnabled(false);
    oldGroupName_lineEdit->setText(sCurrentName);
    ApplySkinLabelColors(this);
}

void RenameGroupDlg::on_newGroupName_lineEdit_textChanged(const QString& sText)
{
    ok_pushButton->setEnabled(!sText.isEmpty());
}
