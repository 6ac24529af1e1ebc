// The embedded service's euchre dealer, against the card table itself: the table gets
// what the room connection delivers and sends what its buttons send, on the manual clock.
#include "CEuchre.h"
#include "CGameSeat.h"
#include "CPayload.h"
#include "CRecorder.h"
#include "NaviroControl.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>
#include <cstring>
#include <memory>

namespace {

// The seed decides every deal of the game.
QString World(int iSeed = 7)
{
    return QStringLiteral("simulate 0\n"
                          "logindelay 0\n"
                          "seed %1\n"
                          // Room for one to watch a game under way, beside Ann and the four at the table.
                          "lobby name=Parlor group=Cards gid=euchre mode=1 rooms=8 perroom=6 joinplaying=1\n"
                          "player name=Ann\n"
                          "room number=1 title=\"Ann's table\" members=Ann\n")
        .arg(iSeed);
}

LobbyDescriptor Lobby(const char* pName)
{
    LobbyDescriptor d;
    std::memset(&d, 0, sizeof d);
    FieldText::Write(d.name, QString::fromLatin1(pName));
    return d;
}

// The suit a card follows: the jack of trump's colour is trump.
int EffectiveSuit(int iCode, int iTrump)
{
    const int iSame[5] = {0, CARD_DIAMONDS, CARD_HEARTS, CARD_CLUBS, CARD_SPADES};
    if (CardFace(iCode) == CARD_JACK && CardSuit(iCode) == iSame[iTrump])
        return iTrump;
    return CardSuit(iCode);
}

int Strength(int iCode, int iLed, int iTrump)
{
    const int iRank = CardFace(iCode) == CARD_ACE ? 14 : CardFace(iCode);
    if (CardFace(iCode) == CARD_JACK && CardSuit(iCode) == iTrump)
        return 100;
    if (CardFace(iCode) == CARD_JACK && EffectiveSuit(iCode, iTrump) == iTrump)
        return 99;
    if (EffectiveSuit(iCode, iTrump) == iTrump)
        return 80 + iRank;
    return EffectiveSuit(iCode, iTrump) == iLed ? 40 + iRank : iRank;
}

QString ScoreText(const QList<int>& scores)
{
    QStringList texts;
    for (int i : scores)
        texts << QString::number(i);
    return texts.join(u' ');
}

int SuitOfName(const QString& s)
{
    return s == QLatin1String("hearts") ? CARD_HEARTS : s == QLatin1String("diamonds") ? CARD_DIAMONDS
           : s == QLatin1String("spades") ? CARD_SPADES : CARD_CLUBS;
}

// The game room as far as the card table needs one: messages in to the table, the
// table's messages out to the room connection, chat lines kept.
class CTableRoom : public IGameRoomGUI, public IGameHost {
public:
    CTableRoom()
    {
        m_pTable = std::make_unique<CEuchre>();
        m_pTable->Init(this);
    }
    void NetworkError(unsigned uCode) override { m_events << QStringLiteral("error %1").arg(uCode); }
    void NetworkEvent(unsigned uCode) override { m_events << QStringLiteral("event %1").arg(uCode); }
    void ChatMessage(int iPlayer, const ChatRecord* p) override
    {
        m_chat << QStringLiteral("%1: %2").arg(iPlayer).arg(FieldText::Read(p->text));
    }
    void Launch(const LaunchInfo*) override { m_events << QStringLiteral("launch"); }
    void* AntiCheatQuery(void* p) override { return p; }
    void GameDataIn(int iType, CPayload* pPayload) override
    {
        m_messages << qMakePair(iType, QByteArray(pPayload->Data(), pPayload->Length()));
        m_pTable->HandleData(iType, pPayload);
    }
    void Log(const char*) override {}
    void ShowMessage(const char* pszText) override { m_chat << QStringLiteral("table: ") + QString::fromLatin1(pszText); }
    void SendData(int32_t iType, CPayload* pPayload) override
    {
        if (m_pNetwork)
            m_pNetwork->SendData(iType, pPayload);
    }

    IGRNetwork* m_pNetwork = nullptr;
    std::unique_ptr<CEuchre> m_pTable;
    QStringList m_chat;
    QStringList m_events;
    QList<QPair<int, QByteArray>> m_messages;
};

} // namespace

class TestEuchreDealer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void seatsFillAndTheGameStarts_data();
    void seatsFillAndTheGameStarts();
    void seededGameToTenPoints();
    void handsScoreTheirTricks_data();
    void handsScoreTheirTricks();
    void illegalCardsAreRefused();
    void standingUpCancelsTheStart();
    void leavingGivesUpTheSeat_data();
    void leavingGivesUpTheSeat();
    void fullRoomSeatsItsMembers_data();
    void fullRoomSeatsItsMembers();
    void kickedPlayerLeavesTheTable();
    void watchingUserKeepsHisChoice();
    void otherLobbiesHaveNoDealer();

private:
    // One hand as the user's table showed it.
    struct SHand {
        int iMakers = -1;       // the side that made trump: 0 north and south, 1 east and west
        int aTricks[2] = {};    // tricks taken by each side
        int iPoints = 0;        // as the dealer's line on the hand gives them
        QString sScored;        // that line
        QList<int> before;      // the seats' scores as the hand was dealt
        QList<int> after;       // and as it was scored
    };
    // Deals the seed's game and plays it to its end as the user at south, checking each
    // trick's winner and where the turn mark goes; gives its hands and the line that names
    // the winners.
    void PlayGame(int iSeed, QList<SHand>* pHands, QString* pWon);
    void Load(int iSeed);
    void Open(const char* pLobby = "Parlor", int iGame = 1);
    void Step(int iMs)
    {
        NaviroControl::Advance(iMs);
        m_pLobby->Poll();
    }
    // Sits down at south and waits until the first hand is dealt.
    void SitAndStart();
    // Plays the user's turn: the cards in hand order until one is taken. Returns the refusals.
    QStringList PlayMyTurn();
    // The dealer waits for the user: the last turn or play it sent is the user's turn (seat 2),
    // and he has a card left to play.
    bool MyTurnNow() const
    {
        bool bHolds = false;
        for (int n = 0; n < m_pRoom->m_pTable->GetSeat(2)->GetCardCount(); ++n)
            bHolds = bHolds || m_pRoom->m_pTable->GetSeat(2)->GetCard(n);
        if (!bHolds)
            return false;
        for (qsizetype i = m_pRoom->m_messages.size() - 1; i >= 0; --i) {
            const auto& message = m_pRoom->m_messages.at(i);
            if (message.first == PLT_CARD_GAME_USE_CARD || message.first == PLT_CARD_STATE)
                return false;
            if (message.first == PLT_CARD_GAME_TURN)
                return message.second == QByteArray::fromHex("02000000");
        }
        return false;
    }
    CEuchre& Table() { return *m_pRoom->m_pTable; }
    // The members of a room as the user's lobby connection last heard them.
    QStringList RoomMembers(int iGame) const
    {
        const QStringList lists = m_log.filter(QRegularExpression(QStringLiteral("^(players|game) %1 ").arg(iGame)));
        QStringList names;
        if (lists.isEmpty())
            return names;
        for (const QString& sId : lists.last().section(u'[', 1).section(u']', 0, 0).split(u',', Qt::SkipEmptyParts))
            names << FieldText::Read(m_pGui->records.value(sId.toInt()).name);
        return names;
    }
    CGameSeat* South() { return Table().GetSeat(2); }
    // The names on the seat buttons, north to west, as the table shows them whole.
    QStringList SeatTexts()
    {
        QStringList texts;
        for (int i = 0; i < kCardSeats; ++i)
            texts << Table().GetSeatButton(i)->text().replace(QLatin1String("&&"), QLatin1String("&"));
        return texts;
    }
    // The seats the dealer named, or freed, since the message numbered iFrom.
    QList<int> SeatMessages(int iType, qsizetype iFrom) const
    {
        QList<int> seats;
        for (qsizetype i = iFrom; i < m_pRoom->m_messages.size(); ++i) {
            const auto& message = m_pRoom->m_messages.at(i);
            if (message.first != iType)
                continue;
            CPayload p;
            p.WriteBytes(message.second.constData(), int32_t(message.second.size()));
            seats << p.ReadInt();
        }
        return seats;
    }
    // With the user at server seat 2, every server seat is shown at its own number.
    int SeatOfName(const QString& sName)
    {
        for (int i = 0; i < kCardSeats; ++i)
            if (Table().GetSeat(i)->GetPlayerName() == sName)
                return i;
        return -1;
    }
    QList<int> MarkedSeats()
    {
        QList<int> marked;
        for (int i = 0; i < kCardSeats; ++i)
            if (Table().GetSeat(i)->GetLabel()->text().endsWith(QLatin1String("TURN!")))
                marked << i;
        return marked;
    }
    QList<int> Scores()
    {
        QList<int> scores;
        for (int i = 0; i < kCardSeats; ++i)
            scores << Table().GetSeat(i)->GetScore();
        return scores;
    }
    QStringList m_log;
    std::unique_ptr<CLobbyRecorder> m_pGui;
    std::unique_ptr<CTableRoom> m_pRoom;
    ILobbyNetwork* m_pLobby = nullptr;
    QByteArray m_aUser = "Me";
};

void TestEuchreDealer::init()
{
    m_aUser = "Me";
    Load(7);
}

void TestEuchreDealer::Load(int iSeed)
{
    NaviroControl::Reset();
    NaviroControl::UseManualClock();
    QString sError;
    QVERIFY2(NaviroControl::LoadScenario(World(iSeed), &sError), qPrintable(sError));
    m_log.clear();
}

void TestEuchreDealer::cleanup()
{
    if (m_pRoom && m_pRoom->m_pNetwork)
        m_pRoom->m_pNetwork->Release();
    if (m_pLobby)
        m_pLobby->Release();
    m_pLobby = nullptr;
    m_pRoom.reset();
    m_pGui.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestEuchreDealer::Open(const char* pLobby, int iGame)
{
    m_pGui = std::make_unique<CLobbyRecorder>(m_log);
    m_pRoom = std::make_unique<CTableRoom>();
    const LobbyDescriptor d = Lobby(pLobby);
    m_pLobby = GetINetwork()->CreateILobbyNetwork(m_aUser.constData(), "pw", KAVORIA_CLIENT_ID, 106, 1, &d, m_pGui.get());
    QVERIFY(m_pLobby);
    m_pLobby->Poll();
    m_pRoom->m_pNetwork = m_pLobby->CreateIGRNetwork(iGame, "", m_pRoom.get());
    m_pLobby->Poll();
    QCOMPARE(m_pRoom->m_events, QStringList{QStringLiteral("event 0")});
}

void TestEuchreDealer::SitAndStart()
{
    Open();
    QTest::mouseClick(Table().seatButtonS, Qt::LeftButton);
    m_pLobby->Poll();
    QCOMPARE(Table().seatButtonS->text(), QString::fromUtf8(m_aUser).replace(u'&', QLatin1String("&&")));
    for (int i = 0; i < 3; ++i)
        Step(700);
    QVERIFY(m_pRoom->m_chat.contains(QStringLiteral("table: Game is starting in 10 seconds")));
    Step(9999);
    QCOMPARE(Table().GetState(), int(PLT_CARD_STATE_WAITING));
    Step(1);
    QCOMPARE(Table().GetState(), int(PLT_CARD_STATE_PLAYING));
}

QStringList TestEuchreDealer::PlayMyTurn()
{
    QStringList refusals;
    for (int n = 0; n < South()->GetCardCount(); ++n) {
        CardButton* pCard = South()->GetCard(n);
        if (!pCard)
            continue;
        const int iChat = int(m_pRoom->m_chat.size());
        pCard->pButton->click();
        m_pLobby->Poll();
        if (!South()->GetCard(n))
            return refusals;
        refusals << m_pRoom->m_chat.mid(iChat);
    }
    return refusals << QStringLiteral("no card was taken");
}

void TestEuchreDealer::seatsFillAndTheGameStarts_data()
{
    QTest::addColumn<QByteArray>("user");
    QTest::newRow("plain name") << QByteArray("Me");
    QTest::newRow("non-ASCII name") << QByteArray("Zo\xc3\xab");
    QTest::newRow("hostile name") << QByteArray("<b>%3&%1</b>");
}

void TestEuchreDealer::seatsFillAndTheGameStarts()
{
    QFETCH(QByteArray, user);
    const QString sUser = QString::fromUtf8(user);
    // A seat button shows an "&" of the name as it stands.
    const QString sButton = QString(sUser).replace(u'&', QLatin1String("&&"));
    m_aUser = user;
    Open();
    QCOMPARE(Table().GetLocalPlayerName(), sUser);
    QCOMPARE(Table().GetState(), int(PLT_CARD_STATE_WAITING));
    for (int i = 0; i < kCardSeats; ++i)
        QCOMPARE(Table().GetSeatButton(i)->text(), QStringLiteral("Take Seat"));
    QTest::mouseClick(Table().seatButtonS, Qt::LeftButton);
    m_pLobby->Poll();
    QVERIFY(NaviroControl::Journal().contains(QStringLiteral("Room.SendData game=1 type=131073 payload=yes")));
    QCOMPARE(Table().seatButtonS->text(), sButton);
    // One simulated player a moment, in the empty seats.
    Step(700);
    QCOMPARE(Table().seatButtonN->text(), QStringLiteral("Robo_Rita"));
    QCOMPARE(Table().seatButtonE->text(), QStringLiteral("Take Seat"));
    Step(700);
    Step(700);
    QCOMPARE(Table().seatButtonE->text(), QStringLiteral("Robo_Rex"));
    QCOMPARE(Table().seatButtonW->text(), QStringLiteral("Robo_Rosa"));
    // A seat taken by someone else stays his.
    QTest::mouseClick(Table().seatButtonN, Qt::LeftButton);
    m_pLobby->Poll();
    QCOMPARE(Table().seatButtonN->text(), QStringLiteral("Robo_Rita"));
    QVERIFY(m_pRoom->m_chat.contains(QStringLiteral("-1: Robo_Rita already sits there.")));
    Step(10000);
    QCOMPARE(Table().GetState(), int(PLT_CARD_STATE_PLAYING));
    // The room counts whom the table seats, and plays while it does.
    QCOMPARE(RoomMembers(1), QStringList({"Ann", sUser, "Robo_Rita", "Robo_Rex", "Robo_Rosa"}));
    QCOMPARE(m_log.filter(QRegularExpression(QStringLiteral("^gamefield 1 "))), QStringList{"gamefield 1 0 1"});
    QCOMPARE(Table().GetMySeat(), 2);
    QCOMPARE(South()->GetCardCount(), 5);
    QCOMPARE(South()->GetPlayerName(), sUser);
    QCOMPARE(Table().GetSeat(0)->GetPlayerName(), QStringLiteral("Robo_Rita"));
    QVERIFY(m_pRoom->m_chat.contains(QStringLiteral("-1: The game begins: Robo_Rita and %1 against Robo_Rex and Robo_Rosa. "
                                                    "First to 10 points wins.").replace(QLatin1String("%1"), sUser)));
    QVERIFY(m_pRoom->m_chat.filter(QRegularExpression(QStringLiteral("^-1: .* deals and turns up the .*\\. Trump: "))).size() == 1);
    // No hidden card leaves the service: every seat message carries only the user's own codes.
    for (const auto& message : std::as_const(m_pRoom->m_messages)) {
        if (message.first != PLT_CARD_SEAT || message.second.size() < 8)
            continue;
        CPayload p;
        p.WriteBytes(message.second.constData(), int32_t(message.second.size()));
        const int iSeat = p.ReadInt();
        if (p.ReadInt() != 2 || iSeat == 2)
            continue;
        p.ReadString();
        p.ReadInt();
        const int iCount = p.ReadInt();
        for (int i = 0; i < iCount; ++i)
            QCOMPARE(p.ReadInt(), 0);
    }
}

void TestEuchreDealer::PlayGame(int iSeed, QList<SHand>* pHands, QString* pWon)
{
    Load(iSeed);
    SitAndStart();
    if (QTest::currentTestFailed())
        return;
    const QRegularExpression deal(QStringLiteral("^-1: (\\S+) deals and turns up the .*\\. Trump: (\\w+), made by (\\S+) for "));
    const QRegularExpression taken(QStringLiteral("^-1: (\\S+) takes the trick with the (\\w+) of (\\w+)\\.$"));
    const QRegularExpression scored(QStringLiteral("^-1: .*: (\\d+) points? to .*\\. Score: "));
    const QRegularExpression won(QStringLiteral("win the game, (\\d+) to (\\d+)!$"));
    int iTrump = 0;
    int iDealer = -1;
    int iSteps = 0;
    int iChatSeen = 0;
    int iMessagesSeen = 0;
    QList<int> trick;           // codes in the order played
    QList<int> trickSeats;
    QList<int> lastMark;        // the mark as the hand's last trick was taken
    int iLastWinner = -1;
    while (pWon->isEmpty() && ++iSteps < 20000) {
        // What the last step brought is looked at before the user acts on it.
        for (; iMessagesSeen < m_pRoom->m_messages.size(); ++iMessagesSeen) {
            const auto& message = m_pRoom->m_messages.at(iMessagesSeen);
            if (message.first != PLT_CARD_GAME_USE_CARD)
                continue;
            CPayload p;
            p.WriteBytes(message.second.constData(), int32_t(message.second.size()));
            trickSeats << p.ReadInt();
            trick << p.ReadInt();
        }
        for (; iChatSeen < m_pRoom->m_chat.size(); ++iChatSeen) {
            const QString sLine = m_pRoom->m_chat.at(iChatSeen);
            if (const auto m = deal.match(sLine); m.hasMatch()) {
                iDealer = SeatOfName(m.captured(1));
                iTrump = SuitOfName(m.captured(2));
                SHand hand;
                hand.iMakers = SeatOfName(m.captured(3)) % 2;
                QVERIFY(iDealer >= 0 && hand.iMakers >= 0);
                hand.before = Scores();
                pHands->append(hand);
                // A new hand shows no mark of the last one: only its leader, left of the
                // dealer, whom the mark went to as soon as the last hand's fifth trick was taken.
                const QList<int> leader{(iDealer + 1) % kCardSeats};
                QCOMPARE(MarkedSeats(), leader);
                if (pHands->size() > 1)
                    QCOMPARE(lastMark, leader);
            }
            if (const auto m = taken.match(sLine); m.hasMatch()) {
                QVERIFY(!pHands->isEmpty());
                QCOMPARE(trick.size(), 4);
                // Each trick's winner, as the chat names him, is the one the rules give.
                const int iLed = EffectiveSuit(trick.first(), iTrump);
                int iBest = 0;
                for (int i = 1; i < 4; ++i)
                    if (Strength(trick.at(i), iLed, iTrump) > Strength(trick.at(iBest), iLed, iTrump))
                        iBest = i;
                const int iPosition = Table().MapSeat(trickSeats.at(iBest));
                QCOMPARE(m.captured(1), Table().GetSeat(iPosition)->GetPlayerName());
                SHand& hand = pHands->last();
                ++hand.aTricks[iPosition % 2];
                // The winner leads next: the mark is his as soon as the trick is taken, not
                // the last card's player's. After a hand's last trick it goes on to the next
                // hand's leader, or stays with the winner when the game is over.
                iLastWinner = iPosition;
                if (hand.aTricks[0] + hand.aTricks[1] < 5)
                    QCOMPARE(MarkedSeats(), QList<int>{iPosition});
                else
                    lastMark = MarkedSeats();
                trick.clear();
                trickSeats.clear();
            }
            if (const auto m = scored.match(sLine); m.hasMatch()) {
                QVERIFY(!pHands->isEmpty());
                SHand& hand = pHands->last();
                QCOMPARE(hand.aTricks[0] + hand.aTricks[1], 5);
                hand.iPoints = m.captured(1).toInt();
                hand.sScored = sLine;
                hand.after = Scores();
            }
            if (won.match(sLine).hasMatch()) {
                *pWon = sLine;
                // The game is over: nobody plays again, and the mark stays with the last trick's winner.
                QCOMPARE(lastMark, QList<int>{iLastWinner});
            }
        }
        if (MyTurnNow()) {
            QVERIFY(South()->IsMyTurn());
            const QStringList refusals = PlayMyTurn();
            for (const QString& sLine : refusals)
                QVERIFY2(sLine.startsWith(QStringLiteral("-1: You must follow ")), qPrintable(sLine));
        } else if (pWon->isEmpty()) {
            Step(100);
        }
    }
    QVERIFY2(!pWon->isEmpty(), "the game did not end");
}

void TestEuchreDealer::seededGameToTenPoints()
{
    QStringList transcripts;
    for (int iRun = 0; iRun < 2; ++iRun) {
        if (iRun)
            cleanup();
        QList<SHand> hands;
        QString sWon;
        PlayGame(7, &hands, &sWon);
        if (QTest::currentTestFailed())
            return;
        const QRegularExpression won(QStringLiteral("win the game, (\\d+) to (\\d+)!$"));
        const auto m = won.match(sWon);
        const int iWinner = m.captured(1).toInt();
        const int iLoser = m.captured(2).toInt();
        QVERIFY(iWinner >= 10 && iWinner <= 11);
        QVERIFY(iLoser < 10);
        // The table's scores say the same: partners share their side's points.
        const QList<int> scores = Scores();
        QCOMPARE(scores.at(0), scores.at(2));
        QCOMPARE(scores.at(1), scores.at(3));
        QCOMPARE(qMax(scores.at(0), scores.at(1)), iWinner);
        QCOMPARE(qMin(scores.at(0), scores.at(1)), iLoser);
        const QString sShots = qEnvironmentVariable("KAVORIA_SCREENSHOT_DIR");
        if (!sShots.isEmpty())
            Table().grab().save(sShots + QStringLiteral("/euchre-end.png"));
        // Then the table waits for players again.
        Step(4000);
        QCOMPARE(Table().GetState(), int(PLT_CARD_STATE_WAITING));
        QCOMPARE(Table().seatButtonS->text(), QStringLiteral("Take Seat"));
        transcripts << m_pRoom->m_chat.join(u'\n');
    }
    // The same seed deals the same game.
    QCOMPARE(transcripts.at(0), transcripts.at(1));
}

void TestEuchreDealer::handsScoreTheirTricks_data()
{
    // Each kind of hand, by the makers' tricks, with a seed whose game deals one; the
    // user plays his first legal card each time, so the seed decides the whole game.
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("makersTricks");
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("toMakers");
    QTest::addColumn<QString>("says");
    QTest::newRow("makers take 3 tricks: 1 point") << 7 << 3 << 1 << true << " make their trump with 3 tricks: 1 point to ";
    QTest::newRow("makers take 4 tricks: 1 point") << 7 << 4 << 1 << true << " make their trump with 4 tricks: 1 point to ";
    QTest::newRow("march, makers take all 5: 2 points") << 7 << 5 << 2 << true << " take all five tricks: 2 points to ";
    QTest::newRow("euchred with 2 tricks: 2 points to the defenders") << 2 << 2 << 2 << false
                                                                      << " are euchred with 2 tricks: 2 points to ";
    QTest::newRow("euchred with 1 trick: 2 points to the defenders") << 7 << 1 << 2 << false
                                                                     << " are euchred with 1 trick: 2 points to ";
    QTest::newRow("euchred with no trick: 2 points to the defenders") << 7 << 0 << 2 << false
                                                                      << " are euchred without a trick: 2 points to ";
}

void TestEuchreDealer::handsScoreTheirTricks()
{
    QFETCH(int, seed);
    QFETCH(int, makersTricks);
    QFETCH(int, points);
    QFETCH(bool, toMakers);
    QFETCH(QString, says);
    QList<SHand> hands;
    QString sWon;
    PlayGame(seed, &hands, &sWon);
    if (QTest::currentTestFailed())
        return;
    int iSeen = 0;
    QStringList kinds;
    for (const SHand& hand : std::as_const(hands)) {
        kinds << QString::number(hand.aTricks[hand.iMakers]);
        if (hand.aTricks[hand.iMakers] != makersTricks)
            continue;
        ++iSeen;
        // Both partners of the scoring side gain the hand's points on the table, the others nothing.
        const int iScorers = toMakers ? hand.iMakers : 1 - hand.iMakers;
        QList<int> expected = hand.before;
        for (int i = 0; i < kCardSeats; ++i)
            expected[i] += i % 2 == iScorers ? points : 0;
        QVERIFY2(hand.after == expected,
                 qPrintable(QStringLiteral("hand %1: scores %2 after %3, expected %4")
                                .arg(kinds.size()).arg(ScoreText(hand.after), ScoreText(hand.before), ScoreText(expected))));
        QCOMPARE(hand.iPoints, points);
        QVERIFY2(hand.sScored.contains(says), qPrintable(hand.sScored));
    }
    QVERIFY2(iSeen, qPrintable(QStringLiteral("no such hand; the makers' tricks of each: %1").arg(kinds.join(u' '))));
}

void TestEuchreDealer::illegalCardsAreRefused()
{
    SitAndStart();
    const QRegularExpression trump(QStringLiteral("Trump: (\\w+),"));
    int iTrump = 0;
    for (const QString& sLine : std::as_const(m_pRoom->m_chat))
        if (const auto m = trump.match(sLine); m.hasMatch())
            iTrump = SuitOfName(m.captured(1));
    QVERIFY(iTrump);

    // Not the user's turn: refused, and nothing is played.
    if (MyTurnNow())
        PlayMyTurn();
    CardButton* pAny = nullptr;
    for (int n = 0; n < South()->GetCardCount() && !pAny; ++n)
        pAny = South()->GetCard(n);
    QVERIFY(pAny);
    int iChat = int(m_pRoom->m_chat.size());
    const int iMessages = int(m_pRoom->m_messages.size());
    pAny->pButton->click();
    m_pLobby->Poll();
    QCOMPARE(m_pRoom->m_chat.mid(iChat), QStringList{QStringLiteral("-1: It is not your turn.")});
    QCOMPARE(m_pRoom->m_messages.size(), iMessages);

    // On the user's turn: a card he does not hold, then every card that does not follow.
    for (int i = 0; i < 2000 && !MyTurnNow(); ++i)
        Step(100);
    QVERIFY(MyTurnNow());
    CPayload notHeld;
    notHeld.WriteInt(0x7777);
    iChat = int(m_pRoom->m_chat.size());
    m_pRoom->SendData(PLT_CARD_GAME_USE_CARD, &notHeld);
    m_pLobby->Poll();
    QCOMPARE(m_pRoom->m_chat.mid(iChat), QStringList{QStringLiteral("-1: You do not hold that card.")});

    QList<int> hand;
    for (int n = 0; n < South()->GetCardCount(); ++n)
        if (CardButton* pCard = South()->GetCard(n))
            hand << pCard->iCode;
    int iLed = 0;
    int iPlayed = 0;
    // The led card is the first card played in this trick; a trick of four is over, and the
    // user, its winner, leads the next.
    for (int i = int(m_pRoom->m_messages.size()) - 1; i >= 0; --i) {
        const auto& message = m_pRoom->m_messages.at(i);
        if (message.first == PLT_CARD_START_ROUND || message.first == PLT_CARD_STATE)
            break;
        if (message.first == PLT_CARD_GAME_USE_CARD) {
            CPayload p;
            p.WriteBytes(message.second.constData(), int32_t(message.second.size()));
            p.ReadInt();
            iLed = EffectiveSuit(p.ReadInt(), iTrump);
            ++iPlayed;
        }
    }
    if (iPlayed == kCardSeats)
        iLed = 0;
    const bool bCanFollow = iLed && std::any_of(hand.begin(), hand.end(), [&](int c) { return EffectiveSuit(c, iTrump) == iLed; });
    for (int n = 0; n < South()->GetCardCount(); ++n) {
        CardButton* pCard = South()->GetCard(n);
        if (!pCard)
            continue;
        const bool bLegal = !bCanFollow || EffectiveSuit(pCard->iCode, iTrump) == iLed;
        iChat = int(m_pRoom->m_chat.size());
        pCard->pButton->click();
        m_pLobby->Poll();
        if (bLegal) {
            QVERIFY(!South()->GetCard(n));
            break;
        }
        QVERIFY(South()->GetCard(n));
        QCOMPARE(m_pRoom->m_chat.mid(iChat).value(0).left(20), QStringLiteral("-1: You must follow "));
    }
    const QString sShots = qEnvironmentVariable("KAVORIA_SCREENSHOT_DIR");
    if (!sShots.isEmpty()) {
        Step(900);
        Table().grab().save(sShots + QStringLiteral("/euchre-midtrick.png"));
    }
}

void TestEuchreDealer::standingUpCancelsTheStart()
{
    Open();
    QTest::mouseClick(Table().seatButtonE, Qt::LeftButton);
    m_pLobby->Poll();
    for (int i = 0; i < 3; ++i)
        Step(700);
    QVERIFY(m_pRoom->m_chat.contains(QStringLiteral("table: Game is starting in 10 seconds")));
    // Clicking his own seat again stands him up; the simulated players leave with him.
    QTest::mouseClick(Table().seatButtonE, Qt::LeftButton);
    m_pLobby->Poll();
    QVERIFY(m_pRoom->m_chat.contains(QStringLiteral("table: Game is no longer starting")));
    for (int i = 0; i < kCardSeats; ++i)
        QCOMPARE(Table().GetSeatButton(i)->text(), QStringLiteral("Take Seat"));
    Step(20000);
    QCOMPARE(Table().GetState(), int(PLT_CARD_STATE_WAITING));
}

void TestEuchreDealer::leavingGivesUpTheSeat_data()
{
    // Who comes in after the user left in the middle of a hand, on his turn.
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QString>("next");
    QTest::newRow("another user comes in") << QByteArray("Me") << "Zoe";
    QTest::newRow("the user comes back") << QByteArray("Me") << "Me";
    QTest::newRow("non-ASCII user comes back") << QByteArray("Zo\xc3\xab") << "Me";
    QTest::newRow("hostile user, another comes in") << QByteArray("<b>%3&%1</b>") << "Zoe";
    QTest::newRow("hostile user, another watches") << QByteArray("<b>%3&%1</b>") << "watching";
    QTest::newRow("another user watches") << QByteArray("Me") << "watching";
}

void TestEuchreDealer::leavingGivesUpTheSeat()
{
    QFETCH(QByteArray, user);
    QFETCH(QString, next);
    const QString sUser = QString::fromUtf8(user);
    m_aUser = user;
    SitAndStart();
    for (int i = 0; i < 2000 && !MyTurnNow(); ++i)
        Step(100);
    QVERIFY(MyTurnNow());
    // Zoe, on a connection of her own, or the user again on his.
    QStringList log;
    CLobbyRecorder otherGui(log);
    ILobbyNetwork* pOther = nullptr;
    auto pComer = std::make_unique<CTableRoom>();
    const auto release = qScopeGuard([&] {
        if (pComer->m_pNetwork)
            pComer->m_pNetwork->Release();
        if (pOther)
            pOther->Release();
    });
    ILobbyNetwork* pComerLobby = m_pLobby;
    auto enter = [&] {
        if (next != QLatin1String("Me")) {
            const LobbyDescriptor d = Lobby("Parlor");
            pOther = GetINetwork()->CreateILobbyNetwork("Zoe", "pw", KAVORIA_CLIENT_ID, 106, 1, &d, &otherGui);
            pOther->Poll();
            pComerLobby = pOther;
        }
        pComer->m_pNetwork = pComerLobby->CreateIGRNetwork(1, "", pComer.get());
        pComerLobby->Poll();
    };
    auto step = [&](int iMs) {
        Step(iMs);
        if (pOther)
            pOther->Poll();
    };
    CEuchre& table = *pComer->m_pTable;
    if (next == QLatin1String("watching")) {
        enter();
        QCOMPARE(table.GetState(), int(PLT_CARD_STATE_PLAYING));
    }
    // The user leaves the room: his seat is given up at once, and whoever is there hears so;
    // with nobody there, the next one to come in does.
    m_pRoom->m_pNetwork->Release();
    m_pRoom->m_pNetwork = nullptr;
    step(5000);
    // The simulated players have left with the game, and the room waits.
    QCOMPARE(RoomMembers(1), next == QLatin1String("watching") ? QStringList({"Ann", "Zoe"}) : QStringList{"Ann"});
    const QStringList fields = m_log.filter(QRegularExpression(QStringLiteral("^gamefield 1 ")));
    QCOMPARE(fields.value(fields.size() - 1), QStringLiteral("gamefield 1 0 0"));
    if (next != QLatin1String("watching"))
        enter();
    const QString sOver = QStringLiteral("-1: %1 left the table; the game is over.").replace(QLatin1String("%1"), sUser);
    QCOMPARE(pComer->m_chat.filter(QStringLiteral("left the table")), QStringList{sOver});
    QCOMPARE(table.GetLocalPlayerName(), next == QLatin1String("Me") ? sUser : QStringLiteral("Zoe"));
    QCOMPARE(table.GetState(), int(PLT_CARD_STATE_WAITING));
    for (int i = 0; i < kCardSeats; ++i)
        QCOMPARE(table.GetSeatButton(i)->text(), QStringLiteral("Take Seat"));
    // The table is free for a new game: the one who came in sits, the robots fill the other
    // seats, and a fresh hand is dealt.
    QTest::mouseClick(table.seatButtonS, Qt::LeftButton);
    pComerLobby->Poll();
    for (int i = 0; i < 3; ++i)
        step(700);
    step(10000);
    QCOMPARE(table.GetState(), int(PLT_CARD_STATE_PLAYING));
    QCOMPARE(table.GetSeat(2)->GetCardCount(), 5);
    QCOMPARE(table.GetSeat(2)->GetPlayerName(), table.GetLocalPlayerName());
    QCOMPARE(pComer->m_chat.filter(QStringLiteral("The game begins: ")).size(), 1);
}

void TestEuchreDealer::fullRoomSeatsItsMembers_data()
{
    // The lobby player who hosts a room of four, as his name comes to the table.
    QTest::addColumn<QString>("host");
    QTest::newRow("plain name") << "Dan";
    QTest::newRow("non-ASCII name") << QString::fromUtf8("D\xc3\xa4n\xc3\xa9");
    QTest::newRow("hostile name") << QStringLiteral("<b>%1&\"Q\"\u202e</b>");
}

void TestEuchreDealer::fullRoomSeatsItsMembers()
{
    QFETCH(QString, host);
    // The table reads a name's bytes as Latin-1, as the service sends them.
    const QString sAtTable = QString::fromLatin1(host.toLatin1());
    QString sQuoted = host;
    sQuoted.replace(u'"', QLatin1String("\\\""));
    QString sError;
    QVERIFY2(NaviroControl::ExtendScenario(QStringLiteral("player lobby=Parlor name=\"%1\"\n"
                                                          "room lobby=Parlor number=2 title=Four max=4 members=\"%1\"\n")
                                               .arg(sQuoted),
                                           &sError),
             qPrintable(sError));
    Open("Parlor", 2);
    QTest::mouseClick(Table().seatButtonS, Qt::LeftButton);
    m_pLobby->Poll();
    const qsizetype iSat = m_pRoom->m_messages.size();
    // Two come in while the room has space; then it is full, and its host takes the last seat.
    Step(700);
    Step(700);
    QCOMPARE(RoomMembers(2), QStringList({host, "Me", "Robo_Rita", "Robo_Rex"}));
    Step(700);
    QCOMPARE(SeatTexts(), QStringList({"Robo_Rita", "Robo_Rex", "Me", sAtTable}));
    QCOMPARE(RoomMembers(2), QStringList({host, "Me", "Robo_Rita", "Robo_Rex"}));
    QVERIFY(m_pRoom->m_chat.contains(QStringLiteral("table: Game is starting in 10 seconds")));
    // Nobody who stayed outside the room was ever named at the table.
    for (const auto& message : std::as_const(m_pRoom->m_messages))
        QVERIFY2(!message.second.contains("Robo_Rosa"), message.second.constData());

    // A member leaves: his seat is free at once and the start waits. Another comes into the
    // full room, and a moment later sits there, once; the user's seat stays his.
    const qsizetype iBefore = m_pRoom->m_messages.size();
    QVERIFY2(NaviroControl::Inject(QStringLiteral("lobby exit Robo_Rex"), &sError), qPrintable(sError));
    m_pLobby->Poll();
    QCOMPARE(SeatTexts(), QStringList({"Robo_Rita", "Take Seat", "Me", sAtTable}));
    QCOMPARE(SeatMessages(PLT_CARD_SEAT_FREE, iBefore), QList<int>{1});
    QVERIFY(m_pRoom->m_chat.contains(QStringLiteral("table: Game is no longer starting")));
    QVERIFY(NaviroControl::Inject(QStringLiteral("lobby join name=Zed")));
    QVERIFY(NaviroControl::Inject(QStringLiteral("lobby enter Zed 2")));
    m_pLobby->Poll();
    QCOMPARE(RoomMembers(2), QStringList({host, "Me", "Robo_Rita", "Zed"}));
    Step(700);
    QCOMPARE(SeatTexts(), QStringList({"Robo_Rita", "Zed", "Me", sAtTable}));
    Step(700);
    QCOMPARE(SeatMessages(PLT_CARD_SEAT, iBefore), QList<int>{1});
    QCOMPARE(SeatMessages(PLT_CARD_SEAT, iSat).count(2), 0);
    QCOMPARE(SeatMessages(PLT_CARD_SEAT_FREE, iSat), QList<int>{1});

    // The game is played by the room's four.
    Step(10000);
    QCOMPARE(Table().GetState(), int(PLT_CARD_STATE_PLAYING));
    QStringList seated;
    for (int i = 0; i < kCardSeats; ++i)
        seated << Table().GetSeat(i)->GetPlayerName();
    QCOMPARE(seated, QStringList({"Robo_Rita", "Zed", "Me", sAtTable}));
    QCOMPARE(RoomMembers(2), QStringList({host, "Me", "Robo_Rita", "Zed"}));
    QVERIFY(m_pRoom->m_chat.contains(QStringLiteral("-1: The game begins: Robo_Rita and Me against Zed and %1. "
                                                    "First to 10 points wins.").replace(QLatin1String("%1"), host)));
}

void TestEuchreDealer::kickedPlayerLeavesTheTable()
{
    // The user hosts a free room, sits, and kicks a simulated player from it before the start.
    Open("Parlor", 3);
    QTest::mouseClick(Table().seatButtonS, Qt::LeftButton);
    m_pLobby->Poll();
    for (int i = 0; i < 3; ++i)
        Step(700);
    QCOMPARE(SeatTexts(), QStringList({"Robo_Rita", "Robo_Rex", "Me", "Robo_Rosa"}));
    int iRita = -1;
    for (auto it = m_pGui->records.cbegin(); it != m_pGui->records.cend(); ++it)
        if (FieldText::Read(it->name) == QLatin1String("Robo_Rita"))
            iRita = it.key();
    QVERIFY(iRita >= 0);
    m_pRoom->m_pNetwork->Kick(iRita);
    m_pLobby->Poll();
    QCOMPARE(SeatTexts(), QStringList({"Take Seat", "Robo_Rex", "Me", "Robo_Rosa"}));
    QCOMPARE(RoomMembers(3), QStringList({"Me", "Robo_Rex", "Robo_Rosa"}));
    QVERIFY(m_log.contains(QStringLiteral("disconnect %1 kind=0 by=-1 minutes=0 reason=").arg(iRita)));
    // Her seat is given again, to nobody under the kicked name.
    Step(700);
    QCOMPARE(SeatTexts(), QStringList({"Robo_Rita2", "Robo_Rex", "Me", "Robo_Rosa"}));
    QCOMPARE(RoomMembers(3), QStringList({"Me", "Robo_Rex", "Robo_Rosa", "Robo_Rita2"}));
    Step(10000);
    QCOMPARE(Table().GetState(), int(PLT_CARD_STATE_PLAYING));
}

void TestEuchreDealer::watchingUserKeepsHisChoice()
{
    // A room of four: its host, the user at the table and Zoe, a user who watches.
    QVERIFY(NaviroControl::ExtendScenario(QStringLiteral("player lobby=Parlor name=Dan\n"
                                                         "room lobby=Parlor number=2 title=Four max=4 members=Dan\n")));
    Open("Parlor", 2);
    QStringList log;
    CLobbyRecorder zoeGui(log);
    CTableRoom zoe;
    const LobbyDescriptor d = Lobby("Parlor");
    ILobbyNetwork* pZoe = GetINetwork()->CreateILobbyNetwork("Zoe", "pw", KAVORIA_CLIENT_ID, 106, 1, &d, &zoeGui);
    QVERIFY(pZoe);
    const auto release = qScopeGuard([&] {
        if (zoe.m_pNetwork)
            zoe.m_pNetwork->Release();
        pZoe->Release();
    });
    pZoe->Poll();
    zoe.m_pNetwork = pZoe->CreateIGRNetwork(2, "", &zoe);
    pZoe->Poll();
    QCOMPARE(zoe.m_events, QStringList{QStringLiteral("event 0")});
    QTest::mouseClick(Table().seatButtonS, Qt::LeftButton);
    m_pLobby->Poll();
    // One simulated player fills the room, its host sits, and the last seat waits for Zoe.
    for (int i = 0; i < 6; ++i)
        Step(700);
    pZoe->Poll();
    QCOMPARE(RoomMembers(2), QStringList({"Dan", "Me", "Zoe", "Robo_Rita"}));
    QCOMPARE(SeatTexts(), QStringList({"Robo_Rita", "Dan", "Me", "Take Seat"}));
    QCOMPARE(zoe.m_pTable->seatButtonW->text(), QStringLiteral("Take Seat"));
    QVERIFY(!m_pRoom->m_chat.contains(QStringLiteral("table: Game is starting in 10 seconds")));
    QTest::mouseClick(zoe.m_pTable->seatButtonW, Qt::LeftButton);
    pZoe->Poll();
    m_pLobby->Poll();
    QCOMPARE(SeatTexts(), QStringList({"Robo_Rita", "Dan", "Me", "Zoe"}));
    Step(700);
    QVERIFY(m_pRoom->m_chat.contains(QStringLiteral("table: Game is starting in 10 seconds")));
}

void TestEuchreDealer::otherLobbiesHaveNoDealer()
{
    QVERIFY(NaviroControl::ExtendScenario("lobby name=Shooters group=G gid=sg1 mode=0\nplayer name=Zed\n"));
    Open("Shooters", 2);
    QVERIFY(m_pRoom->m_messages.isEmpty());
    QCOMPARE(Table().GetState(), int(PLT_CARD_STATE_NONE));
}

QTEST_MAIN(TestEuchreDealer)
#include "tst_euchredealer.moc"
