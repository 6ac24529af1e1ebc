// The lobby window's heartbeat and the small services other windows call on it.
#include "Assert.h"
#include "CGUI.h"
#include "CLobby.h"
#include "CPlayerList.h"
#include "FieldText.h"
#include "CNetText.h"
#include "IsolatedText.h"
#include "IAntiCheat.h"
#include "IPlatform.h"
#include "MyInstantMessenger.h"
#include "Platform.h"
#include <QApplication>
#include <QUrl>

namespace {

// The poll flag for the length of one poll, also when a handler leaves early.
class CPollScope {
public:
    explicit CPollScope(bool& bPolling) : m_bPolling(bPolling) { m_bPolling = true; }
    ~CPollScope() { m_bPolling = false; }
    CPollScope(const CPollScope&) = delete;
    CPollScope& operator=(const CPollScope&) = delete;
private:
    bool& m_bPolling;
};

// Every isolate and word joiner left out: what a copy of shown text may differ in.
QString WithoutIsolates(QString sText)
{
    sText.removeIf([](QChar c) { return c.unicode() == 0x2060 || (c.unicode() >= 0x2066 && c.unicode() <= 0x2069); });
    return sText;
}

} // namespace

void FlashWindow(QWidget* pWindow)
{
    if (!pWindow || pWindow->isActiveWindow())
        return;
    // Twenty flashes 400 ms apart.
    QApplication::alert(pWindow, 20 * 400);
}

void CLobby::procLobbyTimer()
{
    // A box or dialog opened by one of the connection's events runs its own event
    // loop inside the poll; the connection is not polled again underneath it.
    if (m_bPolling)
        return;
    OpenWebGame();
    KAVO_ASSERT_AT(m_pLobbyNetwork, 1794, "lobby/CLobby");
    {
        CPollScope scope(m_bPolling);
        if (m_pLauncher)
            m_pLauncher->Poll();
        if (m_pAntiCheat)
            m_pAntiCheat->Poll();
        m_pLobbyNetwork->Poll();
    }
    UserList->FlushUpdateBuffer();
    if (m_bPlayerRefreshTest) {
        for (int iPass = 0; iPass < 20; ++iPass) {
            const QList<int> aIds = m_players.keys();
            for (int iPlayer : aIds)
                PlayerField(iPlayer, unsigned(-1), 0);
        }
    }
    if (m_bConnectionTest)
        m_pLobbyNetwork->Test(0);
    EmptyDeleteQueue(false);
}

void CLobby::OpenWebGame()
{
    if (m_iLobbyMode != 3 || m_bGameUrlOpened)
        return;
    m_bGameUrlOpened = true;
    QString sUrl = FieldText::Read(m_lobbyRecord.gameUrl);
    const QString sNick = QString::fromLatin1(QUrl::toPercentEncoding(CGUI::Instance()->GetUsername()));
    sUrl.replace(QStringLiteral("%nick%"), sNick);
    Platform()->Log("Game URL = %s", sUrl.toLocal8Bit().constData());
    // Only a web page is opened from what the service sent.
    const QUrl url(sUrl, QUrl::StrictMode);
    const QString sScheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (sScheme != QLatin1String("http") && sScheme != QLatin1String("https"))) {
        Platform()->Log("Game URL is not a web address; not opened");
        return;
    }
    Platform()->Open(url.toString(QUrl::FullyEncoded).toLatin1().constData());
}

void CLobby::procFinished(int iResult)
{
    Q_UNUSED(iResult);
    Platform()->Log("CLobby::procFinished");
}

void CLobby::procPassword()
{
    m_sGamePassword = m_passwordForm.lePassword->text();
    m_pPasswordDialog->done(QDialog::Accepted);
}

void CLobby::SetIMStatus(bool bReady)
{
    m_bIMReady = bReady;
    MyInstantMessenger* pMessenger = CGUI::Instance()->GetMessenger();
    const QList<int> aIds = m_players.keys();
    for (int iPlayer : aIds) {
        CPlayerInfo* pInfo = m_players.value(iPlayer);
        if (bReady) {
            if (!pMessenger || !pMessenger->IsFriend(FieldText::Read(pInfo->name)))
                continue;
            pInfo->isFriend = true;
        } else {
            if (!pInfo->isFriend)
                continue;
            pInfo->isFriend = false;
        }
        PlayerField(iPlayer, unsigned(-1), 0);
    }
}

void CLobby::MarkAsFriend(const QString& sName, bool bFriend)
{
    const int iPlayer = FindPlayerId(sName);
    Platform()->Log("CLobby::marking %s(ID #%d) as friend(%d)", sName.toLocal8Bit().constData(), iPlayer,
                    bFriend ? 1 : 0);
    if (iPlayer == -1 || !HasPlayer(iPlayer))
        return;
    m_players.value(iPlayer)->isFriend = bFriend;
    PlayerField(iPlayer, unsigned(-1), 0);
}

int CLobby::FindPlayerId(const QString& sName) const
{
    for (auto it = m_players.cbegin(); it != m_players.cend(); ++it) {
        if (CNetText(FieldText::Read(it.value()->name)).SameAs(sName))
            return it.key();
    }
    for (auto it = m_players.cbegin(); it != m_players.cend(); ++it) {
        if (it.value()->GetDisplayName() == sName)
            return it.key();
    }
    // A line break in a name shows as a blank, and a line edit holds none: typed or pasted
    // there, such a name names the one player it reads as, or nobody.
    if (sName.contains(QLatin1Char(' '))) {
        bool bSeveral = false;
        const int iFound = OnlyPlayer([&sName](const CPlayerInfo& player) {
            return OneLine(FieldText::Read(player.name)) == sName || OneLine(player.GetDisplayName()) == sName;
        }, &bSeveral);
        if (iFound != -1 || bSeveral)
            return iFound;
    }
    // A name taken from text the program showed, as another program copies it: the
    // isolates put around it for showing are not its own. Such a name may read as two
    // players' ("Eve" and "Eve" with an isolate left open): it names the one player it
    // reads as, or nobody.
    if (!MayHoldShowingMarks(sName))
        return -1;
    // Read as the program showed it, the marks it put in tell themselves.
    const QString sCame = CNetText::FromShown(sName).AsItCame();
    for (auto it = m_players.cbegin(); it != m_players.cend() && sCame != sName; ++it) {
        if (FieldText::Read(it.value()->name) == sCame || it.value()->GetDisplayName() == sCame)
            return it.key();
    }
    const QString sBare = WithoutIsolates(sName);
    return OnlyPlayer([&sBare](const CPlayerInfo& player) {
        return WithoutIsolates(FieldText::Read(player.name)) == sBare || WithoutIsolates(player.GetDisplayName()) == sBare;
    });
}

int CLobby::OnlyPlayer(const std::function<bool(const CPlayerInfo&)>& matches, bool* pSeveral) const
{
    int iFound = -1;
    for (auto it = m_players.cbegin(); it != m_players.cend(); ++it) {
        if (!matches(*it.value()))
            continue;
        if (iFound != -1) {
            if (pSeveral)
                *pSeveral = true;
            return -1;
        }
        iFound = it.key();
    }
    return iFound;
}
