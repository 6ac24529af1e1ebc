/*
 * Checks a two-level command such as "lobby chat -1 0 hello" against a static table of shapes per
 * connection, without running it. The command is split twice, first into the connection and the
 * rest, then into the command, its words and its key=value pairs. A lobby join is checked by
 * feeding its words to the scenario's player-line reader on a scratch world. Every other command
 * has its words checked by kind and count, then its keys. The players, the joining player and the
 * lobby it names are gathered as it goes and handed out only when the whole command passes.
 */
#include "CCommandCheck.h"
#include "CScenario.h"
#include "CService.h"
#include <QHash>
#include <climits>

namespace {

// Words, in order: n number, N optional number, b 0 or 1, p player (name, id or "me"),
// P player or -1 (the server), s a word, S an optional word, r presence 0 to 3,
// t a text of one or more words (the rest of the line), k a leave kind 0 to 3, H optional bytes in hex.
// Keys: the same letters, and x for a word that must be given.
struct SShape {
    // One kind letter per word, in order. "" means the command takes no words.
    const char* pWords;
    // Maps each allowed key to its kind letter.
    QHash<QString, char> keys;
};

using CShapes = QHash<QString, SShape>;

const QHash<QString, CShapes>& Shapes()
{
    // A function-local static, built once on the first call and shared by every check after it.
    static const QHash<QString, CShapes> s_shapes = {
        {QStringLiteral("login"), {{"error", {"n", {}}}, {"event", {"n", {}}}}},
        {QStringLiteral("list"),
         {{"error", {"n", {}}}, {"event", {"n", {}}},
          {"news", {"", {{"first", 's'}, {"headline", 's'}, {"body", 's'}}}}, {"lobby", {"", {{"name", 'x'}}}}}},
        {QStringLiteral("lobby"),
         {{"error", {"n", {}}}, {"event", {"nN", {}}}, {"lobbyfield", {"nn", {}}}, {"gamefield", {"nnn", {}}},
          {"refresh", {"", {}}}, {"chat", {"Pnt", {}}}, {"join", {"", {}}},
          {"leave", {"p", {{"kind", 'k'}, {"by", 'P'}, {"minutes", 'n'}, {"reason", 's'}}}},
          {"field", {"pnn", {}}},
          {"muted", {"b", {{"player", 'p'}, {"by", 'P'}, {"seconds", 'n'}, {"reason", 's'}}}},
          {"silence", {"b", {}}},
          {"host", {"pn", {{"title", 's'}, {"description", 's'}, {"password", 's'}, {"max", 'n'}, {"clanonly", 'b'},
                           {"hostfails", 'b'}}}},
          {"enter", {"pn", {}}}, {"exit", {"p", {}}}, {"launch", {"n", {}}}}},
        {QStringLiteral("room"),
         {{"error", {"n", {}}}, {"event", {"n", {}}}, {"chat", {"Pnt", {}}}, {"rawchat", {"nnt", {}}},
          {"launch", {"nS", {}}}, {"kick", {"", {}}}, {"data", {"nH", {}}}}},
        {QStringLiteral("im"),
         {{"error", {"n", {}}}, {"event", {"nS", {}}}, {"message", {"st", {}}}, {"presence", {"sr", {}}},
          {"field", {"snn", {}}}, {"add", {"", {{"name", 'x'}, {"group", 's'}, {"presence", 'r'}}}},
          {"remove", {"s", {}}}}},
    };
    return s_shapes;
}

bool Number(const QString& sText, qint64 iMin, qint64 iMax)
{
    qint64 i = 0;
    // Both ends of the range count as inside it.
    return CScenario::ParseInt(sText, i) && i >= iMin && i <= iMax;
}

// One word or key value of the given kind; a player is noted for the load's check of the world.
bool Value(char cKind, const QString& sText, CCommandCheck::SRefs& refs)
{
    switch (cKind) {
    case 'n': case 'N':
        // The range covers both signed and unsigned 32-bit values: "-1" and "4294967295" pass,
        // "4294967296" fails.
        return Number(sText, INT_MIN, qint64(UINT_MAX));
    case 'b':
        return sText == QLatin1String("0") || sText == QLatin1String("1");
    case 'r': case 'k':
        return Number(sText, 0, 3);
    case 'p': case 'P':
        // Empty text is refused. For 'P', "-1" (the server) is accepted and not recorded as a
        // player.
        if (sText.isEmpty() || (cKind == 'P' && sText == QLatin1String("-1")))
            return !sText.isEmpty();
        // Names and ids other than "me" are gathered so the load can check them against the
        // world's players.
        if (sText != QLatin1String("me"))
            refs.players << sText;
        return true;
    case 'x':
        return !sText.isEmpty();
    case 'H': {
        // The bytes are parsed only to test the text; they are then dropped.
        QByteArray aBytes;
        return CScenario::ParseHex(sText, aBytes);
    }
    default:
        return true;    // a word or a text, empty ones too ("" is how an empty one is written)
    }
}

bool Optional(char cKind) { return cKind == 'N' || cKind == 'S' || cKind == 'H'; }

QString KindText(char cKind)
{
    switch (cKind) {
    case 'n': case 'N': return QStringLiteral("a number");
    case 'b': return QStringLiteral("0 or 1");
    case 'r': case 'k': return QStringLiteral("a number from 0 to 3");
    case 'p': return QStringLiteral("a player");
    case 'P': return QStringLiteral("a player or -1");
    case 't': return QStringLiteral("a text");
    case 'H': return QStringLiteral("bytes in hex");
    default: return QStringLiteral("a word");
    }
}

} // namespace

bool CCommandCheck::Check(const QString& sCommand, QString& sFault, SRefs* pRefs)
{
    SRefs refs;
    CScenario::SLine line, sub;
    // Split sets sFault itself when either split fails.
    if (!CScenario::Split(sCommand, line, sFault) || !CScenario::Split(line.sRest, sub, sFault))
        return false;
    const auto connection = Shapes().constFind(line.sVerb);
    if (connection == Shapes().constEnd()) {
        sFault = QStringLiteral("unknown connection \"%1\" (login, list, lobby, room or im)").arg(line.sVerb);
        return false;
    }
    const auto shape = connection->constFind(sub.sVerb);
    if (shape == connection->constEnd()) {
        sFault = QStringLiteral("unknown %1 command \"%2\"").arg(line.sVerb, sub.sVerb);
        return false;
    }
    // A name such as "lobby chat" that starts every fault below.
    const QString sName = line.sVerb + u' ' + sub.sVerb;
    if (line.sVerb == QLatin1String("lobby") && sub.sVerb == QLatin1String("join")) {
        // The arriving player is read as a scenario's player line would be.
        CWorld scratch;
        scratch.lobbies << SLobby();
        scratch.lobbies.first().sName = QStringLiteral("join");
        QString sLine = QStringLiteral("player");
        for (auto it = sub.values.begin(); it != sub.values.end(); ++it)
            sLine += QStringLiteral(" %1=%2").arg(it.key(), Quoted(it.value()));
        for (const QString& sWord : std::as_const(sub.words))
            sLine += u' ' + Quoted(sWord);
        QString sError;
        if (!CScenario::Apply(scratch, sLine, QString(), &sError)) {
            // Keeps only what follows the second colon of Apply's message, prefixed with the
            // command's name.
            sFault = QStringLiteral("%1: %2").arg(sName, sError.section(u':', 2).trimmed());
            return false;
        }
        refs.sJoins = sub.values.value(QStringLiteral("name"));
    } else {
        // Words: a text takes the rest, so its words may hold "=" too.
        const QByteArray aWords(shape->pWords);
        const bool bText = aWords.endsWith('t');
        // A shape ending in a text reads tokens, whose words may hold "=", while other shapes read
        // words, with their key=value pairs in values.
        const QStringList words = bText ? sub.tokens : sub.words;
        qsizetype iWord = 0;
        for (const char cKind : aWords) {
            // A text takes every word left. If none is left, the loop stops, and the count check
            // below fails because a text is required.
            if (cKind == 't') {
                if (iWord >= words.size())
                    break;
                iWord = words.size();
                continue;
            }
            // Running out at an optional word skips it, while running out at a required one stops
            // the loop. The count check below then reports the shortage.
            if (iWord >= words.size()) {
                if (Optional(cKind))
                    continue;
                break;
            }
            // The kinds are checked before the count, so a wrong word is reported even when words
            // are missing.
            if (!Value(cKind, words.at(iWord), refs)) {
                sFault = QStringLiteral("%1: \"%2\" is not %3").arg(sName, words.at(iWord), KindText(cKind));
                return false;
            }
            ++iWord;
        }
        qsizetype iNeeded = 0;
        for (const char cKind : aWords)
            iNeeded += Optional(cKind) ? 0 : 1;
        // Without a text, extra words fail too: "lobby refresh x" gives "lobby refresh takes no
        // words". With a text, extra words belong to the text.
        if (words.size() < iNeeded || (!bText && words.size() > qsizetype(aWords.size()))) {
            QStringList wanted;
            for (const char cKind : aWords)
                wanted << KindText(cKind) + (Optional(cKind) ? QStringLiteral(" (optional)") : QString());
            sFault = wanted.isEmpty() ? QStringLiteral("%1 takes no words").arg(sName)
                                      : QStringLiteral("%1 takes %2").arg(sName, wanted.join(QStringLiteral(", ")));
            return false;
        }
        // Shapes ending in a text skip the key checks, because their "=" words are part of the
        // text.
        if (!bText) {
            for (auto it = shape->keys.begin(); it != shape->keys.end(); ++it) {
                // An 'x' key must be present and not empty. "list lobby" without name= fails with
                // "list lobby needs name=".
                if (it.value() == 'x' && sub.values.value(it.key()).isEmpty()) {
                    sFault = QStringLiteral("%1 needs %2=").arg(sName, it.key());
                    return false;
                }
            }
            // Every key given must be one the shape lists, and its value must be of that key's
            // kind.
            for (auto it = sub.values.begin(); it != sub.values.end(); ++it) {
                const auto key = shape->keys.constFind(it.key());
                if (key == shape->keys.constEnd()) {
                    sFault = QStringLiteral("unknown key \"%1\" for %2").arg(it.key(), sName);
                    return false;
                }
                if (!Value(*key, it.value(), refs)) {
                    sFault = QStringLiteral("%1: %2 is not %3").arg(sName, it.key(), KindText(*key));
                    return false;
                }
            }
        }
        if (line.sVerb == QLatin1String("list") && sub.sVerb == QLatin1String("lobby"))
            refs.sLobby = sub.values.value(QStringLiteral("name"));
    }
    // The refs are handed out only on success, and pRefs may be null.
    if (pRefs)
        *pRefs = refs;
    return true;
}
