/*
 * A settings dialog that deletes itself when closed and then tells CGUI it is gone.
 */
#include "COptions.h"
#include "CGUI.h"

COptions::COptions(QWidget* pParent) : QDialog(pParent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Settings"));
}

COptions::~COptions()
{
    CGUI::Instance()->ClearOptionsWindow();
}
