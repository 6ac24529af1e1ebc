/*
 * Checks FieldText, which moves text between QString and fixed-size char or char16_t record
 * fields. Reads stop at the first zero or at the field's end, whichever comes first, and take
 * UTF-16 unit for unit with no byte-order handling. Writes stay within the field and leave its
 * last element zero. They drop a character that would be cut in two (a two-byte UTF-8 sequence or
 * a surrogate pair), and they end the text at an embedded zero. Buffers are pre-filled with a
 * marker to show exactly which elements a write touched, and read tests use heap blocks of the
 * exact field size so an overrun is caught by the sanitizer.
 */
#include "FieldText.h"
#include "PlayerRecord.h"
#include "LobbyRecords.h"
#include <QTest>
#include <memory>

class TestFieldText : public QObject {
    Q_OBJECT
private slots:
    void readStopsAtFieldEnd();
    void readStopsAtZero();
    void writeBounds_data();
    void writeBounds();
    void writeUtf16_data();
    void writeUtf16();
    void writeStopsAtZero();
    void readUtf16Units_data();
    void readUtf16Units();
};

// Fields are put at the very end of a heap block, so a read past them is caught by the sanitizer.
void TestFieldText::readStopsAtFieldEnd()
{
    std::unique_ptr<char[]> pBlock(new char[8]);
    std::memset(pBlock.get(), 'a', 8);
    // With no zero in the eight bytes, the given size alone ends the read.
    QCOMPARE(FieldText::Read(pBlock.get(), 8), QStringLiteral("aaaaaaaa"));

    std::unique_ptr<char16_t[]> pWide(new char16_t[4]);
    for (int i = 0; i < 4; ++i)
        pWide[i] = u'x';
    QCOMPARE(FieldText::Read(pWide.get(), 4), QStringLiteral("xxxx"));

    PlayerRecord record;
    std::memset(&record, 'n', sizeof(record));
    // Filled with 'n' and with no zero anywhere, the read still stops at the end of the name
    // field: 255 characters, none from the fields after it.
    QCOMPARE(FieldText::Read(record.name).size(), 255);
}

void TestFieldText::readStopsAtZero()
{
    // The elements not listed are zero, so the read ends at index 2 and the 'c' after it is never
    // seen.
    char aField[10] = {'a', 'b', 0, 'c'};
    QCOMPARE(FieldText::Read(aField), QStringLiteral("ab"));
}

void TestFieldText::writeBounds_data()
{
    // With a six-byte field, at most five bytes of text fit before the terminator.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("fits") << QStringLiteral("abc") << QByteArray("abc");
    QTest::newRow("exactly one short") << QStringLiteral("abcde") << QByteArray("abcde");
    // Eight characters are cut to the first five. In the next row, "abcd" plus the two-byte é
    // needs six bytes, one more than fits, so the whole é is dropped.
    QTest::newRow("too long") << QStringLiteral("abcdefgh") << QByteArray("abcde");
    QTest::newRow("empty") << QString() << QByteArray();
    // "é" is two bytes: cutting inside it would leave a broken character.
    QTest::newRow("multibyte at the cut") << QStringLiteral("abcd\u00e9") << QByteArray("abcd");
}

void TestFieldText::writeBounds()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    char aBuffer[8];
    // 'Z' marks untouched bytes. The buffer is two bytes longer than the field, so a write past
    // the field would show at index 6.
    std::memset(aBuffer, 'Z', sizeof(aBuffer));
    FieldText::Write(aBuffer, 6, text);
    // QByteArray built from a char pointer reads up to the first zero, so this compares the text
    // as any reader sees it.
    QCOMPARE(QByteArray(aBuffer), expected);
    // The field's last byte is zero in every row, even when the text ends earlier.
    QCOMPARE(aBuffer[5], '\0');
    QCOMPARE(aBuffer[6], 'Z'); // nothing written past the field
}

void TestFieldText::writeUtf16_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("fits") << QStringLiteral("hi") << QStringLiteral("hi");
    // Four units hold three characters plus the terminator.
    QTest::newRow("cut") << QStringLiteral("abcdef") << QStringLiteral("abc");
    // U+1F600 is a surrogate pair; its high half would otherwise be the last unit kept.
    QTest::newRow("pair at the cut") << (QStringLiteral("ab") + QString::fromUcs4(U"\U0001F600"))
                                     << QStringLiteral("ab");
    // "a" plus the pair is three units, exactly what fits, so the pair is kept.
    QTest::newRow("pair that fits") << (QStringLiteral("a") + QString::fromUcs4(U"\U0001F600"))
                                    << (QStringLiteral("a") + QString::fromUcs4(U"\U0001F600"));
}

void TestFieldText::writeUtf16()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    ChatRecord record;
    // 0xFF bytes make every unit 0xFFFF, so index 4 keeping that value shows nothing was written
    // past the four-unit field.
    std::memset(&record, 0xFF, sizeof(record));
    FieldText::Write(record.text, 4, text);
    QCOMPARE(FieldText::Read(record.text, 4), expected);
    QCOMPARE(record.text[3], u'\0');
    QCOMPARE(record.text[4], char16_t(0xFFFF));
}

// A zero inside a text ends it for every reader: what follows must not reach the wire.
void TestFieldText::writeStopsAtZero()
{
    // The text is "a", a zero, then "secret".
    const QString sText = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("secret");
    char aBytes[8];
    std::memset(aBytes, 'Z', sizeof(aBytes));
    FieldText::Write(aBytes, 8, sText);
    // All seven bytes after "a" are zero: the write stops at the embedded zero and zeroes the rest
    // of the field.
    QCOMPARE(QByteArray(aBytes, 8), QByteArray("a\0\0\0\0\0\0\0", 8));
    char16_t aUnits[8];
    std::memset(aUnits, 0xFF, sizeof(aUnits));
    // The UTF-16 write behaves the same way.
    FieldText::Write(aUnits, 8, sText);
    QCOMPARE(aUnits[0], u'a');
    for (int i = 1; i < 8; ++i)
        QCOMPARE(aUnits[i], u'\0');
}

// UTF-16 from outside is taken unit for unit: no byte-order guess at the start.
void TestFieldText::readUtf16Units_data()
{
    // Each row is a raw list of units as another program might send them.
    QTest::addColumn<QList<char16_t>>("units");
    // Builds a byte-swapped copy led by U+FFFE, so '<' (0x003C) becomes 0x3C00. Reading must
    // return these units unchanged, not swap them back.
    const auto swapped = [](const QString& sText) {
        QList<char16_t> aUnits{u'\xFFFE'};
        for (QChar c : sText)
            aUnits.append(char16_t(c.unicode() << 8 | c.unicode() >> 8));
        return aUnits;
    };
    QTest::newRow("leading FEFF") << QList<char16_t>{u'\xFEFF', u'h', u'i'};
    QTest::newRow("leading FFFE, byte-swapped markup") << swapped(QStringLiteral("<img>"));
    QTest::newRow("FFFE alone") << QList<char16_t>{u'\xFFFE'};
    QTest::newRow("FEFF inside") << QList<char16_t>{u'a', u'\xFEFF', u'b'};
    QTest::newRow("non-ASCII") << QList<char16_t>{u'\xFEFF', u'G', u'r', u'\x00FC', u'\x00DF', u'e', u'\x263A'};
    // A U+FFFE lead followed by units in normal order, carrying markup, quotes and a placeholder.
    QList<char16_t> aHostile{u'\xFFFE'};
    for (QChar c : QStringLiteral("<b>\"%1\" & 'x'</b>"))
        aHostile.append(c.unicode());
    QTest::newRow("hostile") << aHostile;
}

void TestFieldText::readUtf16Units()
{
    QFETCH(QList<char16_t>, units);
    // Compares unit for unit, so a dropped, swapped or altered unit fails, including a leading
    // FEFF or FFFE.
    const auto same = [&](const QString& sText) {
        QList<char16_t> aGot;
        for (QChar c : sText)
            aGot.append(c.unicode());
        return aGot == units;
    };

    ChatRecord record;
    // Zeroed so the copied units are followed by a zero inside the record's text field; the
    // longest row is seven units.
    std::memset(&record, 0, sizeof(record));
    std::copy(units.cbegin(), units.cend(), record.text);
    QVERIFY(same(FieldText::Read(record.text)));

    // A field filled to its end, with no zero in it.
    std::unique_ptr<char16_t[]> pField(new char16_t[std::size_t(units.size())]);
    std::copy(units.cbegin(), units.cend(), pField.get());
    // Bounded only by the size given, the read must still return every unit without going past the
    // block.
    QVERIFY(same(FieldText::Read(pField.get(), std::size_t(units.size()))));

    // FromUtf16 takes a bare pointer and reads up to the zero appended here.
    QList<char16_t> aBare = units;
    aBare.append(u'\0');
    QVERIFY(same(FieldText::FromUtf16(aBare.constData())));
}

QTEST_GUILESS_MAIN(TestFieldText)
#include "tst_fieldtext.moc"
