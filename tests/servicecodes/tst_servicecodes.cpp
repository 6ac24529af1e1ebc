// How a code of the network boundary is written in the message boxes.
#include "ServiceCodes.h"
#include <QtTest>

class TestServiceCodes : public QObject {
    Q_OBJECT
private slots:
    void format_data()
    {
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("refusal") << qint64(ERR_LobbyFull) << QStringLiteral("40000003");
        QTest::newRow("client code") << qint64(ERR_ConnectionLost) << QStringLiteral("50000000");
        QTest::newRow("short") << qint64(ERR_ConnectionRefused) << QStringLiteral("    274d");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("       0");
        QTest::newRow("small") << qint64(42) << QStringLiteral("      2a");
        QTest::newRow("signed negative") << qint64(int(0x80000000u)) << QStringLiteral("-80000000");
        QTest::newRow("minus one") << qint64(-1) << QStringLiteral("      -1");
        QTest::newRow("unsigned high bit") << qint64(0x80000000u) << QStringLiteral("80000000");
        QTest::newRow("unsigned all bits") << qint64(0xffffffffu) << QStringLiteral("ffffffff");
    }
    void format()
    {
        QFETCH(qint64, code);
        QFETCH(QString, text);
        QCOMPARE(FormatServiceCode(code), text);
    }

    // The type a code arrives in decides its sign: the lobby's and the room's codes are unsigned.
    void typeOfTheArgumentDecides()
    {
        const unsigned uCode = 0x80000000u;
        const int iCode = int(uCode);
        QCOMPARE(FormatServiceCode(uCode), QStringLiteral("80000000"));
        QCOMPARE(FormatServiceCode(iCode), QStringLiteral("-80000000"));
    }
};

QTEST_GUILESS_MAIN(TestServiceCodes)
#include "tst_servicecodes.moc"
