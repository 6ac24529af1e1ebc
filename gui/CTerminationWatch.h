#pragma once
#include <QObject>
#include <csignal>
#include <functional>

class QSocketNotifier;

// Turns a request to end the process (SIGTERM from the session, SIGINT from a terminal,
// SIGHUP when the terminal goes) into the program's own orderly exit, so settings are
// written and everything is released. A second such signal ends the process at once.
// One watch at a time; it needs the application object.
class CTerminationWatch : public QObject {
    Q_OBJECT
public:
    explicit CTerminationWatch(std::function<void()> fnExit, QObject* pParent = nullptr);
    ~CTerminationWatch() override;

private slots:
    void procSignal();

private:
    std::function<void()> m_fnExit;
    QSocketNotifier* m_pNotifier = nullptr;
    struct sigaction m_aPrevious[3] = {};
};
