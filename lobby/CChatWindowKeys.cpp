// The chat view by keyboard: Tab passes on, Ctrl+Down and Ctrl+Up walk its links,
// Return opens the one selected.
#include "CChatWindow.h"
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

// Return activates the anchor that the keyboard selected, found as the view finds it.
void CChatWindow::keyPressEvent(QKeyEvent* pEvent)
{
    // Ctrl+Down or Ctrl+Up, with only the keypad flag besides, selects the next or previous link;
    // accepting and returning keeps the base class from also moving the caret.
    if ((pEvent->key() == Qt::Key_Down || pEvent->key() == Qt::Key_Up)
        && (pEvent->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        SelectLink(pEvent->key() == Qt::Key_Down);
        pEvent->accept();
        return;
    }
    if (pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter) {
        QTextCursor cursor = textCursor();
        cursor.setPosition(cursor.selectionStart());
        // A cursor's character format belongs to the character before it, so stepping one past the
        // selection start reads the first selected character, which gives a link's href when a
        // link is selected.
        cursor.movePosition(QTextCursor::NextCharacter);
        m_sActivatedAnchor = cursor.charFormat().anchorHref();
    }
    QTextBrowser::keyPressEvent(pEvent);
    m_sActivatedAnchor.clear();
}

// Skips QTextBrowser's version, which walks the links on Tab, so Tab moves focus to the next
// widget.
bool CChatWindow::focusNextPrevChild(bool bNext)
{
    return QTextEdit::focusNextPrevChild(bNext);
}

void CChatWindow::SelectLink(bool bNext)
{
    const QTextDocument* pDoc = document();
    const QTextCursor current = textCursor();
    const QRect shown = viewport()->rect();
    int iFrom;
    // Going forward, the search starts at the end of a visible selection, and going back at its
    // start; without one it starts at the view's top-left or bottom-right corner.
    if (current.hasSelection() && shown.intersects(cursorRect(current)))
        iFrom = bNext ? current.selectionEnd() : current.selectionStart();
    else
        iFrom = cursorForPosition(bNext ? shown.topLeft() : shown.bottomRight()).position();
    // The link's text may come in several fragments (an isolated name, a smiley).
    int iStart = -1;
    int iEnd = -1;
    QString sHref;
    // Returns true to end the block's scan. Until a link is found it skips plain fragments and
    // those on the wrong side of iFrom; after that it widens the range over neighbouring fragments
    // with the same href.
    auto take = [&](const QTextFragment& fragment) {
        const QTextCharFormat format = fragment.charFormat();
        const QString sAt = format.isAnchor() ? format.anchorHref() : QString();
        const int iAt = fragment.position();
        const int iPast = iAt + fragment.length();
        if (iStart >= 0) {
            if (sAt != sHref)
                return true;
            iStart = qMin(iStart, iAt);
            iEnd = qMax(iEnd, iPast);
            return false;
        }
        if (sAt.isEmpty() || (bNext ? iAt < iFrom : iPast > iFrom))
            return false;
        sHref = sAt;
        iStart = iAt;
        iEnd = iPast;
        return false;
    };
    if (bNext) {
        for (QTextBlock block = pDoc->findBlock(iFrom); block.isValid(); block = block.next()) {
            bool bDone = false;
            for (auto it = block.begin(); !it.atEnd() && !bDone; ++it)
                bDone = take(it.fragment());
            if (iStart >= 0)
                break;
        }
    } else {
        for (QTextBlock block = pDoc->findBlock(iFrom); block.isValid(); block = block.previous()) {
            QList<QTextFragment> aFragments;
            for (auto it = block.begin(); !it.atEnd(); ++it)
                aFragments.append(it.fragment());
            bool bDone = false;
            for (qsizetype i = aFragments.size(); i > 0 && !bDone; --i)
                bDone = take(aFragments[i - 1]);
            if (iStart >= 0)
                break;
        }
    }
    // No link in that direction leaves the selection as it was.
    if (iStart < 0)
        return;
    QTextCursor link(document());
    link.setPosition(iStart);
    link.setPosition(iEnd, QTextCursor::KeepAnchor);
    setTextCursor(link);
    ensureCursorVisible();
}
