#include "AddFriendDlg.h"
#include "ApplySkinLabelColors.h"

AddFriendDlg::AddFriendDlg(const QStringList& aGroups, QWidget* pParent, Qt::WindowFlags flags)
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
    // Picking another group can only matter when a group could be nameless.
    connect(group_comboBox, &QComboBox::currentTextChanged, this, [this] { UpdateOk(); });
    ApplySkinLabelColors(this);
}

QString AddFriendDlg::ChosenGroup() const
{
    return newgroup_radioButton->isChecked() ? newgroup_lineEdit->text() : group_comboBox->currentText();
}

// A friend is filed under a named group: OK waits for both names.
void AddFriendDlg::UpdateOk()
{
    ok_pushButton->setEnabled(!username_lineEdit->text().isEmpty() && !ChosenGroup().isEmpty());
}

void AddFriendDlg::on_username_lineEdit_textChanged(const QString& sText)
{
    Q_UNUSED(sText);
    UpdateOk();
}

void AddFriendDlg::on_newgroup_lineEdit_textChanged(const QString& sText)
{
    Q_UNUSED(sText);
    UpdateOk();
}

void AddFriendDlg::on_newgroup_radioButton_toggled(bool bOn)
{
    newgroup_lineEdit->setEnabled(bOn);
    UpdateOk();
}

void AddFriendDlg::on_existinggroup_radioButton_toggled(bool bOn)
{
    group_comboBox->setEnabled(bOn);
    UpdateOk();
}

void AddFriendDlg::on_ok_pushButton_clicked()
{
    m_sUsername = username_lineEdit->text();
    m_sGroup = ChosenGroup();
    accept();
}
