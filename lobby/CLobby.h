#pragma once
#include <QMainWindow>

// Placeholder lobby window until the real one lands.
class CLobby : public QMainWindow {
    Q_OBJECT
public:
    explicit CLobby(QWidget* pParent = nullptr) : QMainWindow(pParent) {}
};
