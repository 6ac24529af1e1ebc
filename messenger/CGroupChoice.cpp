/*
 * Ties two radio buttons, a group list and a name box into one choice. The exclusive button group
 * keeps exactly one way picked, each toggle enables its own field and emits changed, and GetGroup
 * reads whichever field the new-name button selects.
 */
#include "CGroupChoice.h"
#include "CFieldValidator.h"
#include "CIMPlayerInfo.h"
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

CGroupChoice::CGroupChoice(QRadioButton* pExisting, QComboBox* pGroups, QRadioButton* pNew, QLineEdit* pNewName,
                           const QStringList& aGroups, QObject* pParent)
    : QObject(pParent)
    , m_pGroups(pGroups)
    , m_pNew(pNew)
    , m_pNewName(pNewName)
{
    CFieldValidator::LimitTo<decltype(CIMPlayerInfo::group)>(pNewName);
    m_buttons.setExclusive(true);
    m_buttons.addButton(pExisting);
    m_buttons.addButton(pNew);
    connect(pNew, &QRadioButton::toggled, this, [this](bool bOn) {
        m_pNewName->setEnabled(bOn);
        emit changed();
    });
    connect(pExisting, &QRadioButton::toggled, this, [this](bool bOn) {
        m_pGroups->setEnabled(bOn);
        emit changed();
    });
    connect(pNewName, &QLineEdit::textChanged, this, &CGroupChoice::changed);
    // Setting the default runs the existing button's toggle handler, which enables the list; the
    // name box is disabled outright because the new button may never toggle here.
    pExisting->setChecked(true);
    pNewName->setEnabled(false);
    for (const QString& sGroup : aGroups)
        pGroups->addItem(sGroup, sGroup);
    // Picking another group can only matter when a group could be nameless.
    connect(pGroups, &QComboBox::currentTextChanged, this, &CGroupChoice::changed);
}

QString CGroupChoice::GetGroup() const
{
    return m_pNew->isChecked() ? m_pNewName->text() : m_pGroups->currentText();
}
