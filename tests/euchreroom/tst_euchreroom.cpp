// The euchre plug-in in a room of the euchre lobby, on the embedded service and its
// manual clock: the user hosts a room, takes a seat, the dealer fills the others with
// simulated players and deals a seeded game, and the user plays it to 10 points by
// clicking legal cards on the table, as he sees them.
#include "CClock.h"
#include "CEuchreDealer.h"
#include "CGUI.h"
#include "CGameRoom.h"
#include "CLobby.h"
#include "CTestEnvironment.h"
#include "CWarningRecorder.h"
#include "CardGameMessages.h"
#include "IGame.h"
#include "CLobbySuite.h"
#include "LobbyTestWorld.h"
#include "TestBoxes.h"
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>
#include <algorithm>

using namespace LobbyTest;

namespace {

const QString EUCHRE_WORLD = QStringLiteral(
    "logindelay 100\n"
    "simulate 0\n"
    "seed 7\n"
    "lobby name=\"Euchre Parlor\" group=\"Card Games\" host=h port=99 rooms=8 perroom=4 gid=euchre mode=1\n"
    "player name=Ann quiet=1\n"
    "room number=1 title=\"Ann's table\" members=Ann\n");

LobbyDescriptor Parlor()
{
    return Record(QStringLiteral("Euchre Parlor"), QStringLiteral("Card Games"), QStringLiteral("h"), 99,
                  QStringLiteral("euchre"), 1);
}

int SuitOfName(const QString& s)
{
    return s == QLatin1String("hearts") ? CARD_HEARTS : s == QLatin1String("diamonds") ? CARD_DIAMONDS
           : s == QLatin1String("spades") ? CARD_SPADES : CARD_CLUBS;
}

// The card a button shows, read from its picture: "Resources/Cards/hearts-j-75.png".
int CodeOfButton(const QPushButton* pButton)
{
    static const QRegularExpression picture(QStringLiteral("Cards/(hearts|diamonds|spades|clubs)-(\\w+)-75\\.png"));
    const auto m = picture.match(pButton->styleSheet());
    if (!m.hasMatch())
        return 0;
    const QString sFace = m.captured(2);
    const int iFace = sFace == QLatin1String("a") ? CARD_ACE : sFace == QLatin1String("j") ? CARD_JACK
                      : sFace == QLatin1String("q") ? CARD_QUEEN : sFace == QLatin1String("k") ? CARD_KING
                      : sFace.toInt();
    return CardCode(SuitOfName(m.captured(1)), iFace);
}

// The table as the user sees it.
class CTableView {
public:
    explicit CTableView(QWidget* pBoard) : m_pBoard(pBoard) {}
    QPushButton* Button(const char* pName) const { return m_pBoard->findChild<QPushButton*>(QLatin1String(pName)); }
    QLabel* Label(const char* pName) const { return m_pBoard->findChild<QLabel*>(QLatin1String(pName)); }
    // The cards in the user's hand: the card buttons on show that a click plays. The table
    // scales with the room, so their size does not tell them.
    QList<QPushButton*> Hand() const
    {
        QList<QPushButton*> hand;
        for (QPushButton* p : m_pBoard->findChildren<QPushButton*>(QStringLiteral("cardButton")))
            if (p->isVisibleTo(m_pBoard) && p->group())
                hand << p;
        return hand;
    }
    // The cards played in the middle of the table.
    QList<QPushButton*> Played() const
    {
        QList<QPushButton*> played;
        for (QPushButton* p : m_pBoard->findChildren<QPushButton*>(QStringLiteral("cardButton")))
            if (p->isVisibleTo(m_pBoard) && !p->group())
                played << p;
        return played;
    }
    bool MyTurn() const { return Label("playerNameS")->isVisibleTo(m_pBoard) && Label("playerNameS")->text().endsWith(QLatin1String("TURN!")); }
    // The names on the labels marked with the turn, as the user sees them.
    QStringList Marked() const
    {
        QStringList names;
        for (const char* pName : {"playerNameN", "playerNameE", "playerNameS", "playerNameW"})
            if (Label(pName)->isVisibleTo(m_pBoard) && Label(pName)->text().endsWith(QLatin1String("TURN!")))
                names << Label(pName)->text().section(u'\n', 0, 0);
        return names;
    }
    // The player left of the named one: north, east, south, west round the table.
    QString LeftOf(const QString& sName) const
    {
        const char* const aNames[] = {"playerNameN", "playerNameE", "playerNameS", "playerNameW"};
        for (int i = 0; i < 4; ++i)
            if (Label(aNames[i])->text().section(u'\n', 0, 0) == sName)
                return Label(aNames[(i + 1) % 4])->text().section(u'\n', 0, 0);
        return QString();
    }

private:
    QWidget* m_pBoard;
};

} // namespace

class tst_euchreroom : public CLobbySuite {
    Q_OBJECT
public:
    tst_euchreroom() : CLobbySuite(EUCHRE_WORLD) {}

private:
    static QStringList ChatLines(CGameRoom* pRoom) { return pRoom->Chat->toPlainText().split(u'\n'); }
    // The room's header below its title: the state and the member count.
    static QString Header(CGameRoom* pRoom) { return pRoom->lblTitle->text().section(QLatin1String("<br>"), -2); }
    // The lines the chat gained since it showed the earlier ones: the view drops whole lines
    // from the top past its history's length, so the two are matched where they overlap.
    static QStringList NewLines(const QStringList& before, const QStringList& now)
    {
        for (qsizetype k = qMin(before.size(), now.size()); k > 0; --k)
            if (std::equal(now.begin(), now.begin() + k, before.end() - k))
                return now.mid(k);
        return now;
    }
    static void Shot(const QString& sShots, QWidget* pWidget, const char* pName)
    {
        if (sShots.isEmpty())
            return;
        // The chat lays its new lines out as the event loop's pass ends.
        QCoreApplication::sendPostedEvents();
        pWidget->grab().save(sShots + u'/' + QLatin1String(pName));
    }

private slots:

    // A user who joins someone's room and sits east sees himself at the bottom once the
    // dealer has filled the other seats and dealt. Two simulated players come into the room
    // while it has space; then it is full, and the lobby player who hosts it takes the last
    // seat: the table seats the room's members, as its list shows them.
    void joiningARoom()
    {
        CLobby* pLobby = Join(Parlor());
        QVERIFY(pLobby);
        Tick(200);
        pLobby->glLaunchGame(1);
        Tick();
        CGameRoom* pRoom = pLobby->GetGameRoom();
        QVERIFY(pRoom && pRoom->IsJoined());
        QVERIFY(!pRoom->IsHost());
        QVERIFY(pRoom->GetGame());
        QWidget* pBoard = pRoom->GetGame()->GetWidget();
        CTableView table(pBoard);
        QTest::mouseClick(table.Button("seatButtonE"), Qt::LeftButton);
        Tick();
        QCOMPARE(table.Button("seatButtonE")->text(), QStringLiteral("bob"));
        for (int i = 0; i < 3; ++i)
            Tick(700);
        Tick(10000);
        QCOMPARE(table.Hand().size(), 5);
        QStringList seated;
        for (const char* pName : {"playerNameN", "playerNameE", "playerNameS", "playerNameW"})
            seated << table.Label(pName)->text().section(u'\n', 0, 0);
        QCOMPARE(seated, QStringList({"Ann", "Robo_Rita", "bob", "Robo_Rex"}));
        QStringList members;
        for (int iPlayer : pLobby->GetGamePlayers(1))
            members << pLobby->FindPlayerInfo(iPlayer)->GetName();
        QCOMPARE(members, QStringList({"Ann", "bob", "Robo_Rita", "Robo_Rex"}));
        QCOMPARE(ChatLines(pRoom).filter(QRegularExpression(QStringLiteral("deals and turns up the .*\\. Trump: "))).size(), 1);
    }

    // The whole game: seats, the deal, every trick with a legal card of the user's, the
    // points, and the result in the room chat; then the table waits again, and Esc on
    // it leaves the room and its table where they are. Qt has nothing to say about the game.
    void wholeGameInTheRoom()
    {
        const QString sShots = ScreenshotDir();
        CLobby* pLobby = Join(Parlor());
        QVERIFY(pLobby);
        QPointer<CGameRoom> pRoom = HostRoom(pLobby, 0);
        QVERIFY(pRoom);
        QVERIFY(pRoom->GetGame());
        QWidget* pBoard = pRoom->GetGame()->GetWidget();
        QVERIFY(pBoard);
        CTableView table(pBoard);
        QCOMPARE(table.Button("seatButtonS")->text(), QStringLiteral("Take Seat"));

        CWarningRecorder warnings;
        QTest::mouseClick(table.Button("seatButtonS"), Qt::LeftButton);
        Tick();
        QCOMPARE(table.Button("seatButtonS")->text(), QStringLiteral("bob"));
        QCOMPARE(Header(pRoom), QStringLiteral("Waiting<br>Players 1/4</b>"));
        for (int i = 0; i < 3; ++i)
            Tick(700);
        QCOMPARE(table.Button("seatButtonN")->text(), QStringLiteral("Robo_Rita"));
        QCOMPARE(table.Button("seatButtonE")->text(), QStringLiteral("Robo_Rex"));
        QCOMPARE(table.Button("seatButtonW")->text(), QStringLiteral("Robo_Rosa"));
        QVERIFY(ChatLines(pRoom).filter(QStringLiteral("Game is starting in 10 seconds")).size() == 1);
        Tick(10000);
        QCOMPARE(table.Hand().size(), 5);
        QVERIFY(!table.Button("seatButtonS")->isVisibleTo(pBoard));
        // The room follows its table, four seated and a hand played, for the whole lobby.
        QCOMPARE(Header(pRoom), QStringLiteral("Playing<br>Players 4/4</b>"));
        QCOMPARE(pLobby->GetGamePlayers(0).size(), 4);
        QCOMPARE(pLobby->GetGame(0).state, 1);

        const QRegularExpression trump(QStringLiteral("Trump: (\\w+),"));
        const QRegularExpression won(QStringLiteral("win the game, (\\d+) to (\\d+)!$"));
        const QRegularExpression deals(QStringLiteral("(\\S+) deals and turns up "));
        const QRegularExpression taken(QStringLiteral("(\\S+) takes the trick with "));
        int iTrump = 0;
        int iLed = 0;
        int iPlays = 0;
        int iDeals = 0;
        int iTricks = 0;
        int iHandTricks = 0;
        QString sLastWinner;
        QStringList lastMark;   // the mark as the hand's fifth trick was taken
        QStringList seen;
        bool bShotMidTrick = false;
        QString sWon;
        QList<QPointer<QPushButton>> trick;
        for (int iSteps = 0; sWon.isEmpty() && iSteps < 30000; ++iSteps) {
            const QStringList lines = ChatLines(pRoom);
            const QStringList added = NewLines(seen, lines);
            seen = lines;
            for (const QString& sLine : added) {
                if (const auto m = trump.match(sLine); m.hasMatch())
                    iTrump = SuitOfName(m.captured(1));
                // The trick's winner leads next, and his label says so while the trick is on
                // show. After a hand's fifth trick the mark goes on to the next hand's leader.
                if (const auto m = taken.match(sLine); m.hasMatch()) {
                    sLastWinner = m.captured(1);
                    if (++iHandTricks < 5)
                        QCOMPARE(table.Marked(), QStringList{sLastWinner});
                    else
                        lastMark = table.Marked();
                    if (++iTricks == 1)
                        Shot(sShots, pRoom, "room-trick.png");
                }
                // A new hand keeps no mark of the last: its leader, left of the dealer, has
                // the turn, as he had since the last hand's fifth trick.
                if (const auto m = deals.match(sLine); m.hasMatch()) {
                    const QStringList leader{table.LeftOf(m.captured(1))};
                    QCOMPARE(table.Marked(), leader);
                    if (iDeals)
                        QCOMPARE(lastMark, leader);
                    iHandTricks = 0;
                    if (++iDeals == 2)
                        Shot(sShots, pRoom, "room-newhand.png");
                }
                // Nobody plays after the game's last trick: its winner keeps the mark.
                if (won.match(sLine).hasMatch()) {
                    sWon = sLine;
                    QCOMPARE(lastMark, QStringList{sLastWinner});
                }
            }
            // The led card is the first to show in the middle since the table was cleared.
            const QList<QPushButton*> played = table.Played();
            trick.removeIf([&](const QPointer<QPushButton>& p) { return !p || !played.contains(p.data()); });
            if (trick.isEmpty())
                iLed = 0;
            for (QPushButton* p : played) {
                if (!trick.contains(p)) {
                    if (trick.isEmpty())
                        iLed = CEuchreDealer::EffectiveSuit(CodeOfButton(p), iTrump);
                    trick << p;
                }
            }
            // While a full trick is on show its winner has the mark; the user leads once it is cleared.
            if (table.MyTurn() && played.size() < kCardSeats) {
                QVERIFY(iTrump);
                QList<int> hand;
                const QList<QPushButton*> buttons = table.Hand();
                for (QPushButton* p : buttons)
                    hand << CodeOfButton(p);
                QVERIFY(!hand.contains(0));
                QPushButton* pChoice = nullptr;
                for (QPushButton* p : buttons)
                    if (!pChoice && CEuchreDealer::MayPlay(hand, CodeOfButton(p), iLed, iTrump))
                        pChoice = p;
                QVERIFY(pChoice);
                const int iRefusals = int(ChatLines(pRoom).filter(QStringLiteral("You must follow")).size());
                QTest::mouseClick(pChoice, Qt::LeftButton);
                Tick();
                QVERIFY2(!pChoice->isVisibleTo(pBoard), qPrintable(ChatLines(pRoom).join(u'\n')));
                QCOMPARE(ChatLines(pRoom).filter(QStringLiteral("You must follow")).size(), iRefusals);
                ++iPlays;
                if (!bShotMidTrick && table.Played().size() >= 2 && table.Played().size() < 4) {
                    Shot(sShots, pRoom, "room-midtrick.png");
                    bShotMidTrick = true;
                }
            } else {
                Tick(100);
            }
        }
        QVERIFY2(!sWon.isEmpty(), "the game did not end");
        QVERIFY(iPlays >= 10);
        const auto m = won.match(sWon);
        QVERIFY(m.captured(1).toInt() >= 10);
        QVERIFY(m.captured(2).toInt() < 10);
        // The labels show the same score for partners, the winners' as the chat says.
        const QRegularExpression score(QStringLiteral("Score: (\\d+)"));
        QList<int> scores;
        for (const char* pName : {"playerNameN", "playerNameE", "playerNameS", "playerNameW"})
            scores << score.match(table.Label(pName)->text()).captured(1).toInt();
        QCOMPARE(scores.at(0), scores.at(2));
        QCOMPARE(scores.at(1), scores.at(3));
        QCOMPARE(qMax(scores.at(0), scores.at(1)), m.captured(1).toInt());
        Shot(sShots, pRoom, "room-end.png");

        // The dealer sets up the table again: seats free, the hand gone.
        Tick(4000);
        QCOMPARE(table.Button("seatButtonS")->text(), QStringLiteral("Take Seat"));
        QVERIFY(table.Hand().isEmpty());
        QCOMPARE(Header(pRoom), QStringLiteral("Waiting<br>Players 1/4</b>"));

        // Esc on the table is the room's to handle: the table itself stays on show in it.
        QPointer<QWidget> pTable = pBoard;
        QTest::keyClick(pBoard, Qt::Key_Escape);
        QVERIFY(pTable);
        QVERIFY(!pTable->isHidden());
        QCOMPARE(pTable->parentWidget() ? pTable->window() : nullptr, static_cast<QWidget*>(pRoom.data()));
        QCOMPARE(warnings.Matching(QString()), QStringList());
    }
};

QTEST_MAIN(tst_euchreroom)
#include "tst_euchreroom.moc"
