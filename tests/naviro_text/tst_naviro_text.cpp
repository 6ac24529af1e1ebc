// UTF-16 text handed to the embedded service arrives unit for unit.
#include "CRecorder.h"
#include "NaviroControl.h"
#include <QtTest>

class TestNaviroText : public QObject {
    Q_OBJECT
private slots:
    void init();
    void messageKeepsLeadingMarks_data();
    void messageKeepsLeadingMarks();
};

// Runs before every data row, so each row starts from a reset control state and the manual clock.
void TestNaviroText::init()
{
    NaviroControl::Reset();
    NaviroControl::UseManualClock();
}

void TestNaviroText::messageKeepsLeadingMarks_data()
{
    QTest::addColumn<QString>("text");
    // Starts with U+FFFE, then each unit of the markup with its two bytes swapped, so '<' (0x003C)
    // becomes 0x3C00.
    QString sSwapped(1, QChar(0xFFFE));
    for (QChar c : QStringLiteral("<img>"))
        sSwapped += QChar(char16_t(c.unicode() << 8 | c.unicode() >> 8));
    QTest::newRow("FEFF first") << QString(QChar(0xFEFF)) + QStringLiteral("hi");
    QTest::newRow("FFFE first, byte-swapped markup") << sSwapped;
    QTest::newRow("non-ASCII") << QString(QChar(0xFEFF)) + QStringLiteral("gr\u00fc\u00df \u263a");
    QTest::newRow("hostile") << QString(QChar(0xFFFE)) + QStringLiteral("<b>%1 & 'x'</b>");
}

void TestNaviroText::messageKeepsLeadingMarks()
{
    QFETCH(QString, text);
    CIMRecorder gui;
    IIMNetwork* pIM = GetINetwork()->CreateIIMNetwork("bob", "pw", KAVORIA_CLIENT_ID, KAVORIA_VERSION, "127.0.0.1",
                                                      0, &gui);
    QVERIFY(pIM);
    // Cleared after the network object is made, so the check below sees only entries from the send
    // onward.
    NaviroControl::ClearJournal();
    // Hands over the QString's UTF-16 units as they stand, leading mark included.
    pIM->SendMessage("alice", reinterpret_cast<const char16_t*>(text.utf16()));
    pIM->Release();
    // arg fills only the template's %1, so a %1 inside the hostile text stays as it is.
    const QString sWant = QStringLiteral("IM.SendMessage to=\"alice\" text=\"%1\"").arg(text);
    // On failure the whole journal is printed, one entry per line.
    QVERIFY2(NaviroControl::Journal().contains(sWant), qPrintable(NaviroControl::Journal().join(u'\n')));
}

QTEST_GUILESS_MAIN(TestNaviroText)
#include "tst_naviro_text.moc"
