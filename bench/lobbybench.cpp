// Measures the lobby window's player list under a crowd: one poll that delivers a refresh
// of N players and 75 rooms until the list is flushed, a flush of field changes and one of
// pings in ping order, a wave of departures with the delete queue draining later, and
// hovering over rows; then bursts of long chat lines in one poll, through format and both
// panes; the game list under a poll full of game events, in the list view and in the
// table view, and the opening of a lobby window with the table view. Last, the memory of
// lobby windows fed by the embedded service (lobbymemory.cpp): four crowded lobbies, and
// a simulated hour.
// Run: build/<folder>/bench/lobbybench   (offscreen; settings in a temporary folder)
#include "CChatWindow.h"
#include "CClock.h"
#include "CFakeLobbyConnection.h"
#include "CFakeNetwork.h"
#include "CGUI.h"
#include "CLobby.h"
#include "CPlayerList.h"
#include "FieldText.h"
#include "IPlatform.h"
#include "ServiceCodes.h"
#include "Settings.h"
#include "lobbymemory.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

qint64 s_iNowMs = 1000000;

qint64 BenchClock()
{
    return s_iNowMs;
}

using LobbyMemory::ROOMS;

PlayerRecord Player(int i, bool bLocal)
{
    PlayerRecord record;
    std::memset(&record, 0, sizeof record);
    FieldText::Write(record.name, bLocal ? QStringLiteral("me") : QStringLiteral("player%1").arg(i));
    record.isLocal = bLocal ? 1 : 0;
    record.access = i % 97 == 0 ? 2 : 0;
    record.ping = 50 + i * 37 % 900;
    record.rating = 1000 + i * 13 % 900;
    record.state = i % 5 == 0 ? 1 : 0;
    FieldText::Write(record.nation, QStringLiteral("Nation %1").arg(i % 40));
    return record;
}

// The lobby's next poll after the service's clock moves on, in ms.
double TimedPoll(CLobby* pLobby, qint64 iAdvanceMs)
{
    s_iNowMs += iAdvanceMs;
    QElapsedTimer timer;
    timer.start();
    pLobby->procLobbyTimer();
    QApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Opens a lobby window and times the poll that brings N players and 75 rooms into its list.
double Refresh(CLobby*& pLobby, int nPlayers)
{
    const LobbyDescriptor record = LobbyMemory::Hall(QStringLiteral("Hall"), false);
    CGUI::Instance()->JoinLobby(&record, -1);
    pLobby = CGUI::Instance()->GetLobbies().last();
    pLobby->show();
    QApplication::processEvents();
    CFakeLobbyConnection* pConnection = FakeNetwork().LastLobby();
    pConnection->QueueEvent(LNE_Connected);
    pConnection->QueueEvent(LNE_RefreshLobbyStateStart);
    pConnection->Queue([nPlayers](ILobbyGUI* pGUI) {
        for (int i = 1; i <= nPlayers; ++i) {
            const PlayerRecord player = Player(i, i == 1);
            pGUI->PlayerConnect(i, &player);
        }
        std::vector<int32_t> aBlock(1 + 4);
        GameDesc desc;
        std::memset(&desc, 0, sizeof desc);
        for (int iGame = 0; iGame < ROOMS; ++iGame) {
            aBlock[0] = 4;
            for (int k = 0; k < 4; ++k)
                aBlock[1 + k] = 2 + iGame * 4 + k;
            desc.state = iGame % 3 == 0 ? 1 : 0;
            pGUI->GameState(iGame, reinterpret_cast<const PlayerIdList*>(aBlock.data()), &desc);
        }
    });
    pConnection->QueueEvent(LNE_RefreshLobbyStateEnd);
    return TimedPoll(pLobby, 2000);
}

void Close(CLobby* pLobby)
{
    delete pLobby;
    QApplication::processEvents();
}

bool Report(const char* pWhat, double dValue, const char* pUnit, const char* pGoal, bool bMet)
{
    std::printf("%-44s %9.2f %-3s goal %-26s %s\n", pWhat, dValue, pUnit, pGoal, bMet ? "met" : "missed");
    return bMet;
}

// Lines of 450 units as players write them at their longest: words of the filter's
// list among common ones, smileys, a link, markup characters.
QStringList ChatLines(const QStringList& aWords, const QStringList& aCodes, int nLines)
{
    static const char* const COMMON[] = {"hi", "anyone", "for", "a", "game", "gg", "nice", "ready", "join", "room", "ranked",
                                         "<b>", "&", "\"q\""};
    QStringList aLines;
    for (int i = 0; i < nLines; ++i) {
        QString sLine = QStringLiteral("www.site%1.com ").arg(i % 37);
        for (int w = 0; sLine.size() < 450; ++w) {
            const int r = (i * 31 + w * 7) % 10;
            if (r < 6)
                sLine += QLatin1String(COMMON[(i + w) % int(sizeof(COMMON) / sizeof(COMMON[0]))]);
            else if (r < 8 && !aCodes.isEmpty())
                sLine += aCodes.at((i + w) % aCodes.size());
            else
                sLine += aWords.at((i * 13 + w) % aWords.size());
            sLine += QLatin1Char(' ');
        }
        aLines << sLine.left(450);
    }
    return aLines;
}

// A pane keeps at most its history bound before its newest line.
bool WithinHistory(CChatWindow* pPane)
{
    const QTextDocument* pDoc = pPane->document();
    return !pDoc->isEmpty() && pDoc->lastBlock().position() - 1 <= CGUI::Instance()->GetChatHistory();
}

// One poll delivering nLines lobby lines from the players 2..nSenders+1; ms for the poll.
double ChatBurst(CLobby* pLobby, const QStringList& aLines, int nLines, int nSenders)
{
    FakeNetwork().LastLobby()->Queue([&aLines, nLines, nSenders](ILobbyGUI* pGUI) {
        for (int i = 0; i < nLines; ++i) {
            ChatRecord record = {};
            record.channel = 0;
            FieldText::Write(record.text, aLines.at(i % aLines.size()));
            pGUI->ChatMessage(2 + i % nSenders, &record);
        }
    });
    return TimedPoll(pLobby, 1300);
}

// Opens a game hall in the view given (1 table, 2 list), connected and with every room
// holding a game of three of its players; ms to make and show the window.
double OpenGameHall(CLobby*& pLobby, IPlatform* pPlatform, int iView)
{
    Settings::View.SetInt(pPlatform, iView);
    const LobbyDescriptor record = LobbyMemory::Hall(QStringLiteral("Hall"), true);
    QElapsedTimer timer;
    timer.start();
    CGUI::Instance()->JoinLobby(&record, -1);
    pLobby = CGUI::Instance()->GetLobbies().last();
    QApplication::processEvents();
    const double dOpen = double(timer.nsecsElapsed()) / 1e6;
    CFakeLobbyConnection* pConnection = FakeNetwork().LastLobby();
    pConnection->QueueEvent(LNE_Connected);
    pConnection->QueueEvent(LNE_RefreshLobbyStateStart);
    pConnection->Queue([](ILobbyGUI* pGUI) {
        for (int i = 1; i <= 1 + 4 * ROOMS; ++i) {
            const PlayerRecord player = Player(i, i == 1);
            pGUI->PlayerConnect(i, &player);
        }
        GameDesc desc;
        std::memset(&desc, 0, sizeof desc);
        desc.maxPlayers = 4;
        for (int iGame = 0; iGame < ROOMS; ++iGame) {
            FieldText::Write(desc.title, QStringLiteral("Game of room %1").arg(iGame + 1));
            desc.hasPassword = iGame % 5 == 0;
            desc.clanOnly = iGame % 7 == 0;
            const int32_t aBlock[] = {3, 2 + iGame * 4, 3 + iGame * 4, 4 + iGame * 4};
            pGUI->GameState(iGame, reinterpret_cast<const PlayerIdList*>(aBlock), &desc);
        }
    });
    pConnection->QueueEvent(LNE_RefreshLobbyStateEnd);
    s_iNowMs += 2000;
    pLobby->procLobbyTimer();
    QApplication::processEvents();
    return dOpen;
}

// One poll with a game-field and a player-list event for every room: each game starts
// or stops and its fourth player comes or goes. ms for the poll and its repaint.
double GameEventPoll(CLobby* pLobby, int iPass)
{
    FakeNetwork().LastLobby()->Queue([iPass](ILobbyGUI* pGUI) {
        for (int iGame = 0; iGame < ROOMS; ++iGame) {
            pGUI->GameField(iGame, 0, (iPass + iGame) % 2);
            const int32_t aBlock[] = {iPass % 2 ? 4 : 3, 2 + iGame * 4, 3 + iGame * 4, 4 + iGame * 4, 5 + iGame * 4};
            pGUI->GamePlayers(iGame, reinterpret_cast<const PlayerIdList*>(aBlock));
        }
    });
    return TimedPoll(pLobby, 1300);
}

// Best of several polls of game events in the view given.
double GameListPolls(IPlatform* pPlatform, int iView)
{
    CLobby* pLobby = nullptr;
    OpenGameHall(pLobby, pPlatform, iView);
    GameEventPoll(pLobby, 0); // warm-up
    double dBest = 1e18;
    for (int iPass = 1; iPass <= 6; ++iPass)
        dBest = std::min(dBest, GameEventPoll(pLobby, iPass));
    Close(pLobby);
    return dBest;
}

// The offscreen platform warns each time a window is raised or given size hints; that says nothing
// about the figures and would bury the warnings that do.
QtMessageHandler s_pfnOtherMessages = nullptr;

void QuietSizeHints(QtMsgType type, const QMessageLogContext& context, const QString& sMessage)
{
    if (sMessage.startsWith(QLatin1String("This plugin does not support ")))
        return;
    if (s_pfnOtherMessages)
        s_pfnOtherMessages(type, context, sMessage);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, sMessage)));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("KAVORIA_PROGRAM_DIR"))
        qputenv("KAVORIA_PROGRAM_DIR", KAVORIA_PROGRAM_DIR_DEFAULT);
    s_pfnOtherMessages = qInstallMessageHandler(QuietSizeHints);
    if (argc > 1 && std::strcmp(argv[1], LobbyMemory::MEMORY_SWITCH) == 0)
        return LobbyMemory::RunChild(argc, argv);
    QApplication app(argc, argv);
    CFakeNetworkEnvironment env;
    CClock::SetSource(&BenchClock);
    CGUI::Instance()->SetUsername(QStringLiteral("me"), false);
    CGUI::Instance()->GetStyle(QStringLiteral("QLabel"), QStringLiteral("color"));
    // The list alone: arrival and departure lines in the chat are the chat's own cost.
    Settings::EnterExit.SetBool(env.GetPlatform(), false);
    bool bAllMet = true;

    double aRefresh[3] = {};
    const int aCounts[3] = {1000, 3000, 6000};
    for (int i = 0; i < 3; ++i) {
        double dBest = 1e18;
        for (int iPass = 0; iPass < 3; ++iPass) {
            CLobby* pLobby = nullptr;
            dBest = std::min(dBest, Refresh(pLobby, aCounts[i]));
            Close(pLobby);
        }
        aRefresh[i] = dBest;
        std::printf("%-44s %9.2f ms\n", qPrintable(QStringLiteral("refresh of %1 players to a flushed list").arg(aCounts[i])),
                    dBest);
    }
    bAllMet &= Report("refresh of 3000 players", aRefresh[1], "ms", "<= 150 ms", aRefresh[1] <= 150);
    bAllMet &= Report("6000 over 1000 players", aRefresh[2] / aRefresh[0], "x", "<= 9 x", aRefresh[2] <= 9 * aRefresh[0]);

    CLobby* pLobby = nullptr;
    Refresh(pLobby, 3000);
    CFakeLobbyConnection* pConnection = FakeNetwork().LastLobby();
    pConnection->Queue([](ILobbyGUI* pGUI) {
        for (int i = 0; i < 300; ++i)
            pGUI->PlayerField(2 + i * 9, PF_Rating, 2000 + i);
    });
    const double dChurn = TimedPoll(pLobby, 1300);
    bAllMet &= Report("flush of 300 field changes among 3000", dChurn, "ms", "< 20 ms", dChurn < 20);

    // In ping order every ping moves its row, also one that keeps its picture or a playing player's.
    pLobby->UserList->sortByColumn(0, Qt::AscendingOrder);
    pConnection->Queue([](ILobbyGUI* pGUI) {
        for (int i = 0; i < 300; ++i) {
            const int iPlayer = 3 + i * 9;
            pGUI->PlayerField(iPlayer, PF_Ping, 54 + iPlayer * 37 % 900);
        }
    });
    const double dPings = TimedPoll(pLobby, 1300);
    bAllMet &= Report("flush of 300 pings among 3000, in ping order", dPings, "ms", "< 20 ms", dPings < 20);
    pLobby->UserList->sortByColumn(1, Qt::AscendingOrder);

    // Hovering: moves over the rows that are on screen.
    CPlayerList* pList = pLobby->UserList;
    const int nMoves = 1000;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < nMoves; ++i) {
        const QPoint at(60, 10 + i * 7 % qMax(20, pList->viewport()->height() - 20));
        QMouseEvent move(QEvent::MouseMove, at, pList->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(pList->viewport(), &move);
    }
    const double dHover = double(timer.nsecsElapsed()) / 1e6 / nMoves;
    bAllMet &= Report("hover over a 3000-player list, per move", dHover, "ms", "< 1 ms", dHover < 1);

    pConnection->Queue([](ILobbyGUI* pGUI) {
        LeaveRecord leave = {};
        for (int i = 2; i <= 3001; ++i)
            pGUI->PlayerDisconnect(i, &leave);
    });
    s_iNowMs += 1300;
    timer.restart();
    pLobby->procLobbyTimer();
    QApplication::processEvents();
    const double dWave = double(timer.nsecsElapsed()) / 1e6;
    bAllMet &= Report("departure wave of 3000", dWave, "ms", "< 50 ms", dWave < 50);
    const int nQueued = pLobby->GetDeleteQueueSize();
    s_iNowMs += 46000;
    timer.restart();
    pLobby->procLobbyTimer();
    const double dDrain = double(timer.nsecsElapsed()) / 1e6;
    bAllMet &= Report(qPrintable(QStringLiteral("delete queue of %1 rows, 46 s later").arg(nQueued)), dDrain, "ms",
                      "< 50 ms", dDrain < 50 && pLobby->GetDeleteQueueSize() == 0);
    Close(pLobby);

    // Chat bursts: time stamps, smileys and the word filter on, a 1,000-word list.
    Settings::TimeStamps.SetBool(env.GetPlatform(), true);
    Settings::Emoticons.SetBool(env.GetPlatform(), true);
    Settings::BadWords.SetBool(env.GetPlatform(), true);
    QStringList aWords;
    for (int i = 0; i < 1000; ++i)
        aWords << QStringLiteral("wd%1x").arg(i * 7919 % 100000);
    CGUI* pGui = CGUI::Instance();
    pGui->SetTextData(pGui->GetSmileyMap(), pGui->GetSmileyCodes(), aWords);
    const QStringList aLines = ChatLines(aWords, pGui->GetSmileyCodes(), 500);
    const int nSenders = 40;
    Refresh(pLobby, 400);
    ChatBurst(pLobby, aLines, 20, nSenders); // warm-up: matchers built, images loaded
    for (int nLines : {100, 500}) {
        double dBest = 1e18;
        for (int iPass = 0; iPass < 3; ++iPass)
            dBest = std::min(dBest, ChatBurst(pLobby, aLines, nLines, nSenders));
        const QString sWhat = QStringLiteral("chat burst of %1 lines of 450 units").arg(nLines);
        std::printf("%-44s %9.2f ms per poll\n", qPrintable(sWhat), dBest);
        bAllMet &= Report(qPrintable(sWhat + QStringLiteral(", per line")), dBest / nLines, "ms", "<= 0.5 ms per line",
                          dBest / nLines <= 0.5);
        const bool bBounded = WithinHistory(pLobby->Chat_Lobby) && WithinHistory(pLobby->Chat_All);
        bAllMet &= Report(qPrintable(QStringLiteral("Lobby and All panes after %1 lines, chars").arg(nLines)),
                          double(pLobby->Chat_All->document()->characterCount() - 1), "ch",
                          "within history bound", bBounded);
    }
    Close(pLobby);

    // Game list: 75 rooms, a game-field and a player-list event for each in one poll.
    Settings::TimeStamps.SetBool(env.GetPlatform(), false);
    const double dListPoll = GameListPolls(env.GetPlatform(), 2);
    bAllMet &= Report("75 game fields + 75 player lists, list view", dListPoll, "ms", "< 20 ms per poll",
                      dListPoll < 20);
    const double dTablePoll = GameListPolls(env.GetPlatform(), 1);
    bAllMet &= Report("75 game fields + 75 player lists, table view", dTablePoll, "ms", "< 20 ms per poll",
                      dTablePoll < 20);
    double dOpenTable = 1e18;
    double dOpenList = 1e18;
    double dOpenBare = 1e18;
    for (int iPass = 0; iPass < 3; ++iPass) {
        dOpenTable = std::min(dOpenTable, OpenGameHall(pLobby, env.GetPlatform(), 1));
        Close(pLobby);
        dOpenList = std::min(dOpenList, OpenGameHall(pLobby, env.GetPlatform(), 2));
        Close(pLobby);
        Settings::DisableTV.SetBool(env.GetPlatform(), true);
        dOpenBare = std::min(dOpenBare, OpenGameHall(pLobby, env.GetPlatform(), 2));
        Settings::DisableTV.SetBool(env.GetPlatform(), false);
        Close(pLobby);
    }
    std::printf("%-44s %9.2f ms\n", "open a 75-room lobby window, no table view", dOpenBare);
    std::printf("%-44s %9.2f ms\n", "open a 75-room lobby window, list view", dOpenList);
    bAllMet &= Report("open, list view over table view off", dOpenList / dOpenBare, "x", "<= 1.5 x",
                      dOpenList <= 1.5 * dOpenBare);
    bAllMet &= Report("open a 75-room lobby window, table view", dOpenTable, "ms", "< 100 ms", dOpenTable < 100);

    CClock::SetSource(nullptr);
    bAllMet &= LobbyMemory::Report();
    std::printf("%s\n", bAllMet ? "all goals met" : "some goals missed");
    std::printf("note: a sanitizer or debug build is several times slower than the program's release build;\n"
                "      with \"EnterExit\" on, each arrival and departure adds a line to two chat panes (see chatbench).\n");
    return 0;
}
