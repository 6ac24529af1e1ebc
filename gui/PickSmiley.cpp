#include "PickSmiley.h"
#include "CSmileyBrowser.h"
#include <QCursor>
#include <QLineEdit>
#include <QPointer>

void PickSmiley(QLineEdit* pLine, QWidget* pButton)
{
    // The picker runs its own event loop: the line may be gone when it returns.
    QPointer<QLineEdit> pGuardLine = pLine;
    QPointer<QWidget> pGuardButton = pButton;
    const QString sCode = (new CSmileyBrowser(nullptr, Qt::WindowFlags()))->ExecAt(QCursor::pos());
    if (!pGuardLine)
        return;
    if (!sCode.isEmpty())
        pGuardLine->setText(pGuardLine->text() + sCode);
    if (pGuardButton)
        pGuardButton->setFocus(Qt::OtherFocusReason);
    pGuardLine->setFocus(Qt::OtherFocusReason);
}
