// The room window's life cycle: construction with its form and board, the accessors,
// and the ways out (the user, an error, the lobby going).
#include "CGameRoom.h"
#include "CLinkKeys.h"
#include "ApplySkinLabelColors.h"
#include "CChatLineDrops.h"
#include "CFieldValidator.h"
#include "CGUI.h"
#include "CLobby.h"
#include "FieldText.h"
#include "IGame.h"
#include "IGameFactory.h"
#include "IPlatform.h"
#include "KeepOnScreen.h"
#include "Platform.h"
#include "Trace.h"
#include "WithSkinLinkColor.h"
#include <QAction>
#include <QDesktopServices>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QtMath>

namespace {

// A card of the hand, which the board never shows less of.
const int BOARD_LEAST_WIDTH = 75;
const int BOARD_LEAST_HEIGHT = 107;

} // namespace

CGameRoom::CGameRoom(CLobby* pLobby, int iGame, const QString& sPassword, QWidget* pParent, Qt::WindowFlags flags)
    : QDialog(pParent, flags | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)
{
    TRACE_FUNC("CGameRoom::CGameRoom");
    m_pLobby = pLobby;
    m_nGame = iGame;
    m_Password = sPassword;
    IPlatform* pPlatform = Platform();
    pPlatform->Log("s1");

    pPlatform->Log("s2");
    InitForm();
    IGameFactory* pFactory = pLobby->GetGameFactory();
    const bool bBoard = pFactory && pFactory->HasBoard();
    if (bBoard)
        MakeBoardBox();

    pPlatform->Log("Before title");
    setAttribute(Qt::WA_DeleteOnClose);
    m_pInviteAction = new QAction(InviteActionText(), this);

    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblSettings->setObjectName(QStringLiteral("lblSettings"));
    lblTitle->setObjectName(QStringLiteral("lblTitle"));

    m_pLaunchDlg = nullptr;
    m_pLaunchTimer = new QTimer(this);
    m_bJoined = false;
    m_bLobbyClosed = false;
    m_bCountdown = false;

    // The password itself stays out of the log.
    ILobbyNetwork* pNetwork = pLobby->GetLobbyNetwork();
    pPlatform->Log("Before m_pGRNetwork pword=%s network=%p", qPrintable(QString(sPassword.size(), u'*')),
                   static_cast<void*>(pNetwork));
    if (pNetwork)
        m_pGRNetwork = pNetwork->CreateIGRNetwork(m_nGame, sPassword.toLocal8Bit().constData(), this);

    connect(m_pLaunchTimer, &QTimer::timeout, this, &CGameRoom::procLaunchTimer);
    connect(tbSmiley, &QAbstractButton::clicked, this, &CGameRoom::Smiley);
    tbSmiley->setIcon(QIcon(CGUI::Instance()->GetThemeFolder() + QStringLiteral("Icons/SmileyTest.png")));

    m_pGame = nullptr;
    if (pFactory) {
        m_pGame = pFactory->CreateGame(this);
        QWidget* pBoard = m_pGame ? m_pGame->GetWidget() : nullptr;
        if (pBoard && bBoard) {
            LayoutBoard(pBoard);
        } else if (pBoard) {
            // A board the factory did not announce has no place in the room. It stays the
            // room's, hidden, for as long as the game: a game on the card table is its widget.
            pBoard->setParent(this);
            pBoard->hide();
        }
    }

    ApplySkinLabelColors(this);
    RestoreGeometry(this, Platform(), "GRDLG", size(), false);
    OpenBoardWhole();
}

void CGameRoom::InitForm()
{
    setupUi(this);
    PlayerList->setColumnCount(false, false, false);
    CFieldValidator::LimitTo<decltype(ChatRecord::text)>(ChatSend);
    CChatLineDrops::Give(ChatSend);
    QShortcut* pReturn = new QShortcut(QKeySequence(Qt::Key_Return), ChatSend, nullptr, nullptr, Qt::WidgetShortcut);
    connect(pReturn, &QShortcut::activated, qpbSend, &QAbstractButton::click);
    connect(qpbSend, &QAbstractButton::clicked, this, &CGameRoom::SendChat);
    connect(this, &QDialog::finished, this, &CGameRoom::procFinish);
    connect(qpbExit, &QAbstractButton::clicked, this, &CGameRoom::procExit);
    connect(qpbSettings, &QAbstractButton::clicked, this, &CGameRoom::grSettings);
    connect(qpbLaunch, &QAbstractButton::clicked, this, &CGameRoom::grLaunch);
    // However the window is closed, the room lets go of its lobby and connection then.
    connect(this, &QDialog::finished, this, &CGameRoom::Leave);
    PlayerList->AddGroup(QStringLiteral("Host"));
    PlayerList->AddGroup(QStringLiteral("Players"));
    PlayerList->expandAll();
    SetupChatView(Chat, PlayerList, nullptr);
    // Links in the skin's link colour, as in the chat view.
    UseSkinLinkColor(lblDescription);
    // The description is the host's text: only web pages open from it.
    lblDescription->setOpenExternalLinks(false);
    lblDescription->setOpenLinks(false);
    connect(lblDescription, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
        const QString sScheme = url.scheme().toLower();
        if (sScheme == QLatin1String("http") || sScheme == QLatin1String("https"))
            Platform()->Open(url.toString(QUrl::FullyEncoded).toLocal8Bit().constData());
        else
            Platform()->Log("Room description link of scheme \"%s\" not opened", qPrintable(sScheme.left(16)));
    });
    CLinkKeys::Give(lblDescription);
    ChatSend->setFocus();
    lblTitle->installEventFilter(this);
    lblSettings->installEventFilter(this);
    for (QPushButton* pButton : {qpbSend, qpbLaunch, qpbSettings, qpbExit})
        m_aFormWidths.append({pButton, pButton->minimumWidth()});
    // A button's text or font that changes asks its column for a new layout.
    layoutWidget->installEventFilter(this);
}

bool CGameRoom::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // The header's lines are made for the fonts of the left column: a new skin makes them again.
    if ((pWatched == lblTitle || pWatched == lblSettings) && pEvent->type() == QEvent::FontChange)
        ShowTitle();
    if (pWatched == layoutWidget && pEvent->type() == QEvent::LayoutRequest)
        FitButtons();
    return QDialog::eventFilter(pWatched, pEvent);
}

void CGameRoom::keyPressEvent(QKeyEvent* pEvent)
{
    // Escape is for what opened over the room (a picker, a menu): one press too many would
    // leave the room and its game without a word. Exit and the close button leave it.
    if (pEvent->key() == Qt::Key_Escape && (pEvent->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        pEvent->accept();
        return;
    }
    QDialog::keyPressEvent(pEvent);
}

bool CGameRoom::event(QEvent* pEvent)
{
    const bool bHandled = QDialog::event(pEvent);
    // What the rest of the room needs, the frame and the screen settle the board's least size.
    const QEvent::Type type = pEvent->type();
    if (type == QEvent::LayoutRequest || type == QEvent::Show || type == QEvent::ScreenChangeInternal)
        FitBoardToScreen();
    return bHandled;
}

void CGameRoom::FitButtons()
{
    bool bChanged = false;
    for (const auto& [pButton, iForm] : std::as_const(m_aFormWidths)) {
        const int iWidth = qMax(iForm, pButton->sizeHint().width());
        bChanged = bChanged || iWidth != pButton->minimumWidth();
        pButton->setMinimumWidth(iWidth);
    }
    // Qt drops the cached minimum of the column's top layout only: the rows that hold the
    // buttons would keep theirs, and the splitter would let the window cut the rows.
    if (bChanged) {
        for (QLayout* pRow : {static_cast<QLayout*>(hboxLayout1), static_cast<QLayout*>(hboxLayout2)})
            pRow->invalidate();
        layoutWidget->updateGeometry();
    }
}

void CGameRoom::MakeBoardBox()
{
    // The form has made its own top layout the dialog's, and a dialog takes one layout
    // only (Qt would refuse the form's with a warning had "vbox" come first). The form's
    // two columns move into a new row, which "vbox" holds under the board.
    hboxLayout->takeAt(1);
    hboxLayout->takeAt(0);
    delete hboxLayout;
    QVBoxLayout* pBoardBox = new QVBoxLayout(this);
    pBoardBox->setSpacing(6);
    pBoardBox->setObjectName(QStringLiteral("vbox"));
    hboxLayout = new QHBoxLayout;
    hboxLayout->setObjectName(QStringLiteral("hboxLayout"));
    hboxLayout->addLayout(vboxLayout);
    hboxLayout->addLayout(vboxLayout1);
    pBoardBox->addLayout(hboxLayout, 0);
}

void CGameRoom::LayoutBoard(QWidget* pBoard)
{
    QVBoxLayout* pBoardBox = qobject_cast<QVBoxLayout*>(layout());
    vboxLayout1->removeWidget(groupBox);
    vboxLayout2->removeWidget(lblDescription);
    lblDescription->hide();
    groupBox->hide();
    lblTitle->setMinimumSize(90, 10);
    groupBox->setMinimumSize(220, 10);
    lblSettings->hide();
    Chat->SetHeightHint(60);
    PlayerList->SetHeightHint(60);
    KeepChatLines();

    // A board whose size policy expands both ways asks for the room there is: the area lays
    // it out to its own size, and the room gives the board most of what it grows by. Any
    // other board keeps the size it has now.
    const QSizePolicy policy = pBoard->sizePolicy();
    m_bBoardScales =
        (policy.horizontalPolicy() & QSizePolicy::ExpandFlag) && (policy.verticalPolicy() & QSizePolicy::ExpandFlag);
    QScrollArea* pArea = new QScrollArea(this);
    pArea->setObjectName(QStringLiteral("BoardGameArea"));
    pArea->setSizePolicy(policy);
    m_boardLeast = (m_bBoardScales ? pBoard->minimumSizeHint() : pBoard->size()) + QSize(2, 2);
    pArea->setMinimumSize(m_boardLeast);
    pArea->setWidgetResizable(m_bBoardScales);
    pArea->setWidget(pBoard);
    pArea->setAlignment(Qt::AlignHCenter);
    // A plain widget draws no ground of its own, and the area's would be the style's
    // light default under the skin's pale text. The area and the widget take the room's
    // ground, as the skin gives it; a board the skin styles itself keeps its own.
    ensurePolished();
    QPalette ground = pBoard->palette();
    ground.setBrush(QPalette::Window, palette().brush(QPalette::Window));
    pArea->viewport()->setPalette(ground);
    pBoard->setPalette(ground);
    m_pBoardArea = pArea;
    // A board cut in height shows its middle, where the cards are played, and the top of the
    // hand, until the user scrolls; its range changes only when the room is resized.
    QScrollBar* pBar = pArea->verticalScrollBar();
    connect(pBar, &QScrollBar::rangeChanged, pBar, [pBar](int iMinimum, int iMaximum) {
        pBar->setValue((iMinimum + iMaximum) / 2);
    });

    if (m_bBoardScales) {
        pBoardBox->insertWidget(0, pArea, 3);
        pBoardBox->setStretch(1, 1);
    } else {
        pBoardBox->insertWidget(0, pArea, 0, Qt::AlignHCenter);
    }
    pBoardBox->setAlignment(Qt::AlignHCenter);
    FitBoardToScreen();
}

void CGameRoom::OpenBoardWhole()
{
    if (!m_pBoardArea || !m_bBoardScales || !layout())
        return;
    const QSize whole = m_pBoardArea->widget()->sizeHint() + QSize(2, 2);
    const QMargins margins = layout()->contentsMargins();
    QSize open = minimumSizeHint();
    open.rheight() += qMax(0, whole.height() - m_pBoardArea->minimumHeight());
    open.setWidth(qMax(open.width(), whole.width() + margins.left() + margins.right()));
    // Asked for before the room shows: it is fitted to the screen as it shows.
    const QSize wanted = size().expandedTo(open);
    if (wanted != size())
        resize(wanted);
}

void CGameRoom::FitBoardToScreen()
{
    // The whole board where the screen has room for it beside the chat, which carries the
    // game's own lines, and the members; on a smaller screen (a laptop at a larger font) the
    // board gives way and scrolls, so that the room never needs more than the screen.
    if (!m_pBoardArea || !layout())
        return;
    // A board that scales takes less at a smaller font, more at a larger.
    if (m_bBoardScales && m_pBoardArea->widget())
        m_boardLeast = m_pBoardArea->widget()->minimumSizeHint() + QSize(2, 2);
    const QSize room = ClientRoom(this, m_pLobby);
    const QMargins margins = layout()->contentsMargins();
    const int iRestHeight = minimumSizeHint().height() - m_pBoardArea->minimumHeight();
    const QSize fitted(qMin(m_boardLeast.width(), room.width() - margins.left() - margins.right()),
                       qMin(m_boardLeast.height(), room.height() - iRestHeight));
    // Never less than a card of the hand and the scroll bars beside it.
    const int iBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_pBoardArea);
    const QSize floor = QSize(BOARD_LEAST_WIDTH, BOARD_LEAST_HEIGHT) + QSize(iBar + 2, iBar + 2);
    QSize least = fitted.expandedTo(floor).boundedTo(m_boardLeast);
    // A board cut in height scrolls up and down only, its width whole beside the bar.
    if (least.height() < m_boardLeast.height())
        least.setWidth(qMax(least.width(), qMin(m_boardLeast.width() + iBar, room.width() - margins.left() - margins.right())));
    if (m_pBoardArea->minimumSize() != least)
        m_pBoardArea->setMinimumSize(least);
}

void CGameRoom::KeepChatLines()
{
    // The chat carries the game's own lines (the deal, each trick, the scores): under a
    // board it keeps a few lines and the member list a few rows, whatever size an earlier
    // room stored, in the fonts the skin gives them.
    Chat->ensurePolished();
    PlayerList->ensurePolished();
    const int iChatLines = 5;
    const int iListRows = 3;
    const int iChat = iChatLines * Chat->fontMetrics().lineSpacing()
        + 2 * qCeil(Chat->document()->documentMargin()) + 2 * Chat->frameWidth();
    Chat->setMinimumSize(0, iChat);
    // A row: a line of the list's font or its icons, and the item's padding.
    const int iRow = qMax(PlayerList->fontMetrics().height(), PlayerList->iconSize().height()) + 4;
    PlayerList->setMinimumHeight(iListRows * iRow + PlayerList->header()->sizeHint().height()
                                 + 2 * PlayerList->frameWidth());
}

CGameRoom::~CGameRoom()
{
    TRACE_FUNC("CGameRoom::~CGameRoom");
    StoreGeometry(this, Platform(), "GRDLG", false);
    Leave();
    if (m_pGame)
        m_pGame->Release();
    m_pGame = nullptr;
}

void CGameRoom::Leave()
{
    AbandonLaunch();
    if (m_bLeft)
        return;
    m_bLeft = true;
    m_pLaunchTimer->stop();
    // A lobby that has opened another room since keeps that one.
    if (m_pLobby && m_pLobby->GetGameRoom() == this)
        m_pLobby->ClearGameRoom();
    if (!m_bLobbyClosed && m_pGRNetwork)
        m_pGRNetwork->Release();
    m_pGRNetwork = nullptr;
}

void CGameRoom::LobbyClose()
{
    TRACE_FUNC("CGameRoom::LobbyClose");
    Platform()->Log("CGameRoom::LobbyClose");
    AbandonLaunch();
    if (m_pLobby && m_pLobby->GetGameRoom() == this)
        m_pLobby->ClearGameRoom();
    if (m_pGRNetwork && !m_bLeft)
        m_pGRNetwork->Release();
    m_pGRNetwork = nullptr;
    m_bLobbyClosed = true;
    m_bLeft = true;
    // Nothing of the lobby is reached from here on: it is being destroyed.
    m_pLobby = nullptr;
    close();
}

void CGameRoom::Reset()
{
    TRACE_FUNC("CGameRoom::Reset");
    Chat->clear();
}

QVector<int> CGameRoom::GamePlayers() const
{
    // The lobby keeps a game only while it has players; a room whose game is gone
    // (or not there yet) has none.
    if (!m_pLobby || !m_pLobby->HasGame(m_nGame))
        return QVector<int>();
    return m_pLobby->GetGamePlayers(m_nGame);
}

int CGameRoom::GetHostId() const
{
    const QVector<int> aPlayers = GamePlayers();
    return aPlayers.isEmpty() ? -1 : aPlayers.first();
}

bool CGameRoom::IsHostPlayer(int iPlayer) const
{
    const int iHost = GetHostId();
    return iHost != -1 && iPlayer == iHost;
}

bool CGameRoom::IsHost() const
{
    return m_pLobby && IsHostPlayer(m_pLobby->GetLocalPlayerId());
}

void CGameRoom::procExit()
{
    TRACE_FUNC("CGameRoom::procExit");
    done(0);
}

void CGameRoom::procFinish(int iResult)
{
    Q_UNUSED(iResult);
}

void CGameRoom::grProfile()
{
}

void CGameRoom::grIgnore()
{
}
