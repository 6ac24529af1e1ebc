#pragma once
// A read-only text's links by the keys and by the mouse (CLinkKeys): suites check that
// Tab passes over the text and that a link opened by the keys goes where a click sends it.
#include <QApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

namespace LinkKeys {

// Where the first link of a document starts, -1 without one.
inline int FirstLink(const QTextDocument* pDoc)
{
    for (QTextBlock block = pDoc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isAnchor())
                return it.fragment().position();
        }
    }
    return -1;
}

// A click of the mouse on the character at that place of the view's text.
inline void ClickAt(QTextEdit* pView, int iPosition)
{
    QTextCursor cursor(pView->document());
    cursor.setPosition(iPosition);
    const QRect caret = pView->cursorRect(cursor);
    QTest::mouseClick(pView->viewport(), Qt::LeftButton, {}, QPoint(caret.left() + 2, caret.center().y()));
}

// Tab leaves the view in one press, Shift+Tab from where it went comes back in one, and
// Shift+Tab leaves it in one press too. Empty when so, else what went otherwise.
inline QString TabPassesOver(QWidget* pView)
{
    pView->setFocus(Qt::TabFocusReason);
    if (QApplication::focusWidget() != pView)
        return QStringLiteral("the view took no focus");
    QTest::keyClick(pView, Qt::Key_Tab);
    QWidget* pAfter = QApplication::focusWidget();
    if (pAfter == pView)
        return QStringLiteral("Tab stayed in the view");
    QTest::keyClick(pAfter, Qt::Key_Backtab, Qt::ShiftModifier);
    if (QApplication::focusWidget() != pView)
        return QStringLiteral("Shift+Tab did not come back to the view");
    QTest::keyClick(pView, Qt::Key_Backtab, Qt::ShiftModifier);
    if (QApplication::focusWidget() == pView)
        return QStringLiteral("Shift+Tab stayed in the view");
    pView->setFocus(Qt::TabFocusReason);
    return QString();
}

} // namespace LinkKeys
