// The euchre card table: what the server's messages put on it and what the user's
// clicks send back, against a host that records everything; its texts whole in the
// program's skin.
#include "CEuchre.h"
#include "CheckCardTable.h"
#include "CGameSeat.h"
#include "CPayload.h"
#include "CRecordingGameHost.h"
#include "CProgramSkin.h"
#include "CTestEnvironment.h"
#include "TextCuts.h"

#include <QDir>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// A message body built field by field.
class CBody
{
public:
    // Appends one int in CPayload's encoding and returns the body, so fields chain in the order
    // the message reads them.
    CBody& Int(int32_t i)
    {
        m_payload.WriteInt(i);
        return *this;
    }
    // Writes a text as its byte count, then its raw bytes, with no terminator. Str("East") writes
    // the int 4, then the bytes E, a, s, t.
    CBody& Str(const QByteArray& aText)
    {
        m_payload.WriteInt(int32_t(aText.size()));
        m_payload.WriteBytes(aText.constData(), int32_t(aText.size()));
        return *this;
    }
    CPayload* operator->() { return &m_payload; }
    CPayload* Get() { return &m_payload; }

private:
    CPayload m_payload;
};

// The exact bytes CPayload writes for one int, so the messages the table sends can be compared
// byte for byte.
QByteArray IntBytes(int32_t i)
{
    CPayload p;
    p.WriteInt(i);
    return QByteArray(p.Data(), p.Length());
}

// Positions 0 north, 1 east, 2 south, 3 west.
const char* const kPositionNames[] = {"north", "east", "south", "west"};

} // namespace

// init gives each test a fresh CEuchre bound to m_host, which records log lines, chat messages and
// sent messages. Tests feed the table messages as a server would and read back both the widgets
// and the recorder.
class tst_CardTable : public QObject
{
    Q_OBJECT

private:
    CTestEnvironment m_env;
    CRecordingGameHost m_host;
    std::unique_ptr<CEuchre> m_pTable;

    // Hands the body to HandleData under the given type, the same entry point a server message
    // takes.
    void Send(int32_t iType, CBody& body) { m_pTable->HandleData(iType, body.Get()); }
    void Send(int32_t iType) { CBody body; Send(iType, body); }
    // A state message holds one int, the new state.
    void SetState(int iState) { CBody b; b.Int(iState); Send(PLT_CARD_STATE, b); }
    // The playing form of the seat message.
    void SeatAndHand(int iSeat, int iMySeat, const QByteArray& aName, const QList<int>& codes)
    {
        CBody b;
        b.Int(iSeat).Int(iMySeat).Str(aName).Int(0).Int(int32_t(codes.size()));
        for (int iCode : codes)
            b.Int(iCode);
        Send(PLT_CARD_SEAT, b);
    }
    CGameSeat* Seat(int iPosition) const { return m_pTable->GetSeat(iPosition); }
    // isVisibleTo the table works while the table itself is not shown; hidden card buttons are
    // left out.
    QList<QPushButton*> VisibleCards() const
    {
        QList<QPushButton*> result;
        for (CardButton* pCard : m_pTable->GetCards())
            if (pCard->pButton->isVisibleTo(m_pTable.get()))
                result << pCard->pButton;
        return result;
    }
    QList<bool> SeatButtonsShown() const
    {
        QList<bool> shown;
        for (int i = 0; i < kCardSeats; ++i)
            shown << m_pTable->GetSeatButton(i)->isVisibleTo(m_pTable.get());
        return shown;
    }
    QList<bool> LabelsShown() const
    {
        QList<bool> shown;
        for (int i = 0; i < kCardSeats; ++i)
            shown << Seat(i)->GetLabel()->isVisibleTo(m_pTable.get());
        return shown;
    }
    // A game under way: the user at server seat 2, five cards in hand.
    void DealToSouth()
    {
        SetState(PLT_CARD_STATE_PLAYING);
        SeatAndHand(2, 2, "North", {0x109, 0x10A, 0x20B, 0x30C, 0x401});
    }

private slots:
    void init();
    void cleanup();
    void opensWithoutSeatsOrLabels();
    void seatMapping_data();
    void seatMapping();
    void pictureNames_data();
    void pictureNames();
    void waitingState();
    void seatNames_data();
    void seatNames();
    void seatButtonSendsItsSeat();
    void dealToTheLocalSeat();
    void dealToAnotherSeat();
    void watching();
    void secondDealAppends();
    void clickSendsTheCard();
    void plays();
    void playRemovesEveryEqualEntry();
    void turns();
    void points();
    void rounds();
    void otherStatesKeepCards();
    void filters_data();
    void filters();
    void badSeatsLeaveNoTrace_data();
    void badSeatsLeaveNoTrace();
    void cardCountIsCapped();
    void labelsArePlainText_data();
    void labelsArePlainText();
    void escapeKeepsTheTable();
    void lateClickDoesNothing();
    void stateOneTwiceKeepsBothGroups();
    void seatTextsShowWhole_data();
    void seatTextsShowWhole();
    void fuzzCheck_data();
    void fuzzCheck();
    void unboundTableTakesMessages();
};

void tst_CardTable::init()
{
    // Init must log exactly the library's load message. The recorder is then cleared, so each test
    // starts with an empty record.
    m_host.Clear();
    m_pTable = std::make_unique<CEuchre>();
    QVERIFY(m_pTable->Init(&m_host));
    QCOMPARE(m_host.m_messages, QStringList{QStringLiteral("Library 'euchre.so' version 1.0 loaded")});
    m_host.Clear();
}

void tst_CardTable::cleanup()
{
    // The table is destroyed first, so the buttons it scheduled for deletion are among the posted
    // events flushed next.
    m_pTable.reset();
    // Buttons scheduled for deletion go now, so a leak shows in this test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_CardTable::opensWithoutSeatsOrLabels()
{
    QCOMPARE(m_pTable->GetState(), int(PLT_CARD_STATE_NONE));
    QCOMPARE(m_pTable->size(), QSize(578, 429));
    QCOMPARE(m_pTable->objectName(), QStringLiteral("CardGame"));
    QCOMPARE(SeatButtonsShown(), QList<bool>(4, false));
    QCOMPARE(LabelsShown(), QList<bool>(4, false));
    // Before any seat message there is no own seat (-1), and the local seat is 0.
    QCOMPARE(m_pTable->GetMySeat(), -1);
    QCOMPARE(m_pTable->GetLocalSeat(), 0);
    QVERIFY(m_pTable->inherits("CCardGame"));
    QCOMPARE(m_pTable->GetWidget(), static_cast<QWidget*>(m_pTable.get()));
    // The labels belong to their positions.
    QCOMPARE(Seat(0)->GetLabel(), m_pTable->playerNameN);
    QCOMPARE(Seat(1)->GetLabel(), m_pTable->playerNameE);
    QCOMPARE(Seat(2)->GetLabel(), m_pTable->playerNameS);
    QCOMPARE(Seat(3)->GetLabel(), m_pTable->playerNameW);
}

void tst_CardTable::seatMapping_data()
{
    QTest::addColumn<int>("localSeat");
    QTest::addColumn<QList<int>>("positions");   // of server seats 0, 1, 2, 3
    // The rows follow position = (seat − local + 2) mod 4. For local 3, seat 0 gives (0 − 3 + 2)
    // mod 4 = 3. Watching (-1) maps as local 0.
    QTest::newRow("local 0") << 0 << QList<int>{2, 3, 0, 1};
    QTest::newRow("local 1") << 1 << QList<int>{1, 2, 3, 0};
    QTest::newRow("local 2") << 2 << QList<int>{0, 1, 2, 3};
    QTest::newRow("local 3") << 3 << QList<int>{3, 0, 1, 2};
    QTest::newRow("watching") << -1 << QList<int>{2, 3, 0, 1};
}

void tst_CardTable::seatMapping()
{
    QFETCH(int, localSeat);
    QFETCH(QList<int>, positions);
    SetState(PLT_CARD_STATE_PLAYING);
    for (int iSeat = 0; iSeat < kCardSeats; ++iSeat)
        SeatAndHand(iSeat, localSeat, "P" + QByteArray::number(iSeat), {});
    QCOMPARE(m_pTable->GetMySeat(), localSeat);
    for (int iSeat = 0; iSeat < kCardSeats; ++iSeat) {
        QCOMPARE(m_pTable->MapSeat(iSeat), positions.at(iSeat));
        QCOMPARE(Seat(positions.at(iSeat))->GetPlayerName(), QStringLiteral("P%1").arg(iSeat));
    }
    // Only the local player's own place, always south, lays out a hand.
    for (int i = 0; i < kCardSeats; ++i)
        QCOMPARE(Seat(i)->ShowsHand(), localSeat != -1 && i == 2);
}

void tst_CardTable::pictureNames_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("image");
    // The expected names follow the code's two bytes. The high byte picks the suit: 1 hearts, 2
    // diamonds, 3 spades, anything else clubs. The low byte picks the face: 1 a, 11 j, 12 q, 13 k,
    // any other number as written. Code 0 is the card back, and -1 gives face 255.
    QTest::newRow("face down") << 0 << "back-red-75-1.png";
    QTest::newRow("ace of hearts") << 0x101 << "hearts-a-75.png";
    QTest::newRow("ten of diamonds") << 0x20A << "diamonds-10-75.png";
    QTest::newRow("queen of spades") << 0x30C << "spades-q-75.png";
    QTest::newRow("king, suit 4") << 0x40D << "clubs-k-75.png";
    QTest::newRow("jack of clubs") << 0x40B << "clubs-j-75.png";
    QTest::newRow("suit 0") << 0x007 << "clubs-7-75.png";
    QTest::newRow("face 14") << 0x10E << "hearts-14-75.png";
    QTest::newRow("face 0") << 0x300 << "spades-0-75.png";
    QTest::newRow("suit 9") << 0x902 << "clubs-2-75.png";
    QTest::newRow("negative") << -1 << "clubs-255-75.png";
}

void tst_CardTable::pictureNames()
{
    QFETCH(int, code);
    QFETCH(QString, image);
    QCOMPARE(CCardGame::CardImageName(code), image);
    // The button starts hidden, is a child of the table, and is appended to the table's card list.
    CardButton* pCard = m_pTable->CreateCardButton(code);
    QCOMPARE(pCard->iCode, code);
    QCOMPARE(pCard->pButton->objectName(), QStringLiteral("cardButton"));
    QVERIFY(pCard->pButton->text().isEmpty());
    QVERIFY(pCard->pButton->isHidden());
    QCOMPARE(pCard->pButton->parentWidget(), static_cast<QWidget*>(m_pTable.get()));
    // Only the normal state shows the card's picture; a pressed card shows the red back.
    QCOMPARE(pCard->pButton->styleSheet(),
             "QPushButton {\tcolor: white;\tfont-weight: bold;\tborder-image: url(Resources/Cards/" + image
                 + ") 12 stretch;\tborder-width: 12;\tbackground-origin: border;}QPushButton::pressed {\tcolor: "
                   "white;\tfont-weight: bold;\tborder-image: url(Resources/Cards/back-red-75-1.png) 12 stretch;"
                   "\tborder-width: 12;\tbackground-origin: border;}");
    QCOMPARE(m_pTable->GetCards().last(), pCard);
}

void tst_CardTable::waitingState()
{
    DealToSouth();
    QCOMPARE(VisibleCards().size(), 5);
    m_host.Clear();
    SetState(PLT_CARD_STATE_WAITING);
    // A second waiting state in a row changes nothing further.
    SetState(PLT_CARD_STATE_WAITING);
    QCOMPARE(SeatButtonsShown(), QList<bool>(4, true));
    QCOMPARE(LabelsShown(), QList<bool>(4, false));
    for (int i = 0; i < kCardSeats; ++i)
        QCOMPARE(m_pTable->GetSeatButton(i)->text(), QStringLiteral("Take Seat"));
    QVERIFY(m_pTable->GetCards().isEmpty());
    for (int i = 0; i < kCardSeats; ++i) {
        QCOMPARE(Seat(i)->GetCardCount(), 0);
        QVERIFY(!Seat(i)->ShowsHand());
    }
    // The first log line is skipped. The rest show the waiting state being applied to the table
    // and to its seats, with the second state message's own HandleData line last.
    QCOMPARE(m_host.m_logs.mid(1, 6),
             (QStringList{"Game state = 0", "SetState::PLT_CARD_STATE_WAITING IN", "SetState::PLT_CARD_STATE_WAITING OUT",
                          "CGameSeat::SetState::? IN", "CGameSeat::SetState::? OUT",
                          "CEuchre::HandleData. type = 0x20000 len = 4"}));

    // Seats taken and freed again; the start announced and called off.
    CBody taken;
    // In the waiting state the seat message is just a seat and a name, which becomes that button's
    // text. SEAT_FREE turns the button back to "Take Seat".
    taken.Int(1).Str("East");
    Send(PLT_CARD_SEAT, taken);
    QCOMPARE(m_pTable->GetSeatButton(1)->text(), QStringLiteral("East"));
    CBody freed;
    freed.Int(1);
    Send(PLT_CARD_SEAT_FREE, freed);
    QCOMPARE(m_pTable->GetSeatButton(1)->text(), QStringLiteral("Take Seat"));
    Send(PLT_CARD_GAME_STARTING);
    Send(PLT_CARD_GAME_START_CANCELLED);
    // Both announcements reach the host only as chat messages; nothing goes back to the server.
    QCOMPARE(m_host.m_messages,
             (QStringList{"Game is starting in 10 seconds", "Game is no longer starting"}));
    QVERIFY(m_host.m_sent.isEmpty());
}

void tst_CardTable::seatNames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("buttonText");
    QTest::newRow("plain") << QByteArray("Bob") << "Bob";
    QTest::newRow("latin-1") << QByteArray("J\xf6rg \xe9") << QString::fromUtf8("Jörg é");
    // Each ampersand is doubled, so it shows as typed and never marks a shortcut letter.
    QTest::newRow("ampersand shown as typed") << QByteArray("Tom & &Jerry") << "Tom && &&Jerry";
    QTest::newRow("markup, quotes, %1") << QByteArray("<b>\"%1\"</b>") << "<b>\"%1\"</b>";
    // An empty name leaves the button empty rather than showing "Take Seat".
    QTest::newRow("empty") << QByteArray() << QString();
}

void tst_CardTable::seatNames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, buttonText);
    SetState(PLT_CARD_STATE_WAITING);
    CBody b;
    b.Int(3).Str(bytes);
    Send(PLT_CARD_SEAT, b);
    QPushButton* pButton = m_pTable->GetSeatButton(3);
    QCOMPARE(pButton->text(), buttonText);
    // No letter of a name becomes a keyboard shortcut.
    QVERIFY(QKeySequence::mnemonic(pButton->text()).isEmpty());
}

void tst_CardTable::seatButtonSendsItsSeat()
{
    SetState(PLT_CARD_STATE_WAITING);
    m_host.Clear();
    // Listed in position order north, east, south, west, so the i-th click should send i.
    const QList<QPushButton*> buttons{m_pTable->seatButtonN, m_pTable->seatButtonE, m_pTable->seatButtonS,
                                      m_pTable->seatButtonW};
    for (int i = 0; i < kCardSeats; ++i)
        QTest::mouseClick(buttons.at(i), Qt::LeftButton);
    QCOMPARE(m_host.m_sent.size(), 4);
    for (int i = 0; i < kCardSeats; ++i)
        QCOMPARE(m_host.m_sent.at(i), (CRecordingGameHost::Sent{PLT_CARD_SEAT, IntBytes(i)}));
    QCOMPARE(m_host.m_logs.last(), QStringLiteral("Clicked on 3"));
    // Nothing changes until the server answers.
    QCOMPARE(m_pTable->seatButtonW->text(), QStringLiteral("Take Seat"));
    QCOMPARE(SeatButtonsShown(), QList<bool>(4, true));
}

void tst_CardTable::dealToTheLocalSeat()
{
    DealToSouth();
    QCOMPARE(m_pTable->GetMySeat(), 2);
    QCOMPARE(Seat(2)->GetLabel()->text(), QStringLiteral("North\nScore: 0\n"));
    QCOMPARE(LabelsShown(), QList<bool>(4, true));
    QCOMPARE(SeatButtonsShown(), QList<bool>(4, false));
    const QList<QPushButton*> cards = VisibleCards();
    QCOMPARE(cards.size(), 5);
    for (int n = 0; n < 5; ++n) {
        // Card n of the hand sits at x = 160 + 22n, y 280, size 75 by 107; the fifth card (n = 4)
        // is at x 248.
        QCOMPARE(cards.at(n)->geometry(), QRect(160 + 22 * n, 280, 75, 107));
        QCOMPARE(Seat(2)->GetCard(n)->pButton, cards.at(n));
    }
    // Each dealt card is logged with its code in lower-case hex and its server seat.
    QVERIFY(m_host.m_logs.contains(QStringLiteral("card = 30c on seat = 2")));
    // The other labels wait for their names.
    QCOMPARE(Seat(0)->GetLabel()->text(), QStringLiteral("Loading"));
}

void tst_CardTable::dealToAnotherSeat()
{
    SetState(PLT_CARD_STATE_PLAYING);
    // Local seat 1 puts server seat 2 at position 3, where the name goes. The local hand still
    // shows at south. No card buttons are made for another seat's cards, though each of the five
    // cards is still logged.
    SeatAndHand(2, 1, "North", {0x109, 0x10A, 0x20B, 0x30C, 0x401});
    QCOMPARE(Seat(3)->GetPlayerName(), QStringLiteral("North"));
    QVERIFY(Seat(2)->ShowsHand());
    QVERIFY(m_pTable->GetCards().isEmpty());
    QCOMPARE(m_host.m_logs.filter(QStringLiteral("on seat = 2")).size(), 5);
}

void tst_CardTable::watching()
{
    SetState(PLT_CARD_STATE_PLAYING);
    // While watching, server seat 0 maps to position 2. Its three cards become buttons that stay
    // hidden, and the test expects position 3 to hold no card from seat 1's message.
    SeatAndHand(0, -1, "Ann", {0x109, 0x10A, 0x20B});
    SeatAndHand(1, -1, "Ben", {0x109});
    for (int i = 0; i < kCardSeats; ++i)
        QVERIFY(!Seat(i)->ShowsHand());
    QCOMPARE(Seat(2)->GetCardCount(), 3);
    QCOMPARE(m_pTable->GetCards().size(), 3);
    QVERIFY(VisibleCards().isEmpty());
    QCOMPARE(Seat(3)->GetCardCount(), 0);
}

void tst_CardTable::secondDealAppends()
{
    DealToSouth();
    CBody play;
    play.Int(2).Int(0x10A);
    Send(PLT_CARD_GAME_USE_CARD, play);
    // A second deal without a new state is appended at indexes 5 to 9. The x formula continues, so
    // n = 9 lands at 358, and the earlier play did not lower the count.
    SeatAndHand(2, 2, "North", {0x201, 0x202, 0x203, 0x204, 0x205});
    QCOMPARE(Seat(2)->GetCardCount(), 10);
    for (int n = 5; n < 10; ++n)
        QCOMPARE(Seat(2)->GetCard(n)->pButton->geometry(), QRect(160 + 22 * n, 280, 75, 107));
    m_host.Clear();
    Seat(2)->GetCard(9)->pButton->click();
    QCOMPARE(m_host.m_sent, (QList<CRecordingGameHost::Sent>{{PLT_CARD_GAME_USE_CARD, IntBytes(0x205)}}));
}

void tst_CardTable::clickSendsTheCard()
{
    DealToSouth();
    m_host.Clear();
    QTest::mouseClick(Seat(2)->GetCard(3)->pButton, Qt::LeftButton);
    QCOMPARE(m_host.m_sent, (QList<CRecordingGameHost::Sent>{{PLT_CARD_GAME_USE_CARD, IntBytes(0x30C)}}));
    // The card stays until the server says it was played.
    QCOMPARE(VisibleCards().size(), 5);
}

void tst_CardTable::plays()
{
    DealToSouth();
    // Server seat s lies at position s for a local seat of 2.
    for (int iSeat = 0; iSeat < kCardSeats; ++iSeat) {
        CBody b;
        // Seat 2 plays 0x20B, the card at index 2 of its hand; the other seats play 0x301 + seat.
        b.Int(iSeat).Int(iSeat == 2 ? 0x20B : 0x301 + iSeat);
        Send(PLT_CARD_GAME_USE_CARD, b);
    }
    // The played-card places by position north, east, south, west, each 57 by 82.
    const QList<QRect> places{QRect(229, 64, 57, 82), QRect(299, 134, 57, 82), QRect(229, 204, 57, 82),
                              QRect(159, 134, 57, 82)};
    for (int i = 0; i < kCardSeats; ++i) {
        CardButton* pPlayed = Seat(i)->GetPlayedCard();
        QVERIFY2(pPlayed, kPositionNames[i]);
        QCOMPARE(pPlayed->pButton->geometry(), places.at(i));
        QVERIFY(pPlayed->pButton->isVisibleTo(m_pTable.get()));
    }
    QCOMPARE(Seat(2)->GetPlayedCard()->iCode, 0x20B);
    // The played card left the hand; its index is kept, and a click on it sends nothing.
    QVERIFY(Seat(2)->GetCard(2) == nullptr);
    QCOMPARE(Seat(2)->GetCardCount(), 5);
    m_host.Clear();
    Seat(2)->ClickCardButton(2);
    QVERIFY(m_host.m_sent.isEmpty());
    Seat(2)->ClickCardButton(3);
    QCOMPARE(m_host.m_sent, (QList<CRecordingGameHost::Sent>{{PLT_CARD_GAME_USE_CARD, IntBytes(0x30C)}}));

    // A second card of the same seat lies on top of the first, at the same place.
    CardButton* pFirst = Seat(0)->GetPlayedCard();
    CBody again;
    again.Int(0).Int(0x40D);
    Send(PLT_CARD_GAME_USE_CARD, again);
    CardButton* pSecond = Seat(0)->GetPlayedCard();
    // A second play makes a new button at the same place. The first stays visible, and the new
    // button comes later among the table's children, so it is painted over the first.
    QVERIFY(pSecond != pFirst);
    QCOMPARE(pSecond->pButton->geometry(), pFirst->pButton->geometry());
    QVERIFY(pFirst->pButton->isVisibleTo(m_pTable.get()));
    const QObjectList children = m_pTable->children();
    QVERIFY(children.indexOf(pSecond->pButton) > children.indexOf(pFirst->pButton));
}

void tst_CardTable::playRemovesEveryEqualEntry()
{
    SetState(PLT_CARD_STATE_PLAYING);
    SeatAndHand(2, 2, "Me", {0x109, 0x30C, 0x109});
    CBody b;
    b.Int(2).Int(0x109);
    Send(PLT_CARD_GAME_USE_CARD, b);
    // Playing 0x109 empties both of its slots, 0 and 2, while 0x30C stays at index 1.
    QVERIFY(Seat(2)->GetCard(0) == nullptr);
    QVERIFY(Seat(2)->GetCard(2) == nullptr);
    QCOMPARE(Seat(2)->GetCard(1)->iCode, 0x30C);
    QCOMPARE(VisibleCards().size(), 2);   // the card left in hand and the one played
}

void tst_CardTable::turns()
{
    DealToSouth();
    SeatAndHand(0, 2, "Zed", {});
    CBody b;
    b.Int(2);
    Send(PLT_CARD_GAME_TURN, b);
    // TURN! is the third line of the label at the turn seat's position.
    QCOMPARE(Seat(2)->GetLabel()->text(), QStringLiteral("North\nScore: 0\nTURN!"));
    CBody other;
    other.Int(0);
    Send(PLT_CARD_GAME_TURN, other);
    QCOMPARE(Seat(2)->GetLabel()->text(), QStringLiteral("North\nScore: 0\n"));
    QCOMPARE(Seat(0)->GetLabel()->text(), QStringLiteral("Zed\nScore: 0\nTURN!"));
    for (int i = 0; i < kCardSeats; ++i)
        QCOMPARE(Seat(i)->IsMyTurn(), i == 0);

    // A new hand comes as the waiting state, the seats and the playing state again: the
    // last hand's mark goes with it, and the labels show none until a turn is sent.
    SetState(PLT_CARD_STATE_WAITING);
    SetState(PLT_CARD_STATE_PLAYING);
    SeatAndHand(2, 2, "North", {0x109, 0x10A, 0x20B, 0x30C, 0x401});
    // Five codes of 0 give the other seat face-down cards.
    SeatAndHand(0, 2, "Zed", {0, 0, 0, 0, 0});
    for (int i = 0; i < kCardSeats; ++i) {
        QVERIFY(!Seat(i)->IsMyTurn());
        QVERIFY2(!Seat(i)->GetLabel()->text().contains(QLatin1String("TURN!")), kPositionNames[i]);
    }
    QCOMPARE(Seat(0)->GetLabel()->text(), QStringLiteral("Zed\nScore: 0\n"));
}

void tst_CardTable::points()
{
    DealToSouth();
    for (int i = 0; i < 2; ++i) {
        CBody b;
        b.Int(2);
        // Each point message adds one to that seat's score: two messages give Score: 2.
        Send(PLT_CARD_GAME_POINT, b);
    }
    QCOMPARE(Seat(2)->GetScore(), 2);
    QCOMPARE(Seat(2)->GetLabel()->text(), QStringLiteral("North\nScore: 2\n"));
    QCOMPARE(Seat(0)->GetScore(), 0);
    // A new game starts from nothing.
    SetState(PLT_CARD_STATE_PLAYING);
    QCOMPARE(Seat(2)->GetScore(), 0);
    QCOMPARE(Seat(2)->GetLabel()->text(), QStringLiteral("Loading"));
}

void tst_CardTable::rounds()
{
    DealToSouth();
    for (int iSeat : {0, 1, 3}) {
        CBody b;
        b.Int(iSeat).Int(0x301);
        Send(PLT_CARD_GAME_USE_CARD, b);
    }
    m_host.Clear();
    Send(PLT_CARD_START_ROUND);
    QCOMPARE(m_host.m_messages, QStringList{QStringLiteral("Round started!")});
    QVERIFY(m_host.m_logs.contains(QStringLiteral("PLT_CARD_START_ROUND")));
    // Only the hand is left on the table.
    QCOMPARE(VisibleCards().size(), 5);
    QVERIFY(Seat(1)->GetPlayedCard());
    QVERIFY(Seat(1)->GetPlayedCard()->pButton->isHidden());
}

void tst_CardTable::otherStatesKeepCards()
{
    DealToSouth();
    // State 2 is not one the table handles. It hides the seat buttons and labels, keeps the cards
    // and is stored as given.
    SetState(2);
    QCOMPARE(SeatButtonsShown(), QList<bool>(4, false));
    QCOMPARE(LabelsShown(), QList<bool>(4, false));
    QCOMPARE(VisibleCards().size(), 5);
    QCOMPARE(m_pTable->GetState(), 2);
    // In a state the table does not know, messages change nothing.
    CBody b;
    b.Int(2);
    Send(PLT_CARD_GAME_POINT, b);
    QCOMPARE(Seat(2)->GetScore(), 0);
}

void tst_CardTable::filters_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("body");
    // Each row sends a message that does not belong to the state, or a type the table does not
    // handle. State 0 is waiting and 1 playing. The row with 3 sets no state, so it runs on the
    // freshly made table.
    QTest::newRow("card played while waiting") << 0 << PLT_CARD_GAME_USE_CARD << IntBytes(0) + IntBytes(0x109);
    QTest::newRow("turn while waiting") << 0 << PLT_CARD_GAME_TURN << IntBytes(2);
    QTest::newRow("point while waiting") << 0 << PLT_CARD_GAME_POINT << IntBytes(2);
    QTest::newRow("round while waiting") << 0 << PLT_CARD_START_ROUND << QByteArray();
    QTest::newRow("starting while playing") << 1 << PLT_CARD_GAME_STARTING << QByteArray();
    QTest::newRow("cancelled while playing") << 1 << PLT_CARD_GAME_START_CANCELLED << QByteArray();
    QTest::newRow("seat free while playing") << 1 << PLT_CARD_SEAT_FREE << IntBytes(2);
    QTest::newRow("not listed") << 1 << 0x20005 << IntBytes(2);
    QTest::newRow("not listed either") << 0 << 0x7FFFFFFF << QByteArray();
    QTest::newRow("seat before any state") << 3 << PLT_CARD_SEAT << IntBytes(2) + IntBytes(2);
}

void tst_CardTable::filters()
{
    QFETCH(int, state);
    QFETCH(int, type);
    QFETCH(QByteArray, body);
    if (state == PLT_CARD_STATE_PLAYING)
        DealToSouth();
    else if (state == PLT_CARD_STATE_WAITING)
        SetState(state);
    const int iCards = int(m_pTable->GetCards().size());
    const QString sLabel = Seat(2)->GetLabel()->text();
    const QList<bool> buttons = SeatButtonsShown();
    m_host.Clear();

    CPayload payload;
    payload.WriteBytes(body.constData(), int32_t(body.size()));
    m_pTable->HandleData(type, &payload);
    // Only the game object's own line: no chat, nothing sent, nothing on the table.
    QCOMPARE(m_host.m_logs, QStringList{QStringLiteral("CEuchre::HandleData. type = 0x%1 len = %2")
                                            .arg(type, 0, 16).arg(body.size())});
    QVERIFY(m_host.m_messages.isEmpty());
    QVERIFY(m_host.m_sent.isEmpty());
    QCOMPARE(m_pTable->GetCards().size(), iCards);
    QCOMPARE(Seat(2)->GetLabel()->text(), sLabel);
    QCOMPARE(SeatButtonsShown(), buttons);
    QCOMPARE(m_pTable->GetState(), state);
}

void tst_CardTable::badSeatsLeaveNoTrace_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("body");
    // IntBytes(3) + "Bad" is the length-prefixed name, followed by the int 0, a card count of 1
    // and the card 0x101.
    const QByteArray aHand = IntBytes(3) + "Bad" + IntBytes(0) + IntBytes(1) + IntBytes(0x101);
    QTest::newRow("seat 4") << PLT_CARD_SEAT << IntBytes(4) + IntBytes(1) + aHand;
    QTest::newRow("seat -1") << PLT_CARD_SEAT << IntBytes(-1) + IntBytes(1) + aHand;
    QTest::newRow("my seat 4") << PLT_CARD_SEAT << IntBytes(1) + IntBytes(4) + aHand;
    QTest::newRow("my seat -2") << PLT_CARD_SEAT << IntBytes(1) + IntBytes(-2) + aHand;
    QTest::newRow("my seat huge") << PLT_CARD_SEAT << IntBytes(1) + IntBytes(0x7FFFFFFF) + aHand;
    QTest::newRow("play, seat 4") << PLT_CARD_GAME_USE_CARD << IntBytes(4) + IntBytes(0x109);
    QTest::newRow("play, seat -2147483648") << PLT_CARD_GAME_USE_CARD << IntBytes(INT32_MIN) + IntBytes(0x109);
    QTest::newRow("turn, seat 5") << PLT_CARD_GAME_TURN << IntBytes(5);
    QTest::newRow("point, seat -1") << PLT_CARD_GAME_POINT << IntBytes(-1);
}

void tst_CardTable::badSeatsLeaveNoTrace()
{
    QFETCH(int, type);
    QFETCH(QByteArray, body);
    DealToSouth();
    CBody turn;
    turn.Int(2);
    // A turn is set first, so the labels hold TURN!, and the test can see that a bad seat disturbs
    // no label, hand or local seat.
    Send(PLT_CARD_GAME_TURN, turn);
    QStringList labels;
    for (int i = 0; i < kCardSeats; ++i)
        labels << Seat(i)->GetLabel()->text();
    const int iCards = int(m_pTable->GetCards().size());

    CPayload payload;
    payload.WriteBytes(body.constData(), int32_t(body.size()));
    m_pTable->HandleData(type, &payload);
    QCOMPARE(m_pTable->GetMySeat(), 2);
    QCOMPARE(m_pTable->GetLocalSeat(), 2);
    QCOMPARE(m_pTable->GetCards().size(), iCards);
    for (int i = 0; i < kCardSeats; ++i) {
        QCOMPARE(Seat(i)->GetLabel()->text(), labels.at(i));
        QCOMPARE(Seat(i)->ShowsHand(), i == 2);
    }

    // In the waiting state a bad seat names no button.
    SetState(PLT_CARD_STATE_WAITING);
    CBody seat;
    seat.Int(4).Str("Bad");
    Send(PLT_CARD_SEAT, seat);
    CBody free;
    free.Int(-1);
    Send(PLT_CARD_SEAT_FREE, free);
    for (int i = 0; i < kCardSeats; ++i)
        QCOMPARE(m_pTable->GetSeatButton(i)->text(), QStringLiteral("Take Seat"));
}

void tst_CardTable::cardCountIsCapped()
{
    SetState(PLT_CARD_STATE_PLAYING);
    // A short message claiming two thousand million cards: a deck at most, zeros past the end.
    CBody b;
    // The count claims 0x7FFFFFFF cards but only two codes follow. Reading stops at
    // kMaxCardsPerMessage, and codes past the end of the body read as 0: index 1 holds 0x10A,
    // index 2 holds 0.
    b.Int(2).Int(2).Str("Me").Int(0).Int(0x7FFFFFFF).Int(0x109).Int(0x10A);
    Send(PLT_CARD_SEAT, b);
    QCOMPARE(Seat(2)->GetCardCount(), CCardGame::kMaxCardsPerMessage);
    QCOMPARE(Seat(2)->GetCard(1)->iCode, 0x10A);
    QCOMPARE(Seat(2)->GetCard(2)->iCode, 0);
    // Exactly one log line per card read, so the cap also bounds the work done.
    QCOMPARE(m_host.m_logs.filter(QStringLiteral("card = ")).size(), CCardGame::kMaxCardsPerMessage);
    // Zero and negative counts read no card.
    for (int iCount : {0, -1, INT32_MIN}) {
        CBody none;
        none.Int(2).Int(2).Str("Me").Int(0).Int(iCount).Int(0x109);
        Send(PLT_CARD_SEAT, none);
    }
    // None of the zero or negative counts added a card, so the count is still the cap.
    QCOMPARE(Seat(2)->GetCardCount(), CCardGame::kMaxCardsPerMessage);
    // A message cut short reads as zeros and empty names, and does nothing harmful.
    CPayload cut;
    cut.WriteInt(1);
    // A body holding only a seat: the rest reads as zeros, so the name comes out empty.
    m_pTable->HandleData(PLT_CARD_SEAT, &cut);
    QCOMPARE(Seat(1)->GetPlayerName(), QString());
    m_pTable->HandleData(PLT_CARD_GAME_USE_CARD, nullptr);
    // A null payload reads as zeros as well, and the test finds code 0 as the played card at
    // position 2.
    QCOMPARE(Seat(2)->GetPlayedCard()->iCode, 0);
}

void tst_CardTable::labelsArePlainText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::newRow("latin-1") << QByteArray("Andr\xe9 \xdf") << QString::fromUtf8("André ß");
    QTest::newRow("markup") << QByteArray("<b>Bold</b><img src=x>") << "<b>Bold</b><img src=x>";
    QTest::newRow("entity and ampersand") << QByteArray("&amp; & Co") << "&amp; & Co";
    QTest::newRow("quotes and %1") << QByteArray("\"%1\" '%2'") << "\"%1\" '%2'";
}

void tst_CardTable::labelsArePlainText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    DealToSouth();
    SeatAndHand(0, 2, bytes, {});
    CBody b;
    b.Int(0);
    Send(PLT_CARD_GAME_TURN, b);
    QLabel* pLabel = Seat(0)->GetLabel();
    // Plain text, so markup, entities and quotes show as typed.
    QCOMPARE(pLabel->textFormat(), Qt::PlainText);
    QCOMPARE(pLabel->text(), name + QStringLiteral("\nScore: 0\nTURN!"));
}

void tst_CardTable::escapeKeepsTheTable()
{
    QWidget room;
    // Parented to a shown window so the table can take focus and receive the key.
    m_pTable->setParent(&room);
    room.show();
    QVERIFY(QTest::qWaitForWindowExposed(&room));
    DealToSouth();
    m_pTable->setFocus();
    QTest::keyClick(m_pTable.get(), Qt::Key_Escape);
    QVERIFY(m_pTable->isVisible());
    // The table behaves as a dialog. Escape and reject() set the Rejected result but leave it
    // visible.
    QCOMPARE(m_pTable->result(), int(QDialog::Rejected));
    m_pTable->reject();
    QVERIFY(m_pTable->isVisible());
    // Unparented before the room is destroyed, so the room does not delete the table that m_pTable
    // owns.
    m_pTable->setParent(nullptr);
}

void tst_CardTable::lateClickDoesNothing()
{
    DealToSouth();
    QPushButton* pOld = Seat(2)->GetCard(1)->pButton;
    // QPointer becomes null once the old button is actually deleted.
    QPointer<QPushButton> watch(pOld);
    // The hand is cleared; its buttons still exist until the event loop runs.
    SetState(PLT_CARD_STATE_WAITING);
    SetState(PLT_CARD_STATE_PLAYING);
    SeatAndHand(2, 2, "North", {0x201, 0x202, 0x203});
    m_host.Clear();
    QVERIFY(watch);
    // The old button, still alive until deferred deletion, sends nothing. Indexes 7 and -1,
    // outside the new hand, send nothing either.
    pOld->click();
    Seat(2)->ClickCardButton(7);
    Seat(2)->ClickCardButton(-1);
    QVERIFY(m_host.m_sent.isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!watch);
    // The new hand answers as before.
    Seat(2)->GetCard(1)->pButton->click();
    QCOMPARE(m_host.m_sent, (QList<CRecordingGameHost::Sent>{{PLT_CARD_GAME_USE_CARD, IntBytes(0x202)}}));
}

void tst_CardTable::stateOneTwiceKeepsBothGroups()
{
    DealToSouth();
    // A second playing state while already playing keeps the hand, so the new cards follow at
    // indexes 5 and 6, seven cards in all.
    SetState(PLT_CARD_STATE_PLAYING);
    SeatAndHand(2, 2, "North", {0x201, 0x202});
    QCOMPARE(Seat(2)->GetCardCount(), 7);
    m_host.Clear();
    Seat(2)->GetCard(1)->pButton->click();
    Seat(2)->GetCard(6)->pButton->click();
    QCOMPARE(m_host.m_sent, (QList<CRecordingGameHost::Sent>{{PLT_CARD_GAME_USE_CARD, IntBytes(0x10A)},
                                                             {PLT_CARD_GAME_USE_CARD, IntBytes(0x202)}}));
}

void tst_CardTable::fuzzCheck_data()
{
    QTest::addColumn<QByteArray>("input");
    // The harness's seed: a seat taken, a deal to the south seat, a card clicked and played.
    QTest::newRow("seed") << QByteArray::fromHex(
        "0104000000000002" "0b020000000300000041 6e6eff0104010000"
        "00021e020000000200 0000020000004d65000000 00020000000901"
        "00000a020000e2010708020000000a020000080009040200 0000");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("every click, no cards") << QByteArray::fromHex("f0f1f2f3e000e1ffe2 05e37f");
    QTest::newRow("huge count, cut short") << QByteArray::fromHex("010401000000 0214 00000000 00000000 00000000 00000000 ffffff7f");
    // Every file in the regression folder becomes one more row, named after its file.
    QDir regress(QStringLiteral(KAVORIA_CARDTABLE_REGRESS_DIR));
    for (const QString& sName : regress.entryList(QDir::Files)) {
        QFile file(regress.filePath(sName));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QTest::newRow(qPrintable(QStringLiteral("regress ") + sName)) << file.readAll();
    }
}

void tst_CardTable::fuzzCheck()
{
    QFETCH(QByteArray, input);
    // An empty string means every check passed; otherwise it holds the failure text.
    const std::string sFail = FuzzChecks::CardTable(reinterpret_cast<const uint8_t*>(input.constData()),
                                                    size_t(input.size()));
    QVERIFY2(sFail.empty(), sFail.c_str());
}

void tst_CardTable::unboundTableTakesMessages()
{
    // Before a room binds it, the table still follows the messages; it has nobody to tell.
    CEuchre table;
    // The table is never given a host by Init. It still follows state messages, and a seat click
    // with no host does nothing harmful.
    CPayload waiting;
    waiting.WriteInt(PLT_CARD_STATE_WAITING);
    table.HandleData(PLT_CARD_STATE, &waiting);
    CPayload none;
    table.HandleData(PLT_CARD_GAME_STARTING, &none);
    table.ClickSeatButton(1);
    QCOMPARE(table.GetState(), int(PLT_CARD_STATE_WAITING));
    CPayload playing;
    playing.WriteInt(PLT_CARD_STATE_PLAYING);
    table.HandleData(PLT_CARD_STATE, &playing);
    table.HandleData(PLT_CARD_START_ROUND, &none);
    QCOMPARE(table.GetState(), int(PLT_CARD_STATE_PLAYING));
}

// Every seat's name, score and turn, and every seat button's name, show whole in the
// program's skin at the desktop's font and one half larger; a name wider than its place
// ends in an ellipsis and is whole in the tip, the places on the table as the form has them.
void tst_CardTable::seatTextsShowWhole_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("plain") << QByteArray("Robo_Rita");
    QTest::newRow("non-ASCII") << QByteArray("J\xf6rg \xc9mile \xdf\xf1");
    QTest::newRow("hostile") << QByteArray("<b>&</b> %1 \"q\"");
    QTest::newRow("long") << QByteArray(30, 'W');
}

void tst_CardTable::seatTextsShowWhole()
{
    QFETCH(QByteArray, name);
    // Decoded as Latin-1, the way the seatNames rows expect the table to decode names.
    const QString sName = QString::fromLatin1(name);
    CProgramSkin skin;
    const QFont desktop = QApplication::font();
    const QString sShots = qEnvironmentVariable("KAVORIA_SCREENSHOT_DIR");
    QStringList aCuts;
    // The desktop's font, then a larger one as another desktop may set, each on a new table.
    for (const qreal dScale : {1.0, 1.5}) {
        QFont font = desktop;
        font.setPointSizeF(desktop.pointSizeF() * dScale);
        // The font is set before init, so the new table and its widgets are built at that size.
        QApplication::setFont(font);
        // Replaces the table with a fresh one for each font size.
        init();
        m_pTable->show();
        for (const int iState : {PLT_CARD_STATE_WAITING, PLT_CARD_STATE_PLAYING}) {
            SetState(iState);
            for (int i = 0; i < kCardSeats; ++i) {
                if (iState == PLT_CARD_STATE_WAITING) {
                    CBody b;
                    b.Int(i).Str(name);
                    Send(PLT_CARD_SEAT, b);
                    continue;
                }
                SeatAndHand(i, 2, name, i == 2 ? QList<int>{0x109, 0x10A, 0x20B, 0x30C, 0x401} : QList<int>{});
                // Ten points give a two-digit score, the widest score line in this test.
                for (int k = 0; k < 10; ++k) {
                    CBody b;
                    b.Int(i);
                    Send(PLT_CARD_GAME_POINT, b);
                }
            }
            CBody turn;
            // The turn goes to seat 3, so one label also carries the TURN! line.
            turn.Int(3);
            Send(PLT_CARD_GAME_TURN, turn);
            // Lets pending layout happen before texts are measured.
            QCoreApplication::processEvents();
            const QString sAt = QStringLiteral("%1pt, state %2").arg(font.pointSizeF()).arg(iState);
            // TextCuts returns a description of each text shown cut short on the table; any at all
            // counts as a failure.
            for (const QString& sCut : TextCuts(m_pTable.get()))
                aCuts << sAt + QLatin1String(": ") + sCut;
            for (int i = 0; i < kCardSeats; ++i) {
                QPushButton* pButton = m_pTable->GetSeatButton(i);
                QLabel* pLabel = Seat(i)->GetLabel();
                const QWidget* pShown = iState == PLT_CARD_STATE_WAITING ? static_cast<QWidget*>(pButton) : pLabel;
                const QString sText = iState == PLT_CARD_STATE_WAITING
                    ? pButton->text().replace(QLatin1String("&&"), QLatin1String("&"))
                    : pLabel->text().section(u'\n', 0, 0);
                // A text passes if it shows the name whole, or if it ends in an ellipsis (U+2026)
                // and its tooltip holds the whole name.
                if (sText != sName && !(sText.endsWith(QChar(0x2026)) && pShown->toolTip() == sName))
                    aCuts << sAt + QStringLiteral(": %1 shows \"%2\", tip \"%3\"").arg(pShown->objectName(), sText, pShown->toolTip());
            }
            if (!sShots.isEmpty()) {
                // Screenshots are saved only when KAVORIA_SCREENSHOT_DIR is set, named by data
                // row, state and scale.
                const QString sFile = QStringLiteral("cardtable-%1-%2-%3.png").arg(QLatin1String(QTest::currentDataTag())).arg(iState).arg(dScale);
                QVERIFY(m_pTable->grab().save(QDir(sShots).filePath(sFile)));
            }
        }
    }
    // The desktop's font is put back before the final check, so other tests run at the usual size.
    QApplication::setFont(desktop);
    QVERIFY2(aCuts.isEmpty(), qPrintable(aCuts.join(QStringLiteral("; "))));
}

QTEST_MAIN(tst_CardTable)
#include "tst_cardtable.moc"
