#pragma once
#include <QList>
#include <QString>

// Rich text whose links a line breaks only where no line holds them whole: inside a
// link's text, where a line could break (after "http://", a "/" or a "-"), a word
// joiner holds it together. The addresses themselves stay as they are.
QString KeepLinksWhole(const QString& sHtml);

class QLabel;
class QMimeData;
class QObject;
class QTextDocument;

// What the program copies goes to the clipboard as the user read it, without the
// joiners (pasted into a browser, an address with them would be another address) and
// the isolates the program added for showing (WithoutShowingMarks): from its lists,
// labels and views alike. For as long as the owner lives. Editable boxes hold the
// user's own text and are left alone.
void KeepShowingMarksOffTheClipboard(QObject* pOwner);
// Data made without the marks already (a chat view finds them exactly): left as it is.
void MarkAsItCame(QMimeData* pData);
// A document's text from iFrom to iTo as it came, marked so: without the isolates the
// program added (found in whole lines), the joiners inside its links and the characters
// at the places given.
QMimeData* CopiedAsItCame(const QTextDocument* pDoc, int iFrom, int iTo, const QList<int>& aAlsoAdded = {});
// A label whose text the program changed for showing in a way the text cannot tell: a
// zero-width space that breaks a long word (BreakLongWords) is one the text may hold too.
// What is copied from it holds sAsItCame, its text before the change, as the user read
// it, until its text changes.
void CopyAsItCame(QLabel* pLabel, const QString& sAsItCame);
