#include "KeepLinksWhole.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace {

const QChar JOINER(0x2060);
// A link as the chat pipeline writes it: its text is escaped text, without tags.
const QRegularExpression LINK(QStringLiteral("<a\\s[^>]*>([^<]*)</a>"), QRegularExpression::CaseInsensitiveOption);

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
    for (qsizetype i = finder.toNextBoundary(); i > 0 && i < sText.size(); i = finder.toNextBoundary()) {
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
    if (iFrom == 0)
        return sHtml;
    return sOut + sHtml.mid(iFrom);
}

void KeepJoinersOffTheClipboard(QObject* pOwner)
{
    QClipboard* pClipboard = QGuiApplication::clipboard();
    QObject::connect(pClipboard, &QClipboard::changed, pOwner, [pClipboard](QClipboard::Mode eMode) {
        // Only a copy made in the program: another program's text is its own.
        if (!QGuiApplication::focusWindow())
            return;
        const QMimeData* pData = pClipboard->mimeData(eMode);
        if (!pData || !pData->text().contains(JOINER))
            return;
        QMimeData* pClean = new QMimeData;
        pClean->setText(pData->text().remove(JOINER));
        if (pData->hasHtml())
            pClean->setHtml(pData->html().remove(JOINER));
        pClipboard->setMimeData(pClean, eMode);
    });
}
