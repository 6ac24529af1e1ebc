/*
 * Counts text in the field's units, UTF-16 code units or local 8-bit bytes, against a room one
 * smaller than the field's size. Cut trims at grapheme boundaries: it drops the new text before
 * the caret first, then held text before the caret, then the end. validate runs it on each edit
 * against m_sHeld, the text before the edit. For a line edit m_sHeld follows textChanged; a text
 * edit has no validator, so its textChanged runs Cut and removes just the excess.
 */
#include "CFieldValidator.h"
#include <QLineEdit>
#include <QTextBoundaryFinder>
#include <QTextEdit>
#include <algorithm>

// The room is never below 0, so a field of size 1 or less takes no text.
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
    // Whole graphemes are kept while their sizes sum to no more than nRoom. In UTF-16 with room 3,
    // 'ab' followed by a surrogate pair sums to 2 and then 4, so only 'ab' stays.
    for (qsizetype iNext = finder.toNextBoundary(); iNext > 0; iNext = finder.toNextBoundary()) {
        nUsed += Size(sText.mid(iKept, iNext - iKept));
        if (nUsed > nRoom)
            break;
        iKept = iNext;
    }
    return sText.left(iKept);
}

qsizetype CFieldValidator::ChangeStart(const QString& sText, int iPos, const QString& sHeld)
{
    const QStringView after = QStringView(sText).mid(iPos);
    if (!QStringView(sHeld).endsWith(after))
        return 0;
    // The common prefix may reach neither the caret nor the held tail. Held 'abcd', text 'abXYcd',
    // caret 4: the tail is 'cd', the limit is 2, the start is 2, and the new text is 'XY'.
    const qsizetype nLimit = qMin<qsizetype>(iPos, sHeld.size() - after.size());
    qsizetype i = 0;
    while (i < nLimit && sText.at(i) == sHeld.at(i))
        ++i;
    return i;
}

void CFieldValidator::Cut(QString& sText, int& iPos, const QString& sHeld) const
{
    if (Size(sText) <= m_nCapacity)
        return;
    iPos = qBound(0, iPos, int(sText.size()));
    const QString sAfter = sText.mid(iPos);
    const int nAfter = Size(sAfter);
    // The text after the caret overflows on its own, so only the front that fits is kept.
    if (nAfter > m_nCapacity) {
        sText = KeepFront(sText, m_nCapacity);
        iPos = qMin(iPos, int(sText.size()));
        return;
    }
    const qsizetype iNew = ChangeStart(sText, iPos, sHeld);
    const int nRoom = m_nCapacity - nAfter - Size(sText.left(iNew));
    // The held text before the caret already leaves no room: only as much of the text before the
    // caret as fits beside the tail stays.
    if (nRoom < 0) {
        const QString sBefore = KeepFront(sText.left(iPos), m_nCapacity - nAfter);
        sText = sBefore + sAfter;
        iPos = int(sBefore.size());
        return;
    }
    // The new text ends at a character's end as the whole text reads it: a mark joins
    // the letter before it, which is the box's own.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, sText.left(iPos));
    finder.setPosition(iNew);
    qsizetype iKept = iNew;
    for (qsizetype iNext = finder.toNextBoundary(); iNext > 0; iNext = finder.toNextBoundary()) {
        if (Size(sText.mid(iNew, iNext - iNew)) > nRoom)
            break;
        iKept = iNext;
    }
    sText = sText.left(iKept) + sAfter;
    iPos = int(iKept);
}

QValidator::State CFieldValidator::validate(QString& sText, int& iPos) const
{
    const bool bChanged = sText != m_sHeld;
    Cut(sText, iPos, m_sHeld);
    // Nothing of a keystroke fits: it is refused, as if never typed.
    return bChanged && sText == m_sHeld ? Invalid : Acceptable;
}

void CFieldValidator::Limit(QLineEdit* pEdit, ECoding eCoding, int nFieldSize)
{
    auto* pValidator = new CFieldValidator(eCoding, nFieldSize, pEdit);
    pEdit->setValidator(pValidator);
    // A text set by the program is not validated: cut what is there now.
    QString sText = pEdit->text();
    int iPos = pEdit->cursorPosition();
    // With no held text, everything before the caret counts as new.
    pValidator->Cut(sText, iPos);
    if (sText != pEdit->text())
        pEdit->setText(sText);
    pValidator->m_sHeld = pEdit->text();
    QObject::connect(pEdit, &QLineEdit::textChanged, pValidator, [pValidator](const QString& sNow) { pValidator->m_sHeld = sNow; });
}

void CFieldValidator::Limit(QTextEdit* pEdit, ECoding eCoding, int nFieldSize)
{
    auto* pValidator = new CFieldValidator(eCoding, nFieldSize, pEdit);
    pValidator->m_sHeld = pEdit->toPlainText();
    QObject::connect(pEdit, &QTextEdit::textChanged, pValidator, [pEdit, pValidator] {
        const QString sText = pEdit->toPlainText();
        QString sKept = sText;
        int iPos = pEdit->textCursor().position();
        pValidator->Cut(sKept, iPos, pValidator->m_sHeld);
        if (sKept == sText) {
            pValidator->m_sHeld = sText;
            return;
        }
        // Only the excess goes, so the undo history and the rest of the text stay.
        QTextCursor cursor(pEdit->document());
        // Cut removes a single run, so that run starts where the two texts first differ and is as
        // long as their difference in length.
        const int iCommon = int(std::mismatch(sText.begin(), sText.end(), sKept.begin(), sKept.end()).first - sText.begin());
        cursor.setPosition(iCommon);
        cursor.setPosition(iCommon + int(sText.size() - sKept.size()), QTextCursor::KeepAnchor);
        // The removal changes the text again, so this runs once more, finds that the text fits,
        // and holds it.
        cursor.removeSelectedText();
        QTextCursor caret = pEdit->textCursor();
        caret.setPosition(iPos);
        pEdit->setTextCursor(caret);
    });
}
