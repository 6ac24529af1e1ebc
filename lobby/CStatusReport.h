#pragma once
#include "ui_ProgressStatus.h"
#include <QDialog>

// A small modeless progress dialog: a stage text over a progress bar.
class CStatusReport : public QDialog, public Ui::ProgressStatus {
public:
    explicit CStatusReport(QWidget* pParent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    void SetStatus(int iValue, const QString& sStage);
    void Done();
};
