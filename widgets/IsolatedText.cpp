#include "IsolatedText.h"
#include "CShownFields.h"
#include <QStringList>
#include <QTextDocument>
#include <QTextOption>
#include <QVarLengthArray>
#include <algorithm>

namespace {

constexpr char16_t LRE = 0x202A, RLE = 0x202B, PDF = 0x202C, LRO = 0x202D, RLO = 0x202E;
constexpr char16_t LRI = 0x2066, RLI = 0x2067, FSI = 0x2068, PDI = 0x2069;
constexpr char16_t LRM = 0x200E, WORD_JOINER = 0x2060;

// The code point at i, a surrogate pair whole; i is left on its last unit.
char32_t CodePointAt(const QString& sText, qsizetype& i)
{
    const char16_t unit = sText.at(i).unicode();
    if (QChar::isHighSurrogate(unit) && i + 1 < sText.size() && sText.at(i + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(unit, sText.at(++i).unicode());
    return unit;
}

bool FirstStrongIsRightToLeft(const QString& sText)
{
    for (qsizetype i = 0; i < sText.size(); ++i) {
        const char32_t code = CodePointAt(sText, i);
        switch (QChar::direction(code)) {
        case QChar::DirL:
            return false;
        case QChar::DirR:
        case QChar::DirAL:
            return true;
        default:
            break;
        }
    }
    return false;
}

bool Reorders(const QString& sText)
{
    for (qsizetype i = 0; i < sText.size(); ++i) {
        const char32_t code = CodePointAt(sText, i);
        switch (QChar::direction(code)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirLRE:
        case QChar::DirRLE:
        case QChar::DirLRO:
        case QChar::DirRLO:
        case QChar::DirPDF:
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
        case QChar::DirPDI:
            return true;
        default:
            break;
        }
    }
    return false;
}

} // namespace

bool IsLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

QString OneLine(QString sText)
{
    // Most texts hold none: they are not copied.
    if (std::none_of(sText.cbegin(), sText.cend(), IsLineBreak))
        return sText;
    for (QChar& c : sText)
        if (IsLineBreak(c))
            c = QLatin1Char(' ');
    return sText;
}

QString IsolatedText(const QString& sText)
{
    return IsolatedLines(OneLine(sText));
}

namespace {

// A text isolated, and for each character shown what it stands for of the text as it
// came: nothing for a mark the program put in, the character itself, and before it each
// of the text's own marks the program left out.
struct SIsolation {
    QString sShown;
    QStringList aCame;
};

// Only with bTrack is aCame filled: a text without isolates shows as it came.
SIsolation Isolate(const QString& sText, bool bTrack)
{
    SIsolation out;
    out.sShown.reserve(sText.size() + 4);
    if (bTrack)
        out.aCame.reserve(sText.size() + 4);
    auto add = [&out, bTrack](QChar c, const QString& sCame) {
        out.sShown += c;
        if (bTrack)
            out.aCame << sCame;
    };
    add(QChar(FSI), QString());
    QString sLeftOut;
    // What the text opened, innermost last: true for an isolate, false for an embedding
    // or override. Our closing isolate ends the embeddings and overrides still open in
    // it; only an isolate of its own needs its own end first.
    QVarLengthArray<bool, 16> aOpen;
    for (const QChar c : sText) {
        switch (c.unicode()) {
        case LRE:
        case RLE:
        case LRO:
        case RLO:
            aOpen.append(false);
            break;
        case LRI:
        case RLI:
        case FSI:
            aOpen.append(true);
            break;
        case PDF:
            if (!aOpen.isEmpty() && !aOpen.last())
                aOpen.removeLast();
            break;
        case PDI: {
            qsizetype i = aOpen.size();
            while (i > 0 && !aOpen[i - 1])
                --i;
            if (i == 0) {
                // No isolate of its own to close: it would close ours.
                sLeftOut += c;
                continue;
            }
            aOpen.resize(i - 1);
            break;
        }
        default:
            break;
        }
        add(c, bTrack ? sLeftOut + c : QString());
        sLeftOut.clear();
    }
    for (qsizetype i = aOpen.size(); i > 0; --i) {
        if (aOpen[i - 1]) {
            add(QChar(PDI), sLeftOut);
            sLeftOut.clear();
        }
    }
    add(QChar(PDI), sLeftOut);
    return out;
}

bool HoldsIsolates(const QString& sText)
{
    return std::any_of(sText.begin(), sText.end(), [](QChar c) { return c.unicode() >= LRI && c.unicode() <= PDI; });
}

// A field whose shown form may not tell how it came (it holds isolates) is remembered.
bool Noted(const QString& sText)
{
    return CShownFields::InUse() && HoldsIsolates(sText);
}

void Note(const SIsolation& field, const QString& sText)
{
    CShownFields::InUse()->Remember(field.sShown, sText);
}

// Markup of the chat road (escaped text, its anchors and images) as a text view shows
// it: tags left out, an image one object character, entities and runs of blanks as the
// view reads them.
QString Visible(const QString& sHtml)
{
    QString sOut;
    sOut.reserve(sHtml.size());
    bool bBlank = false;
    for (qsizetype i = 0; i < sHtml.size(); ++i) {
        const QChar c = sHtml.at(i);
        if (c == u'<') {
            const qsizetype iEnd = sHtml.indexOf(u'>', i);
            if (iEnd < 0)
                break;
            if (QStringView(sHtml).mid(i, 4).compare(QLatin1String("<img"), Qt::CaseInsensitive) == 0) {
                sOut += QChar::ObjectReplacementCharacter;
                bBlank = false;
            }
            i = iEnd;
            continue;
        }
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f') {
            if (!bBlank)
                sOut += u' ';
            bBlank = true;
            continue;
        }
        bBlank = false;
        if (c == u'&') {
            static const struct {
                const char* pEntity;
                char cText;
            } s_aEntities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&#39;", '\''}};
            bool bFound = false;
            for (const auto& entity : s_aEntities) {
                const QLatin1String sEntity(entity.pEntity);
                if (QStringView(sHtml).mid(i).startsWith(sEntity)) {
                    sOut += QLatin1Char(entity.cText);
                    i += sEntity.size() - 1;
                    bFound = true;
                    break;
                }
            }
            if (bFound)
                continue;
        }
        sOut += c;
    }
    return sOut;
}

} // namespace

QString IsolatedLines(const QString& sText)
{
    if (!Reorders(sText))
        return sText;
    const SIsolation field = Isolate(sText, false);
    if (Noted(sText))
        Note(field, sText);
    return field.sShown;
}

QString IsolatedMarkup(const QString& sHtml)
{
    const QString sLine = OneLine(sHtml);
    if (!Reorders(sLine))
        return sLine;
    // Remembered as the view shows it; where that differs from the markup's own marks
    // (an address holds its marks twice, as its target and its text) nothing is.
    const QString sShown = Isolate(sLine, false).sShown;
    if (!Noted(sLine))
        return sShown;
    const QString sVisible = Visible(sLine);
    const SIsolation visible = Isolate(sVisible, false);
    if (Visible(sShown) == visible.sShown)
        Note(visible, sVisible);
    return sShown;
}

QStringList AsTheyCame(const QString& sShown)
{
    QStringList aCame;
    aCame.reserve(sShown.size());
    const QList<bool> aAdded = ShowingIsolates(sShown);
    for (qsizetype i = 0; i < sShown.size(); ++i)
        aCame << (aAdded[i] ? QString() : QString(sShown.at(i)));
    const CShownFields* pFields = CShownFields::InUse();
    if (!pFields)
        return aCame;
    // Each field the program isolated: from its isolate to the end that closes it.
    for (qsizetype i = 0; i < sShown.size(); ++i) {
        if (!aAdded[i] || sShown.at(i).unicode() != FSI)
            continue;
        qsizetype iDepth = 0, iEnd = i + 1;
        for (; iEnd < sShown.size(); ++iEnd) {
            const char16_t u = sShown.at(iEnd).unicode();
            if (u == LRI || u == RLI || u == FSI)
                ++iDepth;
            else if (u == PDI && iDepth-- == 0)
                break;
        }
        if (iEnd >= sShown.size())
            break;
        QString sText;
        if (pFields->AsItCame(sShown.mid(i, iEnd + 1 - i), sText)) {
            const SIsolation field = Isolate(sText, true);
            if (field.sShown == QStringView(sShown).mid(i, iEnd + 1 - i)) {
                for (qsizetype k = 0; k < field.aCame.size(); ++k)
                    aCame[i + k] = field.aCame.at(k);
            }
        }
        i = iEnd;
    }
    return aCame;
}

QList<bool> ShowingIsolates(QStringView sShown)
{
    QList<bool> aAdded(sShown.size(), false);
    // Open isolates, innermost last: true for one the program opened. Every text from
    // the network that holds an isolate is isolated, so an isolate opened outside all
    // others is the program's own; one cut off by a selection is its start or end.
    QVarLengthArray<bool, 16> aOpen;
    for (qsizetype i = 0; i < sShown.size(); ++i) {
        switch (sShown.at(i).unicode()) {
        case LRI:
        case RLI:
        case FSI:
            aOpen.append(aOpen.isEmpty() && sShown.at(i).unicode() == FSI);
            aAdded[i] = aOpen.last();
            break;
        case PDI:
            aAdded[i] = aOpen.isEmpty() || aOpen.last();
            if (!aOpen.isEmpty())
                aOpen.removeLast();
            break;
        default:
            break;
        }
    }
    return aAdded;
}

QString WithoutShowingMarks(const QString& sShown)
{
    const QStringList aCame = AsTheyCame(sShown);
    QString sOut;
    sOut.reserve(sShown.size());
    for (qsizetype i = 0; i < sShown.size(); ++i)
        if (sShown.at(i) != QChar(WORD_JOINER))
            sOut += aCame.at(i);
    return sOut;
}

bool MayHoldShowingMarks(const QString& sText)
{
    return std::any_of(sText.begin(), sText.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u == WORD_JOINER || (u >= LRI && u <= PDI);
    });
}

QString TitleText(const QString& sText)
{
    QString sOut = OneLine(sText);
    sOut.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return u == 0x061C || u == LRM || u == 0x200F || (u >= LRE && u <= RLO) || (u >= LRI && u <= PDI);
    });
    // A title is laid out in the direction of its first letter: one of right-to-left
    // script at its start would turn the program's words around it. Such a text keeps
    // its own direction inside an embedding, as the lists show it isolated.
    if (FirstStrongIsRightToLeft(sOut))
        sOut = QString(QChar(LRM)) + QChar(RLE) + sOut + QChar(PDF);
    return sOut;
}

QString IsolatedHtml(const QString& sText)
{
    const QString sLine = OneLine(sText);
    if (!Reorders(sLine))
        return sLine.toHtmlEscaped();
    // Remembered as it is shown, unescaped.
    if (Noted(sLine))
        Note(Isolate(sLine, false), sLine);
    return Isolate(sLine.toHtmlEscaped(), false).sShown;
}

QString ShownPlayerName(const QString& sRank, const QString& sClan, const QString& sName)
{
    if (sClan.isEmpty())
        return sRank + IsolatedText(sName);
    return sRank + QLatin1Char('[') + IsolatedText(sClan) + QLatin1Char(']') + IsolatedText(sName);
}

void KeepLinesLeftToRight(QTextDocument* pDoc)
{
    QTextOption option = pDoc->defaultTextOption();
    option.setTextDirection(Qt::LeftToRight);
    pDoc->setDefaultTextOption(option);
}
