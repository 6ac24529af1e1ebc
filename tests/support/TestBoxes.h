#pragma once
// The program's message boxes never wait: tests find the visible ones and close them.
#include <QApplication>
#include <QDialog>
#include <QMessageBox>

inline QList<QMessageBox*> VisibleBoxes()
{
    QList<QMessageBox*> aBoxes;
    for (QWidget* pWidget : QApplication::topLevelWidgets()) {
        QMessageBox* pBox = qobject_cast<QMessageBox*>(pWidget);
        if (pBox && pBox->isVisible())
            aBoxes << pBox;
    }
    return aBoxes;
}

inline void CloseBoxes()
{
    for (QMessageBox* pBox : VisibleBoxes())
        pBox->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A lobby window's room password prompt while it is up, else null.
inline QDialog* ShownPasswordPrompt(const QWidget* pLobby)
{
    QDialog* pPrompt = pLobby ? pLobby->findChild<QDialog*>(QStringLiteral("Password")) : nullptr;
    return pPrompt && pPrompt->isVisible() ? pPrompt : nullptr;
}
