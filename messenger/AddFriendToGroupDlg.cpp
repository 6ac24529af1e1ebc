/*
 * Asks only for a user name. OK starts disabled, then follows whether the name box is empty, and
 * on click stores the text for GetUsername before accepting.
 */
#include "AddFriendToGroupDlg.h"
#include "ApplySkinLabelColors.h"
#include "CFieldValidator.h"
#include "CIMPlayerInfo.h"

AddFriendToGroupDlg::AddFriendToGroupDlg(QWidget* pParent) : QDialog(pParent)
{
    setupUi(this);
    CFieldValidator::LimitTo<decltype(CIMPlayerInfo::name)>(username_lineEdit);
    ok_pushButton->setEnabled(false);
    ApplySkinLabelColors(this);
}

void AddFriendToGroupDlg::on_username_lineEdit_textChanged(const QString& sText)
{
    ok_pushButton->setEnabled(!sText.isEmpty());
}

void AddFriendToGroupDlg::on_ok_pushButton_clicked()
{
    m_sUsername = username_lineEdit->text();
    accept();
}
