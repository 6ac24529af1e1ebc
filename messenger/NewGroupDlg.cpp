/*
 * Builds the new-group dialog and enables OK only while the typed name is non-empty.
 */
#include "NewGroupDlg.h"
#include "ApplySkinLabelColors.h"
#include "CFieldValidator.h"
#include "CIMPlayerInfo.h"

NewGroupDlg::NewGroupDlg(QWidget* pParent, Qt::WindowFlags flags) : QDialog(pParent, flags)
{
    setupUi(this);
    // The typed name is bounded by the type of the player record's group field.
    CFieldValidator::LimitTo<decltype(CIMPlayerInfo::group)>(newGroupName_lineEdit);
    ok_pushButton->setEnabled(false);
    ApplySkinLabelColors(this);
}

void NewGroupDlg::on_newGroupName_lineEdit_textChanged(const QString& sText)
{
    ok_pushButton->setEnabled(!sText.isEmpty());
}
