#include "CStatusReport.h"

CStatusReport::CStatusReport(QWidget* pParent, Qt::WindowFlags flags) : QDialog(pParent, flags)
{
    setupUi(this);
    show();
}

void CStatusReport::SetStatus(int iValue, const QString& sStage)
{
    progressBar->setValue(iValue);
    // The stage is ours, but shown as typed all the same.
    lblStage->setTextFormat(Qt::PlainText);
    lblStage->setText(sStage);
}

void CStatusReport::Done()
{
    hide();
}
