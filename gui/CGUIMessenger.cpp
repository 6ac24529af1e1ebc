/*
 * Gives other windows the friends tree and keeps chat drafts per partner, where an empty draft
 * drops that partner's entry.
 */
#include "CGUI.h"
#include "MyInstantMessenger.h"
#include "MyTreeView.h"

IPlInstantMessenger* CGUI::GetPlMessenger() const
{
    return m_pMessenger ? m_pMessenger->GetTreeView() : nullptr;
}

void CGUI::KeepChatDraft(const QString& sPartner, const QString& sText)
{
    if (sText.isEmpty())
        m_chatDrafts.remove(sPartner);
    else
        m_chatDrafts.insert(sPartner, sText);
}
