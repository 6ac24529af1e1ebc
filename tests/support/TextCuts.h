#pragma once
#include <QStringList>

class QLabel;
class QTextDocument;
class QWidget;

// Every visible label, button, spin box, tab, header section, group box title and row
// spanning a list (a group's title) of a window whose text does not show whole, and
// every list under a scroll bar across or with an empty strip after its stretching
// columns: each text measured in its own font as the widget lays it out, one line a
// widget, saying what it needs and what room it has.
QStringList TextCuts(QWidget* pWindow);

// A label's rich text laid out as the label lays it out: its font and wrapping, no
// margin, iWidth wide.
void LayOutAs(QTextDocument& doc, const QLabel* pLabel, int iWidth);
