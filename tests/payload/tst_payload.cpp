/*
 * Tests CPayload, a growable byte buffer with a read position, using Qt Test. Table-driven slots
 * pin the little-endian wire form of ints, length-prefixed strings and nested payloads, along with
 * capacity growth, short reads, refused counts and operations whose source is the payload itself.
 * Tests build bodies with the helpers below, compare raw bytes through Bytes, and call
 * CheckInvariants after changes. One slot loads a module built from the header alone and passes
 * payloads both ways. Two slots feed byte scripts to PayloadScript::Run, where an empty result
 * string means the script passed.
 */
#include "interfaces/CPayload.h"
#include "fuzz/PayloadScript.h"

#include <QDir>
#include <QLibrary>
#include <QRandomGenerator>
#include <QtTest>

#include <climits>

namespace {

// Copies the whole written body, including bytes already read, so tests compare what is on the
// wire rather than what is left to read.
QByteArray Bytes(const CPayload& p)
{
    // An unwritten payload has a null Data(), as growth() shows, so the zero-length case builds an
    // empty array without touching the pointer.
    return p.Length() ? QByteArray(p.Data(), p.Length()) : QByteArray();
}

void Fill(CPayload& p, const QByteArray& body)
{
    // Appends raw bytes with no length prefix, so a test controls every header byte and can fill a
    // payload with counts that the read calls must refuse.
    QVERIFY(p.WriteBytes(body.constData(), int32_t(body.size())));
}

// Writes the form ReadString expects: a 4-byte count, then the bytes with no terminator; "abc"
// becomes 03000000 616263.
void WriteString(CPayload& p, const QByteArray& text)
{
    // The count goes first so ReadString can check it before it touches the text.
    p.WriteInt(int32_t(text.size()));
    p.WriteBytes(text.constData(), int32_t(text.size()));
}

} // namespace

// Each *_data slot fills a table that QtTest runs through the slot of the same name, one row at a
// time.
class tst_Payload : public QObject
{
    Q_OBJECT

private slots:
    void intRoundTrip_data();
    void intRoundTrip();
    void stringRead_data();
    void stringRead();
    void mixedRoundTrip();
    void nestedRoundTrip_data();
    void nestedRoundTrip();
    void knownMessageBytes();
    void growth();
    void shortReads();
    void readPayloadRefusals_data();
    void readPayloadRefusals();
    void unwrite_data();
    void unwrite();
    void badCountsRefused();
    void selfOperations();
    void headerOnlyModule();
    void regressionInputs();
    void randomScripts();
};

void tst_Payload::intRoundTrip_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("wire");
    // The wire form is little-endian two's complement, so 7 is 07 00 00 00 and -1 is four 0xff
    // bytes.
    QTest::newRow("7") << 7 << QByteArray::fromHex("07000000");
    QTest::newRow("-1") << -1 << QByteArray::fromHex("ffffffff");
    QTest::newRow("0") << 0 << QByteArray::fromHex("00000000");
    QTest::newRow("mixed bytes") << 0x12345678 << QByteArray::fromHex("78563412");
    // INT_MIN sets only the top bit of the last byte, which shows the sign lives in byte 3.
    QTest::newRow("min") << INT_MIN << QByteArray::fromHex("00000080");
    QTest::newRow("max") << INT_MAX << QByteArray::fromHex("ffffff7f");
}

void tst_Payload::intRoundTrip()
{
    QFETCH(int, value);
    QFETCH(QByteArray, wire);
    CPayload p;
    QVERIFY(p.WriteInt(value));
    QCOMPARE(Bytes(p), wire);
    // The first write into an empty payload gets twice the 4 bytes it needs, so capacity is 8
    // while length is 4.
    QCOMPARE(p.Capacity(), 8);
    QCOMPARE(p.Length(), 4);
    QCOMPARE(p.ReadInt(), value);
    QCOMPARE(p.Remaining(), 0);
    QVERIFY(p.CheckInvariants());
}

void tst_Payload::stringRead_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("remaining");

    const QByteArray k1024(1024, 'q');
    QTest::newRow("abc") << QByteArray::fromHex("03000000616263") << QByteArray("abc") << 0;
    // A count of 1024 (00040000) is read in full, so 1024 is the largest count accepted.
    QTest::newRow("1024 bytes") << QByteArray::fromHex("00040000") + k1024 << k1024 << 0;
    // A count of 1025 is refused after the count itself is taken, so the 1025 text bytes stay
    // unread.
    QTest::newRow("1025 left unread") << QByteArray::fromHex("01040000") + k1024 + "q" << QByteArray() << 1025;
    // An accepted count that is larger than what is left returns empty and uses up the rest of the
    // body.
    QTest::newRow("runs past the end") << QByteArray::fromHex("050000006162") << QByteArray() << 0;
    // Zero, negative and too-large counts each consume only the 4-byte count and leave the
    // following bytes in place.
    QTest::newRow("zero count") << QByteArray::fromHex("0000000061") << QByteArray() << 1;
    QTest::newRow("negative count") << QByteArray::fromHex("ffffffff6162") << QByteArray() << 2;
    QTest::newRow("huge count") << QByteArray::fromHex("ffffff7f6162") << QByteArray() << 2;
    // Five bytes are consumed (a, 0, b, c, d), leaving one, but the text stops at the zero byte.
    QTest::newRow("zero inside ends the text") << QByteArray::fromHex("05000000610062636465") << QByteArray("a") << 1;
    QTest::newRow("latin-1 byte kept") << QByteArray::fromHex("02000000e941") << QByteArray("\xe9" "A") << 0;
    // With only 2 bytes, the count itself is short, and like a short ReadInt, nothing is consumed.
    QTest::newRow("count cut short") << QByteArray::fromHex("0300") << QByteArray() << 2;
}

void tst_Payload::stringRead()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, text);
    QFETCH(int, remaining);
    CPayload p;
    Fill(p, body);
    const std::string s = p.ReadString();
    QCOMPARE(QByteArray(s.data(), qsizetype(s.size())), text);
    QCOMPARE(p.Remaining(), remaining);
    QVERIFY(p.CheckInvariants());
}

void tst_Payload::mixedRoundTrip()
{
    CPayload inner;
    inner.WriteInt(11);
    WriteString(inner, "inner");

    CPayload p;
    p.WriteInt(-5);
    p.WriteBytes("\x01\x02\x03", 3);
    WriteString(p, "hello");
    QVERIFY(p.WritePayload(inner));
    p.WriteInt(99);

    // Reads must come in the order of the writes; ReadPayload leaves the outer position just after
    // the nested block, so 99 follows.
    QCOMPARE(p.ReadInt(), -5);
    char raw[3] = {};
    QVERIFY(p.ReadBytes(raw, 3));
    QCOMPARE(QByteArray(raw, 3), QByteArray("\x01\x02\x03", 3));
    QCOMPARE(p.ReadString(), std::string("hello"));
    CPayload out;
    QVERIFY(p.ReadPayload(out));
    QCOMPARE(out.ReadInt(), 11);
    QCOMPARE(out.ReadString(), std::string("inner"));
    QCOMPARE(p.ReadInt(), 99);
    QCOMPARE(p.Remaining(), 0);
}

void tst_Payload::nestedRoundTrip_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("readOffset");
    QTest::newRow("unread") << QByteArray::fromHex("0700000008000000") << 0;
    QTest::newRow("read to offset 4") << QByteArray::fromHex("0700000008000000") << 4;
    QTest::newRow("read to the end") << QByteArray::fromHex("0700000008000000") << 8;
    QTest::newRow("empty") << QByteArray() << 0;
}

void tst_Payload::nestedRoundTrip()
{
    QFETCH(QByteArray, body);
    QFETCH(int, readOffset);
    CPayload source;
    // The empty row nests a payload that has never been written to, so its null block goes through
    // both levels.
    if (!body.isEmpty())
        Fill(source, body);
    // The source's read offset travels with it, since the nested header records it next to the
    // length.
    source.Skip(readOffset);

    // Two levels deep, then back out.
    CPayload middle, outer;
    QVERIFY(middle.WritePayload(source));
    QVERIFY(outer.WritePayload(middle));

    CPayload middleBack, back;
    QVERIFY(outer.ReadPayload(middleBack));
    QCOMPARE(outer.Remaining(), 0);
    QCOMPARE(Bytes(middleBack), Bytes(middle));
    QVERIFY(middleBack.ReadPayload(back));
    // Two wrap and unwrap steps give back the exact bytes and offset, with no loss at either
    // level.
    QCOMPARE(Bytes(back), body);
    QCOMPARE(back.ReadOffset(), readOffset);
    QVERIFY(back.CheckInvariants());
}

void tst_Payload::knownMessageBytes()
{
    // A seat message of a game in progress: seat, my seat, name, unused, two cards.
    CPayload p;
    p.WriteInt(2);
    p.WriteInt(2);
    WriteString(p, "North");
    p.WriteInt(0);
    p.WriteInt(2);
    p.WriteInt(0x101);
    p.WriteInt(0x20A);
    // Each int is 4 little-endian bytes, and "North" is its count 5 followed by five bytes with no
    // terminator.
    QCOMPARE(Bytes(p), QByteArray::fromHex("02000000" "02000000" "05000000" "4e6f727468"
                                           "00000000" "02000000" "01010000" "0a020000"));

    CPayload nested;
    nested.WriteInt(7);
    nested.WriteInt(-1);
    nested.ReadInt();
    CPayload wrapper;
    wrapper.WritePayload(nested);
    // A nested payload is written as its length (8), its read offset (4), and then all of its
    // bytes, including the int already read.
    QCOMPARE(Bytes(wrapper), QByteArray::fromHex("08000000" "04000000" "07000000" "ffffffff"));
}

void tst_Payload::growth()
{
    CPayload p;
    QCOMPARE(p.Capacity(), 0);
    QVERIFY(p.Data() == nullptr);
    p.WriteInt(1);
    QCOMPARE(p.Capacity(), 8);
    p.WriteInt(2);
    QCOMPARE(p.Capacity(), 8);
    p.WriteInt(3);
    // Twelve bytes no longer fit in 8, and doubling to 16 is enough, so the block doubles.
    QCOMPARE(p.Capacity(), 16);

    CPayload big;
    const QByteArray hundred(100, 'x');
    Fill(big, hundred);
    // Doubling a capacity of 0 gives nothing, so the size is twice the 100-byte write.
    QCOMPARE(big.Capacity(), 200);
    // Beyond double the capacity the new size is twice the write.
    Fill(big, QByteArray(500, 'y'));
    // 100 + 500 = 600 is more than 2 × 200 = 400, so the new size is 2 × 500 = 1000.
    QCOMPARE(big.Capacity(), 1000);

    // Reset keeps the block.
    big.Reset();
    QCOMPARE(big.Length(), 0);
    QCOMPARE(big.Capacity(), 1000);
    QVERIFY(big.CheckInvariants());
}

void tst_Payload::shortReads()
{
    CPayload empty;
    QCOMPARE(empty.ReadInt(), 0);
    QCOMPARE(empty.Remaining(), 0);
    QCOMPARE(empty.Length(), 0);
    // An empty payload has no block, so both the read position and a Skip on it return null.
    QVERIFY(empty.ReadPosition() == nullptr);
    QVERIFY(empty.Skip(5) == nullptr);
    char none[4] = {1, 1, 1, 1};
    QVERIFY(!empty.ReadBytes(none, 4));
    // A refused ReadBytes sets the whole destination to zero, so callers never see leftover bytes.
    QCOMPARE(QByteArray(none, 4), QByteArray(4, '\0'));
    QVERIFY(empty.CheckInvariants());

    CPayload three;
    Fill(three, QByteArray::fromHex("010203"));
    // A short int read returns 0 and consumes nothing, unlike the short ReadBytes below.
    QCOMPARE(three.ReadInt(), 0);
    QCOMPARE(three.Remaining(), 3);

    char dest[8];
    memset(dest, 0x55, sizeof dest);
    // Asking for 8 of 3 bytes fails and zeroes all 8, but still uses up the 3 that were there.
    QVERIFY(!three.ReadBytes(dest, 8));
    QCOMPARE(QByteArray(dest, 8), QByteArray(8, '\0'));
    QCOMPARE(three.Remaining(), 0);

    CPayload ten;
    Fill(ten, QByteArray(10, 'z'));
    // Skip stops at the end of the body and returns the position it reached.
    QVERIFY(ten.Skip(100) == ten.Data() + 10);
    QCOMPARE(ten.Remaining(), 0);
}

void tst_Payload::readPayloadRefusals_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("remaining");

    // Seven bytes cannot hold the 8-byte header of length and offset, so the read consumes
    // nothing.
    QTest::newRow("7 bytes: nothing consumed") << QByteArray::fromHex("04000000000000") << false << 7;
    // In each refused row after this one, the 8-byte header is consumed and the body bytes after
    // it stay unread.
    QTest::newRow("offset past length") << QByteArray::fromHex("0400000005000000aabbccdd") << false << 4;
    QTest::newRow("negative length") << QByteArray::fromHex("ffffffff00000000aabb") << false << 2;
    QTest::newRow("negative offset") << QByteArray::fromHex("02000000ffffffffaabb") << false << 2;
    QTest::newRow("length past the end") << QByteArray::fromHex("0500000000000000aabb") << false << 2;
    QTest::newRow("huge length") << QByteArray::fromHex("ffffff7f00000000aabb") << false << 2;
    // Length 2 and offset 1 take aabb and leave cc, so one byte remains in the source.
    QTest::newRow("valid") << QByteArray::fromHex("0200000001000000aabbcc") << true << 1;
    QTest::newRow("valid, empty") << QByteArray::fromHex("0000000000000000") << true << 0;
}

void tst_Payload::readPayloadRefusals()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    QFETCH(int, remaining);
    CPayload p;
    Fill(p, body);
    CPayload target;
    // The target starts with old bytes and an offset of 3, so the checks show that ReadPayload
    // replaces both rather than appending.
    Fill(target, "stale");
    target.Skip(3);

    QCOMPARE(p.ReadPayload(target), ok);
    QCOMPARE(p.Remaining(), remaining);
    QVERIFY(target.CheckInvariants());
    if (ok) {
        QCOMPARE(Bytes(target), body.mid(8, target.Length()));
        // The non-empty valid row carries an offset of 1 in its header, and the empty valid row
        // carries 0.
        QCOMPARE(target.ReadOffset(), body.size() > 8 ? 1 : 0);
    } else {
        QCOMPARE(target.Length(), 0);
        QCOMPARE(target.Remaining(), 0);
    }
}

void tst_Payload::unwrite_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("readBefore");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("readOffset");
    // Taking back more than was written, or a negative count, is ignored and leaves all 4 bytes.
    QTest::newRow("more than written") << 5 << 0 << 4 << 0;
    QTest::newRow("everything") << 4 << 0 << 0 << 0;
    QTest::newRow("negative") << -3 << 0 << 4 << 0;
    // When the body shrinks below the read position, the offset is cut to the new length: 4 drops
    // to 1.
    QTest::newRow("bytes already read") << 3 << 4 << 1 << 1;
    QTest::newRow("before the read position") << 2 << 1 << 2 << 1;
}

void tst_Payload::unwrite()
{
    QFETCH(int, count);
    QFETCH(int, readBefore);
    QFETCH(int, length);
    QFETCH(int, readOffset);
    CPayload p;
    p.WriteInt(0x01020304);
    p.Skip(readBefore);
    p.Unwrite(count);
    QCOMPARE(p.Length(), length);
    QCOMPARE(p.ReadOffset(), readOffset);
    QVERIFY(p.CheckInvariants());
    // Writing after taking bytes back continues where the body now ends.
    p.WriteInt(9);
    QCOMPARE(p.Length(), length + 4);
}

void tst_Payload::badCountsRefused()
{
    CPayload p;
    p.WriteInt(1);
    const QByteArray before = Bytes(p);

    char one = 'x';
    QVERIFY(!p.WriteBytes(&one, -1));
    // Past what a 32-bit length can hold: refused before the source is read.
    QVERIFY(!p.WriteBytes(&one, INT_MAX));
    // 4 written + (INT_MAX - 3) is one past INT_MAX, so the growth is refused rather than wrapping
    // around.
    QVERIFY(!p.Grow(INT_MAX - 3));
    QVERIFY(!p.Grow(-1));
    QVERIFY(!p.WriteBytes(nullptr, 4));
    // A null source with a count of zero is allowed as a write that does nothing, while a null
    // source with 4 bytes is refused.
    QVERIFY(p.WriteBytes(nullptr, 0));
    QCOMPARE(Bytes(p), before);
    QCOMPARE(p.Capacity(), 8);

    p.Skip(2);
    // A negative skip leaves the position where it was and returns it.
    QVERIFY(p.Skip(-5) == p.Data() + 2);
    QCOMPARE(p.Remaining(), 2);
    QVERIFY(p.CheckInvariants());
}

void tst_Payload::selfOperations()
{
    // Written into itself: the nested copy is the body as it was before the call.
    CPayload p;
    p.WriteInt(5);
    p.WriteInt(6);
    p.ReadInt();
    QVERIFY(p.WritePayload(p));
    // The appended copy records length 8 and offset 4, followed by the 8 bytes as they were before
    // the header was added.
    QCOMPARE(Bytes(p), QByteArray::fromHex("05000000" "06000000" "08000000" "04000000" "05000000" "06000000"));

    // Read into itself: the nested body becomes the whole payload.
    p.ReadInt();
    // At offset 8 the header gives length 8 and offset 4, and p is replaced by that nested body.
    QVERIFY(p.ReadPayload(p));
    QCOMPARE(Bytes(p), QByteArray::fromHex("0500000006000000"));
    QCOMPARE(p.ReadOffset(), 4);
    QCOMPARE(p.ReadInt(), 6);
    QVERIFY(p.CheckInvariants());

    // A refused read into itself empties it, like any other target.
    CPayload q;
    Fill(q, QByteArray::fromHex("0400000005000000"));
    // The header's offset 5 exceeds its length 4, so the read is refused and q, as its own target,
    // is emptied.
    QVERIFY(!q.ReadPayload(q));
    QCOMPARE(q.Length(), 0);

    // Appending its own bytes across a move of the block.
    CPayload r;
    r.WriteInt(0x11111111);
    r.WriteInt(0x22222222);
    QCOMPARE(r.Capacity(), 8);
    // A capacity of 8 forces the block to grow during this write, but the source points into that
    // same block, and the 8 bytes must still be copied correctly.
    QVERIFY(r.WriteBytes(r.Data(), r.Length()));
    QCOMPARE(Bytes(r), QByteArray::fromHex("1111111122222222" "1111111122222222"));

    // Reading into its own bytes, overlapping the read position.
    r.ReadInt();
    // The source is bytes 4 to 11, and the destination at 2 overlaps it; the expected bytes match
    // an overlap-safe copy: 22222222 11111111 land at 2 to 9.
    QVERIFY(r.ReadBytes(const_cast<char*>(r.Data()) + 2, 8));
    QCOMPARE(Bytes(r), QByteArray::fromHex("1111" "2222222211111111" "111122222222"));
    QVERIFY(r.CheckInvariants());
}

void tst_Payload::headerOnlyModule()
{
    // Built from the header alone: every operation it calls must come with it.
    QLibrary module(QStringLiteral(KAVORIA_PAYLOAD_MODULE));
    // With every symbol resolved at load time, the load fails if the module needs any CPayload
    // code that the header does not supply.
    module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    QVERIFY2(module.load(), qPrintable(module.errorString()));
    using Make = CPayload* (*)();
    using Release = void (*)(CPayload*);
    using Check = int (*)(CPayload*);
    const auto make = reinterpret_cast<Make>(module.resolve("ModuleMakePayload"));
    const auto release = reinterpret_cast<Release>(module.resolve("ModuleReleasePayload"));
    const auto check = reinterpret_cast<Check>(module.resolve("ModuleCheckPayload"));
    QVERIFY(make && release && check);

    // A payload made there reads here, byte for byte.
    CPayload* pMade = make();
    // The module's nested payload was read once before being written, so its header is length 8
    // and offset 4, and ReadPayload below starts at the 2.
    QCOMPARE(Bytes(*pMade), QByteArray::fromHex("07000000" "03000000" "616263"
                                                "08000000" "04000000" "ffffffff" "02000000"));
    QCOMPARE(pMade->ReadInt(), 7);
    QCOMPARE(pMade->ReadString(), std::string("abc"));
    CPayload inner;
    QVERIFY(pMade->ReadPayload(inner));
    QCOMPARE(inner.ReadInt(), 2);
    // The payload goes back to the module to be deleted, because that is where it was allocated.
    release(pMade);

    // And one made here reads there, through its virtual operations too.
    CPayload sent;
    CPayload nested;
    nested.WriteInt(-1);
    nested.WriteInt(2);
    nested.ReadInt();
    sent.WriteInt(7);
    WriteString(sent, "abc");
    sent.WritePayload(nested);
    // The module reads the same shape it builds, and it returns 1 only when all fields match and
    // nothing is left over.
    QCOMPARE(check(&sent), 1);
}

void tst_Payload::regressionInputs()
{
    const QDir dir(QStringLiteral(KAVORIA_PAYLOAD_REGRESS_DIR));
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    // An empty or misnamed folder fails here instead of passing with no inputs.
    QVERIFY2(!names.isEmpty(), qPrintable(dir.path()));
    for (const QString& name : names) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray input = file.readAll();
        const std::string sFail = PayloadScript::Run(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()));
        // Run returns an empty string when a script passes, and otherwise a message, which is
        // reported with the file name.
        QVERIFY2(sFail.empty(), qPrintable(name + QStringLiteral(": ") + QString::fromStdString(sFail)));
    }
}

void tst_Payload::randomScripts()
{
    // Fixed seed: a failure names the script, which can then go to the regression folder.
    QRandomGenerator rng(0x6b61766f);
    for (int i = 0; i < 3000; ++i) {
        // Scripts are 4 to 399 bytes long, and every byte is random before the first two are
        // overwritten.
        QByteArray script(int(rng.bounded(4, 400)), Qt::Uninitialized);
        for (char& c : script)
            c = char(rng.bounded(256));
        // Keep the initial fill small so that most of the script is operations.
        script[1] = 0;
        script[0] = char(rng.bounded(64));
        const std::string sFail = PayloadScript::Run(reinterpret_cast<const uint8_t*>(script.constData()), size_t(script.size()));
        // The failure message includes the script in hex, so it can be saved as a regression
        // input.
        QVERIFY2(sFail.empty(), qPrintable(QString::fromStdString(sFail) + QStringLiteral(" in ") + QString::fromLatin1(script.toHex())));
    }
}

// No application object is created, because none of these tests needs an event loop.
QTEST_APPLESS_MAIN(tst_Payload)
#include "tst_payload.moc"
