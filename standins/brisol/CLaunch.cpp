// Stand-in for the game-launch library: one launcher per installed game.
// Switches in the environment:
//   BRISOL_FAIL_INIT=1       Init fails
//   BRISOL_NETWORK_FAIL=1    every game's network layer fails to start (error 0)
//   BRISOL_GAMES_DIR=<dir>   where the games are; default the "Games" folder beside this library
#include "CLaunchFile.h"
#include "CLauncher.h"
#include "ILaunch.h"
#include <QDir>
#include <QFileInfo>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace {

bool Switch(const char* pName)
{
    const char* pValue = std::getenv(pName);
    return pValue && *pValue && std::strcmp(pValue, "0") != 0;
}

QString GamesDir()
{
    const QString sOverride = qEnvironmentVariable("BRISOL_GAMES_DIR");
    if (!sOverride.isEmpty())
        return sOverride;
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&GetILaunch), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + QStringLiteral("/Games");
    return QDir::currentPath() + QStringLiteral("/Games");
}

class CLaunch final : public ILaunch {
public:
    bool Init(IFactory*) override { return !Switch("BRISOL_FAIL_INIT"); }
    void DeInit() override {}
    ILauncher* CreateLauncher(const char* pGameId, int* pError, ILauncherListener* pListener) override
    {
        int iError = LAUNCH_ERR_NOT_INSTALLED;
        ILauncher* pLauncher = Create(pGameId, iError, pListener);
        if (!pLauncher && pError)
            *pError = iError;
        return pLauncher;
    }

private:
    static ILauncher* Create(const char* pGameId, int& iError, ILauncherListener* pListener)
    {
        const QString sId = pGameId ? QString::fromLocal8Bit(pGameId) : QString();
        // The id becomes part of a path only when it is a plain word.
        if (!pListener || !CLaunchFile::ValidId(sId))
            return nullptr;
        const QString sFolder = GamesDir() + u'/' + sId;
        CLaunchFile file;
        QString sFault;
        if (!CLaunchFile::Read(sFolder + u'/' + sId + QStringLiteral(".launch"), file, sFault))
            return nullptr;
        const QString sProgram = QDir(sFolder).absoluteFilePath(file.sProgram);
        if (!QFileInfo(sProgram).isExecutable())
            return nullptr;
        if (!file.bNetwork || Switch("BRISOL_NETWORK_FAIL")) {
            iError = LAUNCH_ERR_NETWORK;
            return nullptr;
        }
        return new CLauncher(sId, sProgram, file.args, file.bReady, pListener);
    }
};

} // namespace

extern "C" __attribute__((visibility("default"))) ILaunch* GetILaunch()
{
    static CLaunch s_launch;
    return &s_launch;
}
