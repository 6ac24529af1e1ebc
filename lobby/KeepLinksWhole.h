#pragma once
#include <QString>

// Rich text whose links a line breaks only where no line holds them whole: inside a
// link's text, where a line could break (after "http://", a "/" or a "-"), a word
// joiner holds it together. The addresses themselves stay as they are.
QString KeepLinksWhole(const QString& sHtml);

class QMimeData;
class QObject;

// What the program copies goes to the clipboard as the user read it, without the
// joiners (pasted into a browser, an address with them would be another address) and
// the isolates the program added for showing (WithoutShowingMarks): from its lists,
// labels and views alike. For as long as the owner lives. Editable boxes hold the
// user's own text and are left alone.
void KeepShowingMarksOffTheClipboard(QObject* pOwner);
// Data made without the marks already (a chat view finds them exactly): left as it is.
void MarkAsItCame(QMimeData* pData);
