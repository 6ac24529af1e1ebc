/*
 * Builds the add-friend dialog. The group controls are handed to a CGroupChoice, and both its
 * changed signal and edits to the name box rerun UpdateOk. OK copies the two names into the
 * members the getters return, then accepts.
 */
#include "AddFriendDlg.h"
#include "ApplySkinLabelColors.h"
#include "CFieldValidator.h"
#include "CIMPlayerInfo.h"
#include "CGroupChoice.h"

AddFriendDlg::AddFriendDlg(const QStringList& aGroups, QWidget* pParent, Qt::WindowFlags flags)
    : QDialog(pParent, flags)
{
    setupUi(this);
    CFieldValidator::LimitTo<decltype(CIMPlayerInfo::name)>(username_lineEdit);
    m_pGroupChoice = new CGroupChoice(existinggroup_radioButton, group_comboBox, newgroup_radioButton,
                                      newgroup_lineEdit, aGroups, this);
    connect(m_pGroupChoice, &CGroupChoice::changed, this, &AddFriendDlg::UpdateOk);
    // Run once here because no signal has fired yet, so with an empty name OK starts disabled.
    UpdateOk();
    ApplySkinLabelColors(this);
}

// A friend is filed under a named group: OK waits for both names.
void AddFriendDlg::UpdateOk()
{
    ok_pushButton->setEnabled(!username_lineEdit->text().isEmpty() && !m_pGroupChoice->GetGroup().isEmpty());
}

void AddFriendDlg::on_username_lineEdit_textChanged(const QString& sText)
{
    Q_UNUSED(sText);
    UpdateOk();
}

void AddFriendDlg::on_ok_pushButton_clicked()
{
    m_sUsername = username_lineEdit->text();
    m_sGroup = m_pGroupChoice->GetGroup();
    accept();
}
