/*
 * Each call reaches the platform through the GUI manager's singleton and its factory.
 */
#include "Platform.h"
#include "CGUI.h"
#include "IFactory.h"

IPlatform* Platform()
{
    return CGUI::Instance()->GetFactory()->GetPlatform();
}
