// The scenario text of the embedded service: a text is taken whole, or refused with
// its source, line and fault; a taken text may be extended by itself. The world it
// makes is then served: the lobby list and the first lobby it names are opened and
// polled for some simulated minutes while timed commands run and simulated players act
// on the numbers the text gave them, and every record that comes out keeps its texts
// inside their fields.
#include "FuzzChecks.h"
#include "FieldText.h"
#include "INetwork.h"
#include "NaviroControl.h"
#include <cstring>
#include <optional>

namespace {

template <std::size_t N> bool Inside(const char (&aField)[N])
{
    return std::memchr(aField, 0, N) != nullptr;
}

template <std::size_t N> bool Inside(const char16_t (&aField)[N])
{
    return std::char_traits<char16_t>::find(aField, N, u'\0') != nullptr;
}

bool Inside(const LobbyDescriptor& d)
{
    return Inside(d.host) && Inside(d.name) && Inside(d.group) && Inside(d.GID) && Inside(d.gameUrl);
}

bool Inside(const GameDesc* pDesc)
{
    return !pDesc || (Inside(pDesc->title) && Inside(pDesc->description) && Inside(pDesc->password));
}

class CListWatch : public ILobbyListGUI {
public:
    void LobbyListEvent(int) override {}
    void LobbyListError(int) override {}
    void FoundLobby(const LobbyDescriptor* pLobby) override
    {
        if (!pLobby || !Inside(*pLobby))
            m_sFail = "a lobby record with a text past its field";
        else if (!m_first)
            m_first = *pLobby;
    }
    void News(const char* pFirst, const char* pSecond, int, const char* pBody) override
    {
        if (!pFirst || !pSecond || !pBody)
            m_sFail = "a news item without its texts";
    }
    std::string m_sFail;
    std::optional<LobbyDescriptor> m_first;
};

class CLobbyWatch : public ILobbyGUI {
public:
    void NetworkEvent(int, int) override {}
    void NetworkError(unsigned int) override {}
    void PlayerConnect(int, const PlayerRecord* p) override
    {
        if (!p || !Inside(p->name) || !Inside(p->clanTag) || !Inside(p->ip) || !Inside(p->ctrlText)
            || !Inside(p->flagCode) || !Inside(p->nation) || !Inside(p->clanName) || !Inside(p->note))
            m_sFail = "a player record with a text past its field";
        else if (p->stateSince > 0)
            m_sFail = "a player whose state begins after he arrives";
        ++m_iPlayers;
    }
    void PlayerDisconnect(int, const LeaveRecord* p) override
    {
        if (p && !Inside(p->reason))
            m_sFail = "a leave record with a reason past its field";
        --m_iPlayers;
    }
    void PlayerField(int, unsigned int, int) override {}
    void ChatMessage(int, const ChatRecord* p) override
    {
        if (!p || !Inside(p->text))
            m_sFail = "a chat record with a text past its field";
    }
    void Muted(bool, const char*, int, int) override {}
    void GameState(int, const PlayerIdList* pPlayers, const GameDesc* pDesc) override
    {
        if ((pPlayers && pPlayers->count < 0) || !Inside(pDesc))
            m_sFail = "a game with a negative count or a text past its field";
    }
    void GameDescription(int, const GameDesc* pDesc) override
    {
        if (!Inside(pDesc))
            m_sFail = "a game description with a text past its field";
    }
    void GamePlayers(int, const PlayerIdList* pPlayers) override
    {
        if (pPlayers && pPlayers->count < 0)
            m_sFail = "a game with a negative player count";
    }
    void GameField(int, int, int) override {}
    void LobbyState(bool) override {}
    void LobbyField(int, int) override {}
    std::string m_sFail;
    qint64 m_iPlayers = 0;
};

// Simulated time served after the load, and the work it may take: a second of it costs
// the players then in the lobby, so a crowd gets fewer seconds and each input stays quick.
constexpr qint64 kServeMs = 5 * 60 * 1000;
constexpr qint64 kServeWork = 400000;

// Serves the loaded world for a while: the list, then the first lobby it names.
std::string Serve()
{
    INetwork* pNetwork = GetINetwork();
    CListWatch list;
    // The lobby list (mode 1), as the launcher opens it: the login's list (0) names only the messenger.
    ILobbyListNetwork* pList = pNetwork->CreateILobbyListNetwork("me", "pw", 1, KAVORIA_CLIENT_ID, KAVORIA_VERSION,
                                                                 "127.0.0.1", LOBBY_LIST_PORT, &list);
    CLobbyWatch lobby;
    ILobbyNetwork* pLobby = nullptr;
    // Past the usual login delay in small steps, then a second at a time.
    const qint64 iStart = NaviroControl::Now();
    qint64 iWork = 0;
    for (int iStep : {0, 1, 10, 100, 300, 1000}) {
        NaviroControl::Advance(iStep);
        pList->Poll();
        if (!pLobby && list.m_first)
            pLobby = pNetwork->CreateILobbyNetwork("me", "pw", KAVORIA_CLIENT_ID, KAVORIA_VERSION, 1, &*list.m_first, &lobby);
        if (pLobby)
            pLobby->Poll();
        if (!list.m_sFail.empty() || !lobby.m_sFail.empty())
            break;
    }
    while (list.m_sFail.empty() && lobby.m_sFail.empty() && NaviroControl::Now() - iStart < kServeMs
           && iWork < kServeWork) {
        NaviroControl::Advance(1000);
        pList->Poll();
        if (pLobby)
            pLobby->Poll();
        iWork += 1 + qMax<qint64>(0, lobby.m_iPlayers);
    }
    if (pLobby)
        pLobby->Release();
    pList->Release();
    return !list.m_sFail.empty() ? list.m_sFail : lobby.m_sFail;
}

} // namespace

std::string FuzzChecks::Scenario(const uint8_t* pData, size_t nSize)
{
    const QString sText = QString::fromUtf8(reinterpret_cast<const char*>(pData), qsizetype(nSize));
    // No Reset between inputs: it builds the built-in world, which a load replaces anyway.
    // Each input starts at service time 0 with an empty journal, so a finding replays alone
    // and the journal does not grow from input to input.
    NaviroControl::UseManualClock(false);
    NaviroControl::UseManualClock();
    NaviroControl::ClearJournal();
    QString sError;
    const bool bLoaded = NaviroControl::LoadScenario(sText, &sError, QStringLiteral("fuzz"));
    if (bLoaded != sError.isEmpty())
        return bLoaded ? "a loaded text reported a fault" : "a refused text named no fault";
    if (!bLoaded && !sError.startsWith(QLatin1String("fuzz:")))
        return "a fault does not name its source";
    if (!bLoaded)
        return {};
    // Its own lines once more on top: duplicates are refused, never half kept.
    sError.clear();
    if (!NaviroControl::ExtendScenario(sText, &sError) && sError.isEmpty())
        return "a refused extension named no fault";
    return Serve();
}
