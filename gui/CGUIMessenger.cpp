#include "CGUI.h"
#include "MyInstantMessenger.h"
#include "MyTreeView.h"

IPlInstantMessenger* CGUI::GetPlMessenger() const
{
    return m_pMessenger ? m_pMessenger->GetTreeView() : nullptr;
}
