#pragma once
#include <QString>

class QFont;

// Rich text whose every word fits a line of the width in the font, plain or bold: a word
// no line holds gets a zero-width space where a line of it is full, so a label that wraps
// between words wraps it there too. Tags and entities stay whole, and so does each
// character as the user reads it. A label that shows the result is given the text
// before it too (CopyAsItCame), so that a copy holds no break of the program's.
QString BreakLongWords(const QString& sHtml, const QFont& font, int iWidth);
