// A chat line through the program's text road: escaped, addresses made anchors,
// smileys made images, listed words masked, as the switches say. The HTML that
// comes out holds no markup but the road's own anchors (target and text alike)
// and images (of the smiley map), and only well-formed entities; with nothing to
// replace, it shows exactly the text. Shown in a chat view, its links go where
// their kind says.
#include "FuzzChecks.h"
#include "CChatWindow.h"
#include "CFuzzFactory.h"
#include "CGUI.h"
#include "Collapsed.h"
#include "CTextMatcher.h"
#include "CNetText.h"
#include "IsolatedText.h"
#include "Settings.h"
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <memory>

namespace {

const QLatin1String s_anchor("<a href=\"");
const QLatin1String s_image("<img src=\"");

bool EntityAt(const QString& s, qsizetype i)
{
    for (const char* pEntity : {"&lt;", "&gt;", "&amp;", "&quot;"}) {
        if (QStringView(s).mid(i).startsWith(QLatin1String(pEntity)))
            return true;
    }
    return false;
}

QString Unescaped(QString s)
{
    return s.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
}

// Checks the markup; fills the text a reader sees (entities still escaped) and the
// anchors' targets (unescaped).
std::string CheckMarkup(const QString& sHtml, const QSet<QString>& images, QString& sShown, QSet<QString>& targets)
{
    const qsizetype n = sHtml.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sHtml.at(i);
        if (c == u'<') {
            const QStringView rest = QStringView(sHtml).mid(i);
            if (rest.startsWith(s_anchor)) {
                const qsizetype a = i + s_anchor.size();
                const qsizetype q = sHtml.indexOf(u'"', a);
                if (q < 0)
                    return "an anchor without its closing quote";
                const QString sTarget = sHtml.mid(a, q - a);
                const QString sWhole = s_anchor + sTarget + QLatin1String("\">") + sTarget + QLatin1String("</a>");
                if (!rest.startsWith(sWhole))
                    return "an anchor whose text is not its target";
                for (qsizetype k = 0; k < sTarget.size(); ++k) {
                    const QChar t = sTarget.at(k);
                    if (t == u'<' || t == u'>' || t.isSpace() || (t == u'&' && !EntityAt(sTarget, k)))
                        return "an anchor target with markup, a blank or a broken entity";
                }
                targets.insert(Unescaped(sTarget));
                sShown += sTarget;
                i += sWhole.size();
            } else if (rest.startsWith(s_image)) {
                const qsizetype a = i + s_image.size();
                const qsizetype q = sHtml.indexOf(u'"', a);
                if (q < 0 || q + 1 >= n || sHtml.at(q + 1) != u'>')
                    return "an image tag that is not whole";
                if (!images.contains(sHtml.mid(a, q - a)))
                    return "an image that is not in the smiley map";
                i = q + 2;
            } else {
                return "markup that the road did not make: " + rest.left(20).toString().toStdString();
            }
        } else if (c == u'>' || c == u'"') {
            return "a bare > or quotation mark";
        } else if (c == u'&' && !EntityAt(sHtml, i)) {
            return "a broken entity";
        } else if (c.isHighSurrogate() && (i + 1 >= n || !sHtml.at(i + 1).isLowSurrogate())) {
            return "half a surrogate pair";
        } else if (c.isLowSurrogate() && (i == 0 || !sHtml.at(i - 1).isHighSurrogate())) {
            return "half a surrogate pair";
        } else {
            sShown += c;
            ++i;
        }
    }
    return {};
}

// The matcher against a plain search: every pattern (the last of equal ones, no empty
// one) ends at every place the text holds it, and nowhere else.
std::string CheckMatcher(const QStringList& aPatterns, const QString& sText, qsizetype nDense)
{
    CTextMatcher matcher;
    matcher.Build(aPatterns, nDense);
    QSet<QPair<int, int>> found, want;
    int iState = CTextMatcher::Root();
    for (qsizetype i = 0; i < sText.size(); ++i) {
        iState = matcher.Step(iState, sText.at(i).unicode());
        for (int o = matcher.Output(iState) >= 0 ? iState : matcher.NextOutput(iState); o >= 0; o = matcher.NextOutput(o)) {
            const int iId = matcher.Output(o);
            if (iId < 0 || iId >= aPatterns.size() || matcher.PatternLength(iId) != aPatterns.at(iId).size())
                return "the matcher names a pattern it was not given";
            found.insert({int(i + 1), iId});
        }
    }
    for (qsizetype iId = 0; iId < aPatterns.size(); ++iId) {
        const QString& sPattern = aPatterns.at(iId);
        if (sPattern.isEmpty() || aPatterns.lastIndexOf(sPattern) != iId)
            continue;
        for (qsizetype i = sText.indexOf(sPattern); i >= 0; i = sText.indexOf(sPattern, i + 1))
            want.insert({int(i + sPattern.size()), int(iId)});
    }
    if (found != want)
        return "the matcher found " + std::to_string(found.size()) + " places, a plain search "
            + std::to_string(want.size());
    return {};
}

// Lines "code~file" (the smiley file's form) or words, one a line.
QStringList Lines(const uint8_t* p, size_t n)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(p), qsizetype(n)).split(u'\n');
}

// The line as a chat pane shows it (CLobby::ChatMessageText): the sender ("<" and the
// name as shown), then the text. Every line shown begins with its sender and
// stays one line, whatever line or paragraph separators name and text carry.
std::string ShowAndClick(const QString& sSender, const CNetText& line, QSet<QString> targets)
{
    static std::unique_ptr<CChatWindow> s_pView;
    if (!s_pView) {
        s_pView = std::make_unique<CChatWindow>();
        SetupChatView(s_pView.get(), nullptr, nullptr);
    }
    const QString sShown = CNetText::PlayerName(QString(), CNetText(sSender), CNetText(sSender));
    const QString sTarget = PlayerLinkTarget(sSender);
    targets.insert(sTarget);
    AppendChat(s_pView.get(), QStringLiteral("<a href=\"%1\"><b>&lt;%2&gt;</b></a> %3")
                                  .arg(sTarget.toHtmlEscaped(), CNetText::PlayerNameHtml(QString(), CNetText(sSender), CNetText(sSender)),
                                       line.ChatHtml([](const QString& s) { return CGUI::Instance()->FormatMessage(s); })));
    CFuzzFactory* pFactory = CFuzzFactory::Instance();
    QTextDocument* pDoc = s_pView->document();
    // The line just added: from its block to the end.
    QTextBlock block = pDoc->lastBlock();
    while (block.isValid() && block.userState() != -1)
        block = block.previous();
    if (block != pDoc->lastBlock())
        return "a chat line went on as a line of its own";
    const QString sLine = block.text();
    if (std::any_of(sLine.begin(), sLine.end(), [](QChar c) { return IsLineBreak(c); }))
        return "a chat line breaks";
    if (!sLine.startsWith(QLatin1Char('<') + Collapsed(sShown) + QLatin1Char('>')))
        return "a chat line that does not begin with its sender";
    for (; block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QString sHref = it.fragment().charFormat().anchorHref();
            if (sHref.isEmpty())
                continue;
            if (!targets.contains(sHref))
                return "the view holds a link the line did not";
            pFactory->m_aOpened.clear();
            // As a click does: the link's own text.
            s_pView->RouteLink(sHref);
            for (const QString& sOpened : std::as_const(pFactory->m_aOpened)) {
                // An empty target (what an address QUrl cannot read becomes) opens nothing.
            if (sOpened.isEmpty())
                continue;
            const QString sScheme = QUrl(sOpened).scheme().toLower();
                if (sScheme != QLatin1String("http") && sScheme != QLatin1String("https"))
                    return "a link in a line opened something other than a web page";
            }
        }
    }
    return {};
}

} // namespace

// Layout: a switch byte (smileys, word mask, shown in a view, matcher alone; its high
// half bounds the matcher's full table), the lengths of the smiley part and of the
// word part (a byte each), those parts, then the line.
std::string FuzzChecks::Chat(const uint8_t* pData, size_t nSize)
{
    Setup();
    if (nSize < 3)
        return {};
    const bool bEmoticons = pData[0] & 1, bBadWords = pData[0] & 2, bShow = pData[0] & 4, bMatcher = pData[0] & 8;
    const int iDense = pData[0] >> 4;
    const qsizetype nDense = iDense == 15 ? CTextMatcher::DENSE_CELLS : iDense == 0 ? 0 : qsizetype(1) << (iDense - 1);
    size_t nSmileys = std::min<size_t>(pData[1], nSize - 3);
    size_t nWords = std::min<size_t>(pData[2], nSize - 3 - nSmileys);
    const uint8_t* p = pData + 3;
    QMap<QString, QString> smileyMap;
    QStringList aCodes;
    QSet<QString> images;
    for (const QString& sLine : Lines(p, nSmileys)) {
        const qsizetype iTilde = sLine.indexOf(u'~');
        if (iTilde <= 0)
            continue; // the loader never gives an empty code
        const QString sPath = QStringLiteral("Resources/smileys/") + sLine.mid(iTilde + 1);
        smileyMap[sLine.left(iTilde)] = sPath;
        aCodes << sLine.left(iTilde);
    }
    for (const QString& sPath : std::as_const(smileyMap))
        images.insert(sPath.toHtmlEscaped());
    const QStringList aWords = nWords ? Lines(p + nSmileys, nWords) : QStringList();
    const QString sLine = QString::fromUtf8(reinterpret_cast<const char*>(p + nSmileys + nWords),
                                            qsizetype(nSize - 3 - nSmileys - nWords));

    if (bMatcher) {
        const std::string sFail = CheckMatcher(aWords + aCodes, sLine, nDense);
        if (!sFail.empty())
            return sFail;
    }

    CGUI* pGUI = CGUI::Instance();
    CFuzzFactory* pFactory = CFuzzFactory::Instance();
    Settings::Emoticons.SetBool(pFactory, bEmoticons);
    Settings::BadWords.SetBool(pFactory, bBadWords);
    pGUI->SetTextData(smileyMap, aCodes, aWords);
    const QString sHtml = pGUI->FormatMessage(sLine);

    QString sShown;
    QSet<QString> targets;
    std::string sFail = CheckMarkup(sHtml, images, sShown, targets);
    if (!sFail.empty())
        return sFail;
    // Nothing to replace, no address to complete, no prefix to cut: the reader sees the text.
    const bool bPlain = (!bEmoticons || smileyMap.isEmpty()) && (!bBadWords || aWords.join(QString()).isEmpty())
        && !sLine.contains(QLatin1String("www.")) && !sLine.startsWith(u'{');
    if (bPlain && Unescaped(sShown) != sLine)
        return "the line shows other text than was written";
    // The sender: the line's first word, line breaks and all, also as its clan tag.
    if (bShow)
        sFail = ShowAndClick(sLine.section(u' ', 0, 0).left(24), CNetText(sLine), targets);
    return sFail;
}
