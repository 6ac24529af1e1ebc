// The anti-cheat stand-in: everything passes until a switch asks for a failure.
#include "IAntiCheat.h"
#include <QtTest>

// Each case sets at most one GARVEL_ switch before it talks to the factory. cleanup removes all
// four switches after each test and each data row.
class TestGarvel : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void passesByDefault();
    void switches_data();
    void switches();
};

void TestGarvel::cleanup()
{
    // Removes every switch that switches_data can set.
    for (const char* pName : {"GARVEL_FAIL_INIT", "GARVEL_STARTUP_ERROR", "GARVEL_FAIL_CREATE", "GARVEL_REFUSE_LAUNCH"})
        qunsetenv(pName);
}

void TestGarvel::passesByDefault()
{
    IAntiCheatFactory* pFactory = GetIAntiCheatFactory();
    // With no switch set, Init with no argument succeeds and StartupCheck reports 0.
    QVERIFY(pFactory->Init(nullptr));
    QCOMPARE(pFactory->StartupCheck(), 0);
    IAntiCheat* pCheck = pFactory->CreateAntiCheat("demogame", nullptr);
    QVERIFY(pCheck);
    QVERIFY(pCheck->PreLaunchCheck());
    int iQuery = 5;
    // Query hands back the pointer it was given, unchanged.
    QCOMPARE(pCheck->Query(&iQuery), static_cast<void*>(&iQuery));
    // An empty result with no data. ProcessResult and Poll only have to accept it.
    LaunchResult result{nullptr, 0, 0, 0};
    pCheck->ProcessResult(&result);
    pCheck->Poll();
    // The check is released before the factory is shut down.
    pCheck->Release();
    pFactory->DeInit();
}

void TestGarvel::switches_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("init");
    QTest::addColumn<int>("startup");
    QTest::addColumn<bool>("create");
    QTest::addColumn<bool>("launch");
    // Only Init fails. The row still expects creation and the pre-launch check to pass.
    QTest::newRow("init") << QByteArray("GARVEL_FAIL_INIT") << QByteArray("1") << false << 0 << true << true;
    // The switch's text is read as a number in either base: "0x50000003" comes back as that hex
    // value, and "17" below as seventeen.
    QTest::newRow("startup hex") << QByteArray("GARVEL_STARTUP_ERROR") << QByteArray("0x50000003") << true
                                 << int(0x50000003) << true << true;
    QTest::newRow("startup decimal") << QByteArray("GARVEL_STARTUP_ERROR") << QByteArray("17") << true << 17 << true
                                     << true;
    QTest::newRow("create") << QByteArray("GARVEL_FAIL_CREATE") << QByteArray("1") << true << 0 << false << true;
    QTest::newRow("launch") << QByteArray("GARVEL_REFUSE_LAUNCH") << QByteArray("1") << true << 0 << true << false;
    // A switch set to "0" counts as off, so everything passes.
    QTest::newRow("switch off") << QByteArray("GARVEL_REFUSE_LAUNCH") << QByteArray("0") << true << 0 << true << true;
}

void TestGarvel::switches()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, value);
    QFETCH(bool, init);
    QFETCH(int, startup);
    QFETCH(bool, create);
    QFETCH(bool, launch);
    // Only this row's switch is set; cleanup removes it before the next row.
    qputenv(name.constData(), value);
    IAntiCheatFactory* pFactory = GetIAntiCheatFactory();
    QCOMPARE(pFactory->Init(nullptr), init);
    QCOMPARE(pFactory->StartupCheck(), startup);
    IAntiCheat* pCheck = pFactory->CreateAntiCheat("demogame", nullptr);
    // With GARVEL_FAIL_CREATE set, no check is created, so only the rows that create one go on to
    // the pre-launch check.
    QCOMPARE(pCheck != nullptr, create);
    if (pCheck) {
        QCOMPARE(pCheck->PreLaunchCheck(), launch);
        pCheck->Release();
    }
}

QTEST_GUILESS_MAIN(TestGarvel)
#include "tst_brisol_garvel.moc"
