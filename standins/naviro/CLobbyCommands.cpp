// The commands that tests and scenarios run on lobby connections (see SCENARIO.md).
#include "CLobbyConnection.h"
#include "CLobbySim.h"
#include "CService.h"
#include "INetwork.h"

// Runs one scenario line on a lobby connection. false with sFault set means a bad line. true with
// nothing done is also normal, in two cases: lobby-wide commands on every listener but the first,
// and lines naming a player of another lobby the user has open.
bool CLobbyConnection::Inject(const CScenario::SLine& line, QString& sFault)
{
    const qint64 iNow = Service().Now();
    const QString& sVerb = line.sVerb;
    const QMap<QString, QString>& v = line.values;
    ILobbyGUI* pGUI = m_pGUI;
    qint64 a = 0, b = 0;
    // numbers(n) parses the first n words into a and b; too few words, or a word that is not a
    // number, sets sFault.
    auto numbers = [&](int iCount) -> bool {
        if (line.words.size() < iCount || !CScenario::ParseInt(line.words.value(0), a)
            || (iCount > 1 && !CScenario::ParseInt(line.words.value(1), b))) {
            sFault = QStringLiteral("lobby %1 takes %2 number(s)").arg(sVerb, QString::number(iCount));
            return false;
        }
        return true;
    };
    // value(key, default) reads an integer key=value, starting from iDefault and keeping it when
    // the key is absent.
    auto value = [&](const char* pKey, int iDefault) {
        qint64 i = iDefault;
        CScenario::ParseInt(v.value(QLatin1String(pKey), QString::number(iDefault)), i);
        return int(i);
    };
    // Commands for this connection alone.
    if (sVerb == QLatin1String("error")) {
        if (!numbers(1))
            return false;
        const unsigned uCode = unsigned(a);
        PostAt(iNow, [pGUI, uCode] { pGUI->NetworkError(uCode); });
        return true;
    }
    if (sVerb == QLatin1String("event")) {
        if (!numbers(1))
            return false;
        const int iCode = int(a);
        // The value word is optional and read with toInt, so a non-number gives 0 instead of a
        // fault.
        const int iValue = line.words.size() > 1 ? line.words.at(1).toInt() : 0;
        PostAt(iNow, [pGUI, iCode, iValue] { pGUI->NetworkEvent(iCode, iValue); });
        return true;
    }
    if (sVerb == QLatin1String("lobbyfield")) {
        if (!numbers(2))
            return false;
        const int iField = int(a), iValue = int(b);
        PostAt(iNow, [pGUI, iField, iValue] { pGUI->LobbyField(iField, iValue); });
        return true;
    }
    if (sVerb == QLatin1String("gamefield")) {
        if (line.words.size() < 3) {
            sFault = QStringLiteral("lobby gamefield takes a game, a field and a value");
            return false;
        }
        // These words are read with toInt too, so non-numbers become 0.
        const int iGame = line.words.at(0).toInt(), iField = line.words.at(1).toInt(), iValue = line.words.at(2).toInt();
        PostAt(iNow, [pGUI, iGame, iField, iValue] { pGUI->GameField(iGame, iField, iValue); });
        return true;
    }
    // Replays the whole lobby to this client alone, between RefreshLobbyStateStart and
    // RefreshLobbyStateEnd. A connection with no lobby, or one not joined, does nothing.
    if (sVerb == QLatin1String("refresh")) {
        SLobby* pLobby = World();
        if (!pLobby || m_iLocalId < 0)
            return true;
        PostAt(iNow, [pGUI] { pGUI->NetworkEvent(LNE_RefreshLobbyStateStart, 0); });
        for (const SPlayer& p : std::as_const(pLobby->players))
            SendPlayerConnect(iNow, p);
        for (const SRoom& room : std::as_const(pLobby->rooms))
            SendGameState(iNow, room, *pLobby);
        SendLobbyState(iNow, pLobby->bSilenced);
        PostAt(iNow, [pGUI] { pGUI->NetworkEvent(LNE_RefreshLobbyStateEnd, 0); });
        return true;
    }

    // Commands that change the lobby itself: run once for each lobby.
    SLobby* pLobby = World();
    // Only the first listener of the lobby runs these commands, so a line that reaches every
    // connection to the lobby changes the world once.
    if (!pLobby || m_iLocalId < 0 || CLobbySim::Listeners(m_sLobby).value(0) != this)
        return true;
    // The command's form was checked before it came here; what is left is who it names.
    // A player of another lobby the user has open is that lobby's business.
    bool bElsewhere = false;
    // resolve turns a word into a player id through CLobbySim::Resolve. On failure it records
    // whether the name belongs to another open lobby, and callers return that flag, so that case
    // is not a fault.
    auto resolve = [&](const QString& sWord, int& iId, bool bServer) {
        if (CLobbySim::Resolve(m_sLobby, sWord, iId, sFault, m_iLocalId, bServer))
            return true;
        bElsewhere = CLobbySim::InOtherLobby(m_sLobby, sWord);
        return false;
    };
    int iPlayer = -1;
    // player(i) resolves word i into iPlayer; a missing word sets sFault.
    auto player = [&](int iWord, bool bServer = false) {
        if (line.words.size() <= iWord) {
            sFault = QStringLiteral("lobby %1 needs a player").arg(sVerb);
            return false;
        }
        return resolve(line.words.at(iWord), iPlayer, bServer);
    };
    if (sVerb == QLatin1String("chat")) {
        // lobby chat <player> <channel> <text...>: said as that player, with the lobby's rules.
        qint64 iChannel = 0;
        if (line.tokens.size() < 3 || !CScenario::ParseInt(line.tokens.at(1), iChannel)) {
            sFault = QStringLiteral("lobby chat takes a player, a channel and a text");
            return false;
        }
        if (!resolve(line.tokens.at(0), iPlayer, true))
            return bElsewhere;
        // As written: a scripted line carries what the network can (a line separator too).
        const QString sText = line.TextFrom(2);
        // An id of -1 goes straight to every listener as a line without a player, bypassing Say.
        if (iPlayer == -1) {
            for (CLobbyConnection* pListener : CLobbySim::Listeners(m_sLobby))
                pListener->SendChatLine(iNow, -1, int(iChannel), sText);
            return true;
        }
        // A resolved id that no longer finds a player is dropped without a fault.
        if (SPlayer* p = CLobbySim::FindPlayer(*pLobby, iPlayer))
            CLobbySim::Say(*pLobby, *p, int(iChannel), sText, iNow, nullptr);
        return true;
    }
    // Builds the player by applying a "player" line with the same key=value pairs to a scratch
    // world holding one empty lobby of this name. This reuses CScenario::Apply's parsing and
    // defaults without touching the real lobby.
    if (sVerb == QLatin1String("join")) {
        CWorld scratch;
        SLobby copy;
        copy.sName = m_sLobby;
        scratch.lobbies << copy;
        QString sLine = QStringLiteral("player");
        for (auto it = v.begin(); it != v.end(); ++it)
            sLine += QStringLiteral(" %1=%2").arg(it.key(), Quoted(it.value()));
        if (!CScenario::Apply(scratch, sLine, QStringLiteral("join"), &sFault))
            return false;
        SPlayer p = scratch.lobbies.first().players.first();
        if (CLobbySim::FindPlayer(*pLobby, p.sName)) {
            sFault = QStringLiteral("\"%1\" is in the lobby already").arg(p.sName);
            return false;
        }
        // The id comes from the lobby's counter, never from the line, so it differs from every id
        // handed out before.
        p.iId = pLobby->iNextId++;
        CLobbySim::AddPlayer(*pLobby, p, iNow);
        return true;
    }
    if (sVerb == QLatin1String("leave")) {
        if (!player(0))
            return bElsewhere;
        int iBy = -1;
        // A by= that cannot be resolved is a fault, even for a player of another lobby, unlike the
        // target.
        if (v.contains(QStringLiteral("by")) && !resolve(v.value(QStringLiteral("by")), iBy, true))
            return false;
        // kind and minutes default to 0, and the reason may be empty.
        CLobbySim::RemovePlayer(*pLobby, iPlayer, value("kind", 0), v.value(QStringLiteral("reason")), iBy,
                                value("minutes", 0), iNow, nullptr);
        return true;
    }
    if (sVerb == QLatin1String("field")) {
        qint64 iField = 0, iValue = 0;
        if (line.words.size() < 3 || !CScenario::ParseInt(line.words.at(1), iField)
            || !CScenario::ParseInt(line.words.at(2), iValue)) {
            sFault = QStringLiteral("lobby field takes a player, a field and a value");
            return false;
        }
        if (!player(0))
            return bElsewhere;
        if (SPlayer* p = CLobbySim::FindPlayer(*pLobby, iPlayer))
            CLobbySim::SetField(*pLobby, *p, unsigned(iField), int(iValue), iNow);
        return true;
    }
    if (sVerb == QLatin1String("muted")) {
        // lobby muted <0|1> [player=<who>] [by=<who>] [seconds=] [reason=]: the user unless a player is named.
        if (!numbers(1))
            return false;
        // Without player= the target is the user himself; an iBy of -1 means nobody is named.
        int iTarget = m_iLocalId, iBy = -1;
        if (v.contains(QStringLiteral("player")) && !resolve(v.value(QStringLiteral("player")), iTarget, false))
            return bElsewhere;
        if (v.contains(QStringLiteral("by")) && !resolve(v.value(QStringLiteral("by")), iBy, true))
            return false;
        if (SPlayer* p = CLobbySim::FindPlayer(*pLobby, iTarget))
            CLobbySim::SetMuted(*pLobby, *p, a != 0, v.value(QStringLiteral("reason")), value("seconds", 0), iBy, iNow);
        return true;
    }
    if (sVerb == QLatin1String("silence")) {
        if (!numbers(1))
            return false;
        CLobbySim::Silence(*pLobby, a != 0, iNow);
        return true;
    }
    if (sVerb == QLatin1String("host") || sVerb == QLatin1String("enter")) {
        // lobby host <player> <game> [title=] [password=]; lobby enter <player> <game>
        qint64 iGame = 0;
        // The game must be a room slot from 0 to iGameRooms - 1; with 8 rooms, game 8 is refused.
        if (line.words.size() < 2 || !CScenario::ParseInt(line.words.at(1), iGame) || iGame < 0
            || iGame >= pLobby->iGameRooms) {
            sFault = QStringLiteral("lobby %1 takes a player and a game from 0 to %2").arg(sVerb)
                         .arg(pLobby->iGameRooms - 1);
            return false;
        }
        if (!player(0))
            return bElsewhere;
        if (sVerb == QLatin1String("enter")) {
            // enter hands the join to JoinRoom without the taken-room check that host makes.
            CLobbySim::JoinRoom(*pLobby, int(iGame), iPlayer, iNow);
            return true;
        }
        if (pLobby->rooms.contains(int(iGame))) {
            sFault = QStringLiteral("game %1 is taken").arg(iGame);
            return false;
        }
        // The new host first leaves his rooms, then becomes the first member of the new room,
        // which makes him its host.
        CLobbySim::RemoveFromRooms(*pLobby, iPlayer, iNow);
        SRoom room;
        room.iNumber = int(iGame);
        // The default title counts from 1, so game 0 is titled "Game 1".
        room.sTitle = v.value(QStringLiteral("title"), QStringLiteral("Game %1").arg(iGame + 1));
        room.sDescription = v.value(QStringLiteral("description"));
        room.sPassword = v.value(QStringLiteral("password"));
        // max defaults to the lobby's room size and is not clamped here, unlike in UpdateGame.
        room.iMaxPlayers = value("max", pLobby->iPlayersPerRoom);
        room.bClanOnly = value("clanonly", 0) != 0;
        room.bHostFails = value("hostfails", 0) != 0;
        // Rating and anti-cheat follow the lobby, not the line.
        room.bRated = pLobby->bRated;
        room.bAntiCheat = pLobby->bAntiCheat;
        room.members << iPlayer;
        pLobby->rooms.insert(room.iNumber, room);
        for (CLobbyConnection* pListener : CLobbySim::Listeners(m_sLobby))
            pListener->SendGameState(iNow, pLobby->rooms[room.iNumber], *pLobby);
        return true;
    }
    if (sVerb == QLatin1String("exit")) {
        if (!player(0))
            return bElsewhere;
        CLobbySim::RemoveFromRooms(*pLobby, iPlayer, iNow);
        return true;
    }
    if (sVerb == QLatin1String("launch")) {
        // Launch needs an existing room. A lobby without a simulation accepts the line but nothing
        // happens.
        if (!numbers(1) || !pLobby->rooms.contains(int(a))) {
            sFault = QStringLiteral("lobby launch takes a game that has players");
            return false;
        }
        if (CLobbySim* pSim = Service().Sim(m_sLobby))
            pSim->Launch(*pLobby, int(a), iNow);
        return true;
    }
    sFault = QStringLiteral("unknown lobby command \"%1\"").arg(sVerb);
    return false;
}
