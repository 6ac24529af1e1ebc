// The launch requests byte for byte: the player table's count, names and local index,
// the two requests' layouts, and the host's address read bounded from a "launch now".
#include "LaunchRequest.h"
#include <QTest>
#include <cstring>
#include <memory>

namespace {

// Copies four bytes at the offset into an int, so a field is read at any alignment without casting
// the record.
int32_t IntAt(const void* pRecord, std::size_t iOffset)
{
    int32_t i = 0;
    std::memcpy(&i, static_cast<const char*>(pRecord) + iOffset, sizeof i);
    return i;
}

// Copies exactly iSize bytes, zeros included, so a comparison sees padding and terminators as well
// as the text.
QByteArray BytesAt(const void* pRecord, std::size_t iOffset, std::size_t iSize)
{
    return QByteArray(static_cast<const char*>(pRecord) + iOffset, qsizetype(iSize));
}

// Builds the names "P0", "P1" and so on; a count of 0 gives an empty list.
QStringList Names(int iCount)
{
    QStringList aNames;
    for (int i = 0; i < iCount; ++i)
        aNames << QStringLiteral("P%1").arg(i);
    return aNames;
}

// A "launch now" block as the room connection hands it: the address runs on past the record
// and the block ends with its terminator, so a read beyond it is caught by the sanitizer.
std::unique_ptr<char[]> LaunchBlock(int iState, const QByteArray& aAddress, bool bTerminated = true)
{
    // The block is sized to end exactly at the address (plus one byte for the terminator when
    // asked), so the host address field reaches past it. The bytes between the state and the
    // address are never written.
    const std::size_t n = offsetof(LaunchInfo, hostAddress) + std::size_t(aAddress.size()) + (bTerminated ? 1 : 0);
    std::unique_ptr<char[]> pBlock(new char[n]);
    std::memcpy(pBlock.get(), &iState, sizeof iState);
    std::memcpy(pBlock.get() + offsetof(LaunchInfo, hostAddress), aAddress.constData(), std::size_t(aAddress.size()));
    if (bTerminated)
        pBlock[n - 1] = '\0';
    return pBlock;
}

} // namespace

class tst_launchrequest : public QObject {
    Q_OBJECT
private slots:
    void countAndLocalIndex_data();
    void countAndLocalIndex();
    void namesCutInsideTheirEntry_data();
    void namesCutInsideTheirEntry();
    void hostRequestLayout();
    void joinRequestLayout();
    void joinRefusesAnAddressThatDoesNotFit_data();
    void joinRefusesAnAddressThatDoesNotFit();
    void hostAddressReadBounded_data();
    void hostAddressReadBounded();
};

void tst_launchrequest::countAndLocalIndex_data()
{
    QTest::addColumn<int>("players");
    QTest::addColumn<int>("local");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("localIndex");
    // Columns are the players given, the local player's position, then the expected count and
    // local index. The ten-player rows show the count capped at eight, and a local player past the
    // written entries, or absent (-1), gives index 0.
    QTest::newRow("host alone") << 1 << 0 << 1 << 0;
    QTest::newRow("member third of four") << 4 << 2 << 4 << 2;
    QTest::newRow("eight, last") << 8 << 7 << 8 << 7;
    QTest::newRow("ten, local eighth") << 10 << 7 << 8 << 7;
    QTest::newRow("ten, local ninth") << 10 << 8 << 8 << 0;
    QTest::newRow("ten, local tenth") << 10 << 9 << 8 << 0;
    QTest::newRow("local not in the list") << 3 << -1 << 3 << 0;
    QTest::newRow("no players") << 0 << -1 << 0 << 0;
}

void tst_launchrequest::countAndLocalIndex()
{
    QFETCH(int, players);
    QFETCH(int, local);
    QFETCH(int, count);
    QFETCH(int, localIndex);
    PlayerTable table;
    // Poisons every byte with 0x5a, so any byte the fill leaves unwritten differs from the
    // expected zeros or names.
    std::memset(&table, 0x5a, sizeof table);
    LaunchRequest::FillPlayerTable(table, Names(players), local);
    // Layout: count at offset 0, then 35-byte name entries from offset 4, and the local index at
    // 284, which is 4 + 8 * 35.
    QCOMPARE(IntAt(&table, 0), count);
    QCOMPARE(IntAt(&table, 284), localIndex);
    for (int i = 0; i < LAUNCH_MAX_PLAYERS; ++i) {
        const QByteArray aEntry = BytesAt(&table, 4 + std::size_t(i) * 35, 35);
        // Written entries hold their name; the rest are cleared, nothing of the stack goes out.
        const QByteArray aWant = i < count ? QStringLiteral("P%1").arg(i).toLatin1() : QByteArray();
        QCOMPARE(aEntry, aWant + QByteArray(35 - aWant.size(), '\0'));
    }
}

void tst_launchrequest::namesCutInsideTheirEntry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("entry");
    // Each entry keeps at most 34 bytes plus a terminator. Example: twenty two-byte characters
    // make 40 bytes, cut to 17 characters (34 bytes). 33 'a' plus a two-byte character would need
    // 35, so only the 33 'a' remain; 31 'a' plus a four-byte character likewise keeps 31.
    QTest::newRow("40 ASCII bytes") << QString(40, u'n') << QByteArray(34, 'n');
    QTest::newRow("34 bytes fit") << QString(34, u'n') << QByteArray(34, 'n');
    const QString sUmlauts = QString(20, QChar(0xe4));     // 40 bytes of UTF-8
    QTest::newRow("20 two-byte characters") << sUmlauts << QString(17, QChar(0xe4)).toUtf8();
    QTest::newRow("two-byte character across the end")
        << QString(33, u'a') + QString(4, QChar(0xdf)) << QByteArray(33, 'a');
    QTest::newRow("four-byte character across the end")
        << QString(31, u'a') + QString::fromUtf8("\xf0\x9f\x8e\xb2\xf0\x9f\x8e\xb2") << QByteArray(31, 'a');
    QTest::newRow("markup and quotes") << QStringLiteral("<b>%1&\"'</b>") << QByteArray("<b>%1&\"'</b>");
    // An embedded zero ends the name, so only "Ann" is stored.
    QTest::newRow("zero inside ends it") << QStringLiteral("Ann") + QChar(0) + QStringLiteral("Bob") << QByteArray("Ann");
}

void tst_launchrequest::namesCutInsideTheirEntry()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, entry);
    PlayerTable table;
    LaunchRequest::FillPlayerTable(table, {QStringLiteral("Host"), name, QStringLiteral("After")}, 1);
    // The name under test is the second of three, so its entry starts at 4 + 35.
    QCOMPARE(BytesAt(&table, 4 + 35, 35), entry + QByteArray(35 - entry.size(), '\0'));
    // The neighbours keep their own entries whole.
    QCOMPARE(BytesAt(&table, 4, 5), QByteArray("Host\0", 5));
    QCOMPARE(BytesAt(&table, 4 + 70, 6), QByteArray("After\0", 6));
    // A cut that split a character would not survive this decode and re-encode, so the check
    // proves cuts fall on character boundaries.
    QVERIFY(QString::fromUtf8(entry).toUtf8() == entry);
}

void tst_launchrequest::hostRequestLayout()
{
    HostLaunchRequest request;
    std::memset(&request, 0x5a, sizeof request);
    // 300 two-byte characters fill 600 bytes. The 256-byte name field keeps 127 characters (254
    // bytes), because half of a 128th would not be valid, and zeros fill bytes 254 and 255.
    const QString sLong = QString(300, QChar(0x0436));       // 600 bytes for a 256-byte field
    LaunchRequest::FillHost(request, sLong, {QStringLiteral("Zoë"), QStringLiteral("Bob")}, 0);
    // 544 = 256 for the name + 288 for the player table (4 count + 280 entries + 4 local index).
    QCOMPARE(sizeof request, std::size_t(544));
    QCOMPARE(BytesAt(&request, 0, 254), QString(127, QChar(0x0436)).toUtf8());
    QCOMPARE(BytesAt(&request, 254, 2), QByteArray(2, '\0'));
    QCOMPARE(IntAt(&request, 256), 2);
    QCOMPARE(BytesAt(&request, 260, 5), QByteArray("Zo\xc3\xab\0", 5));
    QCOMPARE(BytesAt(&request, 295, 4), QByteArray("Bob\0", 4));
    // The player table starts at 256, so its local index sits at 256 + 284.
    QCOMPARE(IntAt(&request, 256 + 284), 0);
}

void tst_launchrequest::joinRequestLayout()
{
    JoinLaunchRequest request;
    std::memset(&request, 0x5a, sizeof request);
    const QByteArray aAddress(32, '7');
    QVERIFY(LaunchRequest::FillJoin(request, QStringLiteral("Bob"), aAddress,
                                    {QStringLiteral("Ann"), QStringLiteral("Bob")}, 1));
    // Layout: name from 0, a 33-byte address field at 255 (32 bytes plus terminator), an int at
    // 288, and the player table at 292 through 580.
    QCOMPARE(sizeof request, std::size_t(580));
    QCOMPARE(BytesAt(&request, 0, 4), QByteArray("Bob\0", 4));
    QCOMPARE(BytesAt(&request, 255, 33), aAddress + '\0');
    QCOMPARE(IntAt(&request, 288), 0);
    QCOMPARE(IntAt(&request, 292), 2);
    QCOMPARE(BytesAt(&request, 296, 4), QByteArray("Ann\0", 4));
    QCOMPARE(IntAt(&request, 292 + 284), 1);
}

void tst_launchrequest::joinRefusesAnAddressThatDoesNotFit_data()
{
    QTest::addColumn<QByteArray>("address");
    // The address field takes 1 to 32 bytes: 33 bytes, a longer address and an empty one are all
    // refused.
    QTest::newRow("33 bytes") << QByteArray(33, '1');
    QTest::newRow("long") << QByteArray("203.0.113.200:27015/and/then/some/more");
    QTest::newRow("empty") << QByteArray();
}

void tst_launchrequest::joinRefusesAnAddressThatDoesNotFit()
{
    QFETCH(QByteArray, address);
    JoinLaunchRequest request;
    QVERIFY(!LaunchRequest::FillJoin(request, QStringLiteral("Bob"), address, {QStringLiteral("Ann")}, 0));
}

void tst_launchrequest::hostAddressReadBounded_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<bool>("terminated");
    QTest::addColumn<bool>("fits");
    QTest::newRow("usual") << QByteArray("127.0.0.1:27015") << true << true;
    // 32 bytes is the most that fits. 33 bytes is refused whether or not a terminator follows, and
    // the unterminated case ends the block at the field's end, so reading one byte more would
    // leave the block.
    QTest::newRow("32 bytes") << QByteArray(32, '9') << true << true;
    QTest::newRow("33 bytes") << QByteArray(33, '9') << true << false;
    QTest::newRow("unterminated at the field's end") << QByteArray(33, '9') << false << false;
    QTest::newRow("empty") << QByteArray() << true << false;
    QTest::newRow("markup") << QByteArray("<b>&\"%1</b>") << true << true;
}

void tst_launchrequest::hostAddressReadBounded()
{
    QFETCH(QByteArray, address);
    QFETCH(bool, terminated);
    QFETCH(bool, fits);
    const std::unique_ptr<char[]> pBlock = LaunchBlock(1, address, terminated);
    // Seeded with text so the test proves a refused read clears the output rather than leaving it
    // as it was.
    QByteArray aRead("stale");
    QCOMPARE(LaunchRequest::ReadHostAddress(reinterpret_cast<const LaunchInfo*>(pBlock.get()), aRead), fits);
    QCOMPARE(aRead, fits ? address : QByteArray());
}

QTEST_APPLESS_MAIN(tst_launchrequest)
#include "tst_launchrequest.moc"
