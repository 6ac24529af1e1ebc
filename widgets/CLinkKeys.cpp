/*
 * An event filter on a QTextEdit or QLabel takes Tab and Backtab itself, so focus leaves in one
 * press. Ctrl+Down and Ctrl+Up select the next or previous link in the shown document. On
 * ShortcutOverride it claims an unmodified Return when the selection starts on a link, so the view
 * opens that link instead of a window shortcut firing. Helpers branch on QTextEdit and treat any
 * other view as a QLabel. FindLink walks the document's fragments block by block from a position
 * and joins neighbouring fragments of one href into one span.
 */
#include "CLinkKeys.h"
#include <QKeyEvent>
#include <QLabel>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace {

Qt::TextInteractionFlags FlagsOf(const QWidget* pView)
{
    if (const auto* pEdit = qobject_cast<const QTextEdit*>(pView))
        return pEdit->textInteractionFlags();
    // Any view that is not a QTextEdit is taken as a QLabel; Give takes only these two.
    return static_cast<const QLabel*>(pView)->textInteractionFlags();
}

void SetFlags(QWidget* pView, Qt::TextInteractionFlags flags)
{
    if (auto* pEdit = qobject_cast<QTextEdit*>(pView))
        pEdit->setTextInteractionFlags(flags);
    else
        static_cast<QLabel*>(pView)->setTextInteractionFlags(flags);
}

// The label's own document, which its text control keeps: links are found where they
// are shown, selection offsets and all.
const QTextDocument* DocumentOf(const QWidget* pView)
{
    if (const auto* pEdit = qobject_cast<const QTextEdit*>(pView))
        return pEdit->document();
    // Null when the label holds no document; callers then do nothing.
    return pView->findChild<const QTextDocument*>();
}

// The span [start, end) of the nearest link from iFrom on (bNext) or before it. A
// link's text may come in several fragments (an isolated name, a smiley).
QPair<int, int> FindLink(const QTextDocument* pDoc, int iFrom, bool bNext)
{
    int iStart = -1;
    int iEnd = -1;
    QString sHref;
    auto take = [&](const QTextFragment& fragment) {
        const QTextCharFormat format = fragment.charFormat();
        const QString sAt = format.isAnchor() ? format.anchorHref() : QString();
        const int iAt = fragment.position();
        const int iPast = iAt + fragment.length();
        // Once a link is found, fragments with its href extend it; the first fragment with another
        // href, or with none, ends the walk.
        if (iStart >= 0) {
            if (sAt != sHref)
                return true;
            iStart = qMin(iStart, iAt);
            iEnd = qMax(iEnd, iPast);
            return false;
        }
        // Going forward, a link must start at or after iFrom; going backward, it must end at or
        // before iFrom. Backward from 10, a fragment [5, 12) is passed over and [3, 8) is taken.
        if (sAt.isEmpty() || (bNext ? iAt < iFrom : iPast > iFrom))
            return false;
        sHref = sAt;
        iStart = iAt;
        iEnd = iPast;
        return false;
    };
    for (QTextBlock block = pDoc->findBlock(iFrom); block.isValid(); block = bNext ? block.next() : block.previous()) {
        QList<QTextFragment> aFragments;
        for (auto it = block.begin(); !it.atEnd(); ++it)
            aFragments.append(it.fragment());
        bool bDone = false;
        for (qsizetype i = 0; i < aFragments.size() && !bDone; ++i)
            bDone = take(aFragments[bNext ? i : aFragments.size() - 1 - i]);
        // A block that holds a link ends the search, so a link is never joined across blocks.
        if (iStart >= 0)
            break;
    }
    return {iStart, iEnd};
}

// Whether the selection starts on a link, where the view's Return opens it.
bool IsLinkSelected(const QWidget* pView)
{
    if (const auto* pEdit = qobject_cast<const QTextEdit*>(pView)) {
        QTextCursor cursor = pEdit->textCursor();
        if (!cursor.hasSelection())
            return false;
        // A cursor's format is that of the character before it, so the cursor steps one past the
        // selection's start.
        cursor.setPosition(cursor.selectionStart());
        cursor.movePosition(QTextCursor::NextCharacter);
        return cursor.charFormat().isAnchor();
    }
    const auto* pLabel = static_cast<const QLabel*>(pView);
    const QTextDocument* pDoc = DocumentOf(pView);
    if (!pDoc || !pLabel->hasSelectedText())
        return false;
    QTextCursor cursor(const_cast<QTextDocument*>(pDoc));
    cursor.setPosition(pLabel->selectionStart() + 1);
    return cursor.charFormat().isAnchor();
}

} // namespace

CLinkKeys::CLinkKeys(QWidget* pView) : QObject(pView)
{
    pView->installEventFilter(this);
}

void CLinkKeys::Give(QTextEdit* pView)
{
    new CLinkKeys(pView);
}

void CLinkKeys::Give(QLabel* pLabel)
{
    pLabel->setTextInteractionFlags(pLabel->textInteractionFlags() | Qt::LinksAccessibleByKeyboard);
    new CLinkKeys(pLabel);
}

bool CLinkKeys::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    const QEvent::Type eType = pEvent->type();
    if ((eType != QEvent::KeyPress && eType != QEvent::ShortcutOverride) || !pWatched->isWidgetType())
        return QObject::eventFilter(pWatched, pEvent);
    QWidget* pView = static_cast<QWidget*>(pWatched);
    const auto* pKey = static_cast<QKeyEvent*>(pEvent);
    // The keypad flag is dropped, so the keypad's Enter counts as unmodified.
    const Qt::KeyboardModifiers modifiers = pKey->modifiers() & ~Qt::KeypadModifier;
    if (eType == QEvent::ShortcutOverride) {
        // Return on a selected link is the view's, not the window's Return (the
        // launcher's Launch button has it as its shortcut).
        if ((pKey->key() == Qt::Key_Return || pKey->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier
            && IsLinkSelected(pView))
            pEvent->accept();
        return QObject::eventFilter(pWatched, pEvent);
    }
    if ((pKey->key() == Qt::Key_Tab || pKey->key() == Qt::Key_Backtab)
        && !(modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
        PassFocusOn(pView, pEvent);
        // The key is eaten here, because the view's own Tab handling has already run.
        return true;
    }
    if ((pKey->key() == Qt::Key_Down || pKey->key() == Qt::Key_Up) && modifiers == Qt::ControlModifier) {
        SelectLink(pView, pKey->key() == Qt::Key_Down);
        pEvent->accept();
        return true;
    }
    return QObject::eventFilter(pWatched, pEvent);
}

// The view's own Tab would stop at each link first: it is handled as from a view
// whose links the keys do not walk, and they are let to them again after.
void CLinkKeys::PassFocusOn(QWidget* pView, QEvent* pEvent)
{
    const Qt::TextInteractionFlags flags = FlagsOf(pView);
    const Qt::FocusPolicy policy = pView->focusPolicy();
    SetFlags(pView, flags & ~Qt::LinksAccessibleByKeyboard);
    // The call goes through QObject, where event() is public, to reach the view's own protected
    // handler.
    static_cast<QObject*>(pView)->event(pEvent);
    SetFlags(pView, flags);
    // Setting a label's flags also sets its focus policy from them, so the policy saved before is
    // put back.
    pView->setFocusPolicy(policy);
}

void CLinkKeys::SelectLink(QWidget* pView, bool bNext)
{
    const QTextDocument* pDoc = DocumentOf(pView);
    if (!pDoc)
        return;
    auto* pEdit = qobject_cast<QTextEdit*>(pView);
    auto* pLabel = qobject_cast<QLabel*>(pView);
    int iFrom;
    if (pEdit) {
        const QTextCursor current = pEdit->textCursor();
        const QRect shown = pEdit->viewport()->rect();
        // A selection counts only while its cursor shows in the viewport. Otherwise the search
        // starts at the top left of what shows, or at its bottom right when going back.
        if (current.hasSelection() && shown.intersects(pEdit->cursorRect(current)))
            iFrom = bNext ? current.selectionEnd() : current.selectionStart();
        else
            iFrom = pEdit->cursorForPosition(bNext ? shown.topLeft() : shown.bottomRight()).position();
    } else if (pLabel->hasSelectedText()) {
        iFrom = pLabel->selectionStart() + (bNext ? int(pLabel->selectedText().size()) : 0);
    } else {
        // A label with no selection is searched from its start or from its last position; the
        // count includes the final paragraph separator.
        iFrom = bNext ? 0 : pDoc->characterCount() - 1;
    }
    const auto [iStart, iEnd] = FindLink(pDoc, iFrom, bNext);
    if (iStart < 0)
        return;
    if (pLabel) {
        pLabel->setSelection(iStart, iEnd - iStart);
        return;
    }
    QTextCursor link(pEdit->document());
    link.setPosition(iStart);
    link.setPosition(iEnd, QTextCursor::KeepAnchor);
    pEdit->setTextCursor(link);
    pEdit->ensureCursorVisible();
}
