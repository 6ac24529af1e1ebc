#pragma once
// A game-launch layer of scripted launchers in place of the stand-in. Every call is recorded
// ("Launch.CreateLauncher ...", "Launcher.<operation> ...") in the launcher's own list and in
// m_aJournal; launcher events queued by a test arrive inside the launcher's next Poll.
#include "CFakeScript.h"
#include "ILaunch.h"
#include <QByteArray>
#include <QList>
#include <QString>

class CFakeLaunch;

class CFakeLauncher final : public ILauncher, public CFakeRecorder {
public:
    CFakeLauncher(CFakeLaunch* pOwner, const QString& sGameId, ILauncherListener* pListener);

    void Queue(const CFakeScript<ILauncherListener>::Step& step) { m_script.Queue(step); }
    void QueueEvent(int iCode);

    void Release() override;
    void Poll() override;
    int HostLaunch(HostLaunchRequest request) override;
    int JoinLaunch(JoinLaunchRequest request) override;
    void GetResult(const void** ppData, int* pSize, int* pValue1, int* pValue2) override;

    QString m_sGameId;
    ILauncherListener* m_pListener;
    int m_iPolls = 0;
    int m_iStarted = 1;                 // what HostLaunch and JoinLaunch answer
    QList<HostLaunchRequest> m_aHosted;
    QList<JoinLaunchRequest> m_aJoined;
    QByteArray m_aResult;               // what GetResult hands out
    int m_iResultValue1 = 0, m_iResultValue2 = 0;

private:
    CFakeLaunch* m_pOwner;
    CFakeScript<ILauncherListener> m_script;
};

class CFakeLaunch final : public ILaunch {
public:
    bool Init(IFactory*) override { return true; }
    void DeInit() override {}
    ILauncher* CreateLauncher(const char* pGameId, int* pError, ILauncherListener* pListener) override;

    CFakeLauncher* Last() const { return m_aOpen.isEmpty() ? nullptr : m_aOpen.last(); }

    int m_iCreateError = -1;            // 0 or more: CreateLauncher fails with this code
    QList<CFakeLauncher*> m_aOpen;      // made and not yet released, oldest first
    QStringList m_aJournal;
};
