/*
 * Macro folder and file access; every method returns empty or does nothing.
 */
#include "CGUI.h"

QStringList CGUI::ListMacroFolder(const QString&) { return {}; }
void CGUI::BuildMacroMenu(QMenu*, const QString&, QMap<QAction*, QString>*) {}
QStringList CGUI::ReadMacroFile(const QString&) { return {}; }
