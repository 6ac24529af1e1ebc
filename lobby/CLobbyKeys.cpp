// The lobby window by keyboard alone: where the keys go when the window opens or comes
// back, Tab through every part of it and out of every list, and a room's Host or Join
// by Return on its row, its Info by the Menu key or Shift+F10.
#include "CLobby.h"
#include "CListKeys.h"
#include "CListViewItem.h"
#include <QAbstractItemView>
#include <QAction>
#include <QContextMenuEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolBar>

void CLobby::SetupKeys()
{
    // A table keeps Tab for its cells, and the game list has a whole column of buttons
    // besides: Tab would never leave it. Arrows move within a list, Tab moves on.
    for (QAbstractItemView* pView : findChildren<QAbstractItemView*>())
        CListKeys::Give(pView);
    for (const CListViewItem* pRow : std::as_const(m_aGameRows)) {
        pRow->GetHostButton()->setFocusPolicy(Qt::NoFocus);
        pRow->GetInfoButton()->setFocusPolicy(Qt::NoFocus);
    }
    GameList->installEventFilter(this);
    // Quick Host, Quick Join and Go To Game are on the tool bar only.
    for (QAction* pAction : toolBar->actions()) {
        QWidget* pButton = pAction->isSeparator() ? nullptr : toolBar->widgetForAction(pAction);
        if (pButton)
            pButton->setFocusPolicy(Qt::TabFocus);
    }
    // A tab chosen from its line goes on in its own line; one chosen on the tab bar
    // leaves the keys there for the next arrow.
    connect(ChatTab, &QTabWidget::currentChanged, this, [this] {
        if (!ChatTab->tabBar()->hasFocus())
            FocusChatLine();
    });
    FocusChatLine();
}

void CLobby::FocusChatLine()
{
    QWidget* pPage = ChatTab->currentWidget();
    if (QLineEdit* pLine = pPage ? pPage->findChild<QLineEdit*>() : nullptr)
        pLine->setFocus(Qt::OtherFocusReason);
}

void CLobby::changeEvent(QEvent* pEvent)
{
    QMainWindow::changeEvent(pEvent);
    // The user who comes back to the window finds the keys where he left them (Qt puts
    // them back); only where nothing holds them any more, he goes on chatting. One who
    // clicks his way back has the focus where he clicked.
    if (pEvent->type() == QEvent::ActivationChange && isActiveWindow()
        && QGuiApplication::mouseButtons() == Qt::NoButton) {
        QWidget* pLeft = focusWidget();
        if (!pLeft || !pLeft->isVisible() || !pLeft->isEnabled())
            FocusChatLine();
    }
}

bool CLobby::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // The Menu key on a room's row opens its Info, whose button takes no focus.
    if (pWatched == GameList && pEvent->type() == QEvent::ContextMenu
        && static_cast<QContextMenuEvent*>(pEvent)->reason() == QContextMenuEvent::Keyboard) {
        const int iRow = GameList->currentRow();
        for (const CListViewItem* pRow : std::as_const(m_aGameRows)) {
            if (pRow->GetRow() == iRow && iRow >= 0 && pRow->GetInfoButton()->isEnabled()) {
                const QRect cell = GameList->visualRect(GameList->model()->index(iRow, 1));
                OpenGameInfo(pRow->GetGame(), GameList->viewport()->mapToGlobal(cell.bottomLeft()));
                return true;
            }
        }
    }
    if (pWatched == GameList && pEvent->type() == QEvent::KeyPress) {
        const int iKey = static_cast<QKeyEvent*>(pEvent)->key();
        if (iKey == Qt::Key_Return || iKey == Qt::Key_Enter) {
            const int iRow = GameList->currentRow();
            for (const CListViewItem* pRow : std::as_const(m_aGameRows)) {
                if (pRow->GetRow() == iRow && iRow >= 0) {
                    pRow->GetHostButton()->click();
                    return true;
                }
            }
        }
    }
    return QMainWindow::eventFilter(pWatched, pEvent);
}
