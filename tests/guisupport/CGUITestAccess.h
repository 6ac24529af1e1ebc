#pragma once
#include "CGUI.h"
#include "CSplash.h"

// Sets up the pieces of a start-up pass that the GUI manager's tests call one by one.
class CGUITestAccess {
public:
    static void SetThemeFolder(const QString& sFolder) { CGUI::Instance()->m_sThemeFolder = sFolder; }
    static StyleMap& MainStyleMap() { return CGUI::Instance()->m_styleMap; }
    static char** MachineIdField() { return CGUI::Instance()->m_ppMachineId; }
    static CSplash* Splash() { return CGUI::Instance()->m_pSplash; }
    static void SetPerfLevel(int iLevel) { CGUI::Instance()->m_iPerfLevel = iLevel; }
};
