#pragma once
#include <QMainWindow>

// Placeholder lobby launcher until the real window lands.
class CLobbyLauncher : public QMainWindow {
    Q_OBJECT
public:
    explicit CLobbyLauncher(bool bStartup, QWidget* pParent = nullptr, Qt::WindowFlags flags = {});
    ~CLobbyLauncher() override;
};
