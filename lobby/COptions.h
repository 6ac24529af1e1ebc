#pragma once
#include <QDialog>

// Placeholder settings dialog until the real one lands.
class COptions : public QDialog {
    Q_OBJECT
public:
    explicit COptions(QWidget* pParent = nullptr);
    ~COptions() override;
};
