/*
 * Style lookups in a map of selector to property to value; a missing key gives an empty string,
 * which GetStyleColor turns into an invalid colour. Loading and parsing yield nothing.
 */
#include "CGUI.h"

QString CGUI::LoadStyleSheet(const QString&) { return QString(); }
void CGUI::ParseStyleSheet(const QString&, StyleMap& map) { map.clear(); }
QString CGUI::GetStyle(const QString& sSelector, const QString& sProperty, bool, const StyleMap* pMap)
{
    return (pMap ? *pMap : m_styleMap).value(sSelector).value(sProperty);
}
QColor CGUI::GetStyleColor(const QString& sSelector, const QString& sProperty)
{
    return QColor::fromString(GetStyle(sSelector, sProperty, true));
}
QRect CGUI::GetStyleRect(const QString&, const QString&) { return QRect(); }
