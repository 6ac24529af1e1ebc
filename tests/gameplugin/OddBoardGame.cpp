// A game module whose factory's board answer and game's widget the tests choose, built
// into "Games/oddboard": by default the factory says there is no board while its game (a
// widget, as games on the card table are) still gives one; SetOddBoard turns it round,
// SetOddBoardSize gives the board a fixed size as the card table has. The tests see how
// many games live and how many messages reached them.
#include "CBaseGame.h"
#include "IGameFactory.h"

#include <QLabel>

namespace {

int g_iLive = 0;
int g_iMessages = 0;
bool g_bHasBoard = false;
bool g_bWidget = true;
QSize g_boardSize;

class COddGame final : public QLabel, public CBaseGame {
public:
    explicit COddGame(bool bWidget) : QLabel(QStringLiteral("odd board")), m_bWidget(bWidget)
    {
        ++g_iLive;
        if (g_boardSize.isValid()) {
            setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            resize(g_boardSize);
        }
    }
    ~COddGame() override { --g_iLive; }

    // A game that gives no widget has nobody to own it but itself.
    void Release() override
    {
        if (!m_bWidget)
            delete this;
    }
    void Reserved() override {}
    QWidget* GetWidget() override { return m_bWidget ? this : nullptr; }
    void HandleData(int32_t iType, CPayload* pPayload) override
    {
        ++g_iMessages;
        CBaseGame::HandleData(iType, pPayload);
    }

private:
    const bool m_bWidget;
};

class COddFactory final : public IGameFactory {
public:
    void Release() override { delete this; }
    int32_t GetVersion() override { return 1; }
    IGame* CreateGame(IGameHost* pHost) override
    {
        COddGame* pGame = new COddGame(g_bWidget);
        pGame->Init(pHost);
        return pGame;
    }
    bool HasBoard() override { return g_bHasBoard; }
};

} // namespace

KAVORIA_PLUGIN_EXPORT IGameFactory* CreateIGameFactory()
{
    return new COddFactory;
}

KAVORIA_PLUGIN_EXPORT void SetOddBoard(bool bHasBoard, bool bWidget)
{
    g_bHasBoard = bHasBoard;
    g_bWidget = bWidget;
}

KAVORIA_PLUGIN_EXPORT void SetOddBoardSize(int iWidth, int iHeight)
{
    g_boardSize = QSize(iWidth, iHeight);
}

KAVORIA_PLUGIN_EXPORT int OddBoardLive()
{
    return g_iLive;
}

KAVORIA_PLUGIN_EXPORT int OddBoardMessages()
{
    return g_iMessages;
}
