#pragma once
#include <QString>

// Rich text whose links a line breaks only where no line holds them whole: inside a
// link's text, where a line could break (after "http://", a "/" or a "-"), a word
// joiner holds it together. The addresses themselves stay as they are.
QString KeepLinksWhole(const QString& sHtml);

class QObject;

// What the program copies goes to the clipboard without the joiners: pasted into a
// browser, an address with them would be another address. For as long as the owner lives.
void KeepJoinersOffTheClipboard(QObject* pOwner);
