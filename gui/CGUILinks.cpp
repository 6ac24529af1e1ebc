#include "CGUI.h"
#include "CLobby.h"
#include "FieldText.h"
#include "IFactory.h"
#include "IPlatform.h"
#include "Trace.h"
#include <QPointer>

namespace {

// Every join asked for, oldest first, with its game number: what the launcher and
// links asked of the GUI manager, whatever became of the windows.
QVector<QPair<LobbyDescriptor, int>> s_aJoinRequests;

IPlatform* Platform(IFactory* pFactory)
{
    return pFactory->GetPlatform();
}

} // namespace

void CGUI::HandleLink(const QString& sLink)
{
    TRACE_FUNC("CGUI::HandleLink");
    IPlatform* pPlatform = Platform(m_pFactory);
    pPlatform->Log("Clicked Link: %s", sLink.toLocal8Bit().constData());
    static const QString sScheme = QStringLiteral("kavo://");
    if (!sLink.startsWith(sScheme))
        return;

    const QString sRemainder = sLink.mid(sScheme.size());
    const qsizetype iSlash = sRemainder.indexOf(QLatin1Char('/'));
    const QString sAddress = iSlash >= 0 ? sRemainder.left(iSlash) : sRemainder;
    QString sRest = iSlash >= 0 ? sRemainder.mid(iSlash + 1) : QString();
    const qsizetype iColon = sAddress.indexOf(QLatin1Char(':'));
    if (iColon < 0)
        return;

    const QString sHost = sAddress.left(iColon);
    const int iPort = sAddress.mid(iColon + 1).toInt();
    int iGame = -1;
    if (sRest.startsWith(QLatin1Char('?'))) {
        sRest.remove(0, 1);
        const QStringList aPairs = sRest.split(QLatin1Char('&'));
        for (const QString& sPair : aPairs) {
            const QStringList aParts = sPair.split(QLatin1Char('='));
            if (aParts.size() != 2)
                continue;
            pPlatform->Log("%s=>%s", aParts[0].toLocal8Bit().constData(), aParts[1].toLocal8Bit().constData());
            if (aParts[0] == QLatin1String("game")) {
                // Game numbers on the page start at 1; anything else means no game.
                bool bOk = false;
                const int iValue = aParts[1].toInt(&bOk);
                iGame = bOk && iValue >= 1 ? iValue - 1 : -1;
            }
        }
    }
    pPlatform->Log("lobby=%s::%d args=%s game=%d", sHost.toLocal8Bit().constData(), iPort,
                   sRest.toLocal8Bit().constData(), iGame);

    // Every open window of that lobby is asked, not only the first. Joining a room may
    // run a nested event loop (the password prompt) in which other windows close and go.
    bool bMatched = false;
    QList<QPointer<CLobby>> aOpen;
    for (CLobby* pLobby : std::as_const(m_aLobbies))
        aOpen.append(pLobby);
    for (const QPointer<CLobby>& pLobby : std::as_const(aOpen)) {
        if (!pLobby)
            continue;
        const LobbyDescriptor& record = pLobby->GetLobbyRecord();
        if (record.port != iPort || FieldText::Read(record.host) != sHost)
            continue;
        bMatched = true;
        if (iGame == -1) {
            pLobby->activateWindow();
            pLobby->raise();
        } else {
            pLobby->OpenGame(iGame);
        }
    }
    if (!bMatched)
        JoinLobby2(sHost, iPort, iGame);
}

void CGUI::HandlePendingLink()
{
    TRACE_FUNC("CGUI::HandlePendingLink");
    if (!m_sPendingLink.isEmpty()) {
        const QString sLink = m_sPendingLink;
        m_sPendingLink.clear();
        HandleLink(sLink);
    }
}

int CGUI::FindLobby(const QString& sName, int iGame)
{
    const QVector<LobbyDescriptor> aKnown = m_aKnownLobbies;
    int iOpened = 0;
    for (const LobbyDescriptor& lobby : aKnown) {
        if (FieldText::Read(lobby.name) == sName) {
            JoinLobby(&lobby, iGame);
            ++iOpened;
        }
    }
    return iOpened;
}

void CGUI::JoinLobby(const LobbyDescriptor* pRecord, int iGame)
{
    TRACE_FUNC("CGUI::JoinLobby");
    if (!pRecord)
        return;
    s_aJoinRequests.append(qMakePair(*pRecord, iGame));
    Platform(m_pFactory)->Log("JoinLobby %s (%s:%d) game=%d", FieldText::Read(pRecord->name).toLocal8Bit().constData(),
        FieldText::Read(pRecord->host).toLocal8Bit().constData(), int(pRecord->port), iGame);
    // Never a look for an open window of the same lobby: several may be open at once.
    // The window puts on the skin's sheet itself, before its widgets are made: set
    // again here, it would style every one of them a second time.
    CLobby* pLobby = new CLobby(pRecord, iGame, nullptr);
    Platform(m_pFactory)->Log("CLobby* created");
    pLobby->show();
    m_aLobbies.append(pLobby);
}

void CGUI::JoinLobby2(const QString& sHost, int iPort, int iGame)
{
    TRACE_FUNC("CGUI::JoinLobby2");
    const QVector<LobbyDescriptor> aKnown = m_aKnownLobbies;
    for (const LobbyDescriptor& lobby : aKnown) {
        if (lobby.port == iPort && FieldText::Read(lobby.host) == sHost)
            JoinLobby(&lobby, iGame);
    }
}

void CGUI::UnregisterLobby(CLobby* pWindow)
{
    TRACE_FUNC("CGUI::UnregisterLobby");
    m_aLobbies.removeAll(pWindow);
}

QVector<QPair<LobbyDescriptor, int>> CGUI::GetJoinRequests() const
{
    return s_aJoinRequests;
}

void CGUI::ClearJoinRequests()
{
    s_aJoinRequests.clear();
}
