/*
 * Parses scenario text into a CWorld. Apply cuts the text into lines, Split turns each line into a
 * lowercased verb, bare words and key=value pairs, and ApplyLine checks one directive and applies
 * it to a copy of the world; the copy replaces the world only if every line succeeds. Keys() lists
 * the keys each directive accepts. An "at" line has its command's syntax checked at once and is
 * added to the timeline with its source and line. CheckTimeline later walks the timeline in time
 * order and checks that the players and lobbies each command names exist at that point, then marks
 * every entry checked.
 */
#include "CScenario.h"
#include "CCommandCheck.h"
#include "CCrowd.h"
#include "CIMPlayerInfo.h"
#include "LobbyDescriptor.h"
#include "PlayerRecord.h"
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <climits>

namespace {

// Keys each directive understands; anything else is a fault, so typos do not pass silently.
const QHash<QString, QSet<QString>>& Keys()
{
    // Built once, on the first call. Verbs missing from this table (seed, pace, messenger, clear,
    // user, at and the like) skip the key check in ApplyLine and read bare words instead.
    static const QHash<QString, QSet<QString>> s_keys = {
        {QStringLiteral("lobby"), {"name", "group", "host", "port", "max", "rooms", "perroom", "rated", "anticheat",
                                   "joinplaying", "gid", "url", "mode", "refuse", "lose"}},
        {QStringLiteral("player"), {"lobby", "name", "access", "clan", "clanname", "showclan", "ping", "rating", "wins",
                                    "losses", "incs", "streak", "state", "ip", "ctrl", "flag", "nation", "note", "muted",
                                    "gold", "hidden", "norank", "installed", "userid", "quiet", "since", "zone"}},
        {QStringLiteral("crowd"), {"lobby", "count", "rooms"}},
        {QStringLiteral("account"), {"name", "access", "clan", "clanname", "showclan", "rating", "wins", "losses",
                                     "incs", "streak", "flag", "nation", "note", "gold", "hidden", "norank", "muted", "zone"}},
        {QStringLiteral("room"), {"lobby", "number", "title", "description", "password", "max", "clanonly", "state",
                                  "anticheat", "rated", "members", "hostfails", "kicked"}},
        {QStringLiteral("news"), {"first", "headline", "body", "later"}},
        {QStringLiteral("friend"), {"name", "group", "presence", "access", "clan", "clanname", "flag", "nation", "note",
                                    "gold", "userid", "answers"}},
        {QStringLiteral("refuse"), {"user", "password", "code", "lost"}},
        {QStringLiteral("chatter"), {"lobby", "text"}},
        {QStringLiteral("self"), {"group"}},
    };
    return s_keys;
}

// A missing key gives the default. Any other value except "0" or "no" (in any case) is true, so
// "rated=yes", "rated=1" and even an empty "rated=" all turn the flag on.
bool Flag(const QMap<QString, QString>& values, const char* pKey, bool bDefault)
{
    const auto it = values.find(QLatin1String(pKey));
    if (it == values.end())
        return bDefault;
    return it.value() != QLatin1String("0") && it.value().compare(QLatin1String("no"), Qt::CaseInsensitive) != 0;
}

} // namespace

// A "0x" prefix is read as unsigned 64-bit hex and then reinterpreted as signed, so
// "0xFFFFFFFFFFFFFFFF" yields -1; anything else must be signed decimal. A bare "0x" fails because
// nothing is left to parse.
bool CScenario::ParseInt(const QString& sText, qint64& iValue)
{
    bool bOk = false;
    if (sText.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        iValue = qint64(sText.mid(2).toULongLong(&bOk, 16));
    else
        iValue = sText.toLongLong(&bOk, 10);
    return bOk;
}

// Checked by hand first because QByteArray::fromHex skips invalid characters instead of failing.
// An odd length or any non-hex digit rejects the whole string; an empty string succeeds with no
// bytes.
bool CScenario::ParseHex(const QString& sText, QByteArray& aBytes)
{
    if (sText.size() % 2 != 0)
        return false;
    for (const QChar c : sText)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    aBytes = QByteArray::fromHex(sText.toLatin1());
    return true;
}

// Strips only spaces, tabs and carriage returns. Apply splits on '\n' alone, so this also drops
// the '\r' left at the end of CRLF lines.
QString CScenario::Trimmed(QStringView sText)
{
    auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r'; };
    qsizetype iFrom = 0, iTo = sText.size();
    while (iFrom < iTo && blank(sText.at(iFrom)))
        ++iFrom;
    while (iTo > iFrom && blank(sText.at(iTo - 1)))
        --iTo;
    return sText.mid(iFrom, iTo - iFrom).toString();
}

// Returns the raw source text from token iToken up to any comment, so a command's tail keeps its
// spacing and quoting; an index out of range gives an empty string.
QString CScenario::SLine::TextFrom(int iToken) const
{
    if (iToken < 0 || iToken >= aTokenAt.size())
        return QString();
    // From the end of the word before: only blanks and tabs stand between.
    const qsizetype iFrom = iToken > 0 ? aTokenEnd.at(iToken - 1) : iVerbEnd;
    // iEnd is where the comment starts, or the line's length if it has none.
    const QString sText = Trimmed(QStringView(sLine).mid(iFrom, iEnd - iFrom));
    // Only a last token that began with a quote comes back unescaped without its quotes; a quoted
    // token followed by more words is returned as raw text, quotes included.
    if (iToken == aTokenAt.size() - 1 && aQuoted.value(iToken) && sText.startsWith(u'"'))
        return tokens.value(iToken);
    return sText;
}

// A single pass with two states, bInToken and bQuoted, that fills parallel lists: each token's
// text, its start, the index of the blank that ended it, and whether it began with a quote.
// Example: `lobby name="My Lobby" max=4` gives verb "lobby" and tokens `name=My Lobby` and
// `max=4`; the first token is not marked quoted, because it began with 'n'.
bool CScenario::Split(const QString& sLine, SLine& line, QString& sFault)
{
    line = SLine();
    line.sLine = sLine;
    line.iEnd = sLine.size();
    QStringList tokens;
    QList<qsizetype> aTokenAt, aTokenEnd;
    QList<bool> aQuoted;
    QString sToken;
    bool bInToken = false, bQuoted = false;
    for (qsizetype i = 0; i < sLine.size(); ++i) {
        const QChar c = sLine.at(i);
        // A token starts at the first character that is neither a blank nor '#' while outside a
        // token; an opening quote counts as a start.
        if (!bInToken && !bQuoted && c != u'#' && !c.isSpace()) {
            aTokenAt << i;
            aQuoted << (c == u'"');
        }
        if (bQuoted) {
            if (c == u'\\' && i + 1 < sLine.size()) {
                const QChar n = sLine.at(++i);
                sToken += n == u'n' ? QChar(u'\n') : n == u't' ? QChar(u'\t') : n;
            } else if (c == u'"') {
                bQuoted = false;
            } else {
                sToken += c;
            }
        } else if (c == u'"') {
            // A quote opens a token or continues the current one, so an empty "" still yields an
            // empty token.
            bQuoted = bInToken = true;
        } else if (c.isSpace()) {
            // The blank's index is recorded as the token's end; TextFrom starts the next token's
            // text from here.
            if (bInToken) {
                tokens << sToken;
                aTokenEnd << i;
            }
            sToken.clear();
            bInToken = false;
        } else if (c == u'#' && !bInToken) {
            line.iEnd = i;
            break;
        } else {
            sToken += c;
            bInToken = true;
        }
    }
    // A quote still open at the end of the line fails the whole line.
    if (bQuoted) {
        sFault = QStringLiteral("unterminated quote");
        return false;
    }
    if (bInToken) {
        tokens << sToken;
        aTokenEnd << sLine.size();
    }
    // A blank or comment-only line succeeds with an empty verb, and Apply skips it.
    if (tokens.isEmpty())
        return true;
    // The verb is taken off the front of every parallel list, so index k in tokens, aTokenAt,
    // aTokenEnd and aQuoted still refers to the same word.
    line.sVerb = tokens.takeFirst().toLower();
    line.iVerbEnd = aTokenEnd.takeFirst();
    aTokenAt.removeFirst();
    aQuoted.removeFirst();
    // sRest is the raw text after the first case-insensitive match of the verb, trimmed; "at"
    // reads its time and command from it.
    const qsizetype iVerb = sLine.indexOf(line.sVerb, 0, Qt::CaseInsensitive);
    line.sRest = Trimmed(QStringView(sLine).mid(iVerb + line.sVerb.size()));
    line.tokens = tokens;
    line.aTokenAt = aTokenAt;
    line.aTokenEnd = aTokenEnd;
    line.aQuoted = aQuoted;
    // Lowercase-letter keys only: `max=4` becomes values["max"]="4", `Max=4` stays a word, and
    // `a=b=c` gives key "a" with value "b=c". A repeated key overwrites the earlier one, so the
    // last one wins.
    for (const QString& s : std::as_const(tokens)) {
        const qsizetype iEq = s.indexOf(u'=');
        // A quoted word holding "=" arrives unquoted here; only bare identifiers count as keys.
        if (iEq > 0 && s.left(iEq).contains(QRegularExpression(QStringLiteral("^[a-z]+$"))))
            line.values.insert(s.left(iEq), s.mid(iEq + 1));
        else
            line.words << s;
    }
    return true;
}

// All or nothing: every line is applied to a copy. On the first failure pError, if given, gets
// "source:line: fault" with a 1-based line number, and the world is left untouched.
bool CScenario::Apply(CWorld& world, const QString& sText, const QString& sSource, QString* pError)
{
    CWorld copy = world;
    const QStringList lines = sText.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        SLine line;
        QString sFault;
        // A Split failure and an ApplyLine failure both fall through to the error report;
        // empty-verb lines never reach ApplyLine.
        if (Split(lines.at(i), line, sFault) && (line.sVerb.isEmpty() || ApplyLine(copy, line, sFault))) {
            // ApplyLine has just appended this line's timeline entry, so last() is that entry; the
            // source and line it gets here are what CheckTimeline quotes in its errors.
            if (line.sVerb == QLatin1String("at")) {
                copy.timeline.last().sSource = sSource;
                copy.timeline.last().iLine = int(i + 1);
            }
            continue;
        }
        if (pError)
            *pError = QStringLiteral("%1:%2: %3").arg(sSource, QString::number(i + 1), sFault);
        return false;
    }
    // Only reached when every line succeeded, so even "builtin" or "clear all" earlier in a
    // failing file leaves the caller's world as it was.
    world = copy;
    return true;
}

bool CScenario::ApplyLine(CWorld& world, const SLine& line, QString& sFault)
{
    const QMap<QString, QString>& v = line.values;
    const auto keys = Keys().constFind(line.sVerb);
    // For directives in the table, any unknown key or any bare word rejects the line before
    // anything is applied.
    if (keys != Keys().constEnd()) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!keys->contains(it.key())) {
                sFault = QStringLiteral("unknown key \"%1\" for %2").arg(it.key(), line.sVerb);
                return false;
            }
        }
        if (!line.words.isEmpty()) {
            sFault = QStringLiteral("\"%1\" is not a key=value pair").arg(line.words.first());
            return false;
        }
    }
    // A missing key sets the default and succeeds. Values from INT_MIN to UINT_MAX are accepted
    // and wrapped through quint32, so both "4294967295" and "0xFFFFFFFF" store -1.
    auto number = [&](const char* pKey, int iDefault, int& iOut) -> bool {
        const auto it = v.find(QLatin1String(pKey));
        if (it == v.end()) {
            iOut = iDefault;
            return true;
        }
        qint64 i = 0;
        if (!ParseInt(it.value(), i) || i < INT_MIN || i > qint64(UINT_MAX)) {
            sFault = QStringLiteral("%1 is not a number: \"%2\"").arg(QLatin1String(pKey), it.value());
            return false;
        }
        iOut = int(quint32(i));
        return true;
    };
    // Names and addresses must fit their record field whole: one cut to fit would name
    // somebody, or somewhere, else.
    auto fits = [&](const char* pKey, const QString& sText, std::size_t nField) {
        // The local 8-bit byte length must be strictly less than the field size, which leaves room
        // for a terminator: a 32-byte field takes at most 31 bytes. The fault shows nField-1 and
        // cuts the quoted text to 40 characters.
        if (std::size_t(sText.toLocal8Bit().size()) < nField)
            return true;
        sFault = QStringLiteral("%1 is longer than its field (%2 bytes): \"%3\"").arg(QLatin1String(pKey))
                     .arg(nField - 1).arg(sText.size() > 40 ? sText.left(40) + QStringLiteral("...") : sText);
        return false;
    };
    auto within = [&](const char* pKey, int iValue, int iMin, int iMax) {
        // Both ends of the range are inclusive.
        if (iValue >= iMin && iValue <= iMax)
            return true;
        sFault = QStringLiteral("%1 must be %2 to %3").arg(QLatin1String(pKey)).arg(iMin).arg(iMax);
        return false;
    };
    // A lobby with a limit holds no more players than it.
    auto holds = [&](const SLobby& lobby, qsizetype iMore) {
        // A max of 0 or less means no limit. Otherwise the current count plus iMore must fit: with
        // max 100 and 98 players, a crowd of 3 fails, since 98+3=101.
        if (lobby.iMaxPlayers <= 0 || lobby.players.size() + iMore <= lobby.iMaxPlayers)
            return true;
        sFault = QStringLiteral("lobby \"%1\" holds at most %2 players").arg(lobby.sName, QString::number(lobby.iMaxPlayers));
        return false;
    };
    // Default-constructed records, used only so sizeof can give each field's size.
    const LobbyDescriptor d{};
    const PlayerRecord rec{};
    const CIMPlayerInfo im{};
    // With no lobby= key this is the most recently declared lobby; with one it is looked up by
    // name. Either way a failure sets the fault and returns null.
    auto lobbyOf = [&]() -> SLobby* {
        const QString sName = v.value(QStringLiteral("lobby"));
        SLobby* pLobby = sName.isEmpty() ? (world.lobbies.isEmpty() ? nullptr : &world.lobbies.last())
                                         : world.FindLobby(sName);
        if (!pLobby)
            sFault = sName.isEmpty() ? QStringLiteral("no lobby declared yet")
                                     : QStringLiteral("no lobby named \"%1\"").arg(sName);
        return pLobby;
    };
    // Exactly one bare word, parsed by ParseInt, as in "seed 42"; key=value pairs do not count as
    // words.
    auto single = [&](qint64& iOut) -> bool {
        if (line.words.size() != 1 || !ParseInt(line.words.first(), iOut)) {
            sFault = QStringLiteral("%1 takes one number").arg(line.sVerb);
            return false;
        }
        return true;
    };

    const QString& sVerb = line.sVerb;
    qint64 i = 0;
    if (sVerb == QLatin1String("seed")) {
        if (!single(i))
            return false;
        // Only the low 32 bits of the seed are kept.
        world.uSeed = quint32(i);
    } else if (sVerb == QLatin1String("simulate")) {
        if (!single(i))
            return false;
        world.bSimulate = i != 0;
    } else if (sVerb == QLatin1String("pace") || sVerb == QLatin1String("logindelay")
               || sVerb == QLatin1String("launchdelay") || sVerb == QLatin1String("friendlimit")
               || sVerb == QLatin1String("messengerlose") || sVerb == QLatin1String("newsevery")) {
        // When single fails its fault is replaced by this range message.
        if (!single(i) || i < 0 || i > 3600000) {
            sFault = QStringLiteral("%1 takes one number from 0 to 3600000").arg(sVerb);
            return false;
        }
        (sVerb == QLatin1String("pace") ? world.iPace
         : sVerb == QLatin1String("logindelay") ? world.iLoginDelay
         : sVerb == QLatin1String("launchdelay") ? world.iLaunchDelay
         : sVerb == QLatin1String("messengerlose") ? world.iImLoseAfter
         : sVerb == QLatin1String("newsevery") ? world.iNewsEvery : world.iFriendLimit) = int(i);
        // The selected field has already been set, so the pace is clamped afterwards: "pace 0" or
        // "pace 50" ends as 100.
        if (sVerb == QLatin1String("pace") && world.iPace < 100)
            world.iPace = 100;
    } else if (sVerb == QLatin1String("messenger")) {
        // Exactly two words, a host and then a port from 0 to 65535; the host must fit the lobby
        // descriptor's host field.
        if (line.words.size() != 2 || !ParseInt(line.words.at(1), i) || i < 0 || i > 65535) {
            sFault = QStringLiteral("messenger takes a host and a port");
            return false;
        }
        if (!fits("messenger host", line.words.at(0), sizeof d.host))
            return false;
        world.sImHost = line.words.at(0);
        world.iImPort = int(i);
    } else if (sVerb == QLatin1String("builtin")) {
        // Replaces everything built so far in the copy, including earlier lines of this same text,
        // with the built-in world.
        world = CWorld::BuiltIn();
    } else if (sVerb == QLatin1String("self")) {
        world.sSelfGroup = v.value(QStringLiteral("group"));
        if (!fits("group", world.sSelfGroup, sizeof im.group))
            return false;
    } else if (sVerb == QLatin1String("clear")) {
        // A missing word reads as empty and falls through to the fault below; "all" resets every
        // setting to its default, seed and pace included.
        const QString sWhat = line.words.value(0);
        if (sWhat == QLatin1String("lobbies"))
            world.lobbies.clear();
        else if (sWhat == QLatin1String("news"))
            world.news.clear();
        else if (sWhat == QLatin1String("friends"))
            world.friends.clear();
        else if (sWhat == QLatin1String("refusals"))
            world.refusals.clear();
        else if (sWhat == QLatin1String("all"))
            world = CWorld();
        else {
            sFault = QStringLiteral("clear takes lobbies, news, friends, refusals or all");
            return false;
        }
    } else if (sVerb == QLatin1String("lobby")) {
        // Only the name is required; every other setting has a default.
        SLobby lobby;
        lobby.sName = v.value(QStringLiteral("name"));
        lobby.sGroup = v.value(QStringLiteral("group"));
        if (lobby.sName.isEmpty()) {
            sFault = QStringLiteral("a lobby needs a name");
            return false;
        }
        // Lobby names must be unique, since lobby= keys and CheckTimeline look lobbies up by name.
        if (world.FindLobby(lobby.sName)) {
            sFault = QStringLiteral("lobby \"%1\" declared twice").arg(lobby.sName);
            return false;
        }
        // Without host= the lobby keeps SLobby's own default host.
        lobby.sHost = v.value(QStringLiteral("host"), lobby.sHost);
        // The default port counts up from 14610 in declaration order: with two lobbies already
        // declared, the third gets 14612 unless port= is given.
        lobby.iPort = 14610 + int(world.lobbies.size());
        if (!number("port", lobby.iPort, lobby.iPort) || !number("max", 100, lobby.iMaxPlayers)
            || !number("rooms", 20, lobby.iGameRooms) || !number("perroom", 4, lobby.iPlayersPerRoom)
            || !number("mode", 0, lobby.iMode) || !number("refuse", 0, lobby.iRefuse)
            || !number("lose", 0, lobby.iLoseAfter))
            return false;
        // Checked after parsing, because number() only rejects text that is not a number. A max of
        // 0 is allowed and means no limit in holds.
        if (lobby.iGameRooms < 0 || lobby.iGameRooms > 500 || lobby.iPlayersPerRoom < 1
            || lobby.iPlayersPerRoom > 8 || lobby.iMaxPlayers < 0) {
            sFault = QStringLiteral("rooms must be 0 to 500, perroom 1 to 8, max not negative");
            return false;
        }
        lobby.bRated = Flag(v, "rated", false);
        lobby.bAntiCheat = Flag(v, "anticheat", false);
        lobby.bJoinWhilePlaying = Flag(v, "joinplaying", false);
        lobby.sGid = v.value(QStringLiteral("gid"), QStringLiteral("demogame"));
        lobby.sUrl = v.value(QStringLiteral("url"));
        // Every string is checked against its LobbyDescriptor field before the lobby is added.
        if (!fits("name", lobby.sName, sizeof d.name) || !fits("group", lobby.sGroup, sizeof d.group)
            || !fits("host", lobby.sHost, sizeof d.host) || !fits("gid", lobby.sGid, sizeof d.GID)
            || !fits("url", lobby.sUrl, sizeof d.gameUrl))
            return false;
        // The new lobby becomes the default for later player, crowd and room lines that have no
        // lobby= key.
        world.lobbies << lobby;
    } else if (sVerb == QLatin1String("player") || sVerb == QLatin1String("account")) {
        const bool bAccount = sVerb == QLatin1String("account");
        SLobby* pLobby = bAccount ? nullptr : lobbyOf();
        SLobby none;
        if (!bAccount && !pLobby)
            return false;
        if (bAccount)
            pLobby = &none;
        SPlayer p;
        int iSince = 0;
        p.sName = v.value(QStringLiteral("name"));
        if (p.sName.isEmpty()) {
            sFault = QStringLiteral("a player needs a name");
            return false;
        }
        p.sClanTag = v.value(QStringLiteral("clan"));
        p.sClanName = v.value(QStringLiteral("clanname"));
        // The default address comes from the lobby's current size: with 249 players already there,
        // 249/200=1 and 249%200+10=59 give 10.0.1.59.
        p.sIp = v.value(QStringLiteral("ip"), QStringLiteral("10.0.%1.%2").arg(pLobby->players.size() / 200)
                                                  .arg(pLobby->players.size() % 200 + 10));
        p.sCtrlText = v.value(QStringLiteral("ctrl"));
        p.sFlag = v.value(QStringLiteral("flag"));
        p.sNation = v.value(QStringLiteral("nation"));
        p.sNote = v.value(QStringLiteral("note"));
        p.bShowClan = Flag(v, "showclan", true);
        p.bMuted = Flag(v, "muted", false);
        p.bGold = Flag(v, "gold", false);
        p.bHidden = Flag(v, "hidden", false);
        p.bNoRank = Flag(v, "norank", false);
        p.bInstalled = Flag(v, "installed", true);
        // quiet=1 gives a player that is not simulated.
        p.bSimulated = !Flag(v, "quiet", false);
        if (!number("access", 0, p.iAccess) || !number("ping", 60, p.iPing) || !number("rating", 1500, p.iRating)
            || !number("wins", 0, p.iWins) || !number("losses", 0, p.iLosses) || !number("incs", 0, p.iIncs)
            || !number("streak", 0, p.iStreak) || !number("state", 0, p.iState)
            || !number("userid", 1000 + int(pLobby->players.size()), p.iUserId) || !number("zone", 0, p.iZone)
            || !number("since", 0, iSince))
            return false;
        // The zone is in minutes east of UTC.
        if (p.iZone < -720 || p.iZone > 840) {
            sFault = QStringLiteral("zone must be -720 to 840 (minutes east of UTC)");
            return false;
        }
        if (iSince > 0) {
            sFault = QStringLiteral("since must be 0 or less (seconds before the service starts)");
            return false;
        }
        // since is in seconds and stored in milliseconds as an offset before the start: since=-90
        // gives -90000.
        p.iStateStart = qint64(iSince) * 1000;
        if (!fits("name", p.sName, sizeof rec.name) || !fits("clan", p.sClanTag, sizeof rec.clanTag)
            || !within("state", p.iState, 0, 1))
            return false;
        // A crowd made before gives way: the name is the one written.
        CCrowd::MakeWay(world, p.sName);
        // Names are compared case-insensitively, so "Bob" and "bob" clash in the same lobby.
        for (const SPlayer& other : std::as_const(pLobby->players)) {
            if (other.sName.compare(p.sName, Qt::CaseInsensitive) == 0) {
                sFault = QStringLiteral("player \"%1\" is in lobby \"%2\" twice").arg(p.sName, pLobby->sName);
                return false;
            }
        }
        // Accounts go to their own list: never simulated, no lobby id, no capacity check and no
        // AddUser.
        if (bAccount) {
            p.bSimulated = false;
            world.accounts << p;
            return true;
        }
        // The capacity check comes after every field check, so a bad field is reported ahead of a
        // full lobby.
        if (!holds(*pLobby, 1))
            return false;
        // Lobby ids come from the lobby's counter and are separate from the userid.
        p.iId = pLobby->iNextId++;
        pLobby->players << p;
        world.AddUser(p.sName);
    } else if (sVerb == QLatin1String("crowd")) {
        SLobby* pLobby = lobbyOf();
        int iCount = 0, iRooms = 0;
        // count defaults to 10 and rooms to 0; count must be 0 to 20000 and must also fit the
        // lobby's limit.
        if (!pLobby || !number("count", 10, iCount) || !number("rooms", 0, iRooms))
            return false;
        if (!within("count", iCount, 0, 20000) || !holds(*pLobby, iCount))
            return false;
        CCrowd::Fill(world, *pLobby, iCount);
        CCrowd::Rooms(world, *pLobby, iRooms);
    } else if (sVerb == QLatin1String("chatter")) {
        // With lobby= the line goes to that lobby only; without it, to every lobby declared so
        // far, and lobbies declared later do not get it.
        SLobby* pLobby = v.contains(QStringLiteral("lobby")) ? lobbyOf() : nullptr;
        if (v.contains(QStringLiteral("lobby")) && !pLobby)
            return false;
        const QString sText = v.value(QStringLiteral("text"));
        if (sText.isEmpty()) {
            sFault = QStringLiteral("chatter needs a text");
            return false;
        }
        if (pLobby)
            pLobby->chatter << sText;
        else
            for (SLobby& lobby : world.lobbies)
                lobby.chatter << sText;
    } else if (sVerb == QLatin1String("room")) {
        SLobby* pLobby = lobbyOf();
        if (!pLobby)
            return false;
        SRoom room;
        // The -1 default makes number= required in effect, since -1 fails the range check below.
        if (!number("number", -1, room.iNumber) || !number("max", pLobby->iPlayersPerRoom, room.iMaxPlayers)
            || !number("state", 0, room.iState))
            return false;
        // With rooms=20 the valid numbers are 0 to 19; a lobby with rooms=0 can take no room lines
        // at all.
        if (room.iNumber < 0 || room.iNumber >= pLobby->iGameRooms) {
            sFault = QStringLiteral("room number must be 0 to %1").arg(pLobby->iGameRooms - 1);
            return false;
        }
        if (pLobby->rooms.contains(room.iNumber)) {
            sFault = QStringLiteral("room %1 is in lobby \"%2\" twice").arg(room.iNumber).arg(pLobby->sName);
            return false;
        }
        // max defaults to the lobby's per-room limit and may not exceed it.
        if (!within("max", room.iMaxPlayers, 1, pLobby->iPlayersPerRoom) || !within("state", room.iState, 0, 1))
            return false;
        room.sTitle = v.value(QStringLiteral("title"));
        room.sDescription = v.value(QStringLiteral("description"));
        room.sPassword = v.value(QStringLiteral("password"));
        room.bClanOnly = Flag(v, "clanonly", false);
        // anticheat and rated default to the lobby's own settings.
        room.bAntiCheat = Flag(v, "anticheat", pLobby->bAntiCheat);
        room.bRated = Flag(v, "rated", pLobby->bRated);
        room.bHostFails = Flag(v, "hostfails", false);
        // Kicked names are stored as written and not matched against the lobby's players.
        room.kicked = v.value(QStringLiteral("kicked")).split(u',', Qt::SkipEmptyParts);
        // Members are given by name and stored as lobby ids, host first; empty entries as in
        // "a,,b" are skipped.
        const QStringList names = v.value(QStringLiteral("members")).split(u',', Qt::SkipEmptyParts);
        if (names.isEmpty()) {
            sFault = QStringLiteral("a room needs members (host first)");
            return false;
        }
        for (const QString& sName : names) {
            int iId = -1;
            // Names resolve to lobby ids case-insensitively; player lines already reject duplicate
            // names, so a name matches at most one player.
            for (const SPlayer& p : std::as_const(pLobby->players))
                if (p.sName.compare(sName, Qt::CaseInsensitive) == 0)
                    iId = p.iId;
            if (iId < 0) {
                sFault = QStringLiteral("no player \"%1\" in lobby \"%2\"").arg(sName, pLobby->sName);
                return false;
            }
            if (room.members.contains(iId)) {
                sFault = QStringLiteral("\"%1\" is a member of room %2 twice").arg(sName, QString::number(room.iNumber));
                return false;
            }
            room.members << iId;
        }
        // Compared only after every name resolved, so an unknown name is reported before an
        // overfull room.
        if (room.members.size() > room.iMaxPlayers) {
            sFault = QStringLiteral("room %1 has more members than its max of %2").arg(room.iNumber)
                         .arg(room.iMaxPlayers);
            return false;
        }
        // Rooms are keyed by number, and the duplicate check above keeps each number to one room.
        pLobby->rooms.insert(room.iNumber, room);
    } else if (sVerb == QLatin1String("news")) {
        // Fields go into SNews in order: first, headline, body, then the later flag. None are
        // checked, and empty ones are allowed.
        world.news << SNews{v.value(QStringLiteral("first")), v.value(QStringLiteral("headline")),
                            v.value(QStringLiteral("body")), Flag(v, "later", false)};
    } else if (sVerb == QLatin1String("friend")) {
        SFriend f;
        f.sName = v.value(QStringLiteral("name"));
        if (f.sName.isEmpty()) {
            sFault = QStringLiteral("a friend needs a name");
            return false;
        }
        f.sGroup = v.value(QStringLiteral("group"), f.sGroup);
        f.sClanTag = v.value(QStringLiteral("clan"));
        f.sClanName = v.value(QStringLiteral("clanname"));
        f.sFlag = v.value(QStringLiteral("flag"));
        f.sNation = v.value(QStringLiteral("nation"));
        f.sNote = v.value(QStringLiteral("note"));
        f.bGold = Flag(v, "gold", false);
        f.bAnswers = Flag(v, "answers", true);
        // userid defaults to 5000 plus the number of friends so far; presence must be 0 to 3, and
        // strings must fit their CIMPlayerInfo fields.
        if (!number("presence", 0, f.iPresence) || !number("access", 0, f.iAccess)
            || !number("userid", 5000 + int(world.friends.size()), f.iUserId) || !within("presence", f.iPresence, 0, 3)
            || !fits("name", f.sName, sizeof im.name) || !fits("group", f.sGroup, sizeof im.group)
            || !fits("clan", f.sClanTag, sizeof im.clanTag))
            return false;
        // Friend names must be unique case-insensitively across the whole world, not per lobby.
        for (const SFriend& other : std::as_const(world.friends)) {
            if (other.sName.compare(f.sName, Qt::CaseInsensitive) == 0) {
                sFault = QStringLiteral("friend \"%1\" declared twice").arg(f.sName);
                return false;
            }
        }
        CCrowd::MakeWay(world, f.sName);
        world.friends << f;
        world.AddUser(f.sName);
    } else if (sVerb == QLatin1String("user")) {
        // Names are bare words. Since "user" has no key table, key=value tokens are ignored rather
        // than rejected, so "user a=b" fails here for lacking words.
        if (line.words.isEmpty()) {
            sFault = QStringLiteral("user takes one or more names");
            return false;
        }
        // Every name is checked before any is added, so one long name adds none of them.
        for (const QString& s : line.words)
            if (!fits("user", s, sizeof rec.name))
                return false;
        for (const QString& s : line.words) {
            CCrowd::MakeWay(world, s);
            world.AddUser(s);
        }
    } else if (sVerb == QLatin1String("refuse")) {
        // Needs a user or a password to match on, and either a nonzero code or lost=1.
        SRefusal r;
        r.sUser = v.value(QStringLiteral("user"));
        r.sPassword = v.value(QStringLiteral("password"));
        r.bLost = Flag(v, "lost", false);
        if (r.sUser.isEmpty() && r.sPassword.isEmpty()) {
            sFault = QStringLiteral("refuse needs a user or a password");
            return false;
        }
        if (!number("code", 0, r.iCode))
            return false;
        if (r.iCode == 0 && !r.bLost) {
            sFault = QStringLiteral("refuse needs a code or lost=1");
            return false;
        }
        world.refusals << r;
    } else if (sVerb == QLatin1String("at")) {
        // Reads the raw sRest so the command keeps its quoting; only a space separates the time.
        // Example: "at 1500 say hello" gives iAt 1500 and the command "say hello".
        const qsizetype iSpace = line.sRest.indexOf(u' ');
        qint64 iAt = 0;
        if (iSpace <= 0 || !ParseInt(line.sRest.left(iSpace), iAt) || iAt < 0) {
            sFault = QStringLiteral("at takes a time in ms and a command");
            return false;
        }
        const QString sCommand = Trimmed(QStringView(line.sRest).mid(iSpace + 1));
        // Only the syntax is checked now; the players and lobbies the command names are checked by
        // CheckTimeline, since later lines may still declare them.
        if (!CCommandCheck::Check(sCommand, sFault))
            return false;
        STimed timed;
        timed.iAt = iAt;
        timed.sCommand = sCommand;
        world.timeline << timed;
    } else {
        sFault = QStringLiteral("unknown directive \"%1\"").arg(sVerb);
        return false;
    }
    return true;
}

// Only players in lobbies seed the known names and ids; accounts and friends do not count. Ids
// come only from this initial set, while names also grow with joins along the way.
bool CScenario::CheckTimeline(CWorld& world, QString* pError)
{
    // Who is there when the world loads; arrivals by earlier commands count from then on.
    QSet<QString> names;
    QSet<int> ids;
    for (const SLobby& lobby : std::as_const(world.lobbies)) {
        for (const SPlayer& p : lobby.players) {
            names.insert(p.sName.toLower());
            ids.insert(p.iId);
        }
    }
    QList<int> order;
    for (int i = 0; i < world.timeline.size(); ++i)
        order << i;
    // A stable sort, so commands with equal times run in file order.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return world.timeline.at(a).iAt < world.timeline.at(b).iAt; });
    for (int i : std::as_const(order)) {
        STimed& timed = world.timeline[i];
        CCommandCheck::SRefs refs;
        QString sFault;
        // The syntax is checked again on every call, even for entries already marked checked.
        if (!CCommandCheck::Check(timed.sCommand, sFault, &refs)) {
            if (pError)
                *pError = QStringLiteral("%1:%2: %3").arg(timed.sSource, QString::number(timed.iLine), sFault);
            return false;
        }
        // Entries marked on an earlier successful call skip the reference checks.
        if (!timed.bChecked) {
            for (const QString& sPlayer : std::as_const(refs.players)) {
                qint64 iId = 0;
                // A reference that parses as a number is taken as a lobby id, anything else as a
                // name matched case-insensitively: "1002" must be an initial id, "Bob" any known
                // name.
                if (ParseInt(sPlayer, iId) ? ids.contains(int(iId)) : names.contains(sPlayer.toLower()))
                    continue;
                if (pError)
                    *pError = QStringLiteral("%1:%2: no player \"%3\" in any lobby")
                                  .arg(timed.sSource, QString::number(timed.iLine), sPlayer);
                return false;
            }
            // A named lobby must exist in the world as it stands now.
            if (!refs.sLobby.isEmpty() && !world.FindLobby(refs.sLobby)) {
                if (pError)
                    *pError = QStringLiteral("%1:%2: no lobby named \"%3\"")
                                  .arg(timed.sSource, QString::number(timed.iLine), refs.sLobby);
                return false;
            }
        }
        // A join counts only after its own command, so an earlier command, or one at the same time
        // earlier in the file, cannot refer to the joiner. Joins from entries already checked
        // still count.
        if (!refs.sJoins.isEmpty())
            names.insert(refs.sJoins.toLower());
    }
    // Entries are marked only after the whole timeline passes; a failure leaves every flag as it
    // was.
    for (STimed& timed : world.timeline)
        timed.bChecked = true;
    return true;
}
