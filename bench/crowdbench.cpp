// Measures how long the embedded service takes to load a scenario with one large
// crowd, and to deliver that lobby to a user who joins it, for a few crowd sizes.
// Run: build/bench/crowdbench

#include "FieldText.h"
#include "INetwork.h"
#include "NaviroControl.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Counts the arrivals of a join, nothing else.
class CCounter final : public ILobbyGUI {
public:
    // Counts every PlayerConnect during one join; main expects the crowd size plus one, e.g. 1001
    // for a crowd of 1000.
    int iPlayers = 0;
    bool bDone = false;
    // Latches: once the refresh-end event arrives, later events cannot clear it, so the poll loop
    // in main stops.
    void NetworkEvent(int iCode, int) override { bDone = bDone || iCode == LNE_RefreshLobbyStateEnd; }
    // An error also ends the wait; the player count then falls short and main exits with 2.
    void NetworkError(unsigned int) override { bDone = true; }
    void PlayerConnect(int, const PlayerRecord*) override { ++iPlayers; }
    void PlayerDisconnect(int, const LeaveRecord*) override {}
    void PlayerField(int, unsigned int, int) override {}
    void ChatMessage(int, const ChatRecord*) override {}
    void Muted(bool, const char*, int, int) override {}
    void GameState(int, const PlayerIdList*, const GameDesc*) override {}
    void GameDescription(int, const GameDesc*) override {}
    void GamePlayers(int, const PlayerIdList*) override {}
    void GameField(int, int, int) override {}
    void LobbyState(bool) override {}
    void LobbyField(int, int) override {}
};

// The goal is met only when the best time is strictly below it.
void Report(const char* pWhat, int iCount, qint64 iBest, qint64 iGoal)
{
    std::printf("%-28s %6d players: %6lld ms   goal < %lld ms   %s\n", pWhat, iCount, static_cast<long long>(iBest),
                static_cast<long long>(iGoal), iBest < iGoal ? "met" : "missed");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bool bAllMet = true;
    for (const int iCount : {1000, 5000, 20000}) {
        const QString sScenario = QStringLiteral("logindelay 0\nsimulate 0\nlobby name=Big max=0 rooms=500\n"
                                                 "crowd count=%1 rooms=400\n").arg(iCount);
        qint64 iLoad = -1, iJoin = -1;
        // Each timing keeps the best of three passes; -1 marks that no pass has finished yet.
        for (int iPass = 0; iPass < 3; ++iPass) {
            // Reset comes before UseManualClock and the load in every pass, so each pass loads the
            // scenario afresh.
            NaviroControl::Reset();
            NaviroControl::UseManualClock();
            QElapsedTimer timer;
            timer.start();
            QString sError;
            if (!NaviroControl::LoadScenario(sScenario, &sError)) {
                std::fprintf(stderr, "%s\n", qPrintable(sError));
                return 2;
            }
            const qint64 iLoaded = timer.elapsed();
            iLoad = iLoad < 0 ? iLoaded : std::min(iLoad, iLoaded);

            LobbyDescriptor lobby;
            // The descriptor is zeroed before the name is written, so its other fields are zero.
            std::memset(&lobby, 0, sizeof lobby);
            FieldText::Write(lobby.name, QStringLiteral("Big"));
            CCounter counter;
            // Restarting here keeps the scenario load out of the join time.
            timer.restart();
            ILobbyNetwork* pLobby = GetINetwork()->CreateILobbyNetwork("bench", "pw", KAVORIA_CLIENT_ID,
                                                                       KAVORIA_VERSION, 1, &lobby, &counter);
            // Only bDone ends this loop; it has no time limit.
            while (!counter.bDone)
                pLobby->Poll();
            const qint64 iJoined = timer.elapsed();
            iJoin = iJoin < 0 ? iJoined : std::min(iJoin, iJoined);
            pLobby->Release();
            // A join that heard a different number of arrivals aborts the run, so no reported time
            // comes from an incomplete join.
            if (counter.iPlayers != iCount + 1) {
                std::fprintf(stderr, "expected %d players, heard %d\n", iCount + 1, counter.iPlayers);
                return 2;
            }
        }
        Report("scenario load (best of 3)", iCount, iLoad, 1000);
        Report("join, every arrival heard", iCount, iJoin, 1000);
        // A miss at any crowd size makes the exit code 1; 2 is kept for load or count failures.
        bAllMet = bAllMet && iLoad < 1000 && iJoin < 1000;
    }
    return bAllMet ? 0 : 1;
}
