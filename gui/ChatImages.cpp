/*
 * Lets the chat pipeline's plain `<img src="path">` tags go through the HTML import as one U+E000
 * mark each, collecting their paths in order. The marks are then swapped for images in a single
 * edit. InsertHtml calls Mark, imports the marked HTML, then calls Place over the inserted range.
 * If the marks found there do not match the paths in number, the inserted text is replaced by a
 * plain insertHtml of the original HTML.
 */
#include "ChatImages.h"
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextImageFormat>

namespace {

const QChar IMAGE_MARK(0xE000);

QString Unescape(QString sText)
{
    // &amp; goes last, so "&amp;lt;" becomes "&lt;" and not "<".
    return sText.replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
}

} // namespace

QString ChatImages::Mark(const QString& sHtml, QStringList& aPaths)
{
    static const QLatin1String src("<img src=\"");
    // A text with marks of its own could not be told from ours.
    if (!sHtml.contains(src) || sHtml.contains(IMAGE_MARK))
        return sHtml;
    QString sOut;
    sOut.reserve(sHtml.size());
    qsizetype iFrom = 0;
    for (qsizetype i = sHtml.indexOf(src); i >= 0; i = sHtml.indexOf(src, i)) {
        const qsizetype iPath = i + src.size();
        const qsizetype iQuote = sHtml.indexOf(QLatin1Char('"'), iPath);
        if (iQuote < 0)
            break;
        // Only a quote directly followed by ">" counts, so `<img src="a.png" width="9">` is
        // skipped.
        if (iQuote + 1 >= sHtml.size() || sHtml[iQuote + 1] != QLatin1Char('>')) {
            i = iPath; // another form of image tag: the import takes it as it is
            continue;
        }
        sOut += QStringView(sHtml).mid(iFrom, i - iFrom);
        sOut += IMAGE_MARK;
        aPaths << Unescape(sHtml.mid(iPath, iQuote - iPath));
        // This skips the closing `">`.
        iFrom = iQuote + 2;
        i = iFrom;
    }
    sOut += QStringView(sHtml).mid(iFrom);
    return sOut;
}

bool ChatImages::Place(QTextDocument* pDoc, int iStart, const QStringList& aPaths, int iEnd)
{
    QList<int> aMarks;
    for (QTextBlock block = pDoc->findBlock(iStart); block.isValid() && block.position() < iEnd;
         block = block.next()) {
        const QString sText = block.text();
        for (qsizetype i = sText.indexOf(IMAGE_MARK); i >= 0; i = sText.indexOf(IMAGE_MARK, i + 1)) {
            const int iAt = block.position() + int(i);
            // The first block may begin before iStart, and marks there are not counted.
            if (iAt >= iStart && iAt < iEnd)
                aMarks << iAt;
        }
    }
    // For example, if the import dropped a mark, the counts differ and nothing is edited.
    if (aMarks.size() != aPaths.size())
        return false;
    QTextCursor cursor(pDoc);
    cursor.beginEditBlock();
    for (qsizetype k = aMarks.size() - 1; k >= 0; --k) {
        cursor.setPosition(aMarks[k]);
        // The mark is selected so the image replaces it.
        cursor.setPosition(aMarks[k] + 1, QTextCursor::KeepAnchor);
        QTextImageFormat image;
        image.merge(cursor.charFormat());
        image.setName(aPaths[k]);
        cursor.insertImage(image);
    }
    cursor.endEditBlock();
    return true;
}

void ChatImages::InsertHtml(QTextCursor& cursor, const QString& sHtml)
{
    QTextDocument* pDoc = cursor.document();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    const int iStart = cursor.position();
    QStringList aPaths;
    const QString sMarked = Mark(sHtml, aPaths);
    cursor.insertFragment(QTextDocumentFragment::fromHtml(sMarked, pDoc));
    if (!aPaths.isEmpty() && !Place(pDoc, iStart, aPaths, cursor.position())) {
        // This selects everything the import added, back to iStart, and redoes it the ordinary way
        // inside the same edit block.
        cursor.setPosition(iStart, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        cursor.insertHtml(sHtml);
    }
    cursor.endEditBlock();
}
