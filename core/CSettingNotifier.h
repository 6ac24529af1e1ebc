#pragma once
#include <QObject>

class CSetting;

// Tells the windows that show a setting that a write changed it, whoever wrote it: the
// settings dialog pushes nothing to them. One per process, on the GUI thread.
class CSettingNotifier : public QObject {
    Q_OBJECT
public:
    static CSettingNotifier* Instance();

signals:
    void SettingChanged(const CSetting& setting);

private:
    CSettingNotifier() = default;
};
