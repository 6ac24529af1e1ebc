/*
 * Runs the euchre table of one room on the lobby simulation's clock. The static entry points find
 * the room's lobby, check that its game is euchre, and pass the call to the dealer that
 * CLobbySim::Dealer keeps for that room. The table moves from Waiting (seats fill, one simulated
 * player per timer tick) to Starting (a countdown), then Playing (deal, tricks, scoring), and back
 * to Waiting when the game ends or a seated player leaves. Every delayed step is a m_sim.After
 * callback, and m_iEpoch and m_iFill let a newer state make older callbacks do nothing. Bodies of
 * outgoing messages are built with CBody.
 */
#include "CEuchreDealer.h"
#include "CCrowd.h"
#include "CLobbyConnection.h"
#include "CLobbySim.h"
#include "CPayload.h"
#include "CRoomConnection.h"
#include "CService.h"
#include "CardGameMessages.h"
#include <algorithm>
#include <utility>

namespace {

constexpr int kFillDelay = 700;         // between simulated players sitting down
constexpr int kCountdown = 10000;       // "Game is starting in 10 seconds"
constexpr int kThink = 900;             // a simulated player's card
constexpr int kTrickPause = 1500;       // the finished trick stays on the table
constexpr int kHandPause = 3000;        // between a hand's score and the next deal
constexpr int kGamePause = 4000;        // the final score stays on the table
constexpr int kWinningScore = 10;
constexpr int kHandSize = 5;
// Tried in this order for a newcomer's name; once all three are taken, they are tried again with
// 2, then 3, and so on appended.
const char* const s_robots[] = {"Robo_Rita", "Robo_Rex", "Robo_Rosa"};
const int s_faces[] = {9, 10, CARD_JACK, CARD_QUEEN, CARD_KING, CARD_ACE};

// Builds a message body: each Int goes into the payload as it comes, and each Str is written as
// its Latin-1 byte count followed by the bytes, with no terminator.
class CBody {
public:
    CBody& Int(int i) { m_payload.WriteInt(i); return *this; }
    CBody& Str(const QString& s)
    {
        const QByteArray a = s.toLatin1();
        m_payload.WriteInt(int32_t(a.size()));
        m_payload.WriteBytes(a.constData(), int32_t(a.size()));
        return *this;
    }
    // Copies the bytes written so far, so a CBody can be passed wherever a QByteArray body is
    // expected.
    operator QByteArray() const { return QByteArray(m_payload.Data(), m_payload.Length()); }
private:
    CPayload m_payload;
};

QString SuitName(int iSuit)
{
    switch (iSuit) {
    case CARD_HEARTS: return QStringLiteral("hearts");
    case CARD_DIAMONDS: return QStringLiteral("diamonds");
    case CARD_SPADES: return QStringLiteral("spades");
    default: return QStringLiteral("clubs");
    }
}

QString CardName(int iCode)
{
    static const char* const s_faceNames[] = {"", "ace", "2", "3", "4", "5", "6", "7", "8", "9", "10", "jack", "queen", "king"};
    const int iFace = CardFace(iCode);
    // A face outside 1 to 13 (a hidden card sent as 0, for one) reads "?" and does not index past
    // the table.
    return QStringLiteral("%1 of %2").arg(QLatin1String(iFace >= 1 && iFace <= 13 ? s_faceNames[iFace] : "?"),
                                          SuitName(CardSuit(iCode)));
}

// The other suit of the same colour, whose jack is the left bower when this suit is trump.
int SameColour(int iSuit)
{
    switch (iSuit) {
    case CARD_HEARTS: return CARD_DIAMONDS;
    case CARD_DIAMONDS: return CARD_HEARTS;
    case CARD_SPADES: return CARD_CLUBS;
    default: return CARD_SPADES;
    }
}

// Aces rank above the king (14 against 13), so a plain comparison of ranks orders the faces.
int Rank(int iCode)
{
    return CardFace(iCode) == CARD_ACE ? 14 : CardFace(iCode);
}

// How strong a card is in a trick led in iLed: the bowers over all trump, trump over the
// led suit, and a card of neither suit never wins.
int Strength(int iCode, int iLed, int iTrump)
{
    // The bands cannot overlap: the right bower is 100 and the left 99; other trumps are 80 plus
    // rank, at most 94; the led suit is 40 plus rank, at most 54; anything else is at most 14.
    // With hearts trump and spades led, the nine of hearts (89) beats the ace of spades (54).
    if (CardFace(iCode) == CARD_JACK && CardSuit(iCode) == iTrump)
        return 100;
    if (CardFace(iCode) == CARD_JACK && CardSuit(iCode) == SameColour(iTrump))
        return 99;
    const int iSuit = CEuchreDealer::EffectiveSuit(iCode, iTrump);
    if (iSuit == iTrump)
        return 80 + Rank(iCode);
    if (iSuit == iLed)
        return 40 + Rank(iCode);
    return Rank(iCode);
}

} // namespace

// The lobby's simulation owns the dealers of its rooms, so they go with it.
CEuchreDealer& CLobbySim::Dealer(int iGame)
{
    // Created on first use and kept in m_dealers, so every later call for this room reaches the
    // same table.
    std::shared_ptr<CEuchreDealer>& pDealer = m_dealers[iGame];
    if (!pDealer)
        pDealer = std::make_shared<CEuchreDealer>(*this, m_sLobby, iGame, m_world.uSeed ^ quint32(iGame * 7919 + 1));
    return *pDealer;
}

CEuchreDealer::CEuchreDealer(CLobbySim& sim, const QString& sLobby, int iGame, quint32 uSeed)
    : m_sim(sim), m_sLobby(sLobby), m_iGame(iGame), m_random(uSeed)
{
}

bool CEuchreDealer::Deals(const SLobby& lobby)
{
    return lobby.sGid.compare(QLatin1String("euchre"), Qt::CaseInsensitive) == 0;
}

void CEuchreDealer::RoomJoined(CRoomConnection& room, qint64 iAt)
{
    SLobby* pLobby = Service().World().FindLobby(room.LobbyName());
    // A room connection that is not current gets no table.
    CLobbySim* pSim = pLobby && Deals(*pLobby) && room.Current() ? Service().Sim(room.LobbyName()) : nullptr;
    if (pSim)
        pSim->Dealer(room.Game()).Joined(room, iAt);
}

void CEuchreDealer::DataIn(CRoomConnection& room, int iType, CPayload* pPayload)
{
    if (!pPayload || !room.Current())
        return;
    Service().Pump();
    SLobby* pLobby = Service().World().FindLobby(room.LobbyName());
    if (!pLobby || !Deals(*pLobby))
        return;
    const SPlayer* pUser = CLobbySim::FindPlayer(*pLobby, room.Me());
    CLobbySim* pSim = Service().Sim(room.LobbyName());
    // The message must hold at least the four bytes of its one int: the seat number for a seat
    // request, or the card code for a card.
    if (!pUser || !pSim || pPayload->Remaining() < 4)
        return;
    // Read from a copy: the payload is the caller's and is only looked at.
    CPayload body;
    body.WriteBytes(pPayload->ReadPosition(), pPayload->Remaining());
    const int iValue = body.ReadInt();
    CEuchreDealer& dealer = pSim->Dealer(room.Game());
    const qint64 iNow = Service().Now();
    // Players who have left the room lose their seats before the request is weighed, so a seat a
    // departed player held is free for this one.
    dealer.Tidy(iNow);
    if (iType == PLT_CARD_SEAT)
        dealer.TakeSeat(room.Me(), pUser->sName, iValue, iNow);
    else if (iType == PLT_CARD_GAME_USE_CARD)
        dealer.UseCard(room.Me(), iValue, iNow);
}

void CEuchreDealer::MemberLeft(const SLobby& lobby, int iGame, qint64 iAt)
{
    CLobbySim* pSim = Deals(lobby) ? Service().Sim(lobby.sName) : nullptr;
    if (pSim)
        pSim->Dealer(iGame).Tidy(iAt);
}

int CEuchreDealer::EffectiveSuit(int iCode, int iTrump)
{
    // The left bower changes suit: with hearts trump, the jack of diamonds follows hearts and no
    // longer counts as a diamond.
    if (CardFace(iCode) == CARD_JACK && CardSuit(iCode) == SameColour(iTrump))
        return iTrump;
    return CardSuit(iCode);
}

bool CEuchreDealer::MayPlay(const QList<int>& hand, int iCode, int iLedSuit, int iTrump)
{
    if (!hand.contains(iCode))
        return false;
    // A led suit of zero or below means the card leads, and any card in the hand may lead.
    if (iLedSuit <= 0 || EffectiveSuit(iCode, iTrump) == iLedSuit)
        return true;
    // Off suit is allowed only when no card in the hand follows the led suit, counted by effective
    // suit, so a left bower in hand does not force a player to follow its printed suit.
    return std::none_of(hand.begin(), hand.end(), [&](int c) { return EffectiveSuit(c, iTrump) == iLedSuit; });
}

int CEuchreDealer::TrickWinner(const int aCards[4], int iLeader, int iTrump)
{
    // The leader's card sets the led suit. A seat whose card is still zero is skipped, so the
    // winner so far of an unfinished trick can be asked for as well.
    const int iLed = EffectiveSuit(aCards[iLeader], iTrump);
    int iBest = iLeader;
    for (int i = 0; i < 4; ++i)
        if (aCards[i] && Strength(aCards[i], iLed, iTrump) > Strength(aCards[iBest], iLed, iTrump))
            iBest = i;
    return iBest;
}

SLobby* CEuchreDealer::Lobby() const
{
    return Service().World().FindLobby(m_sLobby);
}

QList<CRoomConnection*> CEuchreDealer::Rooms() const
{
    // Only the room's members hear the table: a connection whose user has left hears no more.
    const SLobby* pLobby = Lobby();
    const QList<int> members = pLobby ? pLobby->rooms.value(m_iGame).members : QList<int>();
    QList<CRoomConnection*> rooms = CLobbySim::RoomListeners(m_sLobby, m_iGame);
    // Connections are gathered by the simulation and then narrowed to the room's current members.
    rooms.removeIf([&members](const CRoomConnection* pRoom) { return !members.contains(pRoom->Me()); });
    return rooms;
}

int CEuchreDealer::SeatOf(int iPlayer) const
{
    for (int i = 0; i < 4; ++i)
        if (iPlayer >= 0 && m_aSeats[i].iPlayer == iPlayer)
            return i;
    return -1;
}

QString CEuchreDealer::TeamName(int iTeam) const
{
    // Team 0 is seats 0 and 2, and team 1 is seats 1 and 3, the partners opposite each other.
    return QStringLiteral("%1 and %2").arg(m_aSeats[iTeam].sName, m_aSeats[iTeam + 2].sName);
}

void CEuchreDealer::Later(qint64 iAt, void (CEuchreDealer::*pStep)(qint64))
{
    const int iEpoch = m_iEpoch;
    // The epoch is copied when the step is scheduled. Any epoch change before it fires (a
    // cancelled start, a new game, an ended game) makes the callback do nothing.
    m_sim.After(iAt, [this, iEpoch, pStep, iAt] {
        if (m_iEpoch == iEpoch)
            (this->*pStep)(iAt);
    });
}

void CEuchreDealer::Broadcast(qint64 iAt, int iType, const QByteArray& aBody)
{
    for (CRoomConnection* pRoom : Rooms())
        pRoom->SendGameData(iAt, iType, aBody);
}

void CEuchreDealer::Say(qint64 iAt, const QString& sText, int iOnlyTo)
{
    for (CRoomConnection* pRoom : Rooms())
        if (iOnlyTo == -2 || pRoom->Me() == iOnlyTo)
            pRoom->SendChatLine(iAt, -1, 0, sText);
}

void CEuchreDealer::Joined(CRoomConnection& room, qint64 iAt)
{
    // Seats of players already gone are freed first, so the newcomer does not see stale seats.
    Tidy(iAt);
    const SLobby* pLobby = Lobby();
    const SPlayer* pUser = pLobby ? CLobbySim::FindPlayer(*const_cast<SLobby*>(pLobby), room.Me()) : nullptr;
    room.SendGameData(iAt, PLT_GAME_PLAYER_NAME, CBody().Str(pUser ? pUser->sName : QString()));
    if (!m_sUntold.isEmpty())
        room.SendChatLine(iAt, -1, 0, std::exchange(m_sUntold, QString()));
    SendTable(&room, iAt);
}

void CEuchreDealer::SendTable(CRoomConnection* pRoom, qint64 iAt)
{
    // The waiting state and the seats are always sent, so a table that is not playing is fully
    // described by these messages alone.
    pRoom->SendGameData(iAt, PLT_CARD_STATE, CBody().Int(PLT_CARD_STATE_WAITING));
    for (int i = 0; i < 4; ++i)
        if (m_aSeats[i].Taken())
            pRoom->SendGameData(iAt, PLT_CARD_SEAT, CBody().Int(i).Str(m_aSeats[i].sName));
    if (m_ePhase != Playing)
        return;
    // Every seat again, with the hand for its own player only: no hidden card leaves here.
    pRoom->SendGameData(iAt, PLT_CARD_STATE, CBody().Int(PLT_CARD_STATE_PLAYING));
    const int iMySeat = SeatOf(pRoom->Me());
    for (int i = 0; i < 4; ++i) {
        const SSeat& seat = m_aSeats[i];
        CBody body;
        body.Int(i).Int(iMySeat).Str(seat.sName).Int(0).Int(int(seat.hand.size()));
        for (int iCode : seat.hand)
            body.Int(i == iMySeat ? iCode : 0);
        pRoom->SendGameData(iAt, PLT_CARD_SEAT, body);
    }
    for (int i = 0; i < 4; ++i)
        for (int n = 0; n < m_aScore[i % 2]; ++n)
            pRoom->SendGameData(iAt, PLT_CARD_GAME_POINT, CBody().Int(i));
    for (int i = 0; i < 4; ++i)
        if (m_aTrick[i])
            pRoom->SendGameData(iAt, PLT_CARD_GAME_USE_CARD, CBody().Int(i).Int(m_aTrick[i]));
    if (m_iTurn >= 0)
        pRoom->SendGameData(iAt, PLT_CARD_GAME_TURN, CBody().Int(m_iTurn));
}

void CEuchreDealer::Tidy(qint64 iAt)
{
    SLobby* pLobby = Lobby();
    const QList<int> members = pLobby && pLobby->rooms.contains(m_iGame) ? pLobby->rooms[m_iGame].members : QList<int>();
    QStringList gone;
    for (int i = 0; i < 4; ++i) {
        const SSeat& seat = m_aSeats[i];
        if (!seat.Taken() || members.contains(seat.iPlayer))
            continue;
        gone << seat.sName;
        // During play nobody is told of the free seat one by one, because EndGame below clears
        // every seat and sends the waiting state anyway.
        Unseat(i, m_ePhase != Playing, iAt);
    }
    if (gone.isEmpty())
        return;
    if (m_ePhase == Playing) {
        const QString sOver = QStringLiteral("%1 left the table; the game is over.").arg(gone.join(QStringLiteral(", ")));
        // With nobody left in the room, the next one to come in hears it.
        if (Rooms().isEmpty())
            m_sUntold = sOver;
        else
            Say(iAt, sOver);
        EndGame(iAt);
        return;
    }
    SeatFreed(iAt);
}

void CEuchreDealer::SeatFreed(qint64 iAt)
{
    CancelStart(iAt);
    ReleaseRobots(iAt);
    ScheduleFill(iAt);
}

void CEuchreDealer::CancelStart(qint64 iAt)
{
    if (m_ePhase != Starting)
        return;
    // Raising the epoch turns the pending countdown to StartGame into a no-op.
    ++m_iEpoch;
    m_ePhase = Waiting;
    Broadcast(iAt, PLT_CARD_GAME_START_CANCELLED, QByteArray());
}

void CEuchreDealer::ReleaseRobots(qint64 iAt)
{
    // While any seat holds a user the robots stay. Once no user sits, every taken seat is emptied,
    // and players who were brought in for a seat leave the lobby.
    if (std::any_of(std::begin(m_aSeats), std::end(m_aSeats), [](const SSeat& s) { return s.User(); }))
        return;
    for (int i = 0; i < 4; ++i)
        if (m_aSeats[i].Taken())
            Unseat(i, true, iAt);
}

void CEuchreDealer::TakeSeat(int iPlayer, const QString& sName, int iSeat, qint64 iAt)
{
    if (m_ePhase == Playing) {
        Say(iAt, QStringLiteral("The game is already under way."), iPlayer);
        return;
    }
    // A seat number outside 0 to 3 is ignored without a reply.
    if (iSeat < 0 || iSeat > 3)
        return;
    const int iOld = SeatOf(iPlayer);
    if (iOld == iSeat) {
        // His own seat again: he stands up.
        Unseat(iSeat, true, iAt);
        SeatFreed(iAt);
        return;
    }
    if (m_aSeats[iSeat].Taken()) {
        Say(iAt, QStringLiteral("%1 already sits there.").arg(m_aSeats[iSeat].sName), iPlayer);
        return;
    }
    if (iOld >= 0)
        Unseat(iOld, true, iAt);
    // The seat was reset to a default SSeat when it was last emptied, so bSimulated is false and
    // the player counts as a user.
    m_aSeats[iSeat].iPlayer = iPlayer;
    m_aSeats[iSeat].sName = sName;
    Broadcast(iAt, PLT_CARD_SEAT, CBody().Int(iSeat).Str(sName));
    ScheduleFill(iAt);
}

void CEuchreDealer::ScheduleFill(qint64 iAt)
{
    if (m_ePhase != Waiting)
        return;
    // Each call raises m_iFill, so only the timer scheduled last finds its own number and fills a
    // seat.
    const int iFill = ++m_iFill;
    m_sim.After(iAt + kFillDelay, [this, iFill, iAt] {
        if (m_iFill == iFill)
            FillSeats(iAt + kFillDelay);
    });
}

void CEuchreDealer::FillSeats(qint64 iAt)
{
    SLobby* pLobby = Lobby();
    if (!pLobby || !pLobby->rooms.contains(m_iGame) || m_ePhase != Waiting)
        return;
    // A table with no user seated is not filled: robots sit only to play alongside at least one
    // user.
    if (std::none_of(std::begin(m_aSeats), std::end(m_aSeats), [](const SSeat& s) { return s.User(); }))
        return;
    const auto free = std::find_if(std::begin(m_aSeats), std::end(m_aSeats), [](const SSeat& s) { return !s.Taken(); });
    if (free != std::end(m_aSeats)) {
        // One at a time, as people sit down; a seat nobody can take waits for the room to change.
        const int iSeat = int(free - std::begin(m_aSeats));
        if (!SeatNewcomer(*pLobby, iSeat, iAt))
            SeatMember(*pLobby, iSeat, iAt);
        if (std::any_of(std::begin(m_aSeats), std::end(m_aSeats), [](const SSeat& s) { return !s.Taken(); })) {
            ScheduleFill(iAt);
            return;
        }
    }
    // Reached either when every seat was already taken or when the seat just filled was the last
    // free one.
    m_ePhase = Starting;
    Broadcast(iAt, PLT_CARD_GAME_STARTING, QByteArray());
    Later(iAt + kCountdown, &CEuchreDealer::StartGame);
}

void CEuchreDealer::StartGame(qint64 iAt)
{
    if (m_ePhase != Starting)
        return;
    m_ePhase = Playing;
    // Raising the epoch here drops any callback left over from the waiting phase.
    ++m_iEpoch;
    SetPlaying(true, iAt);
    m_aScore[0] = m_aScore[1] = 0;
    // Deal moves the dealer one seat on before dealing, so the random pick here is the seat to the
    // right of the first dealer.
    m_iDealer = int(m_random() % 4);
    Say(iAt, QStringLiteral("The game begins: %1 against %2. First to %3 points wins.")
                 .arg(TeamName(0), TeamName(1), QString::number(kWinningScore)));
    Deal(iAt);
}

void CEuchreDealer::Deal(qint64 iAt)
{
    m_iDealer = (m_iDealer + 1) % 4;
    QList<int> deck;
    for (int iSuit = CARD_HEARTS; iSuit <= CARD_CLUBS; ++iSuit)
        for (int iFace : s_faces)
            deck << CardCode(iSuit, iFace);
    // m_random is seeded per room, so the same seed gives the same sequence of deals.
    std::shuffle(deck.begin(), deck.end(), m_random);
    for (int i = 0; i < 4; ++i) {
        // Hands start at the dealer's left. The first twenty cards of the shuffled deck are dealt,
        // and the twenty-first is turned up to set trump.
        const int iSeat = (m_iDealer + 1 + i) % 4;
        m_aSeats[iSeat].hand = deck.mid(i * kHandSize, kHandSize);
    }
    const int iTurnedUp = deck.at(4 * kHandSize);
    m_iTrump = CardSuit(iTurnedUp);
    // The first player from the dealer's left who holds three trumps makes it; else the dealer's side.
    m_iMakers = m_iDealer % 2;
    int iCaller = m_iDealer;
    // The loop ends with i equal to 4, the dealer himself, so he is asked last. The count uses
    // effective suits, so the left bower counts as a trump.
    for (int i = 1; i <= 4; ++i) {
        const int iSeat = (m_iDealer + i) % 4;
        const QList<int>& hand = m_aSeats[iSeat].hand;
        if (std::count_if(hand.begin(), hand.end(), [this](int c) { return EffectiveSuit(c, m_iTrump) == m_iTrump; }) >= 3) {
            m_iMakers = iSeat % 2;
            iCaller = iSeat;
            break;
        }
    }
    std::fill(std::begin(m_aTrick), std::end(m_aTrick), 0);
    m_aTricks[0] = m_aTricks[1] = 0;
    // No turn is set while the new table is sent; NextTurn below sets the first one.
    m_iTurn = -1;
    for (CRoomConnection* pRoom : Rooms())
        SendTable(pRoom, iAt);
    Say(iAt, QStringLiteral("%1 deals and turns up the %2. Trump: %3, made by %4 for %5.")
                 .arg(m_aSeats[m_iDealer].sName, CardName(iTurnedUp), SuitName(m_iTrump), m_aSeats[iCaller].sName,
                      TeamName(m_iMakers)));
    m_iLeader = (m_iDealer + 1) % 4;
    NextTurn(m_iLeader, iAt);
}

void CEuchreDealer::NextTurn(int iSeat, qint64 iAt)
{
    m_iTurn = iSeat;
    Broadcast(iAt, PLT_CARD_GAME_TURN, CBody().Int(iSeat));
    Await(iSeat, iAt);
}

void CEuchreDealer::Await(int iSeat, qint64 iAt)
{
    // Users get no timer; their card arrives through UseCard.
    if (m_aSeats[iSeat].bSimulated)
        m_sim.After(iAt + kThink, [this, iEpoch = m_iEpoch, iSeat, iAt] {
            // The callback plays only if no new game or table has begun and the turn is still this
            // seat's.
            if (m_iEpoch == iEpoch && m_iTurn == iSeat)
                Play(iSeat, ChooseCard(iSeat), iAt + kThink);
        });
}

int CEuchreDealer::ChooseCard(int iSeat) const
{
    const QList<int>& hand = m_aSeats[iSeat].hand;
    // The trick has a lead once the leader's slot holds a card; a zero there means this seat
    // leads.
    const int iLed = m_aTrick[m_iLeader] ? EffectiveSuit(m_aTrick[m_iLeader], m_iTrump) : 0;
    QList<int> legal;
    for (int iCode : hand)
        if (MayPlay(hand, iCode, iLed, m_iTrump))
            legal << iCode;
    // With -1 as the led suit no suit matches it, so a lead is ordered by trump first and rank
    // after, and the last card in the sorted list is the strongest.
    const int iLedNow = iLed ? iLed : -1;
    auto weaker = [&](int a, int b) { return Strength(a, iLedNow, m_iTrump) < Strength(b, iLedNow, m_iTrump); };
    std::sort(legal.begin(), legal.end(), weaker);
    if (!iLed)
        return legal.last();
    // The lowest card that takes the trick, unless the partner has it already; else the lowest.
    const int iWinner = TrickWinner(m_aTrick, m_iLeader, m_iTrump);
    if (iWinner % 2 != iSeat % 2)
        for (int iCode : legal)
            if (Strength(iCode, iLed, m_iTrump) > Strength(m_aTrick[iWinner], iLed, m_iTrump))
                return iCode;
    return legal.first();
}

void CEuchreDealer::UseCard(int iPlayer, int iCode, qint64 iAt)
{
    const int iSeat = SeatOf(iPlayer);
    QString sRefusal;
    if (m_ePhase != Playing || iSeat < 0)
        sRefusal = QStringLiteral("You have no cards in this game.");
    else if (m_iTurn != iSeat)
        sRefusal = QStringLiteral("It is not your turn.");
    else if (!m_aSeats[iSeat].hand.contains(iCode))
        sRefusal = QStringLiteral("You do not hold that card.");
    // Only a card that passed the first three checks may clear a trick on show, so a refused card
    // leaves the table as it is.
    if (sRefusal.isEmpty() && TrickTaken()) {
        // The trick's winner has the turn while his trick is on show; his lead clears it.
        EndTrick(iAt);
    }
    // Follow suit is checked after an early clear. If the trick has been cleared, the leader's
    // slot is empty and this card is a lead, which may be any card.
    if (sRefusal.isEmpty() && m_aTrick[m_iLeader]
        && !MayPlay(m_aSeats[iSeat].hand, iCode, EffectiveSuit(m_aTrick[m_iLeader], m_iTrump), m_iTrump))
        sRefusal = QStringLiteral("You must follow %1.").arg(SuitName(EffectiveSuit(m_aTrick[m_iLeader], m_iTrump)));
    if (!sRefusal.isEmpty()) {
        Say(iAt, sRefusal, iPlayer);
        return;
    }
    Play(iSeat, iCode, iAt);
}

bool CEuchreDealer::TrickTaken() const
{
    return std::count(std::begin(m_aTrick), std::end(m_aTrick), 0) == 0;
}

void CEuchreDealer::Play(int iSeat, int iCode, qint64 iAt)
{
    m_aSeats[iSeat].hand.removeOne(iCode);
    m_aTrick[iSeat] = iCode;
    Broadcast(iAt, PLT_CARD_GAME_USE_CARD, CBody().Int(iSeat).Int(iCode));
    // Until all four slots hold a card, the turn passes clockwise to the next seat.
    if (!TrickTaken()) {
        NextTurn((iSeat + 1) % 4, iAt);
        return;
    }
    const int iWinner = TrickWinner(m_aTrick, m_iLeader, m_iTrump);
    // Seats 0 and 2 add to team 0's tricks, and seats 1 and 3 to team 1's. The winner leads the
    // next trick.
    ++m_aTricks[iWinner % 2];
    m_iLeader = iWinner;
    // The messages have no "nobody's turn": the mark goes at once to whoever plays next,
    // not left on the last card's player while the trick and the hand's score are on show.
    m_iTurn = NextToPlay();
    Broadcast(iAt, PLT_CARD_GAME_TURN, CBody().Int(m_iTurn));
    Say(iAt, QStringLiteral("%1 takes the trick with the %2.").arg(m_aSeats[iWinner].sName, CardName(m_aTrick[iWinner])));
    // The pause belongs to this trick only: a lead that ended it early leaves nothing to end.
    const int iTricks = m_aTricks[0] + m_aTricks[1];
    m_sim.After(iAt + kTrickPause, [this, iEpoch = m_iEpoch, iTricks, iAt] {
        if (m_iEpoch == iEpoch && TrickTaken() && m_aTricks[0] + m_aTricks[1] == iTricks)
            EndTrick(iAt + kTrickPause);
    });
}

int CEuchreDealer::NextToPlay() const
{
    // In the middle of a hand, the trick's winner leads the next trick.
    if (m_aTricks[0] + m_aTricks[1] < kHandSize)
        return m_iLeader;
    int iTeam = 0;
    const int iPoints = HandPoints(&iTeam);
    // The game is won: nobody plays again, and the mark stays with the last trick's winner.
    if (m_aScore[iTeam] + iPoints >= kWinningScore)
        return m_iLeader;
    // The next hand is led from the left of the next dealer.
    return (m_iDealer + 2) % 4;
}

int CEuchreDealer::HandPoints(int* pTeam) const
{
    const int iMade = m_aTricks[m_iMakers];
    *pTeam = iMade >= 3 ? m_iMakers : 1 - m_iMakers;
    return iMade == kHandSize || iMade < 3 ? 2 : 1;
}

void CEuchreDealer::EndTrick(qint64 iAt)
{
    std::fill(std::begin(m_aTrick), std::end(m_aTrick), 0);
    // After the fifth trick the hand is scored instead of a new trick being opened.
    if (m_aTricks[0] + m_aTricks[1] >= kHandSize) {
        ScoreHand(iAt);
        return;
    }
    Broadcast(iAt, PLT_CARD_START_ROUND, QByteArray());
    // The leader was already marked as the one to play when the trick was taken in Play, so only a
    // simulated leader needs a timer here.
    Await(m_iLeader, iAt);
}

void CEuchreDealer::ScoreHand(qint64 iAt)
{
    const int iMade = m_aTricks[m_iMakers];
    int iTeam = 0;
    const int iPoints = HandPoints(&iTeam);
    m_aScore[iTeam] += iPoints;
    for (int n = 0; n < iPoints; ++n)
        for (int iSeat : {iTeam, iTeam + 2})
            Broadcast(iAt, PLT_CARD_GAME_POINT, CBody().Int(iSeat));
    const QString sHow = iMade == kHandSize ? QStringLiteral("take all five tricks")
                         : iMade >= 3       ? QStringLiteral("make their trump with %1 tricks").arg(iMade)
                         : iMade == 1       ? QStringLiteral("are euchred with 1 trick")
                         : iMade == 0       ? QStringLiteral("are euchred without a trick")
                                            : QStringLiteral("are euchred with %1 tricks").arg(iMade);
    Say(iAt, QStringLiteral("%1 %2: %3 %4 to %5. Score: %6 %7, %8 %9.")
                 .arg(TeamName(m_iMakers), sHow, QString::number(iPoints),
                      iPoints == 1 ? QStringLiteral("point") : QStringLiteral("points"), TeamName(iTeam),
                      TeamName(0), QString::number(m_aScore[0]), TeamName(1), QString::number(m_aScore[1])));
    if (m_aScore[iTeam] >= kWinningScore) {
        Say(iAt, QStringLiteral("%1 win the game, %2 to %3!")
                     .arg(TeamName(iTeam), QString::number(m_aScore[iTeam]), QString::number(m_aScore[1 - iTeam])));
        // Ending the game goes through Later, so a table changed during the pause drops the step.
        // The same holds for the next deal below.
        Later(iAt + kGamePause, &CEuchreDealer::EndGame);
        return;
    }
    Later(iAt + kHandPause, &CEuchreDealer::Deal);
}

void CEuchreDealer::EndGame(qint64 iAt)
{
    // Raising the epoch stops every pending play, trick pause and deal of the ended game.
    ++m_iEpoch;
    m_ePhase = Waiting;
    m_iTurn = -1;
    std::fill(std::begin(m_aTrick), std::end(m_aTrick), 0);
    for (int i = 0; i < 4; ++i)
        Unseat(i, false, iAt);
    m_aScore[0] = m_aScore[1] = 0;
    Broadcast(iAt, PLT_CARD_STATE, CBody().Int(PLT_CARD_STATE_WAITING));
    SetPlaying(false, iAt);
}

void CEuchreDealer::SetPlaying(bool bOn, qint64 iAt)
{
    SLobby* pLobby = Lobby();
    // The room's state changes only when it differs: 1 while playing, 0 while waiting.
    if (pLobby && pLobby->rooms.contains(m_iGame) && pLobby->rooms[m_iGame].iState != int(bOn))
        CLobbySim::SetRoomState(*pLobby, pLobby->rooms[m_iGame], bOn ? 1 : 0, iAt);
}

int CEuchreDealer::Enter(const QString& sName, qint64 iAt)
{
    SLobby* pLobby = Lobby();
    if (!pLobby || !pLobby->rooms.contains(m_iGame))
        return -1;
    const SRoom& room = pLobby->rooms[m_iGame];
    // Both limits count before the player is added: the room's own cap and, when the lobby has one
    // above zero, the lobby's.
    if (room.members.size() >= room.iMaxPlayers
        || (pLobby->iMaxPlayers > 0 && pLobby->Population() >= pLobby->iMaxPlayers))
        return -1;
    SPlayer player;
    player.sName = sName;
    player.iId = pLobby->iNextId++;
    // An unrated lobby gives him 0; a rated one keeps the SPlayer default rating.
    player.iRating = pLobby->bRated ? player.iRating : 0;
    player.iStateStart = iAt;
    // The table plays his cards; the lobby's simulation leaves him be.
    player.bSimulated = false;
    CLobbySim::AddPlayer(*pLobby, player, iAt);
    if (CLobbySim::JoinRoom(*pLobby, m_iGame, player.iId, iAt))
        return player.iId;
    // If he could not get into the room he is taken out of the lobby again, so a failed seat
    // leaves no stray player behind.
    CLobbySim::RemovePlayer(*pLobby, player.iId, 0, QString(), -1, 0, iAt, nullptr);
    return -1;
}

bool CEuchreDealer::SeatNewcomer(SLobby& lobby, int iSeat, qint64 iAt)
{
    QStringList taken;
    // Names are compared in lower case, so a name differing only in case from a seated one is
    // passed over.
    for (const SSeat& s : m_aSeats)
        taken << s.sName.toLower();
    // Nobody the room's host has kicked comes back under his name.
    for (const QString& sKicked : std::as_const(lobby.rooms[m_iGame].kicked))
        taken << sKicked.toLower();
    // The first name free at the table and in the lobby; numbered when all are taken.
    QString sName;
    for (int n = 1; sName.isEmpty(); ++n) {
        for (const char* pRobot : s_robots) {
            const QString sWanted = QLatin1String(pRobot) + (n > 1 ? QString::number(n) : QString());
            // A name counts as free only when UniqueName returns it unchanged, which means nobody
            // in the lobby holds it in any case.
            if (!taken.contains(sWanted.toLower()) && CCrowd::UniqueName(lobby, sWanted) == sWanted) {
                sName = sWanted;
                break;
            }
        }
    }
    const int iPlayer = Enter(sName, iAt);
    if (iPlayer < 0)
        return false;
    Sit(iSeat, iPlayer, sName, true, iAt);
    return true;
}

bool CEuchreDealer::SeatMember(SLobby& lobby, int iSeat, qint64 iAt)
{
    for (int iPlayer : std::as_const(lobby.rooms[m_iGame].members)) {
        const SPlayer* pPlayer = CLobbySim::FindPlayer(lobby, iPlayer);
        // Skipped are ids no longer in the lobby, players already seated, and users, who take
        // their own seats.
        if (!pPlayer || SeatOf(iPlayer) >= 0 || IsUser(iPlayer))
            continue;
        Sit(iSeat, iPlayer, pPlayer->sName, false, iAt);
        return true;
    }
    return false;
}

bool CEuchreDealer::IsUser(int iPlayer) const
{
    // A user's seat is his to take: the dealer seats nobody who has a connection of his own.
    const QList<CLobbyConnection*> users = CLobbySim::Listeners(m_sLobby);
    return std::any_of(users.begin(), users.end(), [iPlayer](const CLobbyConnection* p) { return p->LocalId() == iPlayer; });
}

void CEuchreDealer::Sit(int iSeat, int iPlayer, const QString& sName, bool bBrought, qint64 iAt)
{
    SSeat& seat = m_aSeats[iSeat];
    seat.iPlayer = iPlayer;
    seat.sName = sName;
    // Every seat the dealer fills itself is played by the dealer; bBrought separates newcomers who
    // leave the lobby with the seat from members who were already in the room.
    seat.bSimulated = true;
    seat.bBrought = bBrought;
    Broadcast(iAt, PLT_CARD_SEAT, CBody().Int(iSeat).Str(sName));
}

void CEuchreDealer::Unseat(int iSeat, bool bTell, qint64 iAt)
{
    // The seat is free before its player goes: the dealer hears of his leaving the room.
    const SSeat seat = std::exchange(m_aSeats[iSeat], SSeat());
    if (bTell && seat.Taken())
        Broadcast(iAt, PLT_CARD_SEAT_FREE, CBody().Int(iSeat));
    SLobby* pLobby = seat.bBrought ? Lobby() : nullptr;
    // Only a brought player still in the lobby is removed, so unseating one who has already left
    // does nothing more.
    if (pLobby && CLobbySim::FindPlayer(*pLobby, seat.iPlayer))
        CLobbySim::RemovePlayer(*pLobby, seat.iPlayer, 0, QString(), -1, 0, iAt, nullptr);
}
