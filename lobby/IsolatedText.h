#pragma once
#include <QString>

// Text from the network (names, lines, titles, news) set into a line, a row, a tip or a
// title: a bidirectional control or right-to-left script in it reorders only its own
// field. Such a text goes between U+2068 FIRST STRONG ISOLATE and U+2069 POP DIRECTIONAL
// ISOLATE, with whatever it opened closed first and a stray U+2069 of its own dropped (it
// would end the isolate early). Qt's layout, plain and rich, honours the isolate; it does
// not honour <bdi>. A text that cannot reorder anything comes back as it is.
QString IsolatedText(const QString& sText);
// The same for markup made from escaped text (the controls are never markup).
QString IsolatedHtml(const QString& sText);
