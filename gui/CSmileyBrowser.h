#pragma once
#include <QDialog>
#include <QMap>
#include <memory>

class QTableWidget;
class QTableWidgetItem;
namespace Ui {
class SmileyBrowser;
}

// The popup grid of all smileys behind the chat panes' smiley buttons, taken by pointer
// or keys (the arrows move, Return and Space pick, Escape closes). It deletes itself when it
// closes.
class CSmileyBrowser : public QDialog {
    Q_OBJECT
public:
    CSmileyBrowser(QWidget* pParent = nullptr, Qt::WindowFlags flags = {});
    ~CSmileyBrowser() override;

    // Runs the picker modally beside what opened it (a rectangle on the screen), over it where
    // the screen has room, wholly on the screen; returns the chosen code, or "" when the user
    // picked an empty cell, clicked elsewhere or pressed Escape.
    QString ExecBeside(const QRect& opener);
    // The same above the position.
    QString ExecAt(const QPoint& position);

    QTableWidget* Table() const;

public slots:
    void itemClicked(QTableWidgetItem* pItem);

protected:
    // The grid's keys: Return, Enter and Space pick the current cell, Escape closes.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void focusOutEvent(QFocusEvent* pEvent) override;

private slots:
    void selectionChanged();

private:
    std::unique_ptr<Ui::SmileyBrowser> m_pUi;
    // Shared with ExecAt, which still reads it once the dialog is gone.
    std::shared_ptr<QString> m_pChosen;
    QMap<QTableWidgetItem*, QString> m_cellCodes;
};
