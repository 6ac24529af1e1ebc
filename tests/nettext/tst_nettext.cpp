// Text from the network in each form a window shows it in, and back as it came.
#include "CNetText.h"
#include "CShownFields.h"
#include "GameDesc.h"
#include <QApplication>
#include <QFont>
#include <QTest>

namespace {

const QString FSI(QChar(0x2068)), PDI(QChar(0x2069));

bool HoldsLineBreak(const QString& sText)
{
    return std::any_of(sText.begin(), sText.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
    });
}

} // namespace

class TestNetText : public QObject {
    Q_OBJECT
private slots:
    void forms_data();
    void forms();
    void copyGivesTheTextAsItCame_data();
    void copyGivesTheTextAsItCame();
    void namesCompareExactly();
    void chatAndDescriptionMarkup_data();
    void chatAndDescriptionMarkup();
    void recordFieldsAndGameTitles();

private:
    CShownFields m_fields;
};

void TestNetText::forms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("lineHtml");
    QTest::addColumn<QString>("title");

    QTest::newRow("plain") << "Alice" << "Alice" << "Alice" << "Alice";
    const QString sLatin = QString::fromUtf8("Zoë Ærø 日本");
    QTest::newRow("non-ASCII") << sLatin << sLatin << sLatin << sLatin;
    const QString sMarkup = QStringLiteral("<b>x</b> & \"q\" 'a' %1");
    QTest::newRow("markup, quotes, %1, &")
        << sMarkup << sMarkup << QStringLiteral("&lt;b&gt;x&lt;/b&gt; &amp; &quot;q&quot; 'a' %1") << sMarkup;
    const QString sOverride = QString::fromUtf8("a\u202E<i>b");
    QTest::newRow("U+202E") << sOverride << FSI + sOverride + PDI << FSI + QString::fromUtf8("a\u202E&lt;i&gt;b") + PDI
                            << QStringLiteral("a<i>b");
    QTest::newRow("U+2028") << QString::fromUtf8("a\u2028b\nc") << "a b c" << "a b c" << "a b c";
    const QString sHebrew = QString::fromUtf8("שלום & co");
    QTest::newRow("right-to-left") << sHebrew << FSI + sHebrew + PDI << FSI + QString::fromUtf8("שלום &amp; co") + PDI
                                   << QString::fromUtf8("\u200E\u202Bשלום & co\u202C");
}

// Every one-line form is one line, the markup form holds the text only as text, and a
// title holds nothing that could reorder the program's words around it.
void TestNetText::forms()
{
    QFETCH(QString, text);
    QFETCH(QString, line);
    QFETCH(QString, lineHtml);
    QFETCH(QString, title);
    const CNetText net(text);
    QCOMPARE(net.Line(), line);
    QCOMPARE(net.LineHtml(), lineHtml);
    QCOMPARE(net.Title(), title);
    QCOMPARE(net.Tip(), QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(lineHtml));
    for (const QString& sForm : {net.Line(), net.LineHtml(), net.Title(), net.Tip()})
        QVERIFY(!HoldsLineBreak(sForm));
    QCOMPARE(net.AsItCame(), text);
}

void TestNetText::copyGivesTheTextAsItCame_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("copied");

    QTest::newRow("plain") << "Alice" << "Alice";
    QTest::newRow("non-ASCII") << QString::fromUtf8("Zoë שלום") << QString::fromUtf8("Zoë שלום");
    QTest::newRow("markup") << "<b>&amp;</b> \"%1\"" << "<b>&amp;</b> \"%1\"";
    QTest::newRow("U+202E") << QString::fromUtf8("Eve\u202E") << QString::fromUtf8("Eve\u202E");
    // The sender's own closer, which showing drops, and an isolate left open, which
    // showing closes: a copy holds the one and none of the other.
    QTest::newRow("stray closer") << QString::fromUtf8("x\u2069y") << QString::fromUtf8("x\u2069y");
    QTest::newRow("open isolate") << QString::fromUtf8("\u2067Eve") << QString::fromUtf8("\u2067Eve");
    QTest::newRow("U+2028") << QString::fromUtf8("a\u2028b") << "a b";
}

void TestNetText::copyGivesTheTextAsItCame()
{
    QFETCH(QString, text);
    QFETCH(QString, copied);
    const CNetText net(text);
    QCOMPARE(CNetText::FromShown(net.Line()).AsItCame(), copied);
    // A part of the program's words around it does not change it.
    const QString sAround = QStringLiteral("Room 1: %1 joined").arg(net.Line());
    QCOMPARE(CNetText::FromShown(sAround).AsItCame(), QStringLiteral("Room 1: %1 joined").arg(copied));
}

void TestNetText::namesCompareExactly()
{
    const CNetText name(QString::fromUtf8("Zoë\u202E"));
    QVERIFY(name.SameAs(QString::fromUtf8("Zoë\u202E")));
    QVERIFY(!name.SameAs(QString::fromUtf8("zoë\u202E")));
    QVERIFY(!name.SameAs(QString::fromUtf8("Zoë")));
    QVERIFY(!name.SameAs(name.Line()));
    QVERIFY(name.SameAs(CNetText::FromShown(name.Line()).AsItCame()));
    QVERIFY(CNetText(QStringLiteral("%1")) == CNetText(QStringLiteral("%1")));
    QVERIFY(!(CNetText(QStringLiteral("a&b")) == CNetText(QStringLiteral("a&amp;b"))));
}

void TestNetText::chatAndDescriptionMarkup_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isolated");

    QTest::newRow("non-ASCII") << QString::fromUtf8("Grüße, 日本") << false;
    QTest::newRow("markup") << "<script>x</script> & \"%1\" 'q'" << false;
    QTest::newRow("U+202E") << QString::fromUtf8("hi \u202Eevil") << true;
    QTest::newRow("U+2028") << QString::fromUtf8("one\u2028two") << false;
    QTest::newRow("line feed") << QString::fromUtf8("one\ntwo <b>") << false;
    QTest::newRow("link") << "see http://example.org/a-b/c" << false;
}

// The formatter escapes; the type keeps links whole, isolates, and keeps a chat line on
// one line while a description keeps its lines.
void TestNetText::chatAndDescriptionMarkup()
{
    QFETCH(QString, text);
    QFETCH(bool, isolated);
    const CNetText net(text);
    const auto escape = [](const QString& s) { return s.toHtmlEscaped(); };
    const QString sChat = net.ChatHtml(escape);
    QVERIFY(!HoldsLineBreak(sChat));
    QVERIFY(!sChat.contains(QLatin1String("<script>")));
    QCOMPARE(sChat.startsWith(FSI) && sChat.endsWith(PDI), isolated);
    const QString sLines = net.LinesHtml(escape);
    QVERIFY(!sLines.contains(QLatin1String("<script>")));
    QCOMPARE(sLines.contains(QLatin1String("<br>")), text.contains(u'\n'));
    QCOMPARE(HoldsLineBreak(sLines), HoldsLineBreak(QString(text).remove(u'\n')));
    QCOMPARE(sLines.startsWith(FSI) && sLines.endsWith(PDI), isolated);
    // Inside a link the program adds only word joiners, which a copy leaves out.
    QCOMPARE(CNetText::FromShown(sChat).AsItCame(), escape(text).replace(u'\u2028', u' ').replace(u'\n', u' '));
    const QFont font;
    const QString sBroken = CNetText::WordsBroken(sLines, font, 40);
    QVERIFY(sBroken.size() >= sLines.size());
    QCOMPARE(QString(sBroken).remove(QChar(0x200B)), sLines);
}

void TestNetText::recordFieldsAndGameTitles()
{
    GameDesc desc = {};
    const QString sTitle = QString::fromUtf8("Tisch\nfür <b>&vier</b>\u2028\u202E");
    FieldText::Write(desc.title, sTitle);
    const CNetText title = CNetText::GameTitle(desc);
    QCOMPARE(title.AsItCame(), QString::fromUtf8("Tisch für <b>&vier</b> \u202E"));
    QCOMPARE(CNetText(desc.title).AsItCame(), sTitle);
    // A field that fills its record holds no zero: the title ends with the field.
    std::fill(std::begin(desc.title), std::end(desc.title), u'x');
    QCOMPARE(CNetText(desc.title).AsItCame().size(), qsizetype(std::size(desc.title)));
    QCOMPARE(CNetText::GameTitle(desc).AsItCame().size(), qsizetype(std::size(desc.title) - 1));
}

QTEST_MAIN(TestNetText)
#include "tst_nettext.moc"
