/*
 * Every form of a network text goes through the IsolatedText helpers, so escaping, isolation and
 * one-line flattening live in one place. m_sText keeps the text exactly as it came and is never
 * changed. Markup forms run the caller's Formatter first, then KeepLinksWhole, then isolation.
 */
#include "CNetText.h"
#include "BreakLongWords.h"
#include "GameDesc.h"
#include "IsolatedText.h"
#include "KeepLinksWhole.h"

CNetText CNetText::GameTitle(const GameDesc& desc)
{
    // A field of N units is read to at most N - 1 units, leaving out the slot of its closing zero.
    QString sTitle = FieldText::Read(desc.title, sizeof desc.title / sizeof desc.title[0] - 1);
    for (QChar& c : sTitle) {
        const ushort u = c.unicode();
        // Anything below 0x20, DEL, and each break IsLineBreak accepts (U+0085, U+2028, U+2029
        // too) becomes a blank, so the title stays on one line.
        if (u < 0x20 || u == 0x7f || IsLineBreak(c))
            c = QLatin1Char(' ');
    }
    return CNetText(sTitle);
}

CNetText CNetText::FromShown(const QString& sShown)
{
    // Only a text holding a word joiner or an isolate is rebuilt; any other is taken exactly as
    // given.
    return CNetText(MayHoldShowingMarks(sShown) ? WithoutShowingMarks(sShown) : sShown);
}

QString CNetText::Line() const
{
    return IsolatedText(m_sText);
}

QString CNetText::LineHtml() const
{
    return IsolatedHtml(m_sText);
}

QString CNetText::Tip() const
{
    return QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(IsolatedHtml(m_sText));
}

QString CNetText::Title() const
{
    return TitleText(m_sText);
}

QString CNetText::PlayerName(const QString& sRank, const CNetText& clan, const CNetText& name)
{
    return ShownPlayerName(sRank, clan.m_sText, name.m_sText);
}

QString CNetText::PlayerNameHtml(const QString& sRank, const CNetText& clan, const CNetText& name)
{
    // The name is escaped after it is put together, so the rank sign and the brackets are escaped
    // as well.
    return PlayerName(sRank, clan, name).toHtmlEscaped();
}

QString CNetText::ChatHtml(const Formatter& fFormat) const
{
    return IsolatedMarkup(KeepLinksWhole(fFormat(m_sText)));
}

QString CNetText::LinesHtml(const Formatter& fFormat) const
{
    // Line feeds become breaks only after isolation, so one isolate spans every line of the text.
    return IsolatedLines(KeepLinksWhole(fFormat(m_sText))).replace(QLatin1Char('\n'), QLatin1String("<br>"));
}

QString CNetText::WordsBroken(const QString& sHtml, const QFont& font, int iWidth)
{
    return BreakLongWords(sHtml, font, iWidth);
}

bool CNetText::SameAs(const QString& sTyped) const
{
    // The comparison is exact, with no normalising or case folding.
    return m_sText == sTyped;
}
