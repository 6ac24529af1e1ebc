#pragma once
#include "IFactory.h"
#include <QTemporaryDir>

// A private program folder and settings store for one test process, with the real
// platform services and the stand-in libraries behind an IFactory. The GUI manager
// is given this factory, so everything that logs or reads settings works as in the program.
class CTestEnvironment : public IFactory {
public:
    // Makes a temporary folder the current directory (the log goes there), points the
    // settings store into it and links "Template", "Resources", "Icons", "Plugins" and
    // "Games" of the built program folder into it.
    CTestEnvironment();
    ~CTestEnvironment();

    IGUI* GetGUI() override;
    INetwork* GetNetwork() override;
    ILaunch* GetLaunch() override;
    IPlatform* GetPlatform() override;
    IAntiCheatFactory* GetAntiCheat() override;

    QString Folder() const { return m_dir.path(); }
    QString ReadLog() const;
    void ClearSettings();
    // What was set is in the settings file as the program leaves it by itself: the event
    // loop turns, which hands it to the store's writer, and turns until the writer is done.
    static bool SettingsWritten();

    static CTestEnvironment* Instance() { return s_pInstance; }

private:
    QTemporaryDir m_dir;
    static CTestEnvironment* s_pInstance;
};
