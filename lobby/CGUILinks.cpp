/*
 * Link and lobby entry points, mostly empty; HandlePendingLink clears the pending link before
 * handling it, so a link set meanwhile waits for the next call.
 */
#include "CGUI.h"
#include "CLobby.h"

void CGUI::HandleLink(const QString&) {}
void CGUI::HandlePendingLink()
{
    if (!m_sPendingLink.isEmpty()) {
        const QString sLink = m_sPendingLink;
        m_sPendingLink.clear();
        HandleLink(sLink);
    }
}
void CGUI::FindLobby(const QString&, int) {}
void CGUI::JoinLobby(const LobbyDescriptor*, int) {}
void CGUI::JoinLobby2(const QString&, int, int) {}
void CGUI::UnregisterLobby(CLobby* pWindow) { m_aLobbies.removeAll(pWindow); }
