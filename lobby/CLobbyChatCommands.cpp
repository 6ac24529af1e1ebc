// The "/" commands of the chat and the moderation and ignore requests they share with
// the player list's menu.
#include "CChatWindow.h"
#include "CGUI.h"
#include "CGameRoom.h"
#include "ChatTextColor.h"
#include "CLobby.h"
#include "FieldText.h"
#include "IPlatform.h"
#include "Platform.h"
#include <QApplication>

namespace {

// The text after the first n words and the single space that ends each; empty when
// the words don't reach that far. Inner spaces stay.
QString Rest(const QStringList& aWords, int n)
{
    if (aWords.size() <= n)
        return QString();
    return aWords.mid(n).join(QLatin1Char(' '));
}

int Number(const QString& sWord)
{
    bool bOk = false;
    const int i = sWord.toInt(&bOk, 10);
    return bOk ? i : 0;
}

// Staff naming themselves: the service would throw the user out of his own lobby and
// room, or silence him. Told as a System line in the System and All panes, the pane in front and the
// open room, wherever the command was typed.
bool RefusedForSelf(CLobby* pLobby, int iPlayer, const QString& sText)
{
    if (iPlayer == -1 || iPlayer != pLobby->GetLocalPlayerId())
        return false;
    const QString sLine = QStringLiteral("<span style=\"color: %2;\">&lt;%1&gt;</span>")
                              .arg(sText.toHtmlEscaped(), ChatTextColor(QStringLiteral("sys-text-color")));
    pLobby->AppendChatSys(sLine);
    if (pLobby->ChatTab->currentIndex() == 1)
        AppendChat(pLobby->Chat_Lobby, sLine);
    else if (pLobby->ChatTab->currentIndex() == 2)
        AppendChat(pLobby->Chat_Clan, sLine);
    if (CGameRoom* pRoom = pLobby->GetGameRoom())
        pRoom->AddChatLine(sLine);
    Platform()->Log("Refused to kick, ban or mute the user himself");
    return true;
}

} // namespace

bool CLobby::ChatCommand(const QString& sCommand)
{
    if (sCommand.isEmpty())
        return true;
    const QStringList aWords = sCommand.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    const QString& sFirst = aWords.first();
    const int nWords = int(aWords.size());
    if (sFirst == QLatin1String("pltest")) {
        Platform()->Log("playlistest");
        m_bPlayerRefreshTest = !m_bPlayerRefreshTest;
    } else if (sFirst == QLatin1String("pltest2")) {
        Platform()->Log("playlistest2");
        m_iResetCounter = 0;
        m_bConnectionTest = !m_bConnectionTest;
    } else if (sFirst == QLatin1String("pltest2b")) {
        Platform()->Log("playlistest2b");
        m_iResetCounter = 0;
        m_pLobbyNetwork->Test(0);
    } else if (sFirst == QLatin1String("restart")) {
        CGUI::Instance()->Logout(true);
    } else if (sFirst == QLatin1String("__skinhack")) {
        qApp->setStyleSheet(CGUI::Instance()->LoadStyleSheet(QStringLiteral("0xVexa.xsx")));
        LoadTableViewStyles();
    } else if (sFirst == QLatin1String("sort")) {
        GameList->setSortingEnabled(true);
        GameList->sortByColumn(3, Qt::AscendingOrder);
    } else if (sFirst == QLatin1String("lobby")) {
        m_pLobbyNetwork->ChangeLobby(Rest(aWords, 1).toLocal8Bit().constData());
    } else if (sFirst == QLatin1String("kick")) {
        if (nWords >= 2)
            KickPlayer(FindPlayerId(aWords.at(1)), Rest(aWords, 2));
    } else if (sFirst == QLatin1String("clone")) {
        // Bounded: the name field keeps its terminating zero.
        if (nWords >= 2 && GetLocalPlayer()->access == 1)
            FieldText::Write(GetLocalPlayer()->name, aWords.at(1));
    } else if (sFirst == QLatin1String("bantime")) {
        if (nWords >= 3)
            BanPlayer(FindPlayerId(aWords.at(1)), Rest(aWords, 3), Number(aWords.at(2)));
    } else if (sFirst == QLatin1String("ban")) {
        if (nWords >= 2)
            BanPlayer(FindPlayerId(aWords.at(1)), Rest(aWords, 2), 0);
    } else if (sFirst == QLatin1String("mute")) {
        const int iPlayer = nWords >= 2 ? FindPlayerId(aWords.at(1)) : -1;
        if (iPlayer != -1 && !RefusedForSelf(this, iPlayer, tr("You cannot mute yourself.")))
            m_pLobbyNetwork->Mute(iPlayer, 1, Rest(aWords, 3).toLocal8Bit().constData(),
                                  nWords >= 3 ? Number(aWords.at(2)) : 300);
    } else if (sFirst == QLatin1String("unmute")) {
        const int iPlayer = nWords >= 2 ? FindPlayerId(aWords.at(1)) : -1;
        if (iPlayer != -1)
            m_pLobbyNetwork->Mute(iPlayer, 0, "", 0);
    } else if (sFirst == QLatin1String("exit")) {
        CGUI::Instance()->Exit();
    }
    return true;
}

void CLobby::KickPlayer(int iPlayer, const QString& sReason)
{
    if (RefusedForSelf(this, iPlayer, tr("You cannot kick yourself.")))
        return;
    m_pLobbyNetwork->Kick(iPlayer, sReason.toLocal8Bit().constData());
}

void CLobby::BanPlayer(int iPlayer, const QString& sReason, int iMinutes)
{
    if (RefusedForSelf(this, iPlayer, tr("You cannot ban yourself.")))
        return;
    m_pLobbyNetwork->Ban(iPlayer, sReason.toLocal8Bit().constData(), iMinutes);
}

void CLobby::MutePlayer(int iPlayer)
{
    if (!HasPlayer(iPlayer) || RefusedForSelf(this, iPlayer, tr("You cannot mute yourself.")))
        return;
    // The flag itself changes only with the service's answer.
    if (FindPlayerInfo(iPlayer)->muted)
        m_pLobbyNetwork->Mute(iPlayer, 0, "", 0);
    else
        m_pLobbyNetwork->Mute(iPlayer, 1, "", 300);
}

void CLobby::ToggleIgnore(int iPlayer)
{
    if (HasPlayer(iPlayer))
        FindPlayerInfo(iPlayer)->ignored = !FindPlayerInfo(iPlayer)->ignored;
}
