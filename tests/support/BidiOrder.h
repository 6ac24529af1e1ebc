#pragma once
// Whether a text shown after a field from the network keeps its order: nothing the field
// opened (embedding, override, isolate) is still open where that text starts, and laid
// out as the views lay out a line, left to right, each of its characters stands right of
// the one before. The shown text is plain, or markup (as a rich text view takes it).
#include <QAbstractTextDocumentLayout>
#include <QList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QVarLengthArray>
#include <algorithm>

namespace BidiOrder {

inline QString InOrder(const QTextLine& line, const QString& sText, qsizetype iAfter, qsizetype nAfter);

// The paragraph of a view's text that holds sAfter (its last occurrence); a line break
// of markup stays inside it, as it does in a view.
inline QString Paragraph(const QString& sShown, bool bMarkup, const QString& sAfter)
{
    QString sRaw = sShown;
    if (bMarkup) {
        QTextDocument doc;
        doc.setHtml(sShown);
        sRaw = doc.toRawText();
    }
    const QStringList aParagraphs = sRaw.split(QChar(QChar::ParagraphSeparator));
    for (qsizetype i = aParagraphs.size(); i > 0; --i)
        if (sAfter.isEmpty() || aParagraphs[i - 1].contains(sAfter))
            return aParagraphs[i - 1];
    return QString();
}

// Empty when in order; else what is wrong. An empty sAfter asks only that the field's
// paragraph ends with nothing open.
inline QString Check(const QString& sShown, bool bMarkup, const QString& sAfter)
{
    const QString sText = Paragraph(sShown, bMarkup, sAfter);
    const qsizetype iAfter = sAfter.isEmpty() ? sText.size() : sText.lastIndexOf(sAfter);
    if (iAfter < 0 || (sText.isEmpty() && !sAfter.isEmpty()))
        return QStringLiteral("\"%1\" is not shown").arg(sAfter);
    QVarLengthArray<bool, 16> aOpen; // true: an isolate
    for (qsizetype i = 0; i < iAfter; ++i) {
        switch (sText.at(i).unicode()) {
        case 0x202A: case 0x202B: case 0x202D: case 0x202E: aOpen.append(false); break;
        case 0x2066: case 0x2067: case 0x2068: aOpen.append(true); break;
        case 0x202C:
            if (!aOpen.isEmpty() && !aOpen.last())
                aOpen.removeLast();
            break;
        case 0x2069: {
            qsizetype n = aOpen.size();
            while (n > 0 && !aOpen[n - 1])
                --n;
            if (n > 0)
                aOpen.resize(n - 1);
            break;
        }
        default: break;
        }
    }
    if (!aOpen.isEmpty())
        return QStringLiteral("%1 still open before \"%2\"").arg(aOpen.size()).arg(sAfter);
    if (sAfter.size() < 2)
        return QString();
    QTextLayout layout(sText);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(1e6);
    layout.endLayout();
    const QTextLine line = layout.lineForTextPosition(int(iAfter));
    return InOrder(line, sText, iAfter, sAfter.size());
}

// A document as its view lays it out: the text after the field stands after its line's
// start, in order.
inline QString CheckDocument(QTextDocument* pDoc, const QString& sAfter)
{
    const QTextCursor found = pDoc->find(sAfter, pDoc->characterCount() - 1, QTextDocument::FindBackward);
    if (found.isNull())
        return QStringLiteral("\"%1\" is not shown").arg(sAfter);
    const QTextBlock block = found.block();
    // A view that was never shown has not laid its text out yet.
    if (pDoc->textWidth() <= 0)
        pDoc->setTextWidth(1000);
    pDoc->documentLayout()->documentSize();
    const int iAfter = found.selectionStart() - block.position();
    const QTextLine line = block.layout()->lineForTextPosition(iAfter);
    if (!line.isValid())
        return QStringLiteral("\"%1\" is not laid out").arg(sAfter);
    // A line that runs left to right starts at its left edge, and what follows its start
    // stands right of it.
    const qreal rStart = line.cursorToX(line.textStart());
    if (rStart - line.x() > line.width() / 2 || (iAfter > line.textStart() && rStart >= line.cursorToX(iAfter)))
        return QStringLiteral("\"%1\" stands before its line's start in \"%2\"").arg(sAfter, block.text());
    return InOrder(line, block.text(), iAfter, sAfter.size());
}

// The layout's text as one line, in the given direction.
inline QTextLine OneLine(QTextLayout& layout, Qt::LayoutDirection eDirection)
{
    QTextOption option;
    option.setTextDirection(eDirection);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    return line;
}

// Empty when sPart (its last occurrence) reads left to right, laid out as the views lay
// out a line; a control before it, in the same field or another, may have turned it.
inline QString Reads(const QString& sShown, bool bMarkup, const QString& sPart)
{
    const QString sText = Paragraph(sShown, bMarkup, sPart);
    const qsizetype iPart = sText.lastIndexOf(sPart);
    if (iPart < 0)
        return QStringLiteral("\"%1\" is not shown").arg(sPart);
    QTextLayout layout(sText);
    const QTextLine line = OneLine(layout, Qt::LeftToRight);
    return InOrder(line, sText, iPart, sPart.size());
}

// A window title as the window manager lays it out, in the direction of its first strong
// letter: the text after the field stands right of the title's start, in order.
inline QString CheckTitle(const QString& sTitle, const QString& sAfter)
{
    const qsizetype iAfter = sTitle.lastIndexOf(sAfter);
    if (iAfter < 0)
        return QStringLiteral("\"%1\" is not in the title").arg(sAfter);
    QTextLayout layout(sTitle);
    const QTextLine line = OneLine(layout, Qt::LayoutDirectionAuto);
    if (line.cursorToX(0) >= line.cursorToX(int(iAfter)))
        return QStringLiteral("\"%1\" stands before the title's start in \"%2\"").arg(sAfter, sTitle);
    return InOrder(line, sTitle, iAfter, sAfter.size());
}

// Empty when the field of a title stands as it does isolated in a list's line: each of its
// characters where it is there, the title laid out as the window manager lays it out.
inline QString ReadsAsIsolated(const QString& sTitle, const QString& sField)
{
    const qsizetype iField = sTitle.indexOf(sField);
    if (iField < 0)
        return QStringLiteral("\"%1\" is not in the title").arg(sField);
    const QString sListed = QChar(0x2068) + sField + QChar(0x2069);
    auto places = [&sField](const QString& sText, qsizetype iFrom, Qt::LayoutDirection eDirection) {
        QTextLayout layout(sText);
        const QTextLine line = OneLine(layout, eDirection);
        QList<qreal> aPlaces;
        for (qsizetype i = iFrom; i < iFrom + sField.size(); ++i)
            aPlaces.append((line.cursorToX(int(i)) + line.cursorToX(int(i) + 1)) / 2);
        const qreal rLeft = *std::min_element(aPlaces.begin(), aPlaces.end());
        for (qreal& rPlace : aPlaces)
            rPlace -= rLeft;
        return aPlaces;
    };
    const QList<qreal> aTitle = places(sTitle, iField, Qt::LayoutDirectionAuto);
    const QList<qreal> aListed = places(sListed, 1, Qt::LeftToRight);
    for (qsizetype i = 0; i < sField.size(); ++i)
        if (qAbs(aTitle[i] - aListed[i]) > 0.5)
            return QStringLiteral("\"%1\" reads otherwise than in a list in \"%2\"").arg(sField, sTitle);
    return QString();
}

inline QString InOrder(const QTextLine& line, const QString& sText, qsizetype iAfter, qsizetype nAfter)
{
    qreal rBefore = -1e9;
    for (qsizetype i = iAfter; i < iAfter + nAfter; ++i) {
        if (sText.at(i).isSpace())
            continue;
        const qreal rX = line.cursorToX(int(i));
        if (rX <= rBefore)
            return QStringLiteral("\"%1\" is turned around in \"%2\"").arg(sText.mid(iAfter, nAfter), sText);
        rBefore = rX;
    }
    return QString();
}

} // namespace BidiOrder
