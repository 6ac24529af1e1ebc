#include "CChatPipeline.h"
#include "Assert.h"
#include "Trace.h"
#include <QVarLengthArray>
#include <algorithm>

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

} // namespace

struct CChatPipeline::SText {
    QString sHtml;
    UnitArray aUnits;
};

namespace {

bool IsMarkup(quint8 eKind)
{
    return eKind == U_Tag || eKind == U_Link || eKind == U_Image || eKind == U_Gone;
}

void Tokenize(CChatPipeline::SText& text)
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
bool AddSchemes(CChatPipeline::SText& text)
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
// sides is a link (the pattern "\S+://\S+" matches such runs whole). Without
// bRoomLinks a run that names a room ("kavo://", in any letter case) stays text.
void MarkLinks(CChatPipeline::SText& text, bool bRoomLinks)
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
        const bool bRoom = !bRoomLinks && s.mid(a, b - a).contains(QLatin1String("kavo://"), Qt::CaseInsensitive);
        if (q >= 1 && a + q + 3 < b && !bRoom) {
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
void FindAll(const CChatPipeline::SText& text, const CTextMatcher& matcher, bool bLower, QVarLengthArray<SMatch, 64>& aMatches)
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

} // namespace

void CChatPipeline::SetSmileys(const QMap<QString, QString>& smileyMap)
{
    // Equal lists are taken too, so the next check finds shared data.
    if (m_smileyMap != smileyMap)
        m_bSmileysBuilt = false;
    m_smileyMap = smileyMap;
}

void CChatPipeline::SetWords(const QStringList& aWords)
{
    if (m_aWords != aWords)
        m_bWordsBuilt = false;
    m_aWords = aWords;
}

void CChatPipeline::BuildSmileys()
{
    QList<QString> aKeys;
    m_aImageTags.clear();
    for (auto it = m_smileyMap.cbegin(); it != m_smileyMap.cend(); ++it) {
        KAVO_ASSERT(!it.key().isEmpty(), "CChatPipeline.cpp");
        aKeys.append(it.key().toHtmlEscaped());
        m_aImageTags.append(QStringLiteral("<img src=\"%1\">").arg(it.value().toHtmlEscaped()));
    }
    m_smileys.Build(aKeys);
    m_bSmileysBuilt = true;
}

void CChatPipeline::BuildWords()
{
    QList<QString> aKeys;
    m_aMaskLeads.clear();
    for (const QString& sWord : std::as_const(m_aWords)) {
        aKeys.append(sWord.toHtmlEscaped());
        m_aMaskLeads.append(sWord.isEmpty() ? QString() : EscapedFirstLetter(sWord));
    }
    m_words.Build(aKeys);
    m_bWordsBuilt = true;
}

void CChatPipeline::ApplyEmoticons(SText& text)
{
    TRACE_FUNC_QUIET("CGUI::MakeEmoticons");
    if (!m_bSmileysBuilt)
        BuildSmileys();
    if (m_smileys.IsEmpty() || text.aUnits.isEmpty())
        return;
    QVarLengthArray<SMatch, 64> aMatches;
    FindAll(text, m_smileys, false, aMatches);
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

void CChatPipeline::ApplyBadWords(SText& text)
{
    TRACE_FUNC_QUIET("CGUI::FilterBadWords");
    if (!m_bWordsBuilt)
        BuildWords();
    if (m_words.IsEmpty() || text.aUnits.isEmpty())
        return;
    QVarLengthArray<SMatch, 64> aMatches;
    FindAll(text, m_words, true, aMatches);
    // Word by word in list order, every occurrence, overlapping ones too: the
    // last mask over a character decides how it shows.
    for (const SMatch& m : aMatches) {
        for (int u = m.iFirst; u < m.iEnd; ++u) {
            text.aUnits[u].eKind = u == m.iFirst ? U_MaskLead : U_MaskStar;
            text.aUnits[u].iRef = m.iId;
        }
    }
}

void CChatPipeline::AppendUnit(QString& sOut, const SText& text, qsizetype iUnit) const
{
    const SUnit& unit = text.aUnits[iUnit];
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
        sOut += m_aImageTags[unit.iRef];
        break;
    case U_Gone:
        break;
    case U_MaskLead:
        sOut += m_aMaskLeads[unit.iRef];
        break;
    case U_MaskStar:
        sOut += u'*';
        break;
    }
}

QString CChatPipeline::Render(const SText& text, qsizetype iFirstUnit) const
{
    QString sOut;
    sOut.reserve(text.sHtml.size() + 64);
    for (qsizetype u = iFirstUnit; u < text.aUnits.size(); ++u)
        AppendUnit(sOut, text, u);
    return sOut;
}

// A line that starts with "{" loses everything up to and including the first "}";
// markup that holds that "}" goes whole, so no half tag is left behind.
qsizetype CChatPipeline::PrefixCut(const SText& text) const
{
    if (text.aUnits.isEmpty())
        return 0;
    QString sHtml;
    AppendUnit(sHtml, text, 0);
    if (!sHtml.startsWith(u'{'))
        return 0;
    for (qsizetype u = 0; u < text.aUnits.size(); ++u) {
        sHtml.clear();
        AppendUnit(sHtml, text, u);
        if (sHtml.contains(u'}'))
            return u + 1;
    }
    return 0;
}

QString CChatPipeline::Format(const QString& sText, bool bEmoticons, bool bBadWords, bool bRoomLinks)
{
    SText text{sText.toHtmlEscaped(), {}};
    Tokenize(text);
    {
        TRACE_FUNC_QUIET("CGUI::MakeLinks");
        AddSchemes(text);
        MarkLinks(text, bRoomLinks);
    }
    if (bEmoticons)
        ApplyEmoticons(text);
    if (bBadWords)
        ApplyBadWords(text);
    return Render(text, PrefixCut(text));
}

QString CChatPipeline::MakeLinks(const QString& sHtml)
{
    TRACE_FUNC_QUIET("CGUI::MakeLinks");
    SText text{sHtml, {}};
    Tokenize(text);
    AddSchemes(text);
    MarkLinks(text, true);
    return Render(text, 0);
}

QString CChatPipeline::MakeEmoticons(const QString& sHtml)
{
    SText text{sHtml, {}};
    Tokenize(text);
    ApplyEmoticons(text);
    return Render(text, 0);
}

QString CChatPipeline::FilterBadWords(const QString& sHtml)
{
    SText text{sHtml, {}};
    Tokenize(text);
    ApplyBadWords(text);
    return Render(text, 0);
}
