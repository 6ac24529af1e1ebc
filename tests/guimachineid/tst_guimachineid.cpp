// The machine identifier: the storage-device layer, the identifier text, its stored form.
#include "CGUI.h"
#include "CGUIMachineId.h"
#include "../guisupport/CGUITestAccess.h"
#include "CMachineId.h"
#include "CTestEnvironment.h"
#include "IPlatform.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

class TestGUIMachineId : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanupTestCase();
    void driveId_data();
    void driveId();
    void descriptorStaysInItsBuffer();
    void highestDeviceWins();
    void encode();
    void decode_data();
    void decode();
    void storedAndSameOnNextRun();
    void damagedStoredValueIsRebuilt();
    void noDeviceGivesEmptyIdentifier();
    void thisMachine();

private:
    void AddDisk(const QString& sName, const QByteArray& aVendor, const QByteArray& aModel, const QByteArray& aSerial);
    void WriteAttribute(const QString& sPath, const QByteArray& aValue);
    CTestEnvironment m_env;
    QTemporaryDir* m_pRoot = nullptr;
};

// Each test starts from an empty device folder of its own and empty settings; the identifier code
// then reads that folder instead of the real devices.
void TestGUIMachineId::init()
{
    delete m_pRoot;
    m_pRoot = new QTemporaryDir;
    CMachineId::SetDeviceRoot(m_pRoot->path());
    m_env.ClearSettings();
}

void TestGUIMachineId::cleanupTestCase()
{
    delete m_pRoot;
    // Puts the real device folder back, so anything run later in this process reads the machine's
    // own devices.
    CMachineId::SetDeviceRoot(QStringLiteral("/sys/block"));
}

void TestGUIMachineId::WriteAttribute(const QString& sPath, const QByteArray& aValue)
{
    QFile file(m_pRoot->filePath(sPath));
    // A failed check here is recorded, but it only returns from this helper, not from the test
    // that called it.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(aValue);
}

// A disk as the block-device folder shows it; null texts are attributes it lacks.
void TestGUIMachineId::AddDisk(const QString& sName, const QByteArray& aVendor, const QByteArray& aModel,
                               const QByteArray& aSerial)
{
    // Attributes end in a newline, as the kernel's block-device files show them. A null text
    // writes no file, while an empty, non-null one would write a file holding only the newline.
    QVERIFY(QDir(m_pRoot->path()).mkpath(sName + QStringLiteral("/device")));
    if (!aVendor.isNull())
        WriteAttribute(sName + QStringLiteral("/device/vendor"), aVendor + '\n');
    if (!aModel.isNull())
        WriteAttribute(sName + QStringLiteral("/device/model"), aModel + '\n');
    if (!aSerial.isNull())
        WriteAttribute(sName + QStringLiteral("/device/serial"), aSerial + '\n');
}

void TestGUIMachineId::driveId_data()
{
    QTest::addColumn<QByteArray>("vendor");
    QTest::addColumn<QByteArray>("model");
    QTest::addColumn<QByteArray>("serial");
    QTest::addColumn<bool>("reported");
    QTest::addColumn<QString>("text");
    // The expected text is model, vendor and '#' plus serial, joined by "::" and trimmed of
    // spaces: "Disk 2000", "ATA     " and "  SN123  " give "Disk 2000::ATA::#SN123". A missing
    // part is left out with its separator.
    QTest::newRow("all three") << QByteArray("ATA     ") << QByteArray("Disk 2000") << QByteArray("  SN123  ")
                               << true << "Disk 2000::ATA::#SN123";
    QTest::newRow("serial only") << QByteArray() << QByteArray() << QByteArray("SN9") << true << "#SN9";
    QTest::newRow("no product") << QByteArray("0x1af4") << QByteArray() << QByteArray("vd") << true << "0x1af4::#vd";
    // Without a serial the call returns false, yet it still writes the text it built.
    QTest::newRow("no serial") << QByteArray("ATA") << QByteArray("Disk") << QByteArray() << false << "Disk::ATA::#";
}

void TestGUIMachineId::driveId()
{
    QFETCH(QByteArray, vendor);
    QFETCH(QByteArray, model);
    QFETCH(QByteArray, serial);
    QFETCH(bool, reported);
    QFETCH(QString, text);
    AddDisk(QStringLiteral("sda"), vendor, model, serial);
    // Starting from "old" shows the call overwrites the text rather than appending to it.
    QString sText = QStringLiteral("old");
    QCOMPARE(QueryDriveId(0, sText), reported);
    QCOMPARE(sText, text);
    QString sNone = QStringLiteral("kept");
    // Device 1 does not exist, so the call fails and leaves its text untouched.
    QVERIFY(!QueryDriveId(1, sNone));
    QCOMPARE(sNone, QStringLiteral("kept"));
}

void TestGUIMachineId::descriptorStaysInItsBuffer()
{
    // Texts too long for the descriptor: what does not fit is not reported, nothing overruns.
    AddDisk(QStringLiteral("sda"), QByteArray(250, 'V'), QByteArray(250, 'M'), QByteArray("S1"));
    unsigned char aBuffer[CMachineId::DESCRIPTOR_BUFFER + 16];
    // Every byte past DESCRIPTOR_BUFFER keeps the 0xcc fill only if the query writes nowhere
    // beyond the size it was given.
    std::memset(aBuffer, 0xcc, sizeof(aBuffer));
    QVERIFY(CMachineId::QueryStorageProperty(0, aBuffer, CMachineId::DESCRIPTOR_BUFFER));
    for (size_t i = CMachineId::DESCRIPTOR_BUFFER; i < sizeof(aBuffer); ++i)
        QCOMPARE(int(aBuffer[i]), 0xcc);
    StorageDeviceDescriptor head;
    std::memcpy(&head, aBuffer, sizeof(head));
    QVERIFY(head.Size <= uint32_t(CMachineId::DESCRIPTOR_BUFFER));
    // An offset of 0 means no model: 250 'M' no longer fit after 250 'V', so the text has no model
    // part.
    QCOMPARE(head.ProductIdOffset, 0u);
    QString sText;
    QVERIFY(QueryDriveId(0, sText));
    QCOMPARE(sText, QString(250, QLatin1Char('V')) + QStringLiteral("::#S1"));
    // A buffer too small for the head is refused.
    QVERIFY(!CMachineId::QueryStorageProperty(0, aBuffer, 20));

    // A serial that no longer fits after the other texts: the device counts as reporting none.
    init();
    AddDisk(QStringLiteral("sda"), QByteArray(256, 'V'), QByteArray(210, 'M'), QByteArray(20, 'S'));
    QVERIFY(!QueryDriveId(0, sText));
}

void TestGUIMachineId::highestDeviceWins()
{
    AddDisk(QStringLiteral("sda"), QByteArray("V0"), QByteArray("M0"), QByteArray("S0"));
    AddDisk(QStringLiteral("sdb"), QByteArray("V1"), QByteArray("M1"), QByteArray("S1"));
    AddDisk(QStringLiteral("sdc"), QByteArray("V2"), QByteArray("M2"), QByteArray()); // no serial
    // Devices without hardware behind them (loop, ram) are not counted.
    QVERIFY(QDir(m_pRoot->path()).mkpath(QStringLiteral("loop0")));
    WriteAttribute(QStringLiteral("loop0/serial"), "L0\n");
    // A virtual disk keeps its serial beside its device folder.
    QVERIFY(QDir(m_pRoot->path()).mkpath(QStringLiteral("vda/device")));
    WriteAttribute(QStringLiteral("vda/serial"), "VS1\n");
    // vda wins: sdc has no serial and loop0 is skipped, so the last device in name order that
    // reports a serial is used. The identifier text ends in "--".
    QCOMPARE(BuildMachineIdText(), QStringLiteral("#VS1--"));
    QDir(m_pRoot->filePath(QStringLiteral("vda"))).removeRecursively();
    // With vda gone, sdb is the last device with a serial, so sdc's missing serial does not count.
    QCOMPARE(BuildMachineIdText(), QStringLiteral("M1::V1::#S1--"));
}

void TestGUIMachineId::encode()
{
    // The form is a 7-character prefix, each byte as two hex digits, then an 8-digit hex sum of
    // the bytes: 0x61+0x62+0x63 = 0x126.
    QCOMPARE(EncodeMachineId(QStringLiteral("abc")), QStringLiteral("[x,y]={61,62,63,00000126}"));
    QCOMPARE(EncodeMachineId(QString()), QStringLiteral("[x,y]={00000000}"));
}

void TestGUIMachineId::decode_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("id");
    QTest::newRow("abc") << "[x,y]={61,62,63,00000126}" << "abc";
    // The first 7 characters are skipped whatever they hold, so "0123456" stands in for "[x,y]={".
    QTest::newRow("prefix not read") << "0123456" "61,62,63,00000126}" << "abc";
    QTest::newRow("upper-case digits") << "[x,y]={4A,0000004A}" << "J";
    QTest::newRow("empty identifier") << "[x,y]={00000000}" << "";
    // The 7-character prefix, 8 digits and '}' make 16 characters; one fewer is rejected as empty.
    QTest::newRow("15 characters") << "[x,y]={0000000}" << "";
    QTest::newRow("digit changed") << "[x,y]={61,62,64,00000126}" << "";
    QTest::newRow("byte dropped") << "[x,y]={61,63,00000126}" << "";
    QTest::newRow("checksum wrong") << "[x,y]={61,62,63,00000127}" << "";
    QTest::newRow("length does not fit") << "[x,y]={61,62,63,000000126}" << "";
    QTest::newRow("pair no number") << "[x,y]={zz,62,63,000000dd}" << "";
    // The sum 0x61 matches, yet a zero byte still makes the value rejected.
    QTest::newRow("NUL byte") << "[x,y]={00,61,00000061}" << "";
    QTest::newRow("checksum no number") << "[x,y]={61,62,63,xxxxxxxx}" << "";
    QTest::newRow("empty") << "" << "";
}

void TestGUIMachineId::decode()
{
    QFETCH(QString, stored);
    QFETCH(QString, id);
    QCOMPARE(DecodeMachineId(stored), id);
}

void TestGUIMachineId::storedAndSameOnNextRun()
{
    AddDisk(QStringLiteral("sda"), QByteArray("ATA"), QByteArray("Disk \xe9t\xe9"), QByteArray("SN1"));
    CGUI* pGUI = CGUI::Instance();
    pGUI->LoadMachineId();
    char** ppId = pGUI->GetMachineId();
    // The pointer handed out is the address of the global g_pMachineId, the same field
    // CGUITestAccess reaches.
    QCOMPARE(ppId, &g_pMachineId);
    QCOMPARE(CGUITestAccess::MachineIdField(), ppId);
    QCOMPARE(QByteArray(*ppId), QByteArray("Disk \xe9t\xe9::ATA::#SN1--"));
    const QString sStored = pGUI->GetSetting("User", "Geometry");
    QCOMPARE(sStored, EncodeMachineId(QString::fromLatin1("Disk \xe9t\xe9::ATA::#SN1--")));
    // Latin-1 bytes are stored as their own hex values: "é" (0xe9) becomes "e9", with no UTF-8
    // conversion.
    QVERIFY(sStored.contains(QStringLiteral("e9,74,e9")));

    // The next start takes the stored value, even when the devices changed since.
    AddDisk(QStringLiteral("sdb"), QByteArray("New"), QByteArray("Disk"), QByteArray("SN2"));
    pGUI->LoadMachineId();
    QCOMPARE(pGUI->GetMachineId(), ppId);
    QCOMPARE(QByteArray(*ppId), QByteArray("Disk \xe9t\xe9::ATA::#SN1--"));
    QCOMPARE(pGUI->GetSetting("User", "Geometry"), sStored);
}

void TestGUIMachineId::damagedStoredValueIsRebuilt()
{
    AddDisk(QStringLiteral("sda"), QByteArray("ATA"), QByteArray("Disk"), QByteArray("SN1"));
    // This checksum is one off from the sum 0x126 of "abc", so decoding fails and the value is
    // rebuilt from the devices.
    m_env.GetPlatform()->SetString("User", "Geometry", "[x,y]={61,62,63,00000127}");
    CGUI::Instance()->LoadMachineId();
    QCOMPARE(QByteArray(g_pMachineId), QByteArray("Disk::ATA::#SN1--"));
    QCOMPARE(DecodeMachineId(CGUI::Instance()->GetSetting("User", "Geometry")), QStringLiteral("Disk::ATA::#SN1--"));
}

void TestGUIMachineId::noDeviceGivesEmptyIdentifier()
{
    CGUI::Instance()->LoadMachineId();
    // With no device the identifier is an empty string, not a null pointer.
    QVERIFY(g_pMachineId);
    QCOMPARE(QByteArray(g_pMachineId), QByteArray());
    QCOMPARE(CGUI::Instance()->GetSetting("User", "Geometry"), QStringLiteral("[x,y]={00000000}"));
    // Rebuilt at every start while there is none; a disk added later is then found.
    AddDisk(QStringLiteral("sda"), QByteArray(), QByteArray(), QByteArray("SN7"));
    CGUI::Instance()->LoadMachineId();
    // An empty stored value is not kept, so the next load builds the identifier from the devices
    // again and finds the disk added since.
    QCOMPARE(QByteArray(g_pMachineId), QByteArray("#SN7--"));
}

void TestGUIMachineId::thisMachine()
{
    // The real block devices: whatever they report, the identifier is stable.
    CMachineId::SetDeviceRoot(QStringLiteral("/sys/block"));
    CGUI::Instance()->LoadMachineId();
    const QByteArray aFirst(g_pMachineId);
    // The second load takes the value the first one stored. The next check shows that a fresh
    // build from the devices gives the same text.
    CGUI::Instance()->LoadMachineId();
    QCOMPARE(QByteArray(g_pMachineId), aFirst);
    QCOMPARE(BuildMachineIdText().toLatin1(), aFirst);
    qInfo("machine identifier here: \"%s\"", aFirst.constData());
}

// The test runs with a core application only; no windows are made.
QTEST_GUILESS_MAIN(TestGUIMachineId)
#include "tst_guimachineid.moc"
