// Stand-in for the network library: the connections talk to the embedded service.
// NAVIRO_FAIL_INIT=1 makes Init fail; NAVIRO_SCENARIO=<file> loads a scenario at Init.
#include "CIMConnection.h"
#include "CLobbyConnection.h"
#include "CLobbyListConnection.h"
#include "CService.h"
#include "FieldText.h"
#include "INetwork.h"
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Returns true when the variable is set, not empty, and not exactly "0". So values like "00" or
// "no" also turn the switch on.
bool Switch(const char* pName)
{
    const char* pValue = std::getenv(pName);
    return pValue && *pValue && std::strcmp(pValue, "0") != 0;
}

// Reads the caller's locally encoded C string through FieldText.
QString Text(const char* pText)
{
    return FieldText::FromLocal(pText);
}

// Implements the library entry interface. Each Create call writes its arguments to the journal,
// pumps the service, and returns a connection bound to the caller's GUI.
class CNetwork final : public INetwork {
public:
    bool Init(IFactory* pFactory) override
    {
        Service().Journal(QStringLiteral("Init"));
        // A forced failure returns before the factory is set.
        if (Switch("NAVIRO_FAIL_INIT"))
            return false;
        Service().SetFactory(pFactory);
        // If a named scenario cannot be read or loaded, its message goes to stderr and Init fails.
        const QString sScenario = qEnvironmentVariable("NAVIRO_SCENARIO");
        if (!sScenario.isEmpty()) {
            QString sError;
            if (!LoadFile(sScenario, sError)) {
                std::fprintf(stderr, "naviro: %s\n", qPrintable(sError));
                return false;
            }
        }
        // The manual clock is turned on only after any scenario has loaded.
        if (Switch("NAVIRO_MANUAL_CLOCK"))
            Service().UseManualClock(true);
        return true;
    }
    void DeInit() override
    {
        Service().Journal(QStringLiteral("DeInit"));
        Service().SetFactory(nullptr);
    }

    ILobbyListNetwork* CreateILobbyListNetwork(const char* pUser, const char* pPassword, int iMode,
        const char* pClientId, int iVersion, const char* pServer, int iPort, ILobbyListGUI* pGUI) override
    {
        Service().Journal(QStringLiteral("CreateILobbyListNetwork user=%1 password=%2 mode=%3 client=%4 version=%5 "
                                         "server=%6 port=%7")
                              .arg(Quoted(pUser), Quoted(pPassword), QString::number(iMode), Quoted(pClientId),
                                   QString::number(iVersion), Quoted(pServer), QString::number(iPort)));
        // Without a GUI no connection is made, but the call's arguments are already journaled.
        if (!pGUI)
            return nullptr;
        Service().Pump();
        return new CLobbyListConnection(Text(pUser), Text(pPassword), iMode, iVersion, pGUI);
    }

    IIMNetwork* CreateIIMNetwork(const char* pUser, const char* pPassword, const char* pClientId, int iVersion,
        const char* pHost, int iPort, IIMGUI* pGUI) override
    {
        Service().Journal(QStringLiteral("CreateIIMNetwork user=%1 password=%2 client=%3 version=%4 host=%5 port=%6")
                              .arg(Quoted(pUser), Quoted(pPassword), Quoted(pClientId), QString::number(iVersion),
                                   Quoted(pHost), QString::number(iPort)));
        if (!pGUI)
            return nullptr;
        Service().Pump();
        return new CIMConnection(Text(pUser), Text(pPassword), Text(pHost), iPort, pGUI);
    }

    ILobbyNetwork* CreateILobbyNetwork(const char* pUser, const char* pPassword, const char* pClientId, int iVersion,
        int iGameInstalled, const LobbyDescriptor* pLobby, ILobbyGUI* pGUI) override
    {
        // A null descriptor gives an empty name, and the journal line records empty fields.
        const QString sLobby = pLobby ? FieldText::Read(pLobby->name) : QString();
        Service().Journal(QStringLiteral("CreateILobbyNetwork user=%1 password=%2 client=%3 version=%4 installed=%5 "
                                         "lobby=%6 host=%7 port=%8")
                              .arg(Quoted(pUser), Quoted(pPassword), Quoted(pClientId), QString::number(iVersion),
                                   QString::number(iGameInstalled), Quoted(sLobby),
                                   Quoted(pLobby ? FieldText::Read(pLobby->host) : QString()),
                                   QString::number(pLobby ? pLobby->port : 0)));
        if (!pGUI || !pLobby)
            return nullptr;
        Service().Pump();
        // A lobby opened from a link may carry only its host and port.
        LobbyDescriptor lobby = *pLobby;
        if (!Service().World().FindLobby(sLobby)) {
            const QString sHost = FieldText::Read(pLobby->host);
            for (const SLobby& known : std::as_const(Service().World().lobbies))
                if (known.sHost == sHost && known.iPort == pLobby->port)
                    FieldText::Write(lobby.name, known.sName);
        }
        return new CLobbyConnection(Text(pUser), iVersion, iGameInstalled != 0, lobby, pGUI);
    }

    // Static, so NaviroLoadScenarioFile can use the same loading path as Init.
    static bool LoadFile(const QString& sPath, QString& sError)
    {
        QFile file(sPath);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            sError = QStringLiteral("%1: cannot be read: %2").arg(sPath, file.errorString());
            return false;
        }
        // The file's bytes are decoded as UTF-8 before Service().Load parses them.
        return Service().Load(QString::fromUtf8(file.readAll()), sPath, false, &sError);
    }
};

} // namespace

bool NaviroLoadScenarioFile(const QString& sPath, QString& sError)
{
    return CNetwork::LoadFile(sPath, sError);
}

extern "C" __attribute__((visibility("default"))) INetwork* GetINetwork()
{
    // A function-local static: one instance, built on the first call, and the same pointer
    // returned on every call.
    static CNetwork s_network;
    return &s_network;
}
