// A game module for the plug-in tests: built into "Games/testgame" like a real
// game. It answers message TestEchoType by sending back, as message
// TestEchoType + 1, the nested payload it read and how much of it was unread,
// so payloads cross the boundary in both directions.

#include "CBaseGame.h"
#include "CGameFactory.h"
#include "CPayload.h"

#include <QLabel>

namespace {
int g_iLiveGames = 0;
constexpr int32_t kEchoType = 0x7E57;
} // namespace

class CTestGame : public QLabel, public CBaseGame
{
public:
    CTestGame() : QLabel(QStringLiteral("test game")) { ++g_iLiveGames; }
    ~CTestGame() override { --g_iLiveGames; }

    void Reserved() override {}
    QWidget* GetWidget() override { return this; }
    void HandleData(int32_t iType, CPayload* pPayload) override
    {
        CBaseGame::HandleData(iType, pPayload);
        if (iType != kEchoType || !pPayload)
            return;
        CPayload nested;
        if (!pPayload->ReadPayload(nested))
            return;
        CPayload reply;
        reply.WritePayload(nested);
        reply.WriteInt(nested.Remaining());
        GetHost()->SendData(iType + 1, &reply);
    }
};

IGame* NewIGame()
{
    return new CTestGame;
}

int32_t GetIGameVersion()
{
    return 0x10001;
}

// Lets the tests see when game objects are destroyed.
KAVORIA_PLUGIN_EXPORT int TestGameLiveCount()
{
    return g_iLiveGames;
}
