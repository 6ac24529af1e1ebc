// What a game plug-in may do through its room, the room's game data, the invitation
// to the room, and the host's settings dialog.
#include "CGUI.h"
#include "CGameRoom.h"
#include "CGameSettings.h"
#include "CLobby.h"
#include "FieldText.h"
#include "IGame.h"
#include "IPlatform.h"
#include "Platform.h"
#include "Trace.h"
#include <QAction>

void CGameRoom::Log(const char* pszText)
{
    // The plug-in's text is an argument, never a format.
    Platform()->Log("IGame: %s", pszText ? pszText : "");
}

void CGameRoom::ShowMessage(const char* pszText)
{
    if (!pszText)
        return;
    // The plug-in's own line, markup and all: it is the plug-in's to escape what it
    // took from elsewhere.
    AddChatLine(QStringLiteral("<span style=\"color: %2;\">&lt;%1&gt;</span>")
                    .arg(QString::fromLocal8Bit(pszText), SystemColor()));
}

void CGameRoom::SendData(int32_t iType, CPayload* pPayload)
{
    // A room whose lobby has gone has no connection left to send on.
    if (!m_pGRNetwork) {
        Platform()->Log("CGameRoom::SendData type %d without a room connection; dropped", int(iType));
        return;
    }
    m_pGRNetwork->SendData(iType, pPayload);
}

void CGameRoom::GameDataIn(int iType, CPayload* pPayload)
{
    TRACE_FUNC_QUIET("CGameRoom::GameDataIn");
    if (!m_pGame) {
        Platform()->Log("CGameRoom::GameDataIn type %d for a room without a game; dropped", iType);
        return;
    }
    m_pGame->HandleData(iType, pPayload);
}

QString CGameRoom::InviteActionText() const
{
    const LobbyDescriptor& record = m_pLobby->GetLobbyRecord();
    // One substitution for all three: a "%" in a name is text, not a place for the next.
    QString sText = QStringLiteral("%1: %2 - Game %3")
                        .arg(FieldText::Read(record.group), FieldText::Read(record.name), QString::number(m_nGame + 1));
    // A menu entry reads "&" as the mark of its shortcut key; the names are shown as typed.
    return sText.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString CGameRoom::GetInviteText() const
{
    if (!m_pLobby)
        return QString();
    const LobbyDescriptor& record = m_pLobby->GetLobbyRecord();
    const QString sGame = QStringLiteral("game %3: %4 in %1: %2")
                              .arg(FieldText::Read(record.group), FieldText::Read(record.name),
                                   QString::number(m_nGame + 1), FieldText::Read(m_GameDesc.title));
    return QStringLiteral("You have been invited to join %4. The game is located at kavo://%1:%2/?game=%3")
        .arg(FieldText::Read(record.host), QString::number(record.port), QString::number(m_nGame + 1), sGame);
}

void CGameRoom::grSettings()
{
    if (!m_pLobby)
        return;
    // The dialog is the room's child and deletes itself; a room that goes while it is
    // up takes it along, and nothing of the room is touched after it.
    CGameSettings* pDialog = new CGameSettings(m_pLobby, m_nGame, &m_GameDesc, this, this);
    pDialog->exec();
}
