/*
 * Makes link text in chat markup unbreakable by putting word joiners at its line-break
 * opportunities. It also watches the clipboard: a copy made in the program whose text
 * MayHoldShowingMarks accepts is replaced by one passed through WithoutShowingMarks and flagged.
 */
#include "KeepLinksWhole.h"
#include "IsolatedText.h"
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QTextEdit>

namespace {

const QChar JOINER(0x2060);
const char AS_IT_CAME[] = "kavoriaAsItCame";

// True only for the three edit kinds when they are not read-only; any other widget, or none, gives
// false.
bool IsEditable(const QWidget* pWidget)
{
    if (const auto* pLine = qobject_cast<const QLineEdit*>(pWidget))
        return !pLine->isReadOnly();
    if (const auto* pEdit = qobject_cast<const QTextEdit*>(pWidget))
        return !pEdit->isReadOnly();
    if (const auto* pPlain = qobject_cast<const QPlainTextEdit*>(pWidget))
        return !pPlain->isReadOnly();
    return false;
}

// A link as the chat pipeline writes it: its text is escaped text, without tags.
const QRegularExpression LINK(QStringLiteral("<a\\s[^>]*>([^<]*)</a>"), QRegularExpression::CaseInsensitiveOption);

// Only these four entities are undone, &amp; last, so that &amp;lt; comes back as &lt; rather than
// <.
QString Unescaped(QString sText)
{
    sText.replace(QLatin1String("&lt;"), QLatin1String("<"));
    sText.replace(QLatin1String("&gt;"), QLatin1String(">"));
    sText.replace(QLatin1String("&quot;"), QLatin1String("\""));
    sText.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return sText;
}

QString Joined(const QString& sEscaped)
{
    const QString sText = Unescaped(sEscaped);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, sText);
    QString sOut;
    qsizetype iFrom = 0;
    // The loop stops at the text's end, so no joiner trails the last piece. For example, 'a b'
    // breaks after 'a ', giving 'a ', a joiner, then 'b'.
    for (qsizetype i = finder.toNextBoundary(); i > 0 && i < sText.size(); i = finder.toNextBoundary()) {
        // Each piece is escaped again after splitting, so a joiner never falls inside an entity.
        sOut += sText.mid(iFrom, i - iFrom).toHtmlEscaped() + JOINER;
        iFrom = i;
    }
    return sOut + sText.mid(iFrom).toHtmlEscaped();
}

} // namespace

QString KeepLinksWhole(const QString& sHtml)
{
    QString sOut;
    qsizetype iFrom = 0;
    for (QRegularExpressionMatchIterator it = LINK.globalMatch(sHtml); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        sOut += QStringView(sHtml).mid(iFrom, match.capturedStart(1) - iFrom);
        sOut += Joined(match.captured(1));
        iFrom = match.capturedEnd(1);
    }
    // With no link, the input comes back unchanged.
    if (iFrom == 0)
        return sHtml;
    return sOut + sHtml.mid(iFrom);
}

void MarkAsItCame(QMimeData* pData)
{
    pData->setProperty(AS_IT_CAME, true);
}

void KeepShowingMarksOffTheClipboard(QObject* pOwner)
{
    QClipboard* pClipboard = QGuiApplication::clipboard();
    QObject::connect(pClipboard, &QClipboard::changed, pOwner, [pClipboard](QClipboard::Mode eMode) {
        // Only a copy made in the program: another program's text is its own.
        if (!QGuiApplication::focusWindow() || IsEditable(QApplication::focusWidget()))
            return;
        const QMimeData* pData = pClipboard->mimeData(eMode);
        // The flag stops the handler from cleaning its own replacement, which raises changed
        // again.
        if (!pData || pData->property(AS_IT_CAME).toBool() || !MayHoldShowingMarks(pData->text()))
            return;
        QMimeData* pClean = new QMimeData;
        pClean->setText(WithoutShowingMarks(pData->text()));
        if (pData->hasHtml())
            pClean->setHtml(WithoutShowingMarks(pData->html()));
        MarkAsItCame(pClean);
        // The clipboard takes ownership of the new data.
        pClipboard->setMimeData(pClean, eMode);
    });
}
