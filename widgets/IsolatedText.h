#pragma once
#include <QList>
#include <QString>
#include <QStringList>

class QTextDocument;

// Text from the network (names, lines, titles, news) set into a line, a row, a tip or a
// title: a bidirectional control or right-to-left script in it reorders only its own
// field. Such a text goes between U+2068 FIRST STRONG ISOLATE and U+2069 POP DIRECTIONAL
// ISOLATE, with the isolates it opened closed first (the closing one ends its embeddings
// and overrides) and a stray U+2069 of its own dropped (it would end the isolate early);
// such a text is remembered as it came, for its copies (CShownFields). Qt's layout,
// plain and rich, honours the isolate; it does
// not honour <bdi>. A text that cannot reorder anything comes back as it is.
// Such a text shows on one line: each line break it carries is a blank (OneLine).
QString IsolatedText(const QString& sText);
// The same for markup made from escaped text (the controls are never markup).
QString IsolatedHtml(const QString& sText);
// Markup of the chat road (CChatPipeline: escaped text, its anchors and images) for a
// chat line: as IsolatedText, and remembered as the view shows it, for the copies.
QString IsolatedMarkup(const QString& sHtml);
// A text of several lines (a description, a news item's body) isolated as a whole: its
// line breaks stay.
QString IsolatedLines(const QString& sText);
// The text with each line break it carries (LF, CR, VT, FF, U+0085, U+2028 LINE
// SEPARATOR, U+2029 PARAGRAPH SEPARATOR) a blank: from the network, a text meant for
// one line could otherwise go on as lines of its own, a chat line as one that seems
// to come from somebody else.
QString OneLine(QString sText);
bool IsLineBreak(QChar c);
// What the program put into a shown text for showing, found in the shown text (whole or
// a part of it): true for each isolate that IsolatedText added around a field.
QList<bool> ShowingIsolates(QStringView sShown);
// What each character of a shown text stands for of the text as it came: nothing for a
// mark the program added for showing, else the character, led by the marks of the
// text's own that the program left out before it (CShownFields).
QStringList AsTheyCame(const QString& sShown);
// A shown text as its fields came: without the isolates that IsolatedText added, nor the
// word joiners that keep links whole (KeepLinksWhole). What goes out of the program (a
// copy) holds what the user read, nothing hidden the program added.
QString WithoutShowingMarks(const QString& sShown);
// Whether a text may hold such marks (a name pasted from a copy of older text).
bool MayHoldShowingMarks(const QString& sText);
// A player's name as it is shown: the rank sign, "[" the clan tag "]" when there is one,
// and the name, the tag and the name each isolated on its own.
QString ShownPlayerName(const QString& sRank, const QString& sClan, const QString& sName);
// A window title is drawn by the window manager, which may have no glyph for the
// isolates (boxes) or no bidirectional layout at all: there the text's own directional
// controls are left out instead, and nothing of it can reorder the rest. A text that
// starts in right-to-left script goes into a right-to-left embedding led by a
// LEFT-TO-RIGHT MARK (marks as old as bidirectional layout): it reads as in the lists,
// and a title it starts still runs left to right.
QString TitleText(const QString& sText);
// A pane of lines whose frame runs left to right (time, name, text): Qt takes a block's
// direction from its first strong letter, isolated or not, so a name in right-to-left
// script at a line's start would turn the whole line around.
void KeepLinesLeftToRight(QTextDocument* pDoc);
