#pragma once
// The simulated service's world: lobbies with their players and rooms, news,
// the messenger's friends and the login rules.
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

struct SPlayer {
    int iId = -1;
    QString sName;
    int iAccess = 0;            // 0 player, 1 moderator, 2 administrator, 3 owner
    QString sClanTag, sClanName;
    bool bShowClan = true;
    int iPing = 60, iRating = 1500, iWins = 0, iLosses = 0, iIncs = 0, iStreak = 0;
    int iState = 0;             // 0 idle, 1 playing, 2 away, 3 hosting
    QString sIp, sCtrlText, sFlag, sNation, sNote;
    bool bMuted = false, bGold = false, bHidden = false, bNoRank = false, bInstalled = true;
    int iUserId = 0;
    qint64 iStateStart = 0;     // service time (ms) at which the current state began; before 0 for the past
    int iZone = 0;              // the player's own clock: minutes east of UTC
    bool bLocal = false;
    bool bSimulated = true;     // chats and moves on its own
    bool bGenerated = false;    // one of a crowd: makes way for a name written later (CCrowd::MakeWay)
};

struct SRoom {
    int iNumber = 0;
    QString sTitle, sDescription, sPassword;
    int iMaxPlayers = 4;
    bool bClanOnly = false, bAntiCheat = false, bRated = false;
    int iState = 0;             // 0 waiting, 1 playing
    QList<int> members;         // player ids, host first
    QString sUserBuffer;
    QStringList kicked;         // names refused from now on
    QString sHostAddress;       // set once the host's game runs
    bool bHostFails = false;    // the host's game never starts
    bool bLaunching = false;
};

struct SLobby {
    QString sHost = QStringLiteral("127.0.0.1");
    int iPort = 14610;
    QString sName, sGroup;
    int iMaxPlayers = 100;
    bool bRated = false, bAntiCheat = false, bJoinWhilePlaying = false;
    int iGameRooms = 20, iPlayersPerRoom = 4;
    QString sGid, sUrl;
    int iMode = 0;
    int iRefuse = 0;            // error code given to everybody who joins; 0 none
    int iLoseAfter = 0;         // ms after joining that the connection is lost; 0 never
    bool bSilenced = false;
    QList<SPlayer> players;     // ids given when the lobby first opens
    QMap<int, SRoom> rooms;     // by room number
    QStringList chatter;        // lines the simulated players say
    int iNextId = 1;
    int Population() const { return int(players.size()); }
    // The game runs outside, started through the launch library: every mode but 1 (a plug-in in
    // the client), 2 (no game here) and 3 (a web game). Only then do rooms run the launch handshake.
    bool Launches() const { return iMode < 1 || iMode > 3; }
};

struct SNews {
    QString sFirst, sHeadline, sBody;
    bool bLater = false;        // comes while the list is open, not with it
};

struct SFriend {
    QString sName, sGroup = QStringLiteral("Friends");
    int iPresence = 0;          // 0 online, 1 away, 2 do not disturb, 3 offline
    int iAccess = 0;
    QString sClanTag, sClanName, sFlag, sNation, sNote;
    bool bGold = false;
    int iUserId = 0;
    bool bAnswers = true;       // answers private messages
};

// A refusal of the login: by user name, by password or both.
struct SRefusal {
    QString sUser, sPassword;
    int iCode = 0;
    bool bLost = false;         // connects, then the connection is lost
};

struct STimed {
    qint64 iAt = 0;
    QString sCommand;
    QString sSource;            // where it was written, for faults found when it runs
    int iLine = 0;
    bool bChecked = false;      // its players were looked up in the loaded world
};

struct CWorld {
    quint32 uSeed = 1;
    bool bSimulate = true;
    int iPace = 4000;           // mean ms between simulated actions in a lobby
    int iLoginDelay = 300;      // ms before the service answers a login
    int iLaunchDelay = 3000;    // ms the host's game takes to start
    QString sImHost = QStringLiteral("127.0.0.1");
    int iImPort = 14700;
    int iFriendLimit = 50;
    int iNewsEvery = 0;         // ms between the later news items; 0 never
    int iImLoseAfter = 0;       // ms after connecting that the messenger is lost; 0 never
    bool bFriendWroteFirst = false; // a friend wrote first this session: nobody does again
    QList<SLobby> lobbies;
    QList<SNews> news;
    QList<SFriend> friends;
    QList<SFriend> formerFriends;   // removed from the list; a later add (a move) brings the record back
    QString sSelfGroup;         // user's own record group in the messenger
    QList<SRefusal> refusals;
    QList<STimed> timeline;
    // Names that exist for the messenger's add friend: lower case to the name as written.
    QHash<QString, QString> userNames;
    void AddUser(const QString& sName) { userNames.insert(sName.toLower(), sName); }
    QList<SPlayer> accounts;    // what the service knows of a user who logs in; others are plain players

    static CWorld BuiltIn();
    SLobby* FindLobby(const QString& sName);
};
