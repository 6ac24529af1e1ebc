#include "CGUI.h"
#include "Assert.h"
#include "CTextMatcher.h"
#include "Trace.h"
#include <QCoreApplication>
#include <QSettings>
#include <QVarLengthArray>
#include <algorithm>
#include <cstdlib>
#include <memory>

// The pipeline works on the escaped text cut into units: one unit per character the
// user typed (an entity such as "&lt;" is one unit, so is a surrogate pair) and one
// per piece of markup the pipeline made (a link, an image). Codes and words match
// only whole units that are still the user's own text, so nothing ever lands inside
// an entity or a tag, and a mask covers exactly the characters that were typed.

namespace {

enum EUnit : quint8 {
    U_Text,     // a character or entity of the user's text
    U_Space,    // a blank of the user's text: ends a link
    U_Tag,      // markup already in the input
    U_Link,     // an address made into an anchor
    U_Image,    // the first unit of a smiley code, now its image
    U_Gone,     // the other units of a smiley code
    U_MaskLead, // the first unit of a listed word, now the word's own first letter
    U_MaskStar  // the other units of a listed word
};

struct SUnit {
    int iStart;
    int iLen;
    quint8 eKind;
    int iRef;
};

struct SMatch {
    int iId;
    int iFirst;
    int iEnd;
};

typedef QVarLengthArray<SUnit, 256> UnitArray;

struct SChatText {
    QString sHtml;
    UnitArray aUnits;
};

bool IsMarkup(quint8 eKind)
{
    return eKind == U_Tag || eKind == U_Link || eKind == U_Image || eKind == U_Gone;
}

void Tokenize(SChatText& text)
{
    const QString& s = text.sHtml;
    const qsizetype n = s.size();
    const QChar* p = s.constData();
    text.aUnits.clear();
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = p[i].unicode();
        qsizetype iLen = 1;
        quint8 eKind = U_Text;
        if (c == u'&') {
            for (qsizetype j = i + 1; j < n && j <= i + 9; ++j) {
                if (p[j] == u';') {
                    iLen = j + 1 - i;
                    break;
                }
                if (!p[j].isLetterOrNumber() && p[j] != u'#')
                    break;
            }
        } else if (c == u'<') {
            eKind = U_Tag;
            qsizetype iEnd;
            if (s.mid(i, 3).compare(QLatin1String("<a ")) == 0) {
                iEnd = s.indexOf(QLatin1String("</a>"), i);
                iEnd = iEnd < 0 ? n : iEnd + 4;
            } else {
                iEnd = s.indexOf(u'>', i);
                iEnd = iEnd < 0 ? n : iEnd + 1;
            }
            iLen = iEnd - i;
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && p[i + 1].isLowSurrogate()) {
            iLen = 2;
        } else if (c == u' ' || (c > 127 ? QChar::isSpace(c) : (c >= 9 && c <= 13))) {
            eKind = U_Space;
        }
        text.aUnits.append(SUnit{int(i), int(iLen), eKind, -1});
        i += iLen;
    }
}

// "http://" goes in front of every "www." that no "://" leads, outside markup.
bool AddSchemes(SChatText& text)
{
    static const QLatin1String www("www.");
    if (!text.sHtml.contains(www))
        return false;
    QString sOut;
    sOut.reserve(text.sHtml.size() + 32);
    bool bChanged = false;
    const auto& aUnits = text.aUnits;
    for (qsizetype u = 0; u < aUnits.size();) {
        if (aUnits[u].eKind == U_Tag) {
            sOut += QStringView(text.sHtml).mid(aUnits[u].iStart, aUnits[u].iLen);
            ++u;
            continue;
        }
        qsizetype v = u;
        while (v < aUnits.size() && aUnits[v].eKind != U_Tag)
            ++v;
        const qsizetype a = aUnits[u].iStart;
        const qsizetype b = aUnits[v - 1].iStart + aUnits[v - 1].iLen;
        const QStringView seg = QStringView(text.sHtml).mid(a, b - a);
        qsizetype iFrom = 0;
        for (qsizetype q = seg.indexOf(www); q >= 0; q = seg.indexOf(www, q + 4)) {
            if (q >= 3 && seg.mid(q - 3, 3) == QLatin1String("://"))
                continue;
            sOut += seg.mid(iFrom, q - iFrom);
            sOut += QLatin1String("http://");
            iFrom = q;
            bChanged = true;
        }
        sOut += seg.mid(iFrom);
        u = v;
    }
    if (bChanged) {
        text.sHtml = sOut;
        Tokenize(text);
    }
    return bChanged;
}

// A run of the user's non-blank characters that holds "://" with something on both
// sides is a link (the pattern "\S+://\S+" matches such runs whole).
void MarkLinks(SChatText& text)
{
    UnitArray aOut;
    const auto& aUnits = text.aUnits;
    const QStringView s(text.sHtml);
    for (qsizetype u = 0; u < aUnits.size();) {
        if (aUnits[u].eKind != U_Text) {
            aOut.append(aUnits[u++]);
            continue;
        }
        qsizetype v = u;
        while (v < aUnits.size() && aUnits[v].eKind == U_Text)
            ++v;
        const qsizetype a = aUnits[u].iStart;
        const qsizetype b = aUnits[v - 1].iStart + aUnits[v - 1].iLen;
        const qsizetype q = b - a >= 5 ? s.mid(a, b - a).indexOf(QLatin1String("://"), 1) : -1;
        if (q >= 1 && a + q + 3 < b) {
            aOut.append(SUnit{int(a), int(b - a), U_Link, -1});
        } else {
            for (qsizetype k = u; k < v; ++k)
                aOut.append(aUnits[k]);
        }
        u = v;
    }
    text.aUnits = aOut;
}

// Every whole-unit occurrence of the matcher's patterns in the user's text; with
// bLower the text is compared in lower case, unit by unit, so a character whose
// lower case is longer still maps back to the one character that was typed.
void FindAll(const SChatText& text, const CTextMatcher& matcher, bool bLower, QVarLengthArray<SMatch, 64>& aMatches)
{
    QVarLengthArray<int, 1024> aStartUnit;
    const QChar* p = text.sHtml.constData();
    int iState = CTextMatcher::Root();
    for (qsizetype u = 0; u < text.aUnits.size(); ++u) {
        const SUnit& unit = text.aUnits[u];
        if (IsMarkup(unit.eKind)) {
            iState = CTextMatcher::Root();
            continue;
        }
        aStartUnit.append(int(u));
        bool bAscii = true;
        for (int k = 0; k < unit.iLen; ++k)
            bAscii = bAscii && p[unit.iStart + k].unicode() < 128;
        int nKey = unit.iLen;
        if (!bLower || bAscii) {
            for (int k = 0; k < unit.iLen; ++k) {
                char16_t c = p[unit.iStart + k].unicode();
                if (bLower && c >= u'A' && c <= u'Z')
                    c = char16_t(c + 32);
                iState = matcher.Step(iState, c);
            }
        } else {
            const QString sKey = QStringView(p + unit.iStart, unit.iLen).toString().toLower();
            nKey = int(sKey.size());
            for (QChar ch : sKey)
                iState = matcher.Step(iState, ch.unicode());
        }
        for (int k = 1; k < nKey; ++k)
            aStartUnit.append(-1);
        const int iOffset = int(aStartUnit.size());
        for (int o = matcher.Output(iState) >= 0 ? iState : matcher.NextOutput(iState); o >= 0;
             o = matcher.NextOutput(o)) {
            const int iId = matcher.Output(o);
            const int iStart = iOffset - matcher.PatternLength(iId);
            // A start inside a unit, or before markup that reset the automaton, is no match.
            if (iStart >= 0 && aStartUnit[iStart] >= 0)
                aMatches.append(SMatch{iId, aStartUnit[iStart], int(u + 1)});
        }
    }
    std::sort(aMatches.begin(), aMatches.end(), [](const SMatch& x, const SMatch& y) {
        return x.iId != y.iId ? x.iId < y.iId : x.iFirst < y.iFirst;
    });
}

QString EscapedFirstLetter(const QString& sWord)
{
    const qsizetype n = sWord.size() >= 2 && sWord[0].isHighSurrogate() && sWord[1].isLowSurrogate() ? 2 : 1;
    return sWord.left(n).toHtmlEscaped();
}

// Matchers are built from the GUI manager's lists and rebuilt only when a list
// changes (the copies share their data with the lists, so the test is cheap).
struct STextCache {
    QMap<QString, QString> smileyMap;
    bool bSmileysBuilt = false;
    CTextMatcher smileys;
    QVector<QString> aImageTags;
    QStringList aWords;
    bool bWordsBuilt = false;
    CTextMatcher words;
    QVector<QString> aMaskLeads;
};

STextCache& Cache()
{
    static STextCache s_cache;
    return s_cache;
}

const STextCache& SmileyCache(const QMap<QString, QString>& smileyMap)
{
    STextCache& cache = Cache();
    if (cache.bSmileysBuilt && cache.smileyMap == smileyMap)
        return cache;
    QList<QString> aKeys;
    cache.aImageTags.clear();
    for (auto it = smileyMap.cbegin(); it != smileyMap.cend(); ++it) {
        KAVO_ASSERT(!it.key().isEmpty(), "CGUIText.cpp");
        aKeys.append(it.key().toHtmlEscaped());
        cache.aImageTags.append(QStringLiteral("<img src=\"%1\">").arg(it.value().toHtmlEscaped()));
    }
    cache.smileys.Build(aKeys);
    cache.smileyMap = smileyMap;
    cache.bSmileysBuilt = true;
    return cache;
}

const STextCache& WordCache(const QStringList& aWords)
{
    STextCache& cache = Cache();
    if (cache.bWordsBuilt && cache.aWords == aWords)
        return cache;
    QList<QString> aKeys;
    cache.aMaskLeads.clear();
    for (const QString& sWord : aWords) {
        aKeys.append(sWord.toHtmlEscaped());
        cache.aMaskLeads.append(sWord.isEmpty() ? QString() : EscapedFirstLetter(sWord));
    }
    cache.words.Build(aKeys);
    cache.aWords = aWords;
    cache.bWordsBuilt = true;
    return cache;
}

void ApplyEmoticons(SChatText& text, const QMap<QString, QString>& smileyMap)
{
    TRACE_FUNC("CGUI::MakeEmoticons");
    const STextCache& cache = SmileyCache(smileyMap);
    if (cache.smileys.IsEmpty() || text.aUnits.isEmpty())
        return;
    QVarLengthArray<SMatch, 64> aMatches;
    FindAll(text, cache.smileys, false, aMatches);
    QVarLengthArray<bool, 256> aTaken(text.aUnits.size());
    for (qsizetype u = 0; u < text.aUnits.size(); ++u)
        aTaken[u] = IsMarkup(text.aUnits[u].eKind);
    // Code by code in the map's order, each left to right: a code never takes
    // characters an earlier code or an earlier occurrence already took.
    for (const SMatch& m : aMatches) {
        bool bFree = true;
        for (int u = m.iFirst; u < m.iEnd && bFree; ++u)
            bFree = !aTaken[u];
        if (!bFree)
            continue;
        for (int u = m.iFirst; u < m.iEnd; ++u) {
            aTaken[u] = true;
            text.aUnits[u].eKind = u == m.iFirst ? U_Image : U_Gone;
            text.aUnits[u].iRef = m.iId;
        }
    }
}

void ApplyBadWords(SChatText& text, const QStringList& aWordList)
{
    TRACE_FUNC("CGUI::FilterBadWords");
    const STextCache& cache = WordCache(aWordList);
    if (cache.words.IsEmpty() || text.aUnits.isEmpty())
        return;
    QVarLengthArray<SMatch, 64> aMatches;
    FindAll(text, cache.words, true, aMatches);
    // Word by word in list order, every occurrence, overlapping ones too: the
    // last mask over a character decides how it shows.
    for (const SMatch& m : aMatches) {
        for (int u = m.iFirst; u < m.iEnd; ++u) {
            text.aUnits[u].eKind = u == m.iFirst ? U_MaskLead : U_MaskStar;
            text.aUnits[u].iRef = m.iId;
        }
    }
}

void AppendUnit(QString& sOut, const SChatText& text, const SUnit& unit)
{
    const STextCache& cache = Cache();
    const QStringView s(text.sHtml);
    switch (unit.eKind) {
    case U_Text:
    case U_Space:
    case U_Tag:
        sOut += s.mid(unit.iStart, unit.iLen);
        break;
    case U_Link:
        sOut += QLatin1String("<a href=\"");
        sOut += s.mid(unit.iStart, unit.iLen);
        sOut += QLatin1String("\">");
        sOut += s.mid(unit.iStart, unit.iLen);
        sOut += QLatin1String("</a>");
        break;
    case U_Image:
        sOut += cache.aImageTags[unit.iRef];
        break;
    case U_Gone:
        break;
    case U_MaskLead:
        sOut += cache.aMaskLeads[unit.iRef];
        break;
    case U_MaskStar:
        sOut += u'*';
        break;
    }
}

QString Render(const SChatText& text, qsizetype iFirstUnit = 0)
{
    QString sOut;
    sOut.reserve(text.sHtml.size() + 64);
    for (qsizetype u = iFirstUnit; u < text.aUnits.size(); ++u)
        AppendUnit(sOut, text, text.aUnits[u]);
    return sOut;
}

// A line that starts with "{" loses everything up to and including the first "}";
// markup that holds that "}" goes whole, so no half tag is left behind.
qsizetype PrefixCut(const SChatText& text)
{
    if (text.aUnits.isEmpty())
        return 0;
    QString sHtml;
    AppendUnit(sHtml, text, text.aUnits[0]);
    if (!sHtml.startsWith(u'{'))
        return 0;
    for (qsizetype u = 0; u < text.aUnits.size(); ++u) {
        sHtml.clear();
        AppendUnit(sHtml, text, text.aUnits[u]);
        if (sHtml.contains(u'}'))
            return u + 1;
    }
    return 0;
}

// The two switches are read on every line, so a change in the settings dialog shows
// on the next one; one settings object stays open for it, as opening the store for
// each line would cost more than the rest of the pipeline.
bool UserFlag(const char* pKey)
{
    static std::unique_ptr<QSettings> s_pSettings;
    static QString s_sOrganization;
    static QString s_sApplication;
    const QString sOrganization = QCoreApplication::organizationName();
    const QString sApplication = QCoreApplication::applicationName();
    if (!s_pSettings || sOrganization != s_sOrganization || sApplication != s_sApplication) {
        s_pSettings = std::make_unique<QSettings>();
        s_sOrganization = sOrganization;
        s_sApplication = sApplication;
    }
    const QString sKey = QLatin1String("User/") + QLatin1String(pKey);
    const QVariant value = s_pSettings->value(sKey);
    if (!value.isValid())
        return false;
    return std::atoi(value.toString().toLocal8Bit().constData()) != 0;
}

} // namespace

QString CGUI::FormatMessage(const QString& sText)
{
    SChatText text{sText.toHtmlEscaped(), {}};
    Tokenize(text);
    {
        TRACE_FUNC("CGUI::MakeLinks");
        AddSchemes(text);
        MarkLinks(text);
    }
    if (UserFlag("Emoticons"))
        ApplyEmoticons(text, m_smileyMap);
    if (UserFlag("BadWords"))
        ApplyBadWords(text, m_aWordList);
    return Render(text, PrefixCut(text));
}

QString CGUI::MakeLinks(const QString& sText)
{
    TRACE_FUNC("CGUI::MakeLinks");
    SChatText text{sText, {}};
    Tokenize(text);
    AddSchemes(text);
    MarkLinks(text);
    return Render(text);
}

QString CGUI::MakeEmoticons(const QString& sText)
{
    SChatText text{sText, {}};
    Tokenize(text);
    ApplyEmoticons(text, m_smileyMap);
    return Render(text);
}

QString CGUI::FilterBadWords(const QString& sText)
{
    SChatText text{sText, {}};
    Tokenize(text);
    ApplyBadWords(text, m_aWordList);
    return Render(text);
}

void CGUI::SetTextData(const QMap<QString, QString>& smileyMap, const QStringList& aCodes, const QStringList& aWords)
{
    m_smileyMap = smileyMap;
    m_aSmileyCodes = aCodes;
    m_aWordList = aWords;
}
