/*
 * Builds the move dialog around a CGroupChoice. Each change to the choice reruns UpdateOk, the
 * call after connecting sets OK's first state, and OK stores the chosen group for GetGroup before
 * accepting.
 */
#include "MoveFriendDlg.h"
#include "CGroupChoice.h"

MoveFriendDlg::MoveFriendDlg(const QStringList& aGroups, QWidget* pParent, Qt::WindowFlags flags)
    : QDialog(pParent, flags)
{
    setupUi(this);
    m_pGroupChoice = new CGroupChoice(existinggroup_radioButton, group_comboBox, newgroup_radioButton,
                                      newgroup_lineEdit, aGroups, this);
    connect(m_pGroupChoice, &CGroupChoice::changed, this, &MoveFriendDlg::UpdateOk);
    UpdateOk();
}

// A friend is never moved into a nameless group.
void MoveFriendDlg::UpdateOk()
{
    ok_pushButton->setEnabled(!m_pGroupChoice->GetGroup().isEmpty());
}

void MoveFriendDlg::on_ok_pushButton_clicked()
{
    m_sGroup = m_pGroupChoice->GetGroup();
    accept();
}
