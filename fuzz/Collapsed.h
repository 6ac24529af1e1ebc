#pragma once
// The chat checks compare names and texts as a chat pane shows them.
#include <QString>

// As markup shows a text: a run of blanks and tabs one blank.
inline QString Collapsed(const QString& sText)
{
    QString sOut;
    for (const QChar c : sText) {
        const bool bBlank = c == u' ' || c == u'\t';
        if (!bBlank || !sOut.endsWith(u' '))
            sOut += bBlank ? QChar(u' ') : c;
    }
    return sOut;
}
