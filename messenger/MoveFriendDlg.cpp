#include "MoveFriendDlg.h"

MoveFriendDlg::MoveFriendDlg(const QStringList& aGroups, QWidget* pParent, Qt::WindowFlags flags)
    : QDialog(pParent, flags)
{
    setupUi(this);
    ok_pushButton->setEnabled(false);
    m_buttons.setExclusive(true);
    m_buttons.addButton(existinggroup_radioButton);
    m_buttons.addButton(newgroup_radioButton);
    existinggroup_radioButton->setChecked(true);
    newgroup_lineEdit->setEnabled(false);
    m_aGroups = aGroups;
    for (const QString& sGroup : aGroups)
        group_comboBox->addItem(sGroup, sGroup);
    connect(group_comboBox, &QComboBox::currentTextChanged, this, [this] { UpdateOk(); });
    UpdateOk();
}

QString MoveFriendDlg::ChosenGroup() const
{
    return newgroup_radioButton->isChecked() ? newgroup_lineEdit->text() : group_comboBox->currentText();
}

// A friend is never moved into a nameless group.
void MoveFriendDlg::UpdateOk()
{
    ok_pushButton->setEnabled(!ChosenGroup().isEmpty());
}

void MoveFriendDlg::on_newgroup_lineEdit_textChanged(const QString& sText)
{
    Q_UNUSED(sText);
    UpdateOk();
}

void MoveFriendDlg::on_newgroup_radioButton_toggled(bool bOn)
{
    newgroup_lineEdit->setEnabled(bOn);
    UpdateOk();
}

void MoveFriendDlg::on_existinggroup_radioButton_toggled(bool bOn)
{
    group_comboBox->setEnabled(bOn);
    UpdateOk();
}

void MoveFriendDlg::on_ok_pushButton_clicked()
{
    m_sGroup = ChosenGroup();
    accept();
}
