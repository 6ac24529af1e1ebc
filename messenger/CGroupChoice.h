#pragma once
#include <QButtonGroup>
#include <QObject>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QRadioButton;

// The group part of the friend dialogs: an existing group from the list or a new name,
// only the chosen way's field enabled. The name comes back as typed or listed.
class CGroupChoice : public QObject {
    Q_OBJECT
public:
    CGroupChoice(QRadioButton* pExisting, QComboBox* pGroups, QRadioButton* pNew, QLineEdit* pNewName,
                 const QStringList& aGroups, QObject* pParent);

    QString GetGroup() const;

signals:
    // The chosen group's name may be another one now.
    void changed();

private:
    QComboBox* m_pGroups;
    QRadioButton* m_pNew;
    QLineEdit* m_pNewName;
    QButtonGroup m_buttons;
};
