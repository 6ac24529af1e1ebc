/*
 * Walks rich text and hands each tag, entity and run of plain text to a breaker, which measures
 * the current word as it grows. When the next character would take that word past the line, the
 * breaker puts a zero-width space before it. A breaking space, an empty entity, or a br, img or p
 * tag starts the word again. Plain text goes in grapheme by grapheme, and tags and entities are
 * written as they came.
 */
#include "BreakLongWords.h"
#include <QFont>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QTextDocumentFragment>

namespace {

const QChar BREAK(0x200B);
// An ampersand, an optional hash, one to ten letters or digits, then a semicolon; anything else
// that starts with an ampersand is taken as plain text.
const QRegularExpression ENTITY(QStringLiteral("&#?[0-9A-Za-z]{1,10};"));

// Where a line may break: spaces, but not those that hold words together.
bool IsBreak(QChar c)
{
    // U+2007 and U+202F are the figure space and the narrow no-break space.
    return c.isSpace() && c != QChar::Nbsp && c != QChar(0x2007) && c != QChar(0x202F);
}

class CWordBreaker {
public:
    CWordBreaker(const QFont& font, int iWidth) : m_plain(font), m_bold(Bold(font)), m_rWidth(iWidth) {}

    // Text as it shows (an entity decoded) and as it is written.
    void Add(const QString& sShown, const QString& sWritten)
    {
        if (sShown.isEmpty() || IsBreak(sShown.at(0))) {
            m_rRun = 0;
            m_sOut += sWritten;
            return;
        }
        const qreal rAdvance = qMax(m_plain.horizontalAdvance(sShown), m_bold.horizontalAdvance(sShown));
        // A break goes only inside a word already begun, so a lone character wider than the line
        // stays unbroken. With width 100, a run of 90 and a next character of 15, a break goes in
        // and the run is then 15.
        if (m_rRun > 0 && m_rRun + rAdvance > m_rWidth) {
            m_sOut += BREAK;
            m_rRun = 0;
        }
        m_rRun += rAdvance;
        m_sOut += sWritten;
    }
    void AddText(const QString& sText)
    {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, sText);
        for (qsizetype iStart = 0, iEnd = finder.toNextBoundary(); iEnd > 0; iStart = iEnd, iEnd = finder.toNextBoundary()) {
            const QString sCharacter = sText.mid(iStart, iEnd - iStart);
            Add(sCharacter, sCharacter);
        }
    }
    // A tag shows nothing, but a line break or a picture ends the word before it.
    void AddTag(const QString& sTag)
    {
        // The name runs from after the '<' to the first space, slash or '>', with empty parts
        // skipped: '<br/>' gives 'br' and '</p>' gives 'p', so closing tags count too.
        const QString sName = sTag.mid(1).section(QRegularExpression(QStringLiteral("[\\s/>]")), 0, 0, QString::SectionSkipEmpty);
        if (sName.compare(QLatin1String("br"), Qt::CaseInsensitive) == 0
            || sName.compare(QLatin1String("img"), Qt::CaseInsensitive) == 0
            || sName.compare(QLatin1String("p"), Qt::CaseInsensitive) == 0)
            m_rRun = 0;
        m_sOut += sTag;
    }
    QString Result() const { return m_sOut; }

private:
    static QFont Bold(QFont font)
    {
        font.setBold(true);
        return font;
    }

    const QFontMetricsF m_plain;
    const QFontMetricsF m_bold;
    const qreal m_rWidth;
    qreal m_rRun = 0;
    QString m_sOut;
};

} // namespace

QString BreakLongWords(const QString& sHtml, const QFont& font, int iWidth)
{
    // A line a little narrower than the label's: shaped text is not always the sum of its characters.
    CWordBreaker breaker(font, iWidth - 2);
    qsizetype i = 0;
    while (i < sHtml.size()) {
        const QChar c = sHtml.at(i);
        if (c == QLatin1Char('<')) {
            qsizetype iEnd = sHtml.indexOf(QLatin1Char('>'), i);
            // A '<' that is never closed takes the rest of the text as its tag.
            iEnd = iEnd < 0 ? sHtml.size() : iEnd + 1;
            breaker.AddTag(sHtml.mid(i, iEnd - i));
            i = iEnd;
        } else if (const QRegularExpressionMatch entity = ENTITY.match(sHtml, i, QRegularExpression::NormalMatch,
                                                                        QRegularExpression::AnchorAtOffsetMatchOption);
                   entity.hasMatch()) {
            breaker.Add(QTextDocumentFragment::fromHtml(entity.captured()).toPlainText(), entity.captured());
            i += entity.capturedLength();
        } else {
            qsizetype iEnd = i;
            // The scan starts past i, so a '&' that matched no entity is taken as text and the
            // loop still moves on.
            while (++iEnd < sHtml.size() && sHtml.at(iEnd) != QLatin1Char('<') && sHtml.at(iEnd) != QLatin1Char('&')) {
            }
            breaker.AddText(sHtml.mid(i, iEnd - i));
            i = iEnd;
        }
    }
    return breaker.Result();
}
