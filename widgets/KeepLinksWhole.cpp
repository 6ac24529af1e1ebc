#include "KeepLinksWhole.h"
#include "IsolatedText.h"
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <algorithm>
#include <memory>

namespace {

const QChar JOINER(0x2060);
const char AS_IT_CAME[] = "kavoriaAsItCame";
// A label's text as it came, and the text it was for.
const char LABEL_AS_IT_CAME[] = "kavoriaLabelAsItCame";
const char LABEL_SHOWN[] = "kavoriaLabelShown";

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

// A label's text in a document as the label lays it out.
void SetLabelText(QTextDocument* pDoc, const QLabel* pLabel, const QString& sText)
{
    const Qt::TextFormat eFormat = pLabel->textFormat();
    if (eFormat == Qt::RichText || (eFormat == Qt::AutoText && Qt::mightBeRichText(pLabel->text())))
        pDoc->setHtml(sText);
    else
        pDoc->setPlainText(sText);
}

// The label's selection as it came, when what was copied is that selection.
QMimeData* CopiedFromLabel(const QLabel* pLabel, const QMimeData* pData)
{
    if (!pLabel || !pLabel->hasSelectedText() || pLabel->property(LABEL_SHOWN).toString() != pLabel->text())
        return nullptr;
    QTextDocument shown;
    SetLabelText(&shown, pLabel, pLabel->text());
    const int iFrom = pLabel->selectionStart();
    const int iTo = iFrom + int(pLabel->selectedText().size());
    QTextCursor selection(&shown);
    selection.setPosition(iFrom);
    selection.setPosition(iTo, QTextCursor::KeepAnchor);
    // Another copy made while the label had the focus (a link's address) is not its text.
    if (QTextDocumentFragment(selection).toPlainText() != pData->text())
        return nullptr;
    QTextDocument came;
    SetLabelText(&came, pLabel, pLabel->property(LABEL_AS_IT_CAME).toString());
    // The shown text is the text as it came with characters put in: each one that is
    // not the next of the text as it came is one of them.
    QList<int> aAdded;
    int iCame = 0;
    for (int i = 0; i < shown.characterCount(); ++i) {
        if (iCame < came.characterCount() && shown.characterAt(i) == came.characterAt(iCame))
            ++iCame;
        else if (i >= iFrom && i < iTo)
            aAdded.append(i);
    }
    if (iCame != came.characterCount())
        return nullptr;
    return CopiedAsItCame(&shown, iFrom, iTo, aAdded);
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

void MarkAsItCame(QMimeData* pData)
{
    pData->setProperty(AS_IT_CAME, true);
}

QMimeData* CopiedAsItCame(const QTextDocument* pDoc, int iFrom, int iTo, const QList<int>& aAlsoAdded)
{
    // What each character selected stands for as it came, found in whole lines: a
    // selection may start inside a name. Places that differ, with what goes there (nothing
    // for a mark the program added).
    QMap<int, QString> edits;
    for (int iAt : aAlsoAdded)
        edits.insert(iAt, QString());
    for (QTextBlock block = pDoc->findBlock(iFrom); block.isValid() && block.position() < iTo; block = block.next()) {
        const QStringList aCame = AsTheyCame(block.text());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString sText = fragment.text();
            const bool bLink = fragment.charFormat().isAnchor();
            for (int i = 0; i < sText.size(); ++i) {
                const int iAt = fragment.position() + i;
                if (iAt < iFrom || iAt >= iTo || edits.contains(iAt))
                    continue;
                const QString sCame = aCame.value(iAt - block.position(), QString(sText.at(i)));
                if (bLink && sText.at(i) == JOINER)
                    edits.insert(iAt, QString());
                else if (sCame != QString(sText.at(i)))
                    edits.insert(iAt, sCame);
            }
        }
    }
    std::unique_ptr<QTextDocument> pCopy(pDoc->clone());
    QTextCursor cursor(pCopy.get());
    int iShift = 0;
    for (auto it = edits.constEnd(); it != edits.constBegin();) {
        --it;
        // A mark left out goes back in the format of the character it stood before.
        cursor.setPosition(it.key() + 1);
        const QTextCharFormat format = cursor.charFormat();
        cursor.setPosition(it.key(), QTextCursor::KeepAnchor);
        if (it.value().isEmpty())
            cursor.removeSelectedText();
        else
            cursor.insertText(it.value(), format);
        iShift += int(it.value().size()) - 1;
    }
    cursor.setPosition(iFrom);
    cursor.setPosition(iTo + iShift, QTextCursor::KeepAnchor);
    const QTextDocumentFragment copied(cursor);
    QMimeData* pData = new QMimeData;
    pData->setText(copied.toPlainText());
    pData->setHtml(copied.toHtml());
    MarkAsItCame(pData);
    return pData;
}

void CopyAsItCame(QLabel* pLabel, const QString& sAsItCame)
{
    pLabel->setProperty(LABEL_SHOWN, pLabel->text());
    pLabel->setProperty(LABEL_AS_IT_CAME, sAsItCame);
}

void KeepShowingMarksOffTheClipboard(QObject* pOwner)
{
    QClipboard* pClipboard = QGuiApplication::clipboard();
    QObject::connect(pClipboard, &QClipboard::changed, pOwner, [pClipboard](QClipboard::Mode eMode) {
        // Only a copy made in the program: another program's text is its own.
        QWidget* pFocus = QApplication::focusWidget();
        if (!QGuiApplication::focusWindow() || IsEditable(pFocus))
            return;
        const QMimeData* pData = pClipboard->mimeData(eMode);
        if (!pData || pData->property(AS_IT_CAME).toBool())
            return;
        QMimeData* pClean = CopiedFromLabel(qobject_cast<QLabel*>(pFocus), pData);
        if (!pClean) {
            if (!MayHoldShowingMarks(pData->text()))
                return;
            pClean = new QMimeData;
            pClean->setText(WithoutShowingMarks(pData->text()));
            if (pData->hasHtml())
                pClean->setHtml(WithoutShowingMarks(pData->html()));
            MarkAsItCame(pClean);
        }
        pClipboard->setMimeData(pClean, eMode);
    });
}
