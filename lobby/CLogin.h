#pragma once
#include <QDialog>

// Placeholder login until the real dialog lands.
class CLogin : public QDialog {
    Q_OBJECT
public:
    explicit CLogin(QWidget* pParent = nullptr, Qt::WindowFlags flags = {});
};
