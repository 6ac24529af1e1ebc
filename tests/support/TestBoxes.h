#pragma once
// The program's message boxes never wait: tests find the visible ones and close them.
#include <QApplication>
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
