#include "CSettingNotifier.h"

CSettingNotifier* CSettingNotifier::Instance()
{
    // Never destroyed: windows may still write settings while the process ends.
    static CSettingNotifier* s_pNotifier = new CSettingNotifier;
    return s_pNotifier;
}
