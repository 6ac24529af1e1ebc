#include "CGUI.h"

QString CGUI::FormatMessage(const QString& sText) { return sText.toHtmlEscaped(); }
QString CGUI::MakeLinks(const QString& sText) { return sText; }
QString CGUI::MakeEmoticons(const QString& sText) { return sText; }
QString CGUI::FilterBadWords(const QString& sText) { return sText; }
