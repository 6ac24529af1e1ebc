#pragma once
// The euchre server of one room of a lobby whose game is euchre: seats, simulated
// players in the seats the users leave empty, a seeded deal sent to each player on
// his own, turns, tricks and points up to 10. It speaks the card table's messages
// (interfaces/CardGameMessages.h); what they cannot say goes to the room chat.
// Owned by the lobby's simulation, whose timers drive it.
#include <QByteArray>
#include <QList>
#include <QString>
#include <random>

class CLobbySim;
class CPayload;
class CRoomConnection;
struct SLobby;

class CEuchreDealer {
public:
    CEuchreDealer(CLobbySim& sim, const QString& sLobby, int iGame, quint32 uSeed);

    // A user is in the room now: he gets his name and the table as it stands.
    static void RoomJoined(CRoomConnection& room, qint64 iAt);
    // A game message from a user's table.
    static void DataIn(CRoomConnection& room, int iType, CPayload* pPayload);
    // A member has left the room (gone back to the lobby, kicked, or out of the lobby):
    // his seat is free at once, not when somebody next speaks to the table.
    static void MemberLeft(const SLobby& lobby, int iGame, qint64 iAt);
    static bool Deals(const SLobby& lobby);

    // Seat numbers 0 north, 1 east, 2 south, 3 west; partners sit opposite.
    // Whoever sits is a member of the room; he keeps his seat while he stays in it.
    struct SSeat {
        int iPlayer = -1;       // his id in the lobby; -1 for nobody
        QString sName;          // empty: the seat is free
        bool bSimulated = false;    // the dealer plays his cards
        bool bBrought = false;      // came into the lobby for the seat, and leaves it with the seat
        QList<int> hand;
        bool Taken() const { return !sName.isEmpty(); }
        bool User() const { return Taken() && !bSimulated; }
    };
    enum Phase { Waiting, Starting, Playing };

    Phase GetPhase() const { return m_ePhase; }
    const SSeat& Seat(int i) const { return m_aSeats[i]; }
    int Score(int iTeam) const { return m_aScore[iTeam]; }
    int Trump() const { return m_iTrump; }
    int Turn() const { return m_iTurn; }

    // Rules, shared with the tests: the suit a card follows (the left bower is trump's),
    // whether a card may be played from a hand, and the winner of a trick.
    static int EffectiveSuit(int iCode, int iTrump);
    static bool MayPlay(const QList<int>& hand, int iCode, int iLedSuit, int iTrump);
    static int TrickWinner(const int aCards[4], int iLeader, int iTrump);

private:
    void Joined(CRoomConnection& room, qint64 iAt);
    void TakeSeat(int iPlayer, const QString& sName, int iSeat, qint64 iAt);
    void UseCard(int iPlayer, int iCode, qint64 iAt);
    // One look for a player a moment from now, in place of any earlier one: a seat that
    // comes free is given once.
    void ScheduleFill(qint64 iAt);
    void FillSeats(qint64 iAt);
    // A simulated player comes into the lobby and the room and sits, while the room has space.
    bool SeatNewcomer(SLobby& lobby, int iSeat, qint64 iAt);
    // A member of the room who is no user and has no seat sits: when the room is full, the
    // table is played by those in it.
    bool SeatMember(SLobby& lobby, int iSeat, qint64 iAt);
    void Sit(int iSeat, int iPlayer, const QString& sName, bool bBrought, qint64 iAt);
    // The seat is free; a player brought in for it leaves the lobby.
    void Unseat(int iSeat, bool bTell, qint64 iAt);
    // A seat came free before the game: the start waits, and the table looks for a player.
    void SeatFreed(qint64 iAt);
    bool IsUser(int iPlayer) const;
    void StartGame(qint64 iAt);
    void Deal(qint64 iAt);
    void SendTable(CRoomConnection* pRoom, qint64 iAt);
    void NextTurn(int iSeat, qint64 iAt);
    // A simulated player in that seat plays after a moment's thought.
    void Await(int iSeat, qint64 iAt);
    // All four cards are on the table: the trick is taken and on show.
    bool TrickTaken() const;
    void Play(int iSeat, int iCode, qint64 iAt);
    // Who plays the next card once a trick is taken.
    int NextToPlay() const;
    // The points of the hand whose five tricks are taken, and the side that scores them.
    int HandPoints(int* pTeam) const;
    void EndTrick(qint64 iAt);
    void ScoreHand(qint64 iAt);
    void EndGame(qint64 iAt);
    int ChooseCard(int iSeat) const;
    // Users who left the room leave their seats; a game without them ends.
    void Tidy(qint64 iAt);
    void CancelStart(qint64 iAt);
    // Simulated players do not wait at a table no user sits at.
    void ReleaseRobots(qint64 iAt);
    // A simulated player who is to sit down comes into the room as a player of the lobby, so
    // that the room counts whom the table seats. Enter gives his id, or -1 when the room or
    // the lobby is full and he stays outside.
    int Enter(const QString& sName, qint64 iAt);
    // The room plays while the table does, and waits with it.
    void SetPlaying(bool bOn, qint64 iAt);

    void Later(qint64 iAt, void (CEuchreDealer::*pStep)(qint64));
    void Broadcast(qint64 iAt, int iType, const QByteArray& aBody);
    void Say(qint64 iAt, const QString& sText, int iOnlyTo = -2);
    int SeatOf(int iPlayer) const;
    QString TeamName(int iTeam) const;
    QList<CRoomConnection*> Rooms() const;
    SLobby* Lobby() const;

    CLobbySim& m_sim;
    QString m_sLobby;
    int m_iGame;
    std::mt19937 m_random;
    SSeat m_aSeats[4];
    Phase m_ePhase = Waiting;
    int m_iEpoch = 0;           // timers of an earlier game or table do nothing
    int m_iFill = 0;            // only the latest look for a player is made
    int m_iDealer = 3;
    int m_iTrump = 0;
    int m_iMakers = 0;          // team 0 north and south, 1 east and west
    int m_iLeader = 0;
    int m_iTurn = -1;
    int m_aTrick[4] = {};
    int m_aTricks[2] = {};
    int m_aScore[2] = {};
    QString m_sUntold;          // a game that ended with nobody in the room to hear it
};
