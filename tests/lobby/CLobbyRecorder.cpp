/*
 * Records calls from the lobby code into one shared list of lines, so tests can check which
 * objects were polled or released and in what order. The network wrapper forwards to the real
 * network and wraps each lobby it creates, and the lobby wrapper in turn wraps each room. Each
 * wrapper forwards calls and notes Poll and Release. Launch and anti-cheat are replaced outright
 * by objects that only record and return fixed results. The getters hand out these objects while
 * m_bRecording is set and otherwise defer to CTestEnvironment; Clear resets the list between
 * tests.
 */
#include "CLobbyRecorder.h"
#include "CGUI.h"
#include "IAntiCheat.h"
#include "ILaunch.h"
#include "INetwork.h"
#include "IPlLobby.h"

namespace {

// Shared by every recorder instance; lines accumulate across calls until Clear, and Lines returns
// a copy.
QStringList g_aLines;

// Release deletes the object, so it must come from new, as CreateLauncher does, and must not be
// touched afterwards. Both launch calls return 0, and GetResult leaves its outputs unset.
class CRecordingLauncher final : public ILauncher {
public:
    void Release() override
    {
        CLobbyRecorder::Note(QStringLiteral("Launcher.Release"));
        delete this;
    }
    void Poll() override { CLobbyRecorder::Note(QStringLiteral("Launcher.Poll")); }
    int HostLaunch(HostLaunchRequest) override { return 0; }
    int JoinLaunch(JoinLaunchRequest) override { return 0; }
    void GetResult(const void**, int*, int*, int*) override {}
};

class CRecordingLaunch final : public ILaunch {
public:
    bool Init(IFactory*) override { return true; }
    void DeInit() override {}
    // Ignores its arguments; each call makes a new launcher that the caller ends through Release.
    ILauncher* CreateLauncher(const char*, int*, ILauncherListener*) override { return new CRecordingLauncher; }
};

class CRecordingAntiCheat final : public IAntiCheat {
public:
    void Release() override
    {
        CLobbyRecorder::Note(QStringLiteral("AntiCheat.Release"));
        delete this;
    }
    void Poll() override { CLobbyRecorder::Note(QStringLiteral("AntiCheat.Poll")); }
    // Echoes the query pointer back, and the pre-launch check always passes.
    void* Query(void* pQuery) override { return pQuery; }
    bool PreLaunchCheck() override { return true; }
    void ProcessResult(LaunchResult*) override {}
};

class CRecordingAntiCheatFactory final : public IAntiCheatFactory {
public:
    bool Init(IFactory*) override { return true; }
    void DeInit() override {}
    int StartupCheck() override { return 0; }
    // Each call yields a new anti-cheat object, freed by its own Release.
    IAntiCheat* CreateAntiCheat(const char*, ILobbyNetwork*) override { return new CRecordingAntiCheat; }
};

// Forwards every room call to the wrapped room, and takes over its release: Release frees the real
// room and then itself.
class CRecordingRoom final : public IGRNetwork {
public:
    explicit CRecordingRoom(IGRNetwork* pReal) : m_pReal(pReal) {}
    void Release() override
    {
        // The lobby window leaves the GUI manager's list before its room goes.
        CLobbyRecorder::Note(QStringLiteral("Room.Release open=%1").arg(CGUI::Instance()->GetLobbies().size()));
        m_pReal->Release();
        delete this;
    }
    void SendChat(const ChatRecord* pRecord) override { m_pReal->SendChat(pRecord); }
    void LaunchStarted() override { m_pReal->LaunchStarted(); }
    void SendResult(const LaunchResult* pResult) override { m_pReal->SendResult(pResult); }
    void SetStatus(const int* pStatus) override { m_pReal->SetStatus(pStatus); }
    void Kick(int iPlayer) override { m_pReal->Kick(iPlayer); }
    void Reserved6() override { m_pReal->Reserved6(); }
    void SendData(int iType, CPayload* pPayload) override { m_pReal->SendData(iType, pPayload); }
private:
    IGRNetwork* m_pReal;
};

// Wraps a real lobby the same way as the room wrapper: calls are forwarded, Poll and Release are
// noted, and Release frees the real lobby first.
class CRecordingLobby final : public ILobbyNetwork {
public:
    explicit CRecordingLobby(ILobbyNetwork* pReal) : m_pReal(pReal) {}
    void Release() override
    {
        CLobbyRecorder::Note(QStringLiteral("Lobby.Release"));
        m_pReal->Release();
        delete this;
    }
    void Poll() override
    {
        CLobbyRecorder::Note(QStringLiteral("Lobby.Poll"));
        m_pReal->Poll();
    }
    void SendChat(const ChatRecord* pRecord) override { m_pReal->SendChat(pRecord); }
    void Kick(int iPlayer, const char* pReason) override { m_pReal->Kick(iPlayer, pReason); }
    void Ban(int iPlayer, const char* pReason, int iMinutes) override { m_pReal->Ban(iPlayer, pReason, iMinutes); }
    void Mute(int iPlayer, int iOn, const char* pReason, int iSeconds) override
    {
        m_pReal->Mute(iPlayer, iOn, pReason, iSeconds);
    }
    void MuteLobby(int iOn) override { m_pReal->MuteLobby(iOn); }
    void ChangeLobby(const char* pName) override { m_pReal->ChangeLobby(pName); }
    void UpdateGame(int iGame, const GameDesc* pDesc) override { m_pReal->UpdateGame(iGame, pDesc); }
    IGRNetwork* CreateIGRNetwork(int iGame, const char* pPassword, IGameRoomGUI* pGUI) override
    {
        // Rooms are wrapped so their release shows in the record; a failed creation still returns
        // null.
        IGRNetwork* pRoom = m_pReal->CreateIGRNetwork(iGame, pPassword, pGUI);
        return pRoom ? new CRecordingRoom(pRoom) : nullptr;
    }
    void Test(int iValue) override { m_pReal->Test(iValue); }
private:
    ILobbyNetwork* m_pReal;
};

// Asks GetINetwork() afresh on each call. Only lobby networks come back wrapped; lobby-list and IM
// networks are returned as the real network made them.
class CRecordingNetwork final : public INetwork {
public:
    bool Init(IFactory* pFactory) override { return GetINetwork()->Init(pFactory); }
    void DeInit() override { GetINetwork()->DeInit(); }
    ILobbyListNetwork* CreateILobbyListNetwork(const char* pUser, const char* pPassword, int iMode,
        const char* pClientId, int iVersion, const char* pServer, int iPort, ILobbyListGUI* pGUI) override
    {
        return GetINetwork()->CreateILobbyListNetwork(pUser, pPassword, iMode, pClientId, iVersion, pServer, iPort,
                                                      pGUI);
    }
    IIMNetwork* CreateIIMNetwork(const char* pUser, const char* pPassword, const char* pClientId, int iVersion,
                                 const char* pHost, int iPort, IIMGUI* pGUI) override
    {
        return GetINetwork()->CreateIIMNetwork(pUser, pPassword, pClientId, iVersion, pHost, iPort, pGUI);
    }
    ILobbyNetwork* CreateILobbyNetwork(const char* pUser, const char* pPassword, const char* pClientId,
        int iVersion, int iGameInstalled, const LobbyDescriptor* pLobby, ILobbyGUI* pGUI) override
    {
        ILobbyNetwork* pReal = GetINetwork()->CreateILobbyNetwork(pUser, pPassword, pClientId, iVersion,
                                                                  iGameInstalled, pLobby, pGUI);
        return pReal ? new CRecordingLobby(pReal) : nullptr;
    }
};

class CRecordingPlugin final : public ILobbyPlugin {
public:
    void Reserved0() override {}
    // Noted and self-deleting, so the plugin must come from CreateRecordingPlugin.
    void Release() override
    {
        CLobbyRecorder::Note(QStringLiteral("Plugin.Release"));
        delete this;
    }
    void Reserved2() override {}
    void ChatMessage(const char16_t*, const char16_t*) override {}
};

// One static instance of each, so every getter call while recording returns the same object; none
// has a Release to free it.
CRecordingNetwork g_network;
CRecordingLaunch g_launch;
CRecordingAntiCheatFactory g_antiCheat;

} // namespace

CLobbyRecorder::CLobbyRecorder() = default;
CLobbyRecorder::~CLobbyRecorder() = default;

void CLobbyRecorder::Note(const QString& sLine)
{
    g_aLines.append(sLine);
}

QStringList CLobbyRecorder::Lines()
{
    return g_aLines;
}

void CLobbyRecorder::Clear()
{
    g_aLines.clear();
}

ILobbyPlugin* CLobbyRecorder::CreateRecordingPlugin(IPlLobby* pLobby)
{
    // The plugin is not tied to pLobby; the pointer only decides between a new plugin and null.
    return pLobby ? new CRecordingPlugin : nullptr;
}

INetwork* CLobbyRecorder::GetNetwork()
{
    // m_bRecording is read on each call, so switching it changes what later callers get but not
    // objects already handed out.
    return m_bRecording ? &g_network : CTestEnvironment::GetNetwork();
}

ILaunch* CLobbyRecorder::GetLaunch()
{
    return m_bRecording ? &g_launch : CTestEnvironment::GetLaunch();
}

IAntiCheatFactory* CLobbyRecorder::GetAntiCheat()
{
    return m_bRecording ? &g_antiCheat : CTestEnvironment::GetAntiCheat();
}
