#include "PickSmiley.h"
#include "CSmileyBrowser.h"
#include <QApplication>
#include <QLineEdit>
#include <QPointer>

void PickSmiley(QLineEdit* pLine, QWidget* pButton, const QWidget* pOpener)
{
    // The picker runs its own event loop: the line may be gone when it returns.
    QPointer<QLineEdit> pGuardLine = pLine;
    QPointer<QWidget> pGuardButton = pButton;
    if (!pOpener)
        pOpener = pButton ? pButton : pLine;
    const QRect opener = pOpener ? QRect(pOpener->mapToGlobal(QPoint(0, 0)), pOpener->size()) : QRect();
    // The picker belongs to the window it was opened from, and goes with it. That window is
    // where the user is: Qt may not know it yet (a quick click, a slow window manager), and
    // would not learn it while the picker is open; the picker closing would then give the keys
    // to the window that was active before.
    QWidget* pWindow = pOpener ? pOpener->window() : nullptr;
    if (pWindow && pWindow->isVisible() && QApplication::activeWindow() != pWindow) {
        pWindow->activateWindow();
        QApplication::setActiveWindow(pWindow);
    }
    const QString sCode = (new CSmileyBrowser(pWindow, Qt::WindowFlags()))->ExecBeside(opener);
    if (!pGuardLine)
        return;
    if (!sCode.isEmpty())
        pGuardLine->setText(pGuardLine->text() + sCode);
    if (pGuardButton)
        pGuardButton->setFocus(Qt::OtherFocusReason);
    pGuardLine->setFocus(Qt::OtherFocusReason);
}
