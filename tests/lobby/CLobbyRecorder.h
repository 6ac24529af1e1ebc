#pragma once
// The lobby tests' factory: the test environment's, with the launcher, the anti-cheat
// object and the lobby and room connections wrapped so that their releases land in one
// ordered record, beside the plug-ins' and the game module's.
#include "CTestEnvironment.h"
#include "IPlLobby.h"
#include <QStringList>

class CLobbyRecorder : public CTestEnvironment {
public:
    CLobbyRecorder();
    ~CLobbyRecorder();

    // Off: the real stand-ins, as in the program. On: the wrapped ones, and a launcher
    // that always starts (no game needs to be installed).
    void SetRecording(bool bOn) { m_bRecording = bOn; }

    static void Note(const QString& sLine);
    static QStringList Lines();
    static void Clear();
    // A lobby plug-in entry point that notes its plug-in's release.
    static ILobbyPlugin* CreateRecordingPlugin(IPlLobby* pLobby);

    INetwork* GetNetwork() override;
    ILaunch* GetLaunch() override;
    IAntiCheatFactory* GetAntiCheat() override;

private:
    bool m_bRecording = false;
};
