#include "PickSmiley.h"
#include "CSmileyBrowser.h"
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
    const QString sCode = (new CSmileyBrowser(nullptr, Qt::WindowFlags()))->ExecBeside(opener);
    if (!pGuardLine)
        return;
    if (!sCode.isEmpty())
        pGuardLine->setText(pGuardLine->text() + sCode);
    if (pGuardButton)
        pGuardButton->setFocus(Qt::OtherFocusReason);
    pGuardLine->setFocus(Qt::OtherFocusReason);
}
