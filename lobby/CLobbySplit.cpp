// The splitter between the lobby's game view and its chat: the user drags it down to the
// chat's few lines, and where he leaves it the next window finds it.
#include "CLobby.h"
#include "Platform.h"
#include "Settings.h"
#include <QEvent>
#include <QScrollArea>
#include <QSplitter>
#include <functional>

namespace {

// A stored height is a share of the splitter's room: anything a settings file holds stays
// within what a screen could show.
int StoredHeight(const CSetting& setting)
{
    return qBound(0, setting.Int(Platform()), 100000);
}

// Tells when the user takes one of the splitter's handles, before it moves.
class CHandleTaken : public QObject {
public:
    CHandleTaken(QSplitter* pSplitter, std::function<void()> fnTaken) : QObject(pSplitter), m_fnTaken(std::move(fnTaken))
    {
        for (int i = 1; i < pSplitter->count(); ++i)
            pSplitter->handle(i)->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::MouseButtonPress)
            m_fnTaken();
        return QObject::eventFilter(pWatched, pEvent);
    }

private:
    std::function<void()> m_fnTaken;
};

} // namespace

// The pane that shows the games (the list or the table view); none in a lobby without games.
QWidget* CLobby::GameViewPane() const
{
    if (TableView && !TableView->isHidden())
        return TableView;
    return GameList->isHidden() ? nullptr : GameList;
}

void CLobby::RestoreSplit()
{
    // Until the user takes the splitter the chat keeps the form's height; from then on only
    // its least holds the splitter.
    const auto placed = [this] {
        m_bSplitKept = true;
        FitChatToScreen();
    };
    new CHandleTaken(splitter, placed);
    connect(splitter, &QSplitter::splitterMoved, this, placed);
    const int iView = StoredHeight(Settings::GameViewHeight);
    const int iChat = StoredHeight(Settings::LobbyChatHeight);
    QWidget* pView = GameViewPane();
    if (iView <= 0 || iChat <= 0 || !pView)
        return;
    placed();
    // Before the window is laid out the sizes are the panes' shares of the room; the window
    // opens at the size it had, so they are the heights the user left.
    QList<int> aSizes;
    for (int i = 0; i < splitter->count(); ++i) {
        const QWidget* pPane = splitter->widget(i);
        aSizes << (pPane == pView ? iView : pPane == ChatTab ? iChat : 0);
    }
    splitter->setSizes(aSizes);
}

void CLobby::StoreSplit()
{
    const QWidget* pView = GameViewPane();
    if (!m_bSplitKept || !pView)
        return;
    Settings::GameViewHeight.SetInt(Platform(), pView->height());
    Settings::LobbyChatHeight.SetInt(Platform(), ChatTab->height());
}
