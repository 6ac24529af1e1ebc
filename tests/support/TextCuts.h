#pragma once
#include <QStringList>

class QWidget;

// Every visible label, button, spin box, tab and group box title of a window whose text
// does not show whole, each text measured in its own font as the widget lays it out: one
// line a widget, saying what it needs and what room it has.
QStringList TextCuts(QWidget* pWindow);
