// The "/" commands of the chat and the moderation and ignore requests they share with
// the player list's menu.
#include "CChatWindow.h"
#include "CGUI.h"
#include "CGameRoom.h"
#include "ChatCommandName.h"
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

bool IsNumber(const QString& sWord)
{
    bool bOk = false;
    sWord.toInt(&bOk, 10);
    return bOk;
}

// A System line in the System and All panes, the pane in front and the open room, wherever
// the command was typed.
void Tell(CLobby* pLobby, const QString& sText)
{
    const QString sLine = QStringLiteral("<span style=\"color: %2;\">&lt;%1&gt;</span>")
                              .arg(sText.toHtmlEscaped(), ChatTextColor(QStringLiteral("sys-text-color")));
    pLobby->AppendChatSys(sLine);
    if (pLobby->ChatTab->currentIndex() == 1)
        AppendChat(pLobby->Chat_Lobby, sLine);
    else if (pLobby->ChatTab->currentIndex() == 2)
        AppendChat(pLobby->Chat_Clan, sLine);
    if (CGameRoom* pRoom = pLobby->GetGameRoom())
        pRoom->AddChatLine(sLine);
}

// Staff naming themselves: the service would throw the user out of his own lobby and
// room, or silence him; a user ignoring himself would lose his own lines.
bool RefusedForSelf(CLobby* pLobby, int iPlayer, const QString& sText)
{
    if (iPlayer == -1 || iPlayer != pLobby->GetLocalPlayerId())
        return false;
    Tell(pLobby, sText);
    Platform()->Log("Refused to kick, ban, mute or ignore the user himself");
    return true;
}

// What follows the name: any words; a number (minutes) and then any words; nothing, or a
// number (seconds) and any words.
int AnyWords(const QStringList&, int)
{
    return 2;
}

int NumberFirst(const QStringList& aWords, int iNext)
{
    if (iNext >= aWords.size())
        return 0;
    return IsNumber(aWords.at(iNext)) ? 2 : 1;
}

int NumberOrNothing(const QStringList& aWords, int iNext)
{
    return iNext >= aWords.size() || IsNumber(aWords.at(iNext)) ? 2 : 1;
}

} // namespace

bool CLobby::ChatCommand(const QString& sCommand)
{
    if (sCommand.isEmpty())
        return true;
    const QStringList aWords = sCommand.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    const QString& sFirst = aWords.first();
    const int nWords = int(aWords.size());
    // Names hold blanks: a command's name runs as far as it names a player present.
    const auto Named = [this, &aWords](int (*pfnFit)(const QStringList&, int)) {
        return ChatCommandName(
            aWords, 1, [this](const QString& sName) { return FindPlayerId(sName); },
            [&aWords, pfnFit](int iNext) { return pfnFit(aWords, iNext); });
    };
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
        if (nWords >= 2) {
            const SCommandName name = Named(AnyWords);
            KickPlayer(name.iPlayer, Rest(aWords, name.iNext));
        }
    } else if (sFirst == QLatin1String("clone")) {
        // Bounded: the name field keeps its terminating zero.
        if (nWords >= 2 && GetLocalPlayer()->access == 1)
            FieldText::Write(GetLocalPlayer()->name, Rest(aWords, 1));
    } else if (sFirst == QLatin1String("bantime")) {
        const SCommandName name = Named(NumberFirst);
        if (nWords >= 3 && name.iNext < nWords)
            BanPlayer(name.iPlayer, Rest(aWords, name.iNext + 1), Number(aWords.at(name.iNext)));
    } else if (sFirst == QLatin1String("ban")) {
        if (nWords >= 2) {
            const SCommandName name = Named(AnyWords);
            BanPlayer(name.iPlayer, Rest(aWords, name.iNext), 0);
        }
    } else if (sFirst == QLatin1String("mute")) {
        const SCommandName name = Named(NumberOrNothing);
        if (name.iPlayer != -1 && !RefusedForSelf(this, name.iPlayer, tr("You cannot mute yourself.")))
            m_pLobbyNetwork->Mute(name.iPlayer, 1, Rest(aWords, name.iNext + 1).toLocal8Bit().constData(),
                                  name.iNext < nWords ? Number(aWords.at(name.iNext)) : 300);
    } else if (sFirst == QLatin1String("unmute")) {
        const int iPlayer = Named(AnyWords).iPlayer;
        if (iPlayer != -1)
            m_pLobbyNetwork->Mute(iPlayer, 0, "", 0);
    } else if (sFirst == QLatin1String("ignore") || sFirst == QLatin1String("unignore")) {
        if (nWords >= 2)
            SetIgnored(Named(AnyWords).iPlayer, sFirst == QLatin1String("ignore"));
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

void CLobby::SetIgnored(int iPlayer, bool bIgnored)
{
    // Nothing goes to the service, so nothing else would tell the user what came of it.
    if (!HasPlayer(iPlayer)) {
        Tell(this, tr("There is no such player."));
        return;
    }
    if (bIgnored && RefusedForSelf(this, iPlayer, tr("You cannot ignore yourself.")))
        return;
    CPlayerInfo* pInfo = FindPlayerInfo(iPlayer);
    pInfo->ignored = bIgnored;
    Tell(this, (bIgnored ? tr("You are ignoring %1.") : tr("You no longer ignore %1.")).arg(pInfo->GetShownName()));
}

void CLobby::ToggleIgnore(int iPlayer)
{
    if (HasPlayer(iPlayer))
        FindPlayerInfo(iPlayer)->ignored = !FindPlayerInfo(iPlayer)->ignored;
}
