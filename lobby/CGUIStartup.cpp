/*
 * Startup loading steps; each body here is empty.
 */
#include "CGUI.h"

void CGUI::WriteFirstRunDefaults() {}
void CGUI::RegisterUrlScheme() {}
void CGUI::LoadSounds() {}
void CGUI::LoadSmileys() {}
void CGUI::LoadWordList() {}
void CGUI::LoadPlugins() {}
void CGUI::LoadMachineId() {}
