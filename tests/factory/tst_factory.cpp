// The factory against recording fakes of the five components.
#include "CFactory.h"
#include "IAntiCheat.h"
#include "IGUI.h"
#include "ILaunch.h"
#include "INetwork.h"
#include "IPlatform.h"
#include "IStartFailure.h"
#include <QTest>
#include <cstdarg>
#include <cstdio>

namespace {

// Each fake appends "name.Op" here in call order, and the tests compare the whole list, so both
// order and count of calls are checked.
QStringList g_aCalls;
QString g_sFailing;     // the component whose Init fails
// Returned by the fake anti-cheat StartupCheck; the table rows expect any nonzero value to make
// the factory start without the network while Init still succeeds.
int g_iStartupError = 0;
QStringList g_aLog;     // the platform's log lines
std::string g_sPlatformReason; // what the platform says of its failed start

// Returns false only for the Init of the component named in g_sFailing, so one table row fails
// exactly one step. With g_sFailing "network", Record("network", "Init") gives false but
// Record("network", "DeInit") gives true. Other operations are recorded and their result is
// ignored.
bool Record(const char* pName, const char* pOp)
{
    const QString sName = QString::fromLatin1(pName);
    g_aCalls << sName + QLatin1Char('.') + QLatin1String(pOp);
    return !(QLatin1String(pOp) == QLatin1String("Init") && g_sFailing == sName);
}

class CFakeNetwork final : public INetwork {
public:
    bool Init(IFactory*) override { return Record("network", "Init"); }
    void DeInit() override { Record("network", "DeInit"); }
    ILobbyListNetwork* CreateILobbyListNetwork(const char*, const char*, int, const char*, int, const char*, int,
        ILobbyListGUI*) override { return nullptr; }
    IIMNetwork* CreateIIMNetwork(const char*, const char*, const char*, int, const char*, int, IIMGUI*) override
    {
        return nullptr;
    }
    ILobbyNetwork* CreateILobbyNetwork(const char*, const char*, const char*, int, int, const LobbyDescriptor*,
        ILobbyGUI*) override { return nullptr; }
} g_network;

class CFakeLaunch final : public ILaunch {
public:
    bool Init(IFactory*) override { return Record("launch", "Init"); }
    void DeInit() override { Record("launch", "DeInit"); }
    ILauncher* CreateLauncher(const char*, int*, ILauncherListener*) override { return nullptr; }
} g_launch;

class CFakeGUI final : public IGUI {
public:
    bool Init(IFactory*) override { return Record("gui", "Init"); }
    void DeInit() override { Record("gui", "DeInit"); }
    int StartGUI(int, char**) override { return 0; }
    char** GetMachineId() override { return nullptr; }
} g_gui;

class CFakePlatform final : public IPlatform, public IStartFailure {
public:
    bool Init(IFactory*) override { return Record("platform", "Init"); }
    void DeInit() override { Record("platform", "DeInit"); }
    // Formats into a 1024-byte buffer; vsnprintf cuts longer lines short but always ends the text
    // with a null, so fromUtf8 reads a bounded string.
    void Log(const char* pFormat, ...) override
    {
        char aText[1024];
        va_list args;
        va_start(args, pFormat);
        std::vsnprintf(aText, sizeof aText, pFormat, args);
        va_end(args);
        g_aLog << QString::fromUtf8(aText);
    }
    // The reason the factory reports when the platform fails; the rows expect a generic sentence
    // when this is empty.
    std::string StartFailure() const override { return g_sPlatformReason; }
    // The remaining platform calls are inert: getters hand back the default passed in or nothing,
    // and setters drop their values.
    const char* GetServerAddress() override { return ""; }
    bool Contains(const char*, const char*) override { return false; }
    void GetString(const char*, const char*, char*, int, const char*) override {}
    void GetString(const char*, const char*, QString*) override {}
    bool GetBool(const char*, const char*, bool b) override { return b; }
    int GetInt(const char*, const char*, int i) override { return i; }
    void SetString(const char*, const char*, const char*) override {}
    void SetBool(const char*, const char*, bool) override {}
    void SetInt(const char*, const char*, int) override {}
    void Open(const char*) override {}
    void SetString(const char*, const char*, const QString&) override {}
    bool IsTracing() override { return false; }
} g_platform;

class CFakeAntiCheat final : public IAntiCheatFactory {
public:
    bool Init(IFactory*) override { return Record("anticheat", "Init"); }
    void DeInit() override { Record("anticheat", "DeInit"); }
    // Recorded as a call of its own, so the rows can show it runs after anti-cheat Init and before
    // network Init.
    int StartupCheck() override
    {
        Record("anticheat", "StartupCheck");
        return g_iStartupError;
    }
    IAntiCheat* CreateAntiCheat(const char*, ILobbyNetwork*) override { return nullptr; }
} g_antiCheat;

} // namespace

// These C entry points hand the factory the fakes above; initOrder checks that GetPlatform comes
// back as g_platform.
extern "C" INetwork* GetINetwork() { return &g_network; }
extern "C" ILaunch* GetILaunch() { return &g_launch; }
extern "C" IGUI* GetIGUI() { return &g_gui; }
extern "C" IPlatform* GetIPlatform() { return &g_platform; }
extern "C" IAntiCheatFactory* GetIAntiCheatFactory() { return &g_antiCheat; }

class TestFactory : public QObject {
    Q_OBJECT
private slots:
    void init();
    void initOrder_data();
    void initOrder();
    void deInitOrder();
    void failureSaysWhat_data();
    void failureSaysWhat();
};

// QtTest runs this before every test function and every data row, and the fakes are shared
// statics, so without the reset one row's calls, failure and log would leak into the next.
void TestFactory::init()
{
    g_aCalls.clear();
    g_sFailing.clear();
    g_iStartupError = 0;
    g_iNetworkStartupError = 0;
    g_aLog.clear();
    g_sPlatformReason.clear();
}

// Init order is platform, anti-cheat, start-up check, network, launch, gui. When one Init fails,
// those already started are de-initialised in reverse and the failing one is not: a "launch"
// failure gives network.DeInit, anticheat.DeInit, platform.DeInit.
void TestFactory::initOrder_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<int>("startupError");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("calls");
    const QString up = QStringLiteral("platform.Init anticheat.Init anticheat.StartupCheck network.Init launch.Init gui.Init");
    QTest::newRow("all ready") << QString() << 0 << true << up.split(QLatin1Char(' '));
    QTest::newRow("platform fails") << "platform" << 0 << false << QStringList{"platform.Init"};
    QTest::newRow("anti-cheat fails") << "anticheat" << 0 << false
        << QStringList{"platform.Init", "anticheat.Init", "platform.DeInit"};
    QTest::newRow("network fails") << "network" << 0 << false
        << QStringList{"platform.Init", "anticheat.Init", "anticheat.StartupCheck", "network.Init",
                       "anticheat.DeInit", "platform.DeInit"};
    QTest::newRow("launch fails") << "launch" << 0 << false
        << QStringList{"platform.Init", "anticheat.Init", "anticheat.StartupCheck", "network.Init", "launch.Init",
                       "network.DeInit", "anticheat.DeInit", "platform.DeInit"};
    QTest::newRow("gui fails") << "gui" << 0 << false
        << QStringList{"platform.Init", "anticheat.Init", "anticheat.StartupCheck", "network.Init", "launch.Init",
                       "gui.Init", "launch.DeInit", "network.DeInit", "anticheat.DeInit", "platform.DeInit"};
    // A nonzero start-up error leaves out network.Init yet Init still returns true; the value is
    // passed on unchanged, which initOrder checks against g_iNetworkStartupError.
    QTest::newRow("start-up check fails") << QString() << 0x5000000A << true
        << QStringList{"platform.Init", "anticheat.Init", "anticheat.StartupCheck", "launch.Init", "gui.Init"};
    // The network was never started here, so after launch fails only anti-cheat and platform are
    // de-initialised.
    QTest::newRow("launch fails after the network was dropped") << "launch" << 7 << false
        << QStringList{"platform.Init", "anticheat.Init", "anticheat.StartupCheck", "launch.Init",
                       "anticheat.DeInit", "platform.DeInit"};
}

// GetNetwork must be null exactly when the start-up check returned nonzero, and the platform is
// expected to be available even after a failed Init.
void TestFactory::initOrder()
{
    QFETCH(QString, failing);
    QFETCH(int, startupError);
    QFETCH(bool, result);
    QFETCH(QStringList, calls);
    g_sFailing = failing;
    g_iStartupError = startupError;
    CFactory factory;
    QCOMPARE(factory.Init(), result);
    QCOMPARE(g_aCalls, calls);
    QCOMPARE(g_iNetworkStartupError, startupError);
    QCOMPARE(factory.GetNetwork() == nullptr, startupError != 0);
    QVERIFY(factory.GetPlatform() == &g_platform);
}

// Calls are cleared after Init so only DeInit's order is compared: anti-cheat first, platform
// last, which is not the reverse of Init.
void TestFactory::deInitOrder()
{
    CFactory factory;
    QVERIFY(factory.Init());
    g_aCalls.clear();
    factory.DeInit();
    QCOMPARE(g_aCalls, (QStringList{"anticheat.DeInit", "network.DeInit", "launch.DeInit", "gui.DeInit",
                                    "platform.DeInit"}));

    // A nonzero start-up error makes this factory start without the network, and its DeInit is
    // expected to skip network.DeInit.
    g_iStartupError = 1;
    CFactory withoutNetwork;
    QVERIFY(withoutNetwork.Init());
    g_aCalls.clear();
    withoutNetwork.DeInit();
    QCOMPARE(g_aCalls, (QStringList{"anticheat.DeInit", "launch.DeInit", "gui.DeInit", "platform.DeInit"}));
}

void TestFactory::failureSaysWhat_data()
{
    // The libraries here are the suite's own fakes, so no file of theirs is named.
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("platformReason");
    QTest::addColumn<QString>("expected");
    QTest::newRow("all ready") << QString() << QString() << QString();
    // Non-ASCII text, markup and format specifiers in the reason must come back unchanged, not
    // expanded or escaped.
    const QString sReason = QStringLiteral("The log file /opt/Gr\u00fc\u00dfe <b>%1 & \\u202e</b>/Vexa.log could not be created: "
                                           "Permission denied.");
    QTest::newRow("platform with its reason") << "platform" << sReason << sReason;
    QTest::newRow("platform without a reason") << "platform" << QString()
                                               << "The platform (log and settings) could not be started.";
    QTest::newRow("anti-cheat") << "anticheat" << QString() << "The anti-cheat library could not be started; it gave no reason.";
    QTest::newRow("network") << "network" << QString() << "The network library could not be started; it gave no reason.";
    QTest::newRow("launch") << "launch" << QString() << "The game-launch library could not be started; it gave no reason.";
    QTest::newRow("gui") << "gui" << QString() << "The GUI manager could not be started.";
}

// Failure() is expected empty after a successful Init and otherwise to hold the message from the
// table.
void TestFactory::failureSaysWhat()
{
    QFETCH(QString, failing);
    QFETCH(QString, platformReason);
    QFETCH(QString, expected);
    g_sFailing = failing;
    // toStdString encodes as UTF-8, and fromStdString below decodes it again, so the non-ASCII
    // reason survives the round trip.
    g_sPlatformReason = platformReason.toStdString();
    CFactory factory;
    QCOMPARE(factory.Init(), failing.isEmpty());
    QCOMPARE(QString::fromStdString(factory.Failure()), expected);
    // Told in the log too, while there is one: every failure after the platform's own.
    const bool bLogged = !failing.isEmpty() && failing != QLatin1String("platform");
    // Only lines carrying the prefix are compared, so other log lines the factory writes do not
    // affect the result; exactly one such line is expected.
    QCOMPARE(g_aLog.filter(QStringLiteral("Start failed: ")), bLogged ? QStringList{"Start failed: " + expected} : QStringList());
}

QTEST_GUILESS_MAIN(TestFactory)
#include "tst_factory.moc"
