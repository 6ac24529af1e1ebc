// Lobby chat: sending typed lines and showing received ones. The chat commands, the
// colours by access level, time stamps and the player links are not here yet.
#include "CChatWindow.h"
#include "CGUI.h"
#include "CLobby.h"
#include "FieldText.h"
#include "IFactory.h"
#include "IPlatform.h"
#include <QLineEdit>

namespace {

IPlatform* Platform()
{
    return CGUI::Instance()->GetFactory()->GetPlatform();
}

} // namespace

void CLobby::SendChat(int iChannel, const QString& sText)
{
    QString sLine = sText;
    if (sLine.startsWith(QLatin1Char('@'))) {
        sLine.remove(0, 1);
        iChannel = 1;
    } else if (sLine.startsWith(QLatin1Char('*'))
               && (GetLocalPlayer()->access != 0 || GetLocalPlayer()->goldMember)) {
        sLine.remove(0, 1);
        iChannel = 2;
    } else if (sLine.startsWith(QLatin1Char('/'))) {
        if (ChatCommand(sLine.mid(1)))
            return;
    }
    ChatRecord record = {};
    record.channel = iChannel;
    FieldText::Write(record.text, sLine);
    m_pLobbyNetwork->SendChat(&record);
}

bool CLobby::ChatCommand(const QString& sCommand)
{
    Q_UNUSED(sCommand);
    return true;
}

void CLobby::ChatMessage(int iPlayer, const ChatRecord* pRecord)
{
    if (!pRecord || (iPlayer != -1 && !HasPlayer(iPlayer))) {
        Platform()->Log("ChatMessage from player %d: unknown sender; dropped", iPlayer);
        return;
    }
    if (pRecord->channel < 0 || pRecord->channel > 2) {
        Platform()->Log("unknown channel %d", int(pRecord->channel));
        return;
    }
    CPlayerInfo* pSender = FindPlayerInfo(iPlayer);
    if (pSender->ignored)
        return;
    // The plug-ins get a terminated copy, whatever the record holds.
    const QString sText = FieldText::Read(pRecord->text);
    const QString sName = pSender->GetDisplayName();
    for (ILobbyPlugin* pPlugin : std::as_const(m_aPlugins))
        pPlugin->ChatMessage(reinterpret_cast<const char16_t*>(sName.utf16()),
                             reinterpret_cast<const char16_t*>(sText.utf16()));
    const QString sHtml = QStringLiteral("<b>&lt;%1%2&gt;</b> %3")
                              .arg(sName.toHtmlEscaped(), pRecord->channel == 1 ? QStringLiteral("@Clan") : QString(),
                                   CGUI::Instance()->FormatMessage(sText));
    if (pRecord->channel == 1)
        AppendChatClan(sHtml);
    else
        AppendChatLobby(sHtml);
}

void CLobby::AppendChatAll(const QString& sHtml)
{
    AppendChat(Chat_All, sHtml);
}

void CLobby::AppendChatLobby(const QString& sHtml)
{
    AppendChat(Chat_Lobby, sHtml);
    AppendChat(Chat_All, sHtml);
    if (Platform()->GetBool("User", "FlashLobby", false))
        FlashWindow(this);
}

void CLobby::AppendChatClan(const QString& sHtml)
{
    AppendChat(Chat_Clan, sHtml);
    AppendChat(Chat_All, sHtml);
    if (Platform()->GetBool("User", "FlashLobby", false))
        FlashWindow(this);
}

void CLobby::AppendChatSys(const QString& sHtml)
{
    AppendChat(Chat_Sys, sHtml);
    AppendChat(Chat_All, sHtml);
    if (Platform()->GetBool("User", "FlashLobby", false))
        FlashWindow(this);
}

void CLobby::SendChatAll()
{
    if (ChatSend_All->text().isEmpty())
        return;
    SendChat(0, ChatSend_All->text());
    ChatSend_All->clear();
}

void CLobby::SendChatLobby()
{
    if (ChatSend_Lobby->text().isEmpty())
        return;
    SendChat(0, ChatSend_Lobby->text());
    ChatSend_Lobby->clear();
}

void CLobby::SendChatClan()
{
    if (ChatSend_Clan->text().isEmpty())
        return;
    SendChat(1, ChatSend_Clan->text());
    ChatSend_Clan->clear();
}

void CLobby::SendChatSys()
{
    if (ChatSend_Sys->text().isEmpty())
        return;
    SendChat(2, ChatSend_Sys->text());
    ChatSend_Sys->clear();
}

void CLobby::SmileyAll()
{
    InsertSmiley(ChatSend_All, Send_All);
}

void CLobby::SmileyLobby()
{
    InsertSmiley(ChatSend_Lobby, Send_Lobby);
}

void CLobby::SmileyClan()
{
    InsertSmiley(ChatSend_Clan, Send_Clan);
}

void CLobby::SmileySys()
{
    InsertSmiley(ChatSend_Sys, Send_Sys);
}
