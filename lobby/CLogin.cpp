/*
 * A dialog that only sets its window title.
 */
#include "CLogin.h"

CLogin::CLogin(QWidget* pParent, Qt::WindowFlags flags) : QDialog(pParent, flags)
{
    setWindowTitle(tr("Kavo Login"));
}
