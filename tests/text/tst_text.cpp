/*
 * Tests the chat text pipeline (escaping, links, smileys, word masking) and the pattern matcher
 * under it. The tests run on the GUI manager's singleton and on standalone CChatPipeline objects.
 * initTestCase fixes one smiley map, code list and word list on the GUI manager, and every later
 * slot expects those lists unless it sets and restores its own. The Emoticons and BadWords
 * switches live in the settings store, so each check writes them through the platform first and
 * waits until the write is in the file. The matcher tests build CTextMatcher from seeded random
 * words and check its reported matches against a plain QString search.
 */
#include "CChatPipeline.h"
#include "CGUI.h"
#include "CTextMatcher.h"
#include "CTestEnvironment.h"
#include "IPlatform.h"
#include <QApplication>
#include <QSettings>
#include <QTest>
#include <random>

// The chat text pipeline: escaping, links, smileys and the word filter, and the
// cases where a line tries to break out of the markup the pipeline makes.
class TestText : public QObject {
    Q_OBJECT
private slots:
    // Runs once before every other slot; the lists set here are what the expected strings of
    // format_data assume.
    void initTestCase();
    void format_data();
    void format();
    void settingsTakeEffectOnNextLine();
    void stepsLeavePipelineMarkupAlone_data();
    void stepsLeavePipelineMarkupAlone();
    void listChangesAreSeen();
    void pipelinesKeepTheirOwnState();
    void switchesSeeEveryWrite();
    void matcherFindsWhatASearchFinds_data();
    void matcherFindsWhatASearchFinds();
    void largeListsStayBounded_data();
    void largeListsStayBounded();

private:
    // Writes both switches under "User" through the platform, so the next formatted line uses
    // them.
    void SetFlags(bool bEmoticons, bool bBadWords);
    // Set in initTestCase; gives the platform for the switches and ClearSettings.
    CTestEnvironment* m_pEnv = nullptr;
    CGUI* m_pGui = nullptr;
};

// The markup expected for a smiley, given only its file name: Img("smile.png") is <img
// src="Resources/smileys/smile.png">.
static QString Img(const char* pFile)
{
    return QStringLiteral("<img src=\"Resources/smileys/%1\">").arg(QLatin1String(pFile));
}

static QString Link(const QString& sTarget)
{
    return QStringLiteral("<a href=\"%1\">%1</a>").arg(sTarget);
}

void TestText::initTestCase()
{
    m_pEnv = new CTestEnvironment;
    m_pGui = CGUI::Instance();
    QMap<QString, QString> smileys;
    // The order matters: ":)" comes before ":))", and the "shorter code first" row expects ":))"
    // to become the smile image followed by ")".
    const QStringList aCodes{QStringLiteral(":)"), QStringLiteral(";)"), QStringLiteral(":))"), QStringLiteral("<3"),
                             QStringLiteral("}:")};
    smileys.insert(QStringLiteral(":)"), QStringLiteral("Resources/smileys/smile.png"));
    smileys.insert(QStringLiteral(";)"), QStringLiteral("Resources/smileys/wink.png"));
    smileys.insert(QStringLiteral(":))"), QStringLiteral("Resources/smileys/big.png"));
    smileys.insert(QStringLiteral("<3"), QStringLiteral("Resources/smileys/heart.png"));
    // The file name holds a "}", which the "prefix cut takes whole image" row relies on.
    smileys.insert(QStringLiteral("}:"), QStringLiteral("Resources/smileys/devil}.png"));
    // Edge entries: a capital "Damn", an empty word, "a&b", the entity names "lt" and "quot", "i"
    // with a combining dot, and the attribute names "href" and "img".
    const QStringList aWords{QStringLiteral("ass"), QStringLiteral("aa"), QStringLiteral("smile"), QStringLiteral("Damn"),
                             QStringLiteral(""), QStringLiteral("a&b"), QStringLiteral("lt"), QStringLiteral("quot"),
                             QStringLiteral("i\u0307x"), QStringLiteral("href"), QStringLiteral("img")};
    m_pGui->SetTextData(smileys, aCodes, aWords);
}

void TestText::SetFlags(bool bEmoticons, bool bBadWords)
{
    IPlatform* pPlatform = m_pEnv->GetPlatform();
    pPlatform->SetBool("User", "Emoticons", bEmoticons);
    pPlatform->SetBool("User", "BadWords", bBadWords);
    // A failed check is recorded but only returns from SetFlags; the calling slot goes on.
    QVERIFY(CTestEnvironment::SettingsWritten()); // in the file once the event loop turns
}

void TestText::format_data()
{
    QTest::addColumn<QString>("sText");
    QTest::addColumn<bool>("bEmoticons");
    QTest::addColumn<bool>("bBadWords");
    QTest::addColumn<QString>("sExpected");
    QTest::addColumn<bool>("bRoomLinks");

    // bRoomLinks defaults to true, so only the room-as-text rows pass false.
    auto row = [](const char* pName, const QString& sText, bool bEmo, bool bBad, const QString& sExpected,
                  bool bRoomLinks = true) {
        QTest::newRow(pName) << sText << bEmo << bBad << sExpected << bRoomLinks;
    };
    // Escaping, quotes included.
    row("plain", "hello world", true, true, "hello world");
    row("empty", "", true, true, "");
    row("escape", "<b>\"x\"</b> & y", false, false, "&lt;b&gt;&quot;x&quot;&lt;/b&gt; &amp; y");
    // The quote is escaped inside the href, so the address cannot close the attribute and add one
    // of its own.
    row("quote cannot leave href", "http://a.com/\"onmouseover=\"x",
        false, false, Link("http://a.com/&quot;onmouseover=&quot;x"));
    row("entity in address", "http://x/?a=1&b=2", false, false, Link("http://x/?a=1&amp;b=2"));
    // Links of every form.
    row("http", "go http://kavoria.net/x now", false, false, "go " + Link("http://kavoria.net/x") + " now");
    row("https", "https://a.b", false, false, Link("https://a.b"));
    row("kavo", "kavo://h:99/?game=3", false, false, Link("kavo://h:99/?game=3"));
    row("www gets scheme", "see www.kavoria.net", false, false, "see " + Link("http://www.kavoria.net"));
    row("scheme kept", "http://www.a.com", false, false, Link("http://www.a.com"));
    row("www inside word", "awww.a", false, false, Link("ahttp://www.a"));
    row("two links", "http://a.b and ftp://c.d", false, false, Link("http://a.b") + " and " + Link("ftp://c.d"));
    row("nothing after scheme", "http:// x", false, false, "http:// x");
    row("nothing before scheme", "://a.b", false, false, "://a.b");
    row("tab ends link", "http://a.b\tx", false, false, Link("http://a.b") + "\tx");
    // A room's address as text, where the rooms of a sender are not to be joined from his line.
    row("room as text", "my room kavo://h:99/?game=3 ok", false, false, "my room kavo://h:99/?game=3 ok", false);
    row("room as text, capitals", "KaVo://h:99", false, false, "KaVo://h:99", false);
    row("room as text, web link kept", "http://a.b kavo://h:1", false, false, Link("http://a.b") + " kavo://h:1", false);
    row("room inside a web link as text", "http://x/?to=kavo://h:1", false, false, "http://x/?to=kavo://h:1", false);
    row("room as text, non-ASCII", "kavo://zw\u00f6lf:7/?game=2", false, false, "kavo://zw\u00f6lf:7/?game=2", false);
    // Markup in the address is escaped like any text, so an "&amp;" the user typed becomes
    // "&amp;amp;".
    row("room as text, markup", "kavo://<a href=\"x\">\"%1\"&amp;\u202e", false, false,
        "kavo://&lt;a href=&quot;x&quot;&gt;&quot;%1&quot;&amp;amp;\u202e", false);
    row("room as text, smileys and words", "kavo://h:1/:)ass", true, true, "kavo://h:1/" + Img("smile.png") + "a**", false);
    // The user's own text is never rewritten by placeholders.
    row("user xxx kept", "ftp://xxx.example", false, false, Link("ftp://xxx.example"));
    row("user xxx no link", "see ://xxx.com", false, false, "see ://xxx.com");
    // Prefix cut.
    row("prefix cut", "{abc}def", false, false, "def");
    row("prefix no close", "{abc def", false, false, "{abc def");
    row("prefix not first", "x{a}b", false, false, "x{a}b");
    // The "}" inside the link's address does not end the prefix; the whole link goes with it,
    // leaving " b}".
    row("prefix cut takes whole link", "{ http://a.com/} b}", false, false, " b}");
    // The "}" in the path of the "}:" image does not end the prefix either.
    row("prefix cut takes whole image", "{ }: b}", true, false, " b}");
    // Smileys.
    row("smiley", "hi :)", true, false, "hi " + Img("smile.png"));
    row("smileys off", "hi :)", false, false, "hi :)");
    row("shorter code first", ":))", true, false, Img("smile.png") + ")");
    // "<)" escapes to "&lt;)", which holds the wink code ";)"; the expected output shows the
    // entity left whole.
    row("lt entity not broken", "<)", true, false, "&lt;)");
    row("gt entity not broken", ">)", true, false, "&gt;)");
    row("amp entity not broken", "&)", true, false, "&amp;)");
    row("escaped code", "I <3 you", true, false, "I " + Img("heart.png") + " you");
    row("smiley in link", "http://a.com/:) :)", true, false, Link("http://a.com/:)") + " " + Img("smile.png"));
    row("wink", ";)", true, false, Img("wink.png"));
    // Bad words.
    row("mask", "Classic ASS", false, true, "Cla**ic a**");
    // "aa" matches "aaa" at 0 and at 1: the first gives "a*a", the second rewrites units 1 and 2
    // as "a*", giving "aa*".
    row("overlap masked again", "aaa", false, true, "aa*");
    row("capital entry never matches", "damn", false, true, "damn");
    row("word in link", "http://ass.com", false, true, Link("http://ass.com"));
    row("word in image path", ":) smile", true, true, Img("smile.png") + " s****");
    // "A&B" is matched before escaping, so no "&amp;" appears in the masked result.
    row("word over entity", "A&B", false, true, "a**");
    row("no mask inside entity", "< \" >", false, true, "&lt; &quot; &gt;");
    row("longer lower case", "\u0130 ass \u0130X", false, true, "\u0130 a** i*");
    row("words off", "ass", false, false, "ass");
    row("attribute words", "href img", false, true, "h*** i**");
    row("markup words in link", "http://a.b/img :)", true, true, Link("http://a.b/img") + " " + Img("smile.png"));
}

void TestText::format()
{
    QFETCH(QString, sText);
    QFETCH(bool, bEmoticons);
    QFETCH(bool, bBadWords);
    QFETCH(QString, sExpected);
    QFETCH(bool, bRoomLinks);
    SetFlags(bEmoticons, bBadWords);
    QCOMPARE(m_pGui->FormatMessage(sText, bRoomLinks), sExpected);
}

void TestText::settingsTakeEffectOnNextLine()
{
    SetFlags(true, true);
    QCOMPARE(m_pGui->FormatMessage(QStringLiteral(":) ass")), Img("smile.png") + " a**");
    SetFlags(false, true);
    QCOMPARE(m_pGui->FormatMessage(QStringLiteral(":) ass")), QStringLiteral(":) a**"));
    SetFlags(true, false);
    QCOMPARE(m_pGui->FormatMessage(QStringLiteral(":) ass")), Img("smile.png") + " ass");
    // After the settings are cleared, both switches read as off.
    m_pEnv->ClearSettings();
    QCOMPARE(m_pGui->FormatMessage(QStringLiteral(":) ass")), QStringLiteral(":) ass"));
}

void TestText::stepsLeavePipelineMarkupAlone_data()
{
    QTest::addColumn<int>("iStep");
    QTest::addColumn<QString>("sHtml");
    QTest::addColumn<QString>("sExpected");
    // iStep picks the step run alone: 0 makes links, 1 makes smileys, 2 filters words.
    QTest::newRow("links skip tags") << 0 << QStringLiteral("<img src=\"www.x\"> www.y")
                                     << QStringLiteral("<img src=\"www.x\"> ") + Link("http://www.y");
    QTest::newRow("smiley not in anchor") << 1 << Link("http://x/:)") + " :)"
                                          << Link("http://x/:)") + " " + Img("smile.png");
    QTest::newRow("word not in image") << 2 << Img("smile.png") + " smile" << Img("smile.png") + " s****";
    QTest::newRow("word not in anchor") << 2 << Link("http://ass.com") + " ass" << Link("http://ass.com") + " a**";
}

void TestText::stepsLeavePipelineMarkupAlone()
{
    QFETCH(int, iStep);
    QFETCH(QString, sHtml);
    QFETCH(QString, sExpected);
    const QString sOut = iStep == 0 ? m_pGui->MakeLinks(sHtml)
                       : iStep == 1 ? m_pGui->MakeEmoticons(sHtml)
                                    : m_pGui->FilterBadWords(sHtml);
    QCOMPARE(sOut, sExpected);
}

void TestText::listChangesAreSeen()
{
    SetFlags(true, true);
    // The lists are saved so they can be put back for the slots that follow.
    const QMap<QString, QString> smileys = m_pGui->GetSmileyMap();
    const QStringList aCodes = m_pGui->GetSmileyCodes();
    const QStringList aWords = m_pGui->GetWordList();
    m_pGui->SetTextData({{QStringLiteral("xx"), QStringLiteral("p.png")}}, {QStringLiteral("xx")}, {QStringLiteral("zz")});
    // Only the new lists apply: "xx" and "zz" are changed, ":)" and "ass" are not.
    QCOMPARE(m_pGui->FormatMessage(QStringLiteral("xx zz :) ass")), QStringLiteral("<img src=\"p.png\"> z* :) ass"));
    // With empty lists nothing is replaced or masked.
    m_pGui->SetTextData({}, {}, {});
    QCOMPARE(m_pGui->FormatMessage(QStringLiteral("xx zz")), QStringLiteral("xx zz"));
    m_pGui->SetTextData(smileys, aCodes, aWords);
    QCOMPARE(m_pGui->FormatMessage(QStringLiteral("xx :)")), "xx " + Img("smile.png"));
}

void TestText::pipelinesKeepTheirOwnState()
{
    // Nothing of one pipeline leaks into another, the GUI manager's included.
    SetFlags(true, true);
    // Taken before the standalone pipelines exist, to show afterwards that they left the GUI
    // manager's output unchanged.
    const QString sBefore = m_pGui->FormatMessage(QStringLiteral(":) ass xx zz"));
    CChatPipeline first;
    CChatPipeline second;
    first.SetSmileys({{QStringLiteral("xx"), QStringLiteral("x.png")}});
    first.SetWords({QStringLiteral("zz")});
    // The quote and ampersand in this image path must come out escaped inside src.
    second.SetSmileys({{QStringLiteral("zz"), QStringLiteral("z\"&.png")}});
    second.SetWords({QStringLiteral("xx")});
    const QString sLine = QStringLiteral("xx zz \u00fc <b>");
    QCOMPARE(first.Format(sLine, true, true), QStringLiteral("<img src=\"x.png\"> z* \u00fc &lt;b&gt;"));
    QCOMPARE(second.Format(sLine, true, true), QStringLiteral("x* <img src=\"z&quot;&amp;.png\"> \u00fc &lt;b&gt;"));
    QCOMPARE(first.Format(sLine, false, false), QStringLiteral("xx zz \u00fc &lt;b&gt;"));
    QCOMPARE(m_pGui->FormatMessage(QStringLiteral(":) ass xx zz")), sBefore);
    QCOMPARE(sBefore, Img("smile.png") + " a** xx zz");
}

void TestText::switchesSeeEveryWrite()
{
    // Through the platform, through another settings object of the process (as a
    // clear does), and after the store's names change.
    SetFlags(false, false);
    QCOMPARE(m_pGui->FormatMessage(QStringLiteral(":)")), QStringLiteral(":)"));
    {
        // A second QSettings writes the key directly; the string "1" must read as on and "no" as
        // off.
        QSettings settings;
        settings.setValue(QStringLiteral("User/Emoticons"), QStringLiteral("1"));
    }
    QCOMPARE(m_pGui->FormatMessage(QStringLiteral(":)")), Img("smile.png"));
    {
        QSettings settings;
        settings.setValue(QStringLiteral("User/Emoticons"), QStringLiteral("no"));
    }
    QCOMPARE(m_pGui->FormatMessage(QStringLiteral(":)")), QStringLiteral(":)"));
    SetFlags(true, false);
    QCOMPARE(m_pGui->FormatMessage(QStringLiteral(":)")), Img("smile.png"));
    // Another application name means another store, which lacks the key, so smileys read as off
    // until the name is set back.
    QCoreApplication::setApplicationName(QStringLiteral("KavoriaOther"));
    QCOMPARE(m_pGui->FormatMessage(QStringLiteral(":)")), QStringLiteral(":)"));
    QCoreApplication::setApplicationName(QStringLiteral("Kavoria"));
    QCOMPARE(m_pGui->FormatMessage(QStringLiteral(":)")), Img("smile.png"));
}

// Letters of a few scripts; pairs of UTF-16 units stand for one character outside the
// basic plane.
static QStringList Alphabet(const QString& sScript)
{
    QStringList aLetters;
    // Appends n consecutive code points from first; those beyond the basic plane become two UTF-16
    // units each.
    auto range = [&aLetters](char32_t first, int n) {
        for (int i = 0; i < n; ++i)
            aLetters << QString::fromUcs4(std::u32string(1, char32_t(first + i)).c_str(), 1);
    };
    if (sScript == QLatin1String("latin") || sScript == QLatin1String("mixed"))
        range(U'a', 26);
    if (sScript == QLatin1String("cyrillic") || sScript == QLatin1String("mixed"))
        range(U'\u0430', 32);
    if (sScript == QLatin1String("han") || sScript == QLatin1String("mixed"))
        range(U'\u4e00', 6000);
    if (sScript == QLatin1String("supplementary") || sScript == QLatin1String("mixed"))
        range(U'\U00020000', 3000);
    // Markup "letters" may be several units long, such as "%1" and "&amp;".
    if (sScript == QLatin1String("markup"))
        aLetters << "<" << ">" << "&" << "\"" << "%1" << "&amp;" << "'" << "a";
    return aLetters;
}

// Each word takes a uniformly chosen count of letters between iMin and iMax, each letter picked
// uniformly; a letter may be several units.
static QStringList RandomWords(std::mt19937& rng, const QStringList& aLetters, int nWords, int iMin, int iMax)
{
    QStringList aWords;
    for (int i = 0; i < nWords; ++i) {
        const int n = std::uniform_int_distribution<int>(iMin, iMax)(rng);
        QString sWord;
        for (int k = 0; k < n; ++k)
            sWord += aLetters[std::uniform_int_distribution<int>(0, int(aLetters.size()) - 1)(rng)];
        aWords << sWord;
    }
    return aWords;
}

void TestText::matcherFindsWhatASearchFinds_data()
{
    QTest::addColumn<QString>("sScript");
    QTest::addColumn<qsizetype>("nDenseCells");
    for (const char* pScript : {"latin", "cyrillic", "han", "supplementary", "mixed", "markup"}) {
        // The same patterns are built with the full dense table, a 3000-cell one and none, so
        // characters fall on both sides of the table's edge.
        QTest::addRow("%s, full table", pScript) << QString::fromLatin1(pScript) << CTextMatcher::DENSE_CELLS;
        QTest::addRow("%s, small table", pScript) << QString::fromLatin1(pScript) << qsizetype(3000);
        QTest::addRow("%s, no table", pScript) << QString::fromLatin1(pScript) << qsizetype(0);
    }
}

// Every (pattern, end) pair the matcher reports is what a plain search of each pattern
// finds, however the characters are split between the table and the edges.
void TestText::matcherFindsWhatASearchFinds()
{
    QFETCH(QString, sScript);
    QFETCH(qsizetype, nDenseCells);
    // A fixed seed gives the same patterns and texts on every run.
    std::mt19937 rng(1212);
    QStringList aLetters = Alphabet(sScript);
    // A small alphabet of the script, so that patterns share prefixes and occur.
    std::shuffle(aLetters.begin(), aLetters.end(), rng);
    aLetters = aLetters.mid(0, 12);
    QStringList aPatterns = RandomWords(rng, aLetters, 300, 1, 5);
    // Adds the first 20 patterns again, an empty one and a copy of pattern 7, so duplicates and
    // the empty pattern are built too.
    aPatterns << aPatterns.mid(0, 20) << QString() << aPatterns.value(7);
    CTextMatcher matcher;
    matcher.Build(aPatterns, nDenseCells);
    for (int iText = 0; iText < 20; ++iText) {
        // One random line of 0 to 300 letters, with "x" and a space added to the alphabet.
        const QString sText = RandomWords(rng, aLetters + QStringList{QStringLiteral("x"), QStringLiteral(" ")}, 1, 0, 300).first();
        QSet<QPair<int, qsizetype>> found;
        int iState = CTextMatcher::Root();
        for (qsizetype i = 0; i < sText.size(); ++i) {
            // The matcher steps by UTF-16 unit, so a supplementary letter takes two steps.
            iState = matcher.Step(iState, sText[i].unicode());
            // The state's own pattern counts only when Output gives one; otherwise the walk starts
            // at NextOutput, then follows the chain until it turns negative.
            for (int o = matcher.Output(iState) >= 0 ? iState : matcher.NextOutput(iState); o >= 0; o = matcher.NextOutput(o))
                found.insert({matcher.Output(o), i + 1});
        }
        QSet<QPair<int, qsizetype>> expected;
        for (int p = 0; p < aPatterns.size(); ++p) {
            // Of equal patterns the last one keeps the id.
            if (aPatterns[p].isEmpty() || aPatterns.lastIndexOf(aPatterns[p]) != p)
                continue;
            // Searching again from i + 1 finds overlapping occurrences; i + size is the end one
            // past the last unit, as i + 1 is in the matcher loop.
            for (qsizetype i = sText.indexOf(aPatterns[p]); i >= 0; i = sText.indexOf(aPatterns[p], i + 1))
                expected.insert({p, i + aPatterns[p].size()});
        }
        QCOMPARE(found, expected);
    }
}

void TestText::largeListsStayBounded_data()
{
    QTest::addColumn<QString>("sScript");
    for (const char* pScript : {"latin", "cyrillic", "han", "supplementary", "mixed"})
        QTest::newRow(pScript) << QString::fromLatin1(pScript);
}

// 100,000 three-letter words of any script: the tables stay far below 100 MB, and the
// words are found (build time is a benchmark figure; here the bound is on memory).
void TestText::largeListsStayBounded()
{
    QFETCH(QString, sScript);
    std::mt19937 rng(20261212);
    // Exactly three letters per word, so a supplementary word is six units long.
    const QStringList aWords = RandomWords(rng, Alphabet(sScript), 100000, 3, 3);
    CTextMatcher matcher;
    matcher.Build(aWords);
    QVERIFY2(matcher.MemoryBytes() < 100 * 1024 * 1024, qPrintable(QString::number(matcher.MemoryBytes())));
    QVERIFY(matcher.StateCount() > 1);
    // First, a middle and last word, each fed unit by unit from the root.
    for (int i : {0, 4711, 99999}) {
        int iState = CTextMatcher::Root();
        for (QChar ch : aWords[i])
            iState = matcher.Step(iState, ch.unicode());
        // Repeated words keep the id of their last copy.
        QCOMPARE(matcher.Output(iState), int(aWords.lastIndexOf(aWords[i])));
    }

    // The chat pipeline with such a list masks as before.
    CChatPipeline pipeline;
    pipeline.SetWords(aWords);
    // The "<" before the first word means masking has to work after escaping, and the line must
    // still start with "&lt;".
    const QString sLine = QStringLiteral("<") + aWords[17] + QStringLiteral("> ") + aWords[99998];
    const QString sMasked = pipeline.Format(sLine, false, true);
    QVERIFY2(!sMasked.contains(aWords[17]) && !sMasked.contains(aWords[99998]), qPrintable(sMasked));
    QVERIFY(sMasked.startsWith(QStringLiteral("&lt;")));
}

QTEST_MAIN(TestText)
#include "tst_text.moc"
