#pragma once
// One game's launcher: starts the game as a process of its own, in a private folder of the
// launch that it may write, and watches it.
#include "ILaunch.h"
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class CLauncher final : public ILauncher {
public:
    CLauncher(const QString& sGameId, const QString& sProgram, const QStringList& args, bool bReady,
              ILauncherListener* pListener);
    ~CLauncher();

    void Release() override;
    void Poll() override;
    int HostLaunch(HostLaunchRequest request) override;
    int JoinLaunch(JoinLaunchRequest request) override;
    void GetResult(const void** ppData, int* pSize, int* pValue1, int* pValue2) override;

private:
    int Start(const QString& sRole, const QString& sPlayer, const QString& sHostAddress, const PlayerTable& players);
    void ReadResult();
    // Waits for the game to say it runs; false when it ended first or stayed silent.
    bool WaitReady();

    QString m_sGameId, m_sProgram;
    QStringList m_args;
    bool m_bReady;
    ILauncherListener* m_pListener;
    std::unique_ptr<QProcess> m_pProcess;
    QTemporaryDir m_dir;
    bool m_bRunningSent = false;
    bool m_bEndSent = false;
    bool m_bReleased = false;
    int m_iPollDepth = 0;
    QByteArray m_aResult;
    int m_iExitCode = 0;
    int m_iScore = 0;
};
