// Lobby chat: sending typed lines, building received ones and routing them to the
// panes. The chat commands live in CLobbyChatCommands.cpp.
#include "CChatWindow.h"
#include "ChatTextColor.h"
#include "CClock.h"
#include "CGUI.h"
#include "CNetText.h"
#include "KeepOnScreen.h"
#include "CLobby.h"
#include "FieldText.h"
#include "IPlatform.h"
#include "IPlInstantMessenger.h"
#include "Platform.h"
#include "Settings.h"
#include <QDateTime>
#include <QLineEdit>
#include <QTabWidget>
#include <QtMath>

namespace {

// The lines each chat pane keeps however small the window.
const int CHAT_LEAST_LINES = 3;

QString ChatColor(const char* pProperty)
{
    return ChatTextColor(QLatin1String(pProperty));
}

} // namespace

void CLobby::LetChatGiveWay()
{
    // Each view keeps a few lines in its font however small the pane gets.
    for (CChatWindow* pView : {Chat_All, Chat_Lobby, Chat_Clan, Chat_Sys}) {
        pView->ensurePolished();
        pView->setMinimumHeight(CHAT_LEAST_LINES * pView->fontMetrics().lineSpacing()
                                + 2 * qCeil(pView->document()->documentMargin()) + 2 * pView->frameWidth());
    }
    m_iChatFormHeight = ChatTab->minimumHeight();
    FitChatToScreen();
}

void CLobby::FitChatToScreen()
{
    // The form holds the chat pane at a least height that at a larger font made the window
    // taller than a laptop's screen: there the pane gives way by what the window has too
    // much, down to the views' few lines with the tabs and the line to type in.
    if (m_iChatFormHeight <= 0)
        return;
    // The user gives the game view the room he wants, down to the chat's few lines.
    if (m_bSplitKept) {
        const int iLeast = ChatTab->minimumSizeHint().height();
        if (iLeast != ChatTab->minimumHeight())
            ChatTab->setMinimumHeight(iLeast);
        return;
    }
    const int iExcess = minimumSizeHint().height() - ClientRoom(this, nullptr).height();
    const int iLeast = qBound(ChatTab->minimumSizeHint().height(), ChatTab->minimumHeight() - iExcess,
                              qMax(m_iChatFormHeight, ChatTab->minimumSizeHint().height()));
    if (iLeast != ChatTab->minimumHeight())
        ChatTab->setMinimumHeight(iLeast);
}

bool CLobby::event(QEvent* pEvent)
{
    const bool bHandled = QMainWindow::event(pEvent);
    const QEvent::Type type = pEvent->type();
    if (type == QEvent::LayoutRequest || type == QEvent::Show || type == QEvent::ScreenChangeInternal)
        FitChatToScreen();
    return bHandled;
}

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
    // At most 449 units, the rest zero: the field always ends in a zero and never
    // in half a surrogate pair.
    ChatRecord record = {};
    record.channel = iChannel;
    FieldText::Write(record.text, sLine);
    m_pLobbyNetwork->SendChat(&record);
}

void CLobby::ChatMessage(int iPlayer, const ChatRecord* pRecord)
{
    if (!pRecord || (iPlayer != -1 && !HasPlayer(iPlayer))) {
        Platform()->Log("ChatMessage from player %d: unknown sender; dropped", iPlayer);
        return;
    }
    if (FindPlayerInfo(iPlayer)->ignored)
        return;
    const QString sLine = ChatMessageText(iPlayer, pRecord);
    if (pRecord->channel == 0 || pRecord->channel == 2)
        AppendChatLobby(sLine);
    else if (pRecord->channel == 1)
        AppendChatClan(sLine);
}

QString CLobby::ChatMessageText(int iPlayer, const ChatRecord* pRecord)
{
    const CPlayerInfo* pSender = FindPlayerInfo(iPlayer);
    const int iChannel = pRecord->channel;
    // Read bounded: the plug-ins get a terminated copy, whatever the record holds.
    const QString sText = FieldText::Read(pRecord->text);
    const QString sDisplay = pSender->GetDisplayName();
    for (ILobbyPlugin* pPlugin : std::as_const(m_aPlugins))
        pPlugin->ChatMessage(reinterpret_cast<const char16_t*>(sDisplay.utf16()),
                             reinterpret_cast<const char16_t*>(sText.utf16()));
    if (iChannel < 0 || iChannel > 2) {
        Platform()->Log("unknown channel %d", iChannel);
        return QString();
    }
    const bool bRankShown = !pSender->noRankPrefix || iChannel == 2;
    const char* pLevel = "normal-text-color";
    if (pSender->IsAdmin() && bRankShown)
        pLevel = "admin-text-color";
    else if (pSender->IsModerator() && bRankShown)
        pLevel = "mod-text-color";
    else if (pSender->goldMember && iChannel == 2)
        pLevel = "goldmember-text-color";
    const QString sLevel = ChatColor(pLevel);
    const QString sBody = QStringLiteral("<span style=\"color: %2;\">%1</span>")
                              .arg(CNetText(sText).ChatHtml([](const QString& sCame) { return CGUI::Instance()->FormatMessage(sCame); }), sLevel);
    QString sStamp;
    if (Settings::TimeStamps.Bool(Platform()))
        sStamp = QStringLiteral("[%1]").arg(
            QDateTime::fromMSecsSinceEpoch(CClock::TickMs()).toLocalTime().toString(QStringLiteral("hh:mm")));
    // Names are network text: escaped for the line, percent-encoded for the link.
    const QString sHead = QStringLiteral("<a href=\"%1\"><span style=\"color: %2;text-decoration: none\"><b>%3&lt;%4%5&gt;</b></span></a> ");
    const QString sLink = PlayerLinkTarget(pSender->GetName()).toHtmlEscaped();
    const QString sName = pSender->GetShownNameHtml();
    if (iChannel == 0) {
        const QString sColor = ChatColor("normal-text-color");
        return sHead.arg(sLink, sColor, sStamp, sName, QString())
               + QStringLiteral("<span style=\"color: %1;\">%2</span>").arg(sColor, sBody);
    }
    if (iChannel == 1) {
        const QString sColor = ChatColor("clan-text-color");
        return sHead.arg(sLink, sColor, sStamp, sName, QStringLiteral("@Clan"))
               + QStringLiteral("<span style=\"color: %1;\">%2</span>").arg(sColor, sBody);
    }
    // Broadcast: the body's bold closed, where the old line left it open.
    return sHead.arg(sLink, sLevel, sStamp, sName, QString()) + QStringLiteral("<b>%1</b>").arg(sBody);
}

void CLobby::AppendChatAll(const QString& sHtml)
{
    AppendChat(Chat_All, sHtml);
}

void CLobby::AppendChatLobby(const QString& sHtml)
{
    AppendChat(Chat_Lobby, sHtml);
    AppendChat(Chat_All, sHtml);
    if (Settings::FlashLobby.Bool(Platform()))
        FlashWindow(this);
}

void CLobby::AppendChatClan(const QString& sHtml)
{
    AppendChat(Chat_Clan, sHtml);
    AppendChat(Chat_All, sHtml);
    if (Settings::FlashLobby.Bool(Platform()))
        FlashWindow(this);
}

void CLobby::AppendChatSys(const QString& sHtml)
{
    AppendChat(Chat_Sys, sHtml);
    AppendChat(Chat_All, sHtml);
    if (Settings::FlashLobby.Bool(Platform()))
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
    InsertSmiley(ChatSend_All, Send_All, tbSmileyAll);
}

void CLobby::SmileyLobby()
{
    InsertSmiley(ChatSend_Lobby, Send_Lobby, tbSmileyLobby);
}

void CLobby::SmileyClan()
{
    InsertSmiley(ChatSend_Clan, Send_Clan, tbSmileyClan);
}

void CLobby::SmileySys()
{
    InsertSmiley(ChatSend_Sys, Send_Sys, tbSmileySys);
}

void CLobby::ChatNameClicked(const QString& sName, bool bControl, bool bShift)
{
    const int iPlayer = FindPlayerId(sName);
    Platform()->Log("player=%d", iPlayer);
    if (iPlayer == -1 || !HasPlayer(iPlayer))
        return;
    if (!bControl) {
        UserList->ContextMenu(iPlayer);
        return;
    }
    const CPlayerInfo* pInfo = FindPlayerInfo(iPlayer);
    if (!bShift) {
        if (IPlInstantMessenger* pMessenger = CGUI::Instance()->GetPlMessenger()) {
            const QString sName = FieldText::Read(pInfo->name);
            pMessenger->OpenPrivateChat(reinterpret_cast<const char16_t*>(sName.utf16()), nullptr);
        }
        return;
    }
    if (pInfo->IsInGame())
        OpenGame(pInfo->game);
}
