#include "IsolatedText.h"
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

QString IsolatedText(const QString& sText)
{
    if (!Reorders(sText))
        return sText;
    QString sOut;
    sOut.reserve(sText.size() + 4);
    sOut += QChar(FSI);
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
            if (i == 0)
                continue; // no isolate of its own to close: it would close ours
            aOpen.resize(i - 1);
            break;
        }
        default:
            break;
        }
        sOut += c;
    }
    for (qsizetype i = aOpen.size(); i > 0; --i)
        if (aOpen[i - 1])
            sOut += QChar(PDI);
    sOut += QChar(PDI);
    return sOut;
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
    const QList<bool> aAdded = ShowingIsolates(sShown);
    QString sOut;
    sOut.reserve(sShown.size());
    for (qsizetype i = 0; i < sShown.size(); ++i)
        if (!aAdded[i] && sShown.at(i) != QChar(WORD_JOINER))
            sOut += sShown.at(i);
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
    QString sOut = sText;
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
    return IsolatedText(sText.toHtmlEscaped());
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
