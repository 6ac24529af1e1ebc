#pragma once
#include <QDialog>
#include <QMap>
#include <memory>

class QTableWidget;
class QTableWidgetItem;
namespace Ui {
class SmileyBrowser;
}

// The popup grid of all smileys behind the chat panes' smiley buttons. It deletes
// itself when it closes.
class CSmileyBrowser : public QDialog {
    Q_OBJECT
public:
    CSmileyBrowser(QWidget* pParent = nullptr, Qt::WindowFlags flags = {});
    ~CSmileyBrowser() override;

    // Runs the picker modally with its lower-left corner at the position; returns the
    // chosen code, or "" when the user picked an empty cell or clicked elsewhere.
    QString ExecAt(const QPoint& position);

    QTableWidget* Table() const;

public slots:
    void itemClicked(QTableWidgetItem* pItem);

protected:
    void focusOutEvent(QFocusEvent* pEvent) override;

private:
    std::unique_ptr<Ui::SmileyBrowser> m_pUi;
    // Shared with ExecAt, which still reads it once the dialog is gone.
    std::shared_ptr<QString> m_pChosen;
    QMap<QTableWidgetItem*, QString> m_cellCodes;
};
