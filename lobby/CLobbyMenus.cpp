// The lobby window's form, menus, tool bar and the slots behind them.
#include "CGUI.h"
#include "CLinkKeys.h"
#include "CChatWindow.h"
#include "CFieldValidator.h"
#include "GameDesc.h"
#include "CJoinState.h"
#include "ColumnTitleWidth.h"
#include "CListViewItem.h"
#include "CLobby.h"
#include "CPlayerList.h"
#include "Delegate.h"
#include "IPlatform.h"
#include "INetwork.h"
#include "Platform.h"
#include "Settings.h"
#include "WithSkinLinkColor.h"
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSpinBox>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

namespace {

// The service's own pages, which the help and about boxes link to.
const char* const WEB_SITE = "http://www.kavoria.net/";

// A box's links go to the browser through the platform, like every other web page;
// only web pages, never files or programs. They read in the skin's link colour, as in
// the chat views, not in the platform's dark blue. The keys reach them as a chat view's
// (CLinkKeys): a box's text has them by the mouse only.
void RouteBoxLinks(QMessageBox* pBox)
{
    QLabel* pLabel = pBox->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!pLabel)
        return;
    pBox->setText(WithSkinLinkColor(pBox->text()));
    pLabel->setOpenExternalLinks(false);
    CLinkKeys::Give(pLabel);
    QObject::connect(pLabel, &QLabel::linkActivated, pBox, [](const QString& sLink) {
        const QUrl url(sLink);
        const QString sScheme = url.scheme().toLower();
        if (sScheme == QLatin1String("http") || sScheme == QLatin1String("https"))
            Platform()->Open(url.toString(QUrl::FullyEncoded).toLatin1().constData());
    });
}

// The room number the box shows, 0 while its text names none: the box's value stays
// at the last number it took while the text is being typed.
int ShownRoom(const QSpinBox* pBox)
{
    bool bOk = false;
    const int iNumber = pBox->locale().toInt(pBox->cleanText(), &bOk);
    return bOk && iNumber >= pBox->minimum() && iNumber <= pBox->maximum() ? iNumber : 0;
}

} // namespace

void CenterOnParent(QWidget* pDialog)
{
    QWidget* pParent = pDialog ? pDialog->parentWidget() : nullptr;
    if (!pParent)
        return;
    pParent = pParent->window();
    const QRect parent = pParent->frameGeometry();
    const QRect dialog = pDialog->frameGeometry();
    pDialog->move(parent.x() + parent.width() / 2 - dialog.width() / 2,
                  parent.y() + parent.height() / 2 - dialog.height() / 2);
}

void CLobby::SetupWindow()
{
    setupUi(this);
    UserList->setColumnCount(true, true, true);
    for (CChatWindow* pView : {Chat_All, Chat_Lobby, Chat_Clan, Chat_Sys}) {
        SetupChatView(pView, UserList, nullptr);
        pView->SetOwnerLobby(this);
        connect(pView, &CChatWindow::playerNameClicked, this, &CLobby::ChatNameClicked);
    }
    ChatTab->setCurrentIndex(0);

    const bool bGameModes = m_iLobbyMode != 2 && m_iLobbyMode != 3;
    menuFile->addAction(tr("Log &Out"), QKeySequence(tr("Ctrl+O")), this, &CLobby::mLogOut);
    menuFile->addSeparator();
    menuFile->addAction(tr("E&xit"), QKeySequence(tr("Ctrl+Q")), this, &CLobby::mExit);
    menuOptions->addAction(tr("&Settings"), QKeySequence(tr("Ctrl+S")), this, &CLobby::mSettings);
    menuOptions->addSeparator();
    menuOptions->addAction(tr("&Lobby Launcher"), QKeySequence(tr("Ctrl+L")), this, &CLobby::mLobbyLauncher);
    menuOptions->addAction(tr("&Friends"), QKeySequence(tr("Ctrl+F")), this, &CLobby::mFriends);
    if (bGameModes) {
        menuOptions->addSeparator();
        menuOptions->addAction(tr("List &View"), QKeySequence(tr("Ctrl+V")), this, &CLobby::mListView);
        menuOptions->addAction(tr("&Table View"), QKeySequence(tr("Ctrl+T")), this, &CLobby::mTableView);
    }
    menuHelp->addAction(tr("&Help Contents"), QKeySequence(tr("Ctrl+H")), this, &CLobby::mHelp);
    menuHelp->addAction(tr("&Tech Support"), this, &CLobby::mTechSupport);
    menuHelp->addSeparator();
    menuHelp->addAction(tr("&About Kavo"), QKeySequence(tr("Ctrl+N")), this, &CLobby::mAbout);

    for (const char* pGroup : {"Total Players", "Friends", "Administrators", "Looking", "Waiting", "Playing"})
        UserList->AddGroup(QString::fromLatin1(pGroup));
    UserList->expandAll();

    // Each column holds its title whole in the header's font, the Host/Join column any text
    // of its buttons.
    const int aWidths[] = {20, 190, 50, 80, 40, 25, 25, 25, 25};
    QHeaderView* pGameHeader = GameList->horizontalHeader();
    pGameHeader->ensurePolished();
    // The list opens sorted by Host/Join, its sort mark beside that title.
    pGameHeader->setSortIndicatorShown(true);
    pGameHeader->setSortIndicator(3, Qt::AscendingOrder);
    for (int i = 0; i < int(std::size(aWidths)); ++i)
        GameList->setColumnWidth(i, qMax(aWidths[i], ColumnTitleWidth(pGameHeader, i)));
    GameList->setColumnWidth(3, qMax(GameList->columnWidth(3), CListViewItem::HostButtonRoom(GameList).width()));
    GameList->setColumnWidth(4, qMax(GameList->columnWidth(4), CListViewItem::InfoButtonRoom(GameList).width()));
    // The titles take what the other columns leave, so the list shows every column
    // without a scroll bar across.
    pGameHeader->setSectionResizeMode(1, QHeaderView::Stretch);
    pGameHeader->setStretchLastSection(false);

    GameList->setSelectionBehavior(QAbstractItemView::SelectRows);
    GameList->viewport()->setMouseTracking(true);
    if (CGUI::Instance()->GetPerfLevel() == 0) {
        Delegate* pDelegate = new Delegate(GameList, true);
        GameList->setItemDelegate(pDelegate);
        GameList->viewport()->installEventFilter(pDelegate);
    }

    m_goToGameForm.setupUi(m_pGoToGameDialog);
    m_pGoToGameDialog->setWindowFlags(m_pGoToGameDialog->windowFlags() | Qt::Tool);
    connect(m_goToGameForm.qpbJoin, &QAbstractButton::clicked, this, &CLobby::procGoToGame);
    // Join goes to the room the box shows: while its text names none, there is nothing to join.
    // The box tells of a text it does not take yet only through its own line.
    if (QLineEdit* pLine = m_goToGameForm.GameNum->findChild<QLineEdit*>())
        connect(pLine, &QLineEdit::textChanged, m_goToGameForm.qpbJoin,
                [this] { m_goToGameForm.qpbJoin->setEnabled(ShownRoom(m_goToGameForm.GameNum) > 0); });
    m_passwordForm.setupUi(m_pPasswordDialog);
    CFieldValidator::LimitTo<decltype(GameDesc::password)>(m_passwordForm.lePassword);
    m_pPasswordDialog->setWindowFlags(m_pPasswordDialog->windowFlags() | Qt::Tool);
    connect(m_passwordForm.pbEnter, &QAbstractButton::clicked, this, &CLobby::procPassword);

    // Text under the icons: the whole bar fits the window's default width.
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const QString sTheme = CGUI::Instance()->GetThemeFolder();
    const QPair<QAction*, const char*> aIcons[] = {
        {actionLog_Out, "Icons/logout.png"}, {actionExit, "Icons/exit.png"},
        {actionLobby_Launcher, "Icons/launcher.png"}, {actionList_View, "Icons/list.png"},
        {actionTable_View, "Icons/table.png"}, {actionAbout, "Icons/about.png"}, {actionHelp, "Icons/help.png"},
        {actionGo_To_Game, "Icons/gotogame.png"}, {actionQuick_Host, "Icons/quickhost.png"},
        {actionQuick_Join, "Icons/quickjoin.png"}, {actionSettings, "Icons/settings.png"},
        {actionFriends, "Icons/friends.png"}};
    for (const auto& icon : aIcons)
        icon.first->setIcon(QIcon(sTheme + QLatin1String(icon.second)));
    toolBar->clear();
    toolBar->addAction(actionLobby_Launcher);
    toolBar->addSeparator();
    toolBar->addAction(actionFriends);
    toolBar->addSeparator();
    toolBar->addAction(actionSettings);
    if (bGameModes) {
        toolBar->addSeparator();
        toolBar->addAction(actionQuick_Host);
        toolBar->addAction(actionQuick_Join);
        toolBar->addSeparator();
        toolBar->addAction(actionGo_To_Game);
        toolBar->addAction(actionList_View);
        toolBar->addAction(actionTable_View);
    }
    ShowToolBarOverflow();
}

// The window's menus are its own. The one Qt offers on a right-click on the menu bar
// or tool bar, or the Menu key on a tool bar button, would hide the tool bar, and
// nothing would bring it back.
QMenu* CLobby::createPopupMenu()
{
    return nullptr;
}

void CLobby::ShowToolBarOverflow()
{
    // The style's own overflow arrow is dark grey, unseen on the skin's dark bar: the
    // button shows a sign in the colour of the bar's buttons' texts instead, on all of the
    // narrow button (the skin's padding left it two pixels).
    QToolButton* pMore = toolBar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    if (!pMore)
        return;
    pMore->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; border: none; }"));
    pMore->ensurePolished();
    const QSize size(qMax(8, pMore->fontMetrics().horizontalAdvance(QChar(0xBB))), pMore->fontMetrics().height());
    const qreal dScale = pMore->devicePixelRatioF();
    QPixmap sign(size * dScale);
    sign.setDevicePixelRatio(dScale);
    sign.fill(Qt::transparent);
    QPainter painter(&sign);
    painter.setFont(pMore->font());
    painter.setPen(pMore->palette().color(QPalette::ButtonText));
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, QString(QChar(0xBB)));
    painter.end();
    pMore->setIcon(QIcon(sign));
    pMore->setToolTip(tr("More"));
}

void CLobby::mLogOut()
{
    CGUI::Instance()->Logout(false);
}

void CLobby::mExit()
{
    CGUI::Instance()->Exit();
}

void CLobby::mSettings()
{
    CGUI::Instance()->ShowSettings();
}

void CLobby::mLobbyLauncher()
{
    CGUI::Instance()->ShowLauncher(false);
}

void CLobby::mFriends()
{
    CGUI::Instance()->ShowFriends();
}

void CLobby::mQuickJoin()
{
    if (!m_bConnected)
        return;
    // A room the user can enter, as its Join button says; a password is asked for by
    // nothing quick.
    for (int iGame = 0; iGame < GetGameRooms(); ++iGame) {
        const CJoinState join(*this, iGame);
        if (join.m_eKind != CJoinState::Free && join.m_bEnabled && !GetGame(iGame).hasPassword) {
            glLaunchGame(iGame);
            return;
        }
    }
    CGUI::Instance()->DisplayError(this, false, tr("There is no open game to join."), tr("Lobby Message"));
}

void CLobby::mQuickHost()
{
    if (!m_bConnected)
        return;
    for (int iGame = 0; iGame < GetGameRooms(); ++iGame) {
        if (!HasGame(iGame)) {
            glLaunchGame(iGame);
            return;
        }
    }
    CGUI::Instance()->DisplayError(this, false, tr("There is no free room to host a game."), tr("Lobby Message"));
}

void CLobby::mGoToGame()
{
    CenterOnParent(m_pGoToGameDialog);
    m_pGoToGameDialog->show();
}

void CLobby::procGoToGame()
{
    const int iRoom = ShownRoom(m_goToGameForm.GameNum);
    if (iRoom == 0)
        return;
    glLaunchGame(iRoom - 1);
    m_pGoToGameDialog->hide();
}

void CLobby::mTableView()
{
    if (!m_bTableViewEnabled)
        return;
    if (m_iView == 0 || m_iView == 2) {
        m_iView = 1;
        ApplyGameView();
    }
    Settings::View.SetInt(Platform(), m_iView);
}

void CLobby::mListView()
{
    if (m_iView == 1) {
        m_iView = 2;
        ApplyGameView();
    }
    Settings::View.SetInt(Platform(), m_iView);
}

void CLobby::mAbout()
{
    const QString sVersion =
        QStringLiteral("%1 v%2.%3").arg(QLatin1String(KAVORIA_CLIENT_ID)).arg(0).arg(int(KAVORIA_VERSION));
    const QString sSite = QLatin1String(WEB_SITE);
    QMessageBox box(QMessageBox::NoIcon, tr("About the Kavorium"),
                    tr("<p>Version: ") + sVersion
                        + tr(".</p><p>Kavoria is the desktop client of the Kavorium game lobbies: chat, find "
                             "players and meet them in game rooms.</p><p>News, guides and support: "
                             "<a href=\"%1\">%1</a></p>").arg(sSite),
                    QMessageBox::Ok, this);
    box.setTextFormat(Qt::RichText);
    if (!windowIcon().isNull())
        box.setIconPixmap(windowIcon().pixmap(64, 64));
    RouteBoxLinks(&box);
    ExecModal(&box);
}

void CLobby::mTechSupport()
{
    // Every known lobby of that name.
    if (CGUI::Instance()->FindLobby(QStringLiteral("Tech Support"), -1) == 0)
        CGUI::Instance()->DisplayError(this, false, tr("The lobby list holds no Tech Support lobby just now."),
                                       tr("Lobby Message"));
}

void CLobby::mHelp()
{
    static const char* const aGuides[][2] = {{"Frequently Asked Questions", "faq"},
                                              {"Clans Guide", "clans-guide"},
                                              {"Forums & Community", "forum"},
                                              {"Support", "taxonomy_menu/2"}};
    QString sText = tr("<b>List of Helpful Guides:</b><br>");
    for (const auto& guide : aGuides)
        sText += QStringLiteral("<a href=\"%1%2\">%3</a><br>")
                     .arg(QLatin1String(WEB_SITE), QLatin1String(guide[1]), tr(guide[0]).toHtmlEscaped());
    // No parent: the box stays up whatever becomes of this window meanwhile.
    QMessageBox box(QMessageBox::NoIcon, tr("Help"), sText, QMessageBox::Ok);
    box.setTextFormat(Qt::RichText);
    RouteBoxLinks(&box);
    ExecModal(&box);
}
