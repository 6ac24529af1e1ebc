#pragma once
#include "FieldText.h"
#include <QString>
#include <cstddef>
#include <functional>

class QFont;
struct GameDesc;

// A text as it came from the network (a name, a title, a chat line, a description, a
// news item), and the forms a window shows it in. Each form does every step that
// showing such a text safely takes: escaped where it goes into markup, its field
// isolated so that its directional controls reorder only itself, on one line where
// the place is one line, links kept whole, long words broken. The way back, for a copy,
// a drag or a look-up, is the text as it came, nothing of the program's marks in it.
class CNetText {
public:
    CNetText() = default;
    explicit CNetText(const QString& sAsItCame) : m_sText(sAsItCame) {}
    // A text field of a wire record, read no further than the field.
    template <std::size_t N>
    explicit CNetText(const char16_t (&aField)[N]) : m_sText(FieldText::Read(aField, N))
    {
    }
    // A game's title as the rows and boxes show it: at most what the field holds less
    // its closing zero, and one line (a control character from the network is a blank).
    static CNetText GameTitle(const GameDesc& desc);
    // A text the program showed (whole or a part of it), as its fields came: what a
    // copy or a drag of it gives, and what a name taken from it is looked up as.
    static CNetText FromShown(const QString& sShown);

    // Plain text for a label, a list row or a tree row: isolated, on one line.
    QString Line() const;
    // The same escaped, for a field of markup (a chat line's name, a tool tip's field).
    QString LineHtml() const;
    // A tool tip of the text alone, shown as it came (markup as text), on one line: a
    // tip's own wrapping would break it at a "/" or inside a word.
    QString Tip() const;
    // A window's title, for the window manager (which may lack the isolates).
    QString Title() const;
    // A player's name as it is shown: the rank sign (the program's), "[" the clan tag "]"
    // when there is one, and the name, the tag and the name each isolated on its own;
    // plain, and escaped for a field of markup.
    static QString PlayerName(const QString& sRank, const CNetText& clan, const CNetText& name);
    static QString PlayerNameHtml(const QString& sRank, const CNetText& clan, const CNetText& name);

    // Markup of the chat road: fFormat escapes the text and makes its links and images
    // (the chat pipeline); the links kept whole, the line isolated and on one line.
    using Formatter = std::function<QString(const QString&)>;
    QString ChatHtml(const Formatter& fFormat) const;
    // Markup of a text of several lines (a description, a news body): as a chat line,
    // isolated as a whole, each line feed a break of the markup.
    QString LinesHtml(const Formatter& fFormat) const;
    // Markup whose every word fits iWidth in the font: a word no line holds is broken
    // where a line of it is full. A label that shows it copies AsItCame().
    static QString WordsBroken(const QString& sHtml, const QFont& font, int iWidth);

    // The text as it came: for copies, drags, look-ups and what goes back out.
    const QString& AsItCame() const { return m_sText; }
    bool IsEmpty() const { return m_sText.isEmpty(); }
    // A name the program shows and a name the user typed (or copied from what the
    // program showed) are the same name only when they came exactly alike.
    bool SameAs(const QString& sTyped) const;
    bool operator==(const CNetText& other) const { return m_sText == other.m_sText; }

private:
    QString m_sText;
};
