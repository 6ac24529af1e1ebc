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
};

// Fields are put at the very end of a heap block, so a read past them is caught by the sanitizer.
void TestFieldText::readStopsAtFieldEnd()
{
    std::unique_ptr<char[]> pBlock(new char[8]);
    std::memset(pBlock.get(), 'a', 8);
    QCOMPARE(FieldText::Read(pBlock.get(), 8), QStringLiteral("aaaaaaaa"));

    std::unique_ptr<char16_t[]> pWide(new char16_t[4]);
    for (int i = 0; i < 4; ++i)
        pWide[i] = u'x';
    QCOMPARE(FieldText::Read(pWide.get(), 4), QStringLiteral("xxxx"));

    PlayerRecord record;
    std::memset(&record, 'n', sizeof(record));
    QCOMPARE(FieldText::Read(record.name).size(), 255);
}

void TestFieldText::readStopsAtZero()
{
    char aField[10] = {'a', 'b', 0, 'c'};
    QCOMPARE(FieldText::Read(aField), QStringLiteral("ab"));
}

void TestFieldText::writeBounds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("fits") << QStringLiteral("abc") << QByteArray("abc");
    QTest::newRow("exactly one short") << QStringLiteral("abcde") << QByteArray("abcde");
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
    std::memset(aBuffer, 'Z', sizeof(aBuffer));
    FieldText::Write(aBuffer, 6, text);
    QCOMPARE(QByteArray(aBuffer), expected);
    QCOMPARE(aBuffer[5], '\0');
    QCOMPARE(aBuffer[6], 'Z'); // nothing written past the field
}

void TestFieldText::writeUtf16_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("fits") << QStringLiteral("hi") << QStringLiteral("hi");
    QTest::newRow("cut") << QStringLiteral("abcdef") << QStringLiteral("abc");
    // U+1F600 is a surrogate pair; its high half would otherwise be the last unit kept.
    QTest::newRow("pair at the cut") << (QStringLiteral("ab") + QString::fromUcs4(U"\U0001F600"))
                                     << QStringLiteral("ab");
    QTest::newRow("pair that fits") << (QStringLiteral("a") + QString::fromUcs4(U"\U0001F600"))
                                    << (QStringLiteral("a") + QString::fromUcs4(U"\U0001F600"));
}

void TestFieldText::writeUtf16()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    ChatRecord record;
    std::memset(&record, 0xFF, sizeof(record));
    FieldText::Write(record.text, 4, text);
    QCOMPARE(FieldText::Read(record.text, 4), expected);
    QCOMPARE(record.text[3], u'\0');
    QCOMPARE(record.text[4], char16_t(0xFFFF));
}

QTEST_GUILESS_MAIN(TestFieldText)
#include "tst_fieldtext.moc"
