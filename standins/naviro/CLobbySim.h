#pragma once
// The service side of one lobby: the rules that every change follows and the
// simulated players, who act on a seeded schedule. The same seed and the same
// clock give the same actions.
#include "CWorld.h"
#include <functional>
#include <map>
#include <memory>
#include <random>

class CEuchreDealer;
class CLobbyConnection;
class CRoomConnection;

class CLobbySim {
public:
    CLobbySim(const QString& sLobby, CWorld& world, qint64 iStart);
    const QString& Name() const { return m_sLobby; }
    void RunUntil(qint64 iNow);
    // Runs fire at the service time iAt (at the next pump after it).
    void After(qint64 iAt, std::function<void()> fire);
    // Somebody says hello to a newcomer; a member greets whoever enters a room.
    void Greet(qint64 iAt, CLobbyConnection& connection);
    void Welcome(qint64 iAt, CRoomConnection& room);
    // A room led by a simulated host starts its game: the handshake for the user's rooms.
    void Launch(SLobby& lobby, int iGame, qint64 iAt);
    // A user in the room was sent to its game and is not back yet; where the game is played
    // in the room, a user who is a member of it while it runs.
    static bool UserInGame(const SLobby& lobby, int iGame);
    // The euchre dealer of a room, made on first use (CEuchreDealer.cpp).
    CEuchreDealer& Dealer(int iGame);

    // The rules of the lobby, shared by the connections and the simulation.
    // A player named in a command: a name, an id, "me" (the user) or -1 (the server).
    // A word naming nobody in the lobby is refused with a fault.
    static bool Resolve(const QString& sLobby, const QString& sWord, int& iId, QString& sFault, int iMe = -1,
                        bool bServer = false);
    // The word names a player of another lobby the user has open: a command about him is that lobby's.
    static bool InOtherLobby(const QString& sLobby, const QString& sWord);
    static SPlayer* FindPlayer(SLobby& lobby, int iId);
    static SPlayer* FindPlayer(SLobby& lobby, const QString& sName);
    // The user's joined connections to the lobby (to every lobby for an empty name).
    static QList<CLobbyConnection*> Listeners(const QString& sLobby);
    static QList<CRoomConnection*> RoomListeners(const QString& sLobby, int iGame);
    static void AddPlayer(SLobby& lobby, const SPlayer& player, qint64 iAt);
    static void RemovePlayer(SLobby& lobby, int iId, int iKind, const QString& sReason, int iBy, int iMinutes,
                             qint64 iAt, CLobbyConnection* pExcept);
    static void RemoveFromRooms(SLobby& lobby, int iId, qint64 iAt);
    static bool JoinRoom(SLobby& lobby, int iGame, int iId, qint64 iAt);
    static void SetField(SLobby& lobby, SPlayer& player, unsigned uField, int iValue, qint64 iAt);
    static void Say(SLobby& lobby, const SPlayer& speaker, int iChannel, const QString& sText, qint64 iAt,
                    CLobbyConnection* pFrom);
    static void SayInRoom(SLobby& lobby, int iGame, int iSpeaker, int iChannel, const QString& sText, qint64 iAt);
    static void SetMuted(SLobby& lobby, SPlayer& target, bool bOn, const QString& sReason, int iSeconds, int iBy,
                         qint64 iAt);
    static void Silence(SLobby& lobby, bool bOn, qint64 iAt);
    static void SetRoomState(SLobby& lobby, SRoom& room, int iState, qint64 iAt);
    // The host's game is up: every member's room hears where to connect.
    static void HostRunning(SLobby& lobby, SRoom& room, const QString& sAddress, qint64 iAt);

private:
    void Step(qint64 iAt);
    SLobby* Lobby() const;
    quint32 Pick(quint32 uCount) { return uCount ? quint32(m_random() % uCount) : 0; }
    QList<SPlayer*> Idle(SLobby& lobby, bool bInRoom);

    QString m_sLobby;
    CWorld& m_world;
    std::mt19937 m_random;
    qint64 m_iNext;
    std::multimap<qint64, std::function<void()>> m_timers;
    int m_iSpareName = 0;
    std::map<int, std::shared_ptr<CEuchreDealer>> m_dealers;
};
