// Muting: the local player's mute boxes, the lobby's silence and the staff's Admin
// menu with its request.
#include "CGUI.h"
#include "ChatTextColor.h"
#include "CLobby.h"
#include "FieldText.h"
#include "CNetText.h"
#include "IPlatform.h"
#include "Platform.h"
#include <QAction>
#include <QMenu>
#include <QMenuBar>

// Tells the user of his own mute or unmute in a lobby message box. An iBy of -1 means an automatic
// mute, or an unmute because the time ran out. A present player is named, and any other id reads
// as "a moderator".
void CLobby::Muted(bool bState, const char* pReason, int iSeconds, int iBy)
{
    const QString sReason = FieldText::FromLocal(pReason);
    const QString sReasonPart = sReason.isEmpty() ? QString() : QStringLiteral(" [Reason: %1]").arg(CNetText(sReason).Line());
    Platform()->Log("Muted. state = %d, Reason = %s, length = %d, by %d", bState ? 1 : 0,
                    sReason.toLocal8Bit().constData(), iSeconds, iBy);
    const QString sBy = iBy == -1 ? QString()
                        : HasPlayer(iBy) ? FindPlayerInfo(iBy)->GetShownName() : tr("a moderator");
    QString sText;
    // Example: bState true, iBy -1, iSeconds 60 and an empty reason give "You have been muted
    // automatically for 60 seconds."
    if (bState && iBy == -1)
        sText = tr("You have been muted automatically for %1 seconds%2.").arg(QString::number(iSeconds), sReasonPart);
    else if (bState)
        sText = tr("You have been muted by %1 for %2 seconds%3.").arg(sBy, QString::number(iSeconds), sReasonPart);
    else if (iBy == -1)
        sText = tr("Player mute time has elapsed.");
    else
        sText = tr("You have been unmuted by %1.").arg(sBy);
    CGUI::Instance()->DisplayError(this, false, sText, tr("Lobby Message"));
}

// Sets the lobby's silence and mirrors it on the Admin menu's Mute Lobby check, if that menu
// exists. It also writes a system line and updates the title.
void CLobby::LobbyState(bool bState)
{
    Platform()->Log("MutedAll. state=%d", m_bSilenced ? 1 : 0);
    m_bSilenced = bState;
    if (m_pMuteLobbyAction)
        m_pMuteLobbyAction->setChecked(bState);
    QString sText;
    // Silence is announced on every call, refresh or not. Resumed chat is announced only outside a
    // refresh.
    if (m_bSilenced)
        sText = tr("Lobby chat has been silenced -- only administrators may speak now");
    else if (!m_bRefreshing)
        sText = tr("Lobby chat has resumed");
    if (!sText.isEmpty())
        AppendChatSys(QStringLiteral("<span style=\"color: %2;\">&lt;%1&gt;</span>")
                          .arg(sText.toHtmlEscaped(),
                               ChatTextColor(QStringLiteral("sys-text-color"))));
    UpdateTitle();
}

// Only field 0 carries the silence flag. Any other field still reruns LobbyState with the current
// state, which may announce it again.
void CLobby::LobbyField(int iField, int iValue)
{
    if (iField == 0)
        m_bSilenced = iValue != 0;
    LobbyState(m_bSilenced);
}

// Asks for the opposite of the current silence: 1 while chat is open, 0 while silenced.
// m_bSilenced is not changed here.
void CLobby::MuteLobby()
{
    m_pLobbyNetwork->MuteLobby(m_bSilenced ? 0 : 1);
}

void CLobby::SetupAdminMenu()
{
    // Considered once per window: a local record that arrives again adds nothing.
    if (m_bAdminMenuDone)
        return;
    m_bAdminMenuDone = true;
    // The done flag is already set, so a player with access 0 gets no menu for the rest of this
    // window's life.
    if (GetLocalPlayer()->access == 0)
        return;
    // Owned by the window, so it goes with it.
    QMenu* pMenu = new QMenu(this);
    pMenu->setTitle(QCoreApplication::translate("MainWindow", "Admin"));
    pMenu->setObjectName(QStringLiteral("menuAdmin"));
    menubar->insertMenu(menuHelp->menuAction(), pMenu);
    m_pMuteLobbyAction = pMenu->addAction(tr("Mute Lobby"), QKeySequence(tr("Ctrl+M")), this, &CLobby::MuteLobby);
    m_pMuteLobbyAction->setCheckable(true);
    m_pMuteLobbyAction->setChecked(false);
}
