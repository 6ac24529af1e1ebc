#include "CCrowd.h"
#include <QSet>
#include <algorithm>
#include <random>

namespace {

const char* const s_first[] = {"Ravel", "Mira", "Tobin", "Quill", "Sable", "Orrin", "Juno", "Fenn", "Lark", "Bram",
                               "Ysolde", "Cato", "Dara", "Emrys", "Greta", "Hale", "Ines", "Kip", "Nola", "Pell"};
const char* const s_second[] = {"Fox", "Stone", "Ash", "Reed", "Vane", "Moss", "Crow", "Flint", "Brook", "Thorn"};
const char* const s_clans[][2] = {{"KV", "Kavo Veterans"}, {"RX", "Red Exiles"}, {"NT", "Night Tide"}};
const char* const s_flags[][2] = {{"us", "United States"}, {"de", "Germany"}, {"fr", "France"}, {"br", "Brazil"},
                                  {"jp", "Japan"}, {"ca", "Canada"}, {"se", "Sweden"}, {"au", "Australia"}};
// Minutes east of UTC of each flag's clock, in the order above.
const int s_zones[] = {-300, 60, 60, -180, 540, -300, 60, 600};
const char* const s_notes[] = {"", "", "Plays after dinner", "Looking for a team", "", "Tournament winner 2025"};

const int GRID = int(std::size(s_first) * std::size(s_second));

// The name at a place of the grid; past its end the grid comes again with 2, 3, ... after each name.
QString GridName(int iPlace)
{
    const int iIndex = iPlace % GRID, iRound = iPlace / GRID;
    QString sName = QLatin1String(s_first[iIndex % std::size(s_first)])
                    + QLatin1String(s_second[iIndex / std::size(s_first) % std::size(s_second)]);
    if (iRound > 0)
        sName += QString::number(iRound + 1);
    return sName;
}

} // namespace

QStringList CCrowd::NameKeys(const QString& sName)
{
    QStringList aKeys{sName.toLower()};
    const qsizetype iClose = sName.startsWith(u'[') ? sName.indexOf(u']') : -1;
    if (iClose > 0 && iClose + 1 < sName.size())
        aKeys << aKeys.first().mid(iClose + 1);
    return aKeys;
}

namespace {

// Every name somebody has on the service: players of every lobby, friends, accounts and
// the names only the messenger knows.
QSet<QString> TakenNames(const CWorld& world, const SLobby& lobby)
{
    QSet<QString> taken;
    auto take = [&taken](const QString& sName) {
        for (const QString& sKey : CCrowd::NameKeys(sName))
            taken.insert(sKey);
    };
    for (const SLobby& other : world.lobbies)
        for (const SPlayer& p : other.players)
            take(p.sName);
    for (const SPlayer& p : lobby.players)
        take(p.sName);
    for (const SFriend& f : world.friends)
        take(f.sName);
    for (const SFriend& f : world.formerFriends)
        take(f.sName);
    for (const SPlayer& p : world.accounts)
        take(p.sName);
    for (const QString& sName : world.userNames)
        take(sName);
    return taken;
}

bool Taken(const QSet<QString>& taken, const QString& sName)
{
    const QStringList aKeys = CCrowd::NameKeys(sName);
    return std::any_of(aKeys.begin(), aKeys.end(), [&taken](const QString& sKey) { return taken.contains(sKey); });
}

} // namespace

void CCrowd::MakeWay(CWorld& world, const QString& sName)
{
    const QStringList aKeys = NameKeys(sName);
    auto clashes = [&aKeys](const QString& sOther) {
        const QStringList aOther = NameKeys(sOther);
        return std::any_of(aOther.begin(), aOther.end(), [&aKeys](const QString& sKey) { return aKeys.contains(sKey); });
    };
    for (SLobby& lobby : world.lobbies) {
        for (SPlayer& p : lobby.players) {
            if (!p.bGenerated || !clashes(p.sName))
                continue;
            QSet<QString> taken = TakenNames(world, lobby);
            for (const QString& sKey : aKeys)
                taken.insert(sKey);
            const QString sOld = p.sName;
            for (int iPlace = 0; Taken(taken, p.sName); ++iPlace)
                p.sName = GridName(iPlace);
            if (!aKeys.contains(sOld.toLower()))
                world.userNames.remove(sOld.toLower());
            world.AddUser(p.sName);
        }
    }
}

QString CCrowd::UniqueName(const SLobby& lobby, const QString& sWanted)
{
    QSet<QString> taken;
    for (const SPlayer& other : lobby.players)
        taken.insert(other.sName.toLower());
    QString sName = sWanted;
    for (int i = 2; taken.contains(sName.toLower()); ++i)
        sName = sWanted + QString::number(i);
    return sName;
}

void CCrowd::Fill(CWorld& world, SLobby& lobby, int iCount)
{
    std::mt19937 random(world.uSeed * 7919u + quint32(qHash(lobby.sName, 0)));
    // Names on a service are unique: nobody in any lobby, no friend, no account has the
    // name in any case, as written or bare of a clan tag (CCrowd::NameKeys). A set keeps a
    // crowd of thousands quick.
    QSet<QString> taken = TakenNames(world, lobby);
    int iCursor = 0;
    lobby.players.reserve(lobby.players.size() + iCount);
    for (int i = 0; i < iCount; ++i) {
        SPlayer p;
        // A random name of the grid; once it is taken, the next free one of the grid, then
        // of the grid again with a number.
        p.sName = GridName(int(random() % quint32(GRID)));
        while (Taken(taken, p.sName))
            p.sName = GridName(iCursor++);
        taken.insert(p.sName.toLower());
        p.bGenerated = true;
        // Every access level, state and clan shows up in a crowd of ten or more.
        p.iAccess = i % 10 == 3 ? 1 : i % 10 == 6 ? 2 : i % 10 == 9 ? 3 : 0;
        p.iState = i % 5 == 4 ? 1 : 0;   // playing outside any room
        if (i % 3 == 1) {
            const auto& clan = s_clans[(i / 3) % std::size(s_clans)];
            p.sClanTag = QLatin1String(clan[0]);
            p.sClanName = QLatin1String(clan[1]);
            p.bShowClan = i % 7 != 1;
        }
        const quint32 uFlag = quint32(random() % std::size(s_flags));
        const auto& flag = s_flags[uFlag];
        p.iZone = s_zones[uFlag];
        p.sFlag = QLatin1String(flag[0]);
        p.sNation = QLatin1String(flag[1]);
        p.sNote = QLatin1String(s_notes[i % std::size(s_notes)]);
        p.iPing = 20 + int(random() % 400);
        p.iWins = int(random() % 300);
        p.iLosses = int(random() % 250);
        p.iIncs = int(random() % 12);
        p.iStreak = int(random() % 9) - 4;
        p.iRating = lobby.bRated ? 1200 + int(random() % 900) : 0;
        p.bGold = i % 4 == 2;
        p.bHidden = i == 8;
        p.bNoRank = i == 7;
        p.bMuted = i == 5;
        p.bInstalled = i % 11 != 10;
        p.sIp = QStringLiteral("10.%1.%2.%3").arg(qHash(lobby.sName, 0) % 200 + 1).arg(i / 200).arg(i % 200 + 10);
        p.iUserId = 10000 + int(random() % 89999);
        // Those playing have been at it for a while before the service started.
        if (p.iState == 1)
            p.iStateStart = -qint64(60 + qHash(p.sName, 0) % 3000) * 1000;
        p.iId = lobby.iNextId++;
        lobby.players << p;
        world.AddUser(p.sName);
    }
}

namespace {

const char* const s_titles[] = {"Casual game", "Newbies welcome", "Ranked only", "Quick match", "Late night session",
                                "Clan practice", "Tournament warm-up", "No quitters please"};
const char* const s_descriptions[] = {"Just for fun :)", "Be nice, explain the rules", "Good players only ;)",
                                      "One game then bed", "Voice chat on the clan server", "Best of three"};

} // namespace

QString CCrowd::RoomTitle(quint32 uPick)
{
    return QLatin1String(s_titles[uPick % std::size(s_titles)]);
}

QString CCrowd::RoomDescription(quint32 uPick)
{
    return QLatin1String(s_descriptions[uPick % std::size(s_descriptions)]);
}

void CCrowd::Rooms(CWorld& world, SLobby& lobby, int iCount)
{
    std::mt19937 random(world.uSeed * 104729u + quint32(qHash(lobby.sName, 0)));
    QSet<int> busy;
    for (const SRoom& room : std::as_const(lobby.rooms))
        for (int iId : room.members)
            busy.insert(iId);
    int iNumber = 0;
    qsizetype iNext = 0;
    for (int i = 0; i < iCount; ++i) {
        while (iNumber < lobby.iGameRooms && lobby.rooms.contains(iNumber))
            ++iNumber;
        if (iNumber >= lobby.iGameRooms)
            return;
        SRoom room;
        room.iNumber = iNumber;
        room.sTitle = RoomTitle(random());
        room.sDescription = RoomDescription(random());
        room.iMaxPlayers = lobby.iPlayersPerRoom;
        room.bRated = lobby.bRated;
        room.bAntiCheat = lobby.bAntiCheat;
        // One of each kind: with a password, clan only, already playing, full.
        if (i % 4 == 1)
            room.sPassword = QStringLiteral("secret");
        const int iWanted = i % 4 == 3 ? room.iMaxPlayers : 1 + int(random() % quint32(qMax(1, room.iMaxPlayers - 1)));
        // Players before the cursor are all in rooms or playing: each room takes the next free ones.
        for (; iNext < lobby.players.size() && room.members.size() < iWanted; ++iNext) {
            const SPlayer& p = lobby.players.at(iNext);
            if (busy.contains(p.iId) || p.iState == 1)
                continue;
            room.members << p.iId;
            busy.insert(p.iId);
        }
        if (room.members.isEmpty())
            return;
        if (i % 4 == 2) {
            for (const SPlayer& p : std::as_const(lobby.players))
                if (p.iId == room.members.first())
                    room.bClanOnly = !p.sClanTag.isEmpty();
        }
        if (i % 4 == 0 && room.members.size() > 1)
            room.iState = 1;
        lobby.rooms.insert(room.iNumber, room);
    }
}
