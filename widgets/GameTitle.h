#pragma once
#include "FieldText.h"
#include "GameDesc.h"
#include "IsolatedText.h"
#include <QString>

// A game's title as the rows and boxes show it: at most 31 units of the field, and
// one line (a line break or other control character from the network is a blank).
inline QString GameTitle(const GameDesc& desc)
{
    QString sTitle = FieldText::Read(desc.title, sizeof desc.title / sizeof desc.title[0] - 1);
    for (QChar& c : sTitle) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7f || IsLineBreak(c))
            c = QLatin1Char(' ');
    }
    return sTitle;
}

// A title as a tool tip, shown as typed (markup as text) on one line: a tip's own
// wrapping breaks a line at a "/" or inside a word ("<b>&</" and "b>").
inline QString GameTitleTip(const QString& sTitle)
{
    return QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(IsolatedHtml(sTitle));
}
