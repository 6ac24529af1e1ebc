/*
 * Keeps a line edit or text edit within a fixed field size, counted in UTF-16 units or in local
 * 8-bit bytes. Cut does the trimming: it drops whole grapheme clusters, taking them first from
 * just before the cursor so the text after it stays. A line edit gets the validator installed and
 * its current text cut once; a text edit runs Cut on each change and removes only the excess span.
 */
#include "CFieldValidator.h"
#include <QLineEdit>
#include <QTextBoundaryFinder>
#include <QTextEdit>
#include <algorithm>

// One unit of the field stays unused: a field of 16 holds 15, and a size below 1 holds nothing.
CFieldValidator::CFieldValidator(ECoding eCoding, int nFieldSize, QObject* pParent)
    : QValidator(pParent), m_eCoding(eCoding), m_nCapacity(qMax(0, nFieldSize - 1))
{
}

int CFieldValidator::Size(const QString& sText) const
{
    return m_eCoding == Utf16 ? int(sText.size()) : int(sText.toLocal8Bit().size());
}

QString CFieldValidator::KeepFront(const QString& sText, int nRoom) const
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, sText);
    qsizetype iKept = 0;
    int nUsed = 0;
    for (qsizetype iNext = finder.toNextBoundary(); iNext > 0; iNext = finder.toNextBoundary()) {
        nUsed += Size(sText.mid(iKept, iNext - iKept));
        if (nUsed > nRoom)
            break;
        iKept = iNext;
    }
    return sText.left(iKept);
}

void CFieldValidator::Cut(QString& sText, int& iPos) const
{
    if (Size(sText) <= m_nCapacity)
        return;
    iPos = qBound(0, iPos, int(sText.size()));
    const QString sAfter = sText.mid(iPos);
    const int nAfter = Size(sAfter);
    // If the text after the cursor overflows on its own, only the front of the whole text is kept;
    // otherwise the part before the cursor shrinks to the room left, e.g. capacity 5 turns
    // "abcXY|de" into "abc|de".
    if (nAfter > m_nCapacity) {
        sText = KeepFront(sText, m_nCapacity);
        iPos = qMin(iPos, int(sText.size()));
        return;
    }
    const QString sBefore = KeepFront(sText.left(iPos), m_nCapacity - nAfter);
    sText = sBefore + sAfter;
    iPos = int(sBefore.size());
}

QValidator::State CFieldValidator::validate(QString& sText, int& iPos) const
{
    Cut(sText, iPos);
    return Acceptable;
}

void CFieldValidator::Limit(QLineEdit* pEdit, ECoding eCoding, int nFieldSize)
{
    pEdit->setValidator(new CFieldValidator(eCoding, nFieldSize, pEdit));
    // A text set by the program is not validated: cut what is there now.
    QString sText = pEdit->text();
    int iPos = pEdit->cursorPosition();
    static_cast<const CFieldValidator*>(pEdit->validator())->Cut(sText, iPos);
    if (sText != pEdit->text())
        pEdit->setText(sText);
}

void CFieldValidator::Limit(QTextEdit* pEdit, ECoding eCoding, int nFieldSize)
{
    auto* pValidator = new CFieldValidator(eCoding, nFieldSize, pEdit);
    QObject::connect(pEdit, &QTextEdit::textChanged, pValidator, [pEdit, pValidator] {
        const QString sText = pEdit->toPlainText();
        QString sKept = sText;
        int iPos = pEdit->textCursor().position();
        pValidator->Cut(sKept, iPos);
        if (sKept == sText)
            return;
        // Only the excess goes, so the undo history and the rest of the text stay.
        QTextCursor cursor(pEdit->document());
        // Length of the shared prefix: "abcXYde" against "abcde" gives 3, so the two characters
        // from 3 on are removed; that removal fires textChanged again, and that pass finds nothing
        // to cut.
        const int iCommon = int(std::mismatch(sText.begin(), sText.end(), sKept.begin(), sKept.end()).first - sText.begin());
        cursor.setPosition(iCommon);
        cursor.setPosition(iCommon + int(sText.size() - sKept.size()), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        QTextCursor caret = pEdit->textCursor();
        caret.setPosition(iPos);
        pEdit->setTextCursor(caret);
    });
}
