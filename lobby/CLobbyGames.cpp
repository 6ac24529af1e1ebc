// The lobby's games: the game events merged into the window's two maps, the list
// view's rows and the table view's boxes, switching between the two, and joining or
// hosting a game.
#include "Assert.h"
#include "CGUI.h"
#include "CGameRoom.h"
#include "CGameSettings.h"
#include "CLobby.h"
#include "CListViewItem.h"
#include "CNetText.h"
#include "CSortHold.h"
#include "CTableViewItem.h"
#include "FlowLayout.h"
#include "IPlatform.h"
#include "KeepColumnsAcross.h"
#include "Platform.h"
#include <QButtonGroup>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>

namespace {

// More ids than this in one game's list is not a list the service would send.
constexpr int MAX_GAME_PLAYERS = 1024;

// The table view's button classes, as the skin's button sheets name them.
const QRegularExpression BUTTON_CLASS(QStringLiteral("\\b(XHost|XInfo|XJoin)\\b"));

// One rule of a button sheet with a single selector.
struct SButtonRule {
    QString m_sSelector;
    QString m_sBody;
    bool operator==(const SButtonRule& other) const = default;
};
typedef QMap<QString, QList<SButtonRule>> ButtonRuleMap;

// One sheet's rules for the table view's buttons, a selector each, by button class.
ButtonRuleMap ButtonRules(const QString& sSheet)
{
    static const QRegularExpression reComment(QStringLiteral("/\\*.*?\\*/"),
                                              QRegularExpression::DotMatchesEverythingOption);
    QString sText = sSheet;
    sText.remove(reComment);
    ButtonRuleMap rules;
    qsizetype iPos = 0;
    while (iPos < sText.size()) {
        const qsizetype iOpen = sText.indexOf(QLatin1Char('{'), iPos);
        const qsizetype iClose = iOpen < 0 ? -1 : sText.indexOf(QLatin1Char('}'), iOpen);
        if (iClose < 0)
            break;
        const QString sBody = sText.mid(iOpen, iClose - iOpen + 1);
        for (const QString& sPart : sText.mid(iPos, iOpen - iPos).split(QLatin1Char(','))) {
            const QString sSelector = sPart.simplified();
            const QRegularExpressionMatch match = BUTTON_CLASS.match(sSelector);
            if (match.hasMatch())
                rules[match.captured(1)].append({sSelector, sBody});
        }
        iPos = iClose + 1;
    }
    return rules;
}

// Rules as sheet text; with a state, each selector is bound to it ("XHost:hover"
// becomes "XHost[tvstate="join"]:hover").
QString RuleText(const QList<SButtonRule>& aRules, const QString& sState)
{
    QString sText;
    for (const SButtonRule& rule : aRules) {
        QString sSelector = rule.m_sSelector;
        if (!sState.isEmpty())
            sSelector.replace(BUTTON_CLASS, QStringLiteral("\\1[tvstate=\"%1\"]").arg(sState));
        sText += sSelector + QLatin1Char(' ') + rule.m_sBody + QLatin1Char('\n');
    }
    return sText;
}

// The three button sheets as one sheet for the table view. A button class whose rules
// differ between the states has each rule bound to its state, and a box changes its
// look by naming its state and polishing that button again; a class that looks the
// same in every state keeps its rules unbound and is never polished again. The classes
// of the first kind go to aStateful.
QString TableViewRules(const QString& sHost, const QString& sJoin, const QString& sPlaying, QStringList& aStateful)
{
    const ButtonRuleMap aRules[] = {ButtonRules(sHost), ButtonRules(sJoin), ButtonRules(sPlaying)};
    const QString aStates[] = {QStringLiteral("host"), QStringLiteral("join"), QStringLiteral("playing")};
    aStateful.clear();
    QString sSheet;
    for (const char* pClass : {"XHost", "XInfo", "XJoin"}) {
        const QString sClass = QLatin1String(pClass);
        const QList<SButtonRule> aFirst = aRules[0].value(sClass);
        if (aRules[1].value(sClass) == aFirst && aRules[2].value(sClass) == aFirst) {
            sSheet += RuleText(aFirst, QString());
            continue;
        }
        aStateful << sClass;
        for (int i = 0; i < 3; ++i)
            sSheet += RuleText(aRules[i].value(sClass), aStates[i]);
    }
    return sSheet;
}

} // namespace

void CLobby::GameState(int iGame, const PlayerIdList* pPlayers, const GameDesc* pDesc)
{
    if (!IsValidGame(iGame) || !pPlayers || !pDesc) {
        Platform()->Log("GameState(%d): no such room; dropped", iGame);
        return;
    }
    if (pPlayers->count < 0 || pPlayers->count > MAX_GAME_PLAYERS) {
        Platform()->Log("GameState(%d): %d players; dropped", iGame, int(pPlayers->count));
        return;
    }
    QVector<int> aPlayers;
    for (int i = 0; i < pPlayers->count; ++i)
        aPlayers.append(pPlayers->ids[i]);
    GameState(iGame, aPlayers, true, *pDesc, true);
}

void CLobby::GameDescription(int iGame, const GameDesc* pDesc)
{
    if (!HasGame(iGame) || !pDesc) {
        Platform()->Log("GameDescription(%d): no such game; dropped", iGame);
        return;
    }
    GameState(iGame, m_gamePlayers.value(iGame), false, *pDesc, true);
}

void CLobby::GamePlayers(int iGame, const PlayerIdList* pPlayers)
{
    if (!HasGame(iGame) || !pPlayers || pPlayers->count < 0 || pPlayers->count > MAX_GAME_PLAYERS) {
        Platform()->Log("GamePlayers(%d): no such game or list; dropped", iGame);
        return;
    }
    QVector<int> aPlayers;
    for (int i = 0; i < pPlayers->count; ++i)
        aPlayers.append(pPlayers->ids[i]);
    GameState(iGame, aPlayers, true, m_games.value(iGame), false);
}

void CLobby::GameField(int iGame, int iField, int iValue)
{
    if (!HasGame(iGame)) {
        Platform()->Log("GameField(%d): no such game; dropped", iGame);
        return;
    }
    GameDesc desc = m_games.value(iGame);
    if (iField == 0)
        desc.state = iValue;
    else
        Platform()->Log("Warning unknown game field!");
    GameState(iGame, m_gamePlayers.value(iGame), false, desc, true);
}

void CLobby::GameState(int iGame, const QVector<int>& aList, bool bPlayersChanged, const GameDesc& desc,
                       bool bDescriptionChanged)
{
    // Only players the lobby holds, each once: anything else in the list is dropped.
    QVector<int> aPlayers;
    for (int iPlayer : aList) {
        if (!HasPlayer(iPlayer) || aPlayers.contains(iPlayer)) {
            Platform()->Log("Game %d lists player %d; dropped", iGame, iPlayer);
            continue;
        }
        aPlayers.append(iPlayer);
    }
    const QVector<int> aOld = m_gamePlayers.value(iGame);
    if (bPlayersChanged)
        m_gamePlayers.insert(iGame, aPlayers);
    else if (!m_gamePlayers.contains(iGame))
        m_gamePlayers.insert(iGame, aOld);
    if (bDescriptionChanged || !m_games.contains(iGame))
        m_games.insert(iGame, desc);

    if (bPlayersChanged) {
        const bool bRoomFollows = m_pGameRoom && m_pGameRoom->IsJoined()
            && (aPlayers.contains(m_iLocalPlayerId) || m_pGameRoom->GetGameId() == iGame);
        for (int i = 0; i < aOld.size(); ++i) {
            const int iPlayer = aOld.at(i);
            if (aPlayers.contains(iPlayer))
                continue;
            if (HasPlayer(iPlayer)) {
                m_players.value(iPlayer)->game = -1;
                UpdatePlayerList(iPlayer);
            }
            if (bRoomFollows && m_pGameRoom)
                m_pGameRoom->PlayerDisconnect(iPlayer, i == 0);
        }
        for (int iPlayer : std::as_const(aPlayers)) {
            if (aOld.contains(iPlayer))
                continue;
            m_players.value(iPlayer)->game = iGame;
            UpdatePlayerList(iPlayer);
            if (bRoomFollows && m_pGameRoom)
                m_pGameRoom->PlayerConnect(iPlayer);
        }
    }
    if (bDescriptionChanged && !m_gamePlayers.value(iGame).isEmpty() && m_pGameRoom && m_pGameRoom->IsJoined()
        && m_pGameRoom->GetGameId() == iGame)
        m_pGameRoom->GameDescription(m_games.value(iGame));
    if (m_gamePlayers.value(iGame).isEmpty()) {
        m_gamePlayers.remove(iGame);
        m_games.remove(iGame);
    }
    UpdateGameList(iGame);
    // An open popup of this game follows its players, and closes when the game has gone.
    UpdateGameInfo(iGame);
}

void CLobby::UpdateGameList(int iGame)
{
    // Rows and boxes exist for the lobby's rooms only; a game outside them stays in
    // the maps and shows nowhere.
    if (!IsValidGame(iGame))
        return;
    if (CListViewItem* pRow = m_aGameRows.value(iGame))
        pRow->Update();
    if (m_bTableViewEnabled) {
        // A hidden table view catches up when it is shown: nobody waits for boxes
        // that nobody sees.
        if (CTableViewItem* pBox = m_aTableBoxes.value(iGame)) {
            if (TableView->isHidden())
                pBox->SetStale();
            else
                pBox->Update();
        }
    }
}

void CLobby::SetupGameList()
{
    const int nRooms = GetGameRooms();
    GameList->setSortingEnabled(false);
    GameList->setRowCount(nRooms);
    GameList->setAlternatingRowColors(true);
    GameList->verticalHeader()->hide();

    m_pHostGroup = new QButtonGroup(this);
    m_pInfoGroup = new QButtonGroup(this);
    GameList->setUpdatesEnabled(false);
    m_aGameRows.reserve(nRooms);
    for (int iGame = 0; iGame < nRooms; ++iGame)
        m_aGameRows.append(new CListViewItem(iGame, this, GameList, m_pHostGroup, m_pInfoGroup));
    GameList->setUpdatesEnabled(true);
    connect(m_pHostGroup, &QButtonGroup::idClicked, this, &CLobby::glLaunchGame);
    connect(m_pInfoGroup, &QButtonGroup::idClicked, this, &CLobby::glInfoGame);

    const char* const aTips[] = {"Password Protected", "Rated Game", "Clan Members Only", "Anti-Cheat Protected"};
    for (int i = 0; i < 4; ++i) {
        if (QTableWidgetItem* pHeader = GameList->horizontalHeaderItem(5 + i))
            pHeader->setToolTip(tr(aTips[i]));
    }
    QTableWidgetItem* pDummy = GameList->horizontalHeaderItem(9);
    KAVO_ASSERT(pDummy, "lobby/CLobbyGames");
    pDummy->setText(QString());
    // The titles take what the other columns leave, so the form's filler column has no
    // room to fill: shown, the header kept it at its least section size, an empty strip
    // after "AC".
    GameList->setColumnHidden(9, true);
    // The "#" column holds the lobby's highest number whole, in the skin's font.
    if (nRooms > 0) {
        GameList->ensurePolished();
        const QModelIndex last = GameList->model()->index(m_aGameRows.last()->GetRow(), 0);
        GameList->setColumnWidth(0, qMax(GameList->columnWidth(0), GameList->sizeHintForIndex(last).width()));
    }
    // The list is never narrower than its columns with the whole title of the one that
    // takes the rest: it shows them all without a scroll bar across.
    KeepColumnsAcross(GameList);

    GameList->setSortingEnabled(true);
    GameList->sortByColumn(3, Qt::AscendingOrder);
    GameList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pSortHold = new CSortHold(GameList);

    // Go To Game reaches the lobby's rooms only.
    m_goToGameForm.GameNum->setMaximum(qBound(1, nRooms, m_goToGameForm.GameNum->maximum()));
}

// "Shown" is what the window will show, also while the window itself is not up yet.
void CLobby::HideGameList()
{
    if (!GameList->isHidden())
        GameList->hide();
}

void CLobby::LoadTableViewStyles()
{
    CGUI* pGui = CGUI::Instance();
    m_sHostStyleSheet = pGui->LoadStyleSheet(QStringLiteral("host.xsx"));
    m_sJoinStyleSheet = pGui->LoadStyleSheet(QStringLiteral("join.xsx"));
    m_sPlayingStyleSheet = pGui->LoadStyleSheet(QStringLiteral("playing.xsx"));
    CGUI::ParseStyleSheet(m_sHostStyleSheet, m_hostStyle);
    CGUI::ParseStyleSheet(m_sJoinStyleSheet, m_joinStyle);
    CGUI::ParseStyleSheet(m_sPlayingStyleSheet, m_playingStyle);
    if (TestTableView) {
        QString sRules = TableViewRules(m_sHostStyleSheet, m_sJoinStyleSheet, m_sPlayingStyleSheet, m_aStatefulButtons);
        // The window's own labels take the skin's label colour label by label
        // (ApplySkinLabelColors); the boxes' labels, made later, take it from here.
        if (pGui->GetPerfLevel() != 5)
            sRules += QStringLiteral("QLabel { color: %1; }\n")
                          .arg(pGui->GetStyle(QStringLiteral("QLabel"), QStringLiteral("color"), true));
        TestTableView->setStyleSheet(sRules);
    }
    for (int iGame = 0; iGame < m_aTableBoxes.size(); ++iGame) {
        m_aTableBoxes.at(iGame)->ForgetStyle();
        m_aTableBoxes.at(iGame)->Update();
    }
}

void CLobby::SetupTableView()
{
    if (!m_bTableViewEnabled)
        return;

    TableView = new QScrollArea(this);
    TableView->setObjectName(QStringLiteral("TableView"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHorizontalStretch(3);
    // As the list's: the table view takes the list's share of the splitter.
    policy.setVerticalStretch(3);
    TableView->setSizePolicy(policy);
    TableView->setMinimumSize(GameList->minimumSize());
    TableView->setBaseSize(0, 305);
    TableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Into its place while it is empty: moving a widget that carries a style sheet
    // styles everything inside it again.
    splitter->insertWidget(0, TableView);

    TestTableView = new Widget;
    TestTableView->setObjectName(QStringLiteral("TestTableView"));
    TestTableView2 = new FlowLayout(TestTableView, 0, -1);
    TestTableView2->setObjectName(QStringLiteral("TestTableView2"));
    // The boxes share the row's width: no strip narrower than a box stays empty at the right.
    TestTableView2->SetFillRows(true);
    TableView->setWidget(TestTableView);
    TableView->installEventFilter(TestTableView);
    LoadTableViewStyles();

    m_pTableHostGroup = new QButtonGroup(this);
    m_pTableInfoGroup = new QButtonGroup(this);
    connect(m_pTableHostGroup, &QButtonGroup::idClicked, this, &CLobby::glLaunchGame);
    connect(m_pTableInfoGroup, &QButtonGroup::idClicked, this, &CLobby::glInfoGame);
}

// The boxes come when the table view is first shown: a window that never shows it
// carries none of their widgets, nor their style data.
void CLobby::BuildTableBoxes()
{
    if (!TestTableView || !m_aTableBoxes.isEmpty())
        return;
    const int nRooms = GetGameRooms();
    m_aTableBoxes.reserve(nRooms);
    for (int iGame = 0; iGame < nRooms; ++iGame) {
        CTableViewItem* pBox = new CTableViewItem(iGame, this, m_pTableHostGroup, m_pTableInfoGroup);
        m_aTableBoxes.append(pBox);
        TestTableView2->addWidget(pBox);
    }
}

void CLobby::HideTableView()
{
    if (TableView && !TableView->isHidden())
        TableView->hide();
}

void CLobby::ApplyGameView()
{
    if (m_iLobbyMode == 2 || m_iLobbyMode == 3) {
        GameList->hide();
        if (TableView)
            TableView->hide();
        return;
    }
    if (!m_bTableViewEnabled || !TableView) {
        GameList->show();
        return;
    }
    QList<int> aSizes = splitter->sizes();
    while (aSizes.size() < 3)
        aSizes.append(0);
    Platform()->Log("splitter size=%d..tv=%d %d %d", int(splitter->sizes().size()), aSizes.at(0), aSizes.at(1),
                    aSizes.at(2));
    if (m_iView == 1) {
        aSizes[0] = aSizes.at(1);
        aSizes[1] = 0;
        // A window not laid out yet has no list height to hand on: the table view
        // starts at the list's base share, as the list would.
        if (aSizes.at(0) == 0)
            aSizes = {TableView->baseSize().height(), 0, qMax(1, ChatTab->baseSize().height())};
        HideGameList();
        BuildTableBoxes();
        for (CTableViewItem* pBox : std::as_const(m_aTableBoxes)) {
            if (pBox->IsStale())
                pBox->Update();
        }
        TableView->show();
    } else {
        aSizes[1] = aSizes.at(0);
        aSizes[0] = 0;
        HideTableView();
        GameList->show();
    }
    if (aSizes.at(0) != 0 || aSizes.at(1) != 0)
        splitter->setSizes(aSizes);
}

void CLobby::glLaunchGame(int iGame)
{
    if (!m_bConnected)
        return;
    if (!IsValidGame(iGame)) {
        Platform()->Log("glLaunchGame(%d): no such room in a lobby of %d; refused", iGame, GetGameRooms());
        return;
    }
    if (!m_pLauncher && !m_bGameModuleLoaded && !(GetLocalPlayer()->access != 0 && CGUI::Instance()->IsControlHeld())) {
        CGUI::Instance()->DisplayError(this, false, tr("You need to install the game to be able to join rooms."),
                                       tr("Lobby Message"));
        return;
    }
    if (m_lobbyRecord.antiCheat && !m_pAntiCheat) {
        CGUI::Instance()->DisplayError(this, false, tr("Anti-Cheat must be initialized to join rooms."),
                                       tr("Lobby Message"));
        return;
    }
    if (m_pGameRoom) {
        m_pGameRoom->raise();
        m_pGameRoom->activateWindow();
        return;
    }
    // The connection goes on under the prompt: a game asked for again meanwhile (a
    // link's, after a reconnect) leaves the prompt up and what was typed in it.
    if (m_pPasswordDialog->isVisible()) {
        m_pPasswordDialog->raise();
        m_pPasswordDialog->activateWindow();
        return;
    }
    m_sGamePassword.clear();
    if (HasGame(iGame) && GetGame(iGame).hasPassword) {
        // The prompt names its room: the list may have moved on since the click.
        const QString sNumber = QStringLiteral("%1").arg(iGame + 1, 2, 10, QLatin1Char('0'));
        const CNetText title = CNetText::GameTitle(GetGame(iGame));
        const QString sRoom = title.AsItCame().trimmed().isEmpty() ? tr("Room %1").arg(sNumber)
                                                                   : tr("Room %1: %2").arg(sNumber, title.Line());
        m_passwordForm.lblPassword->setTextFormat(Qt::PlainText);
        m_passwordForm.lblPassword->setText(sRoom + QLatin1Char('\n') + tr("Enter Password"));
        m_pPasswordDialog->layout()->activate();
        m_passwordForm.lePassword->clear();
        m_passwordForm.lePassword->setFocus();
        CenterOnParent(m_pPasswordDialog);
        if (ExecModal(m_pPasswordDialog) != QDialog::Accepted)
            return;
        // The world went on while the prompt was up.
        if (!m_bConnected || m_pGameRoom)
            return;
    }
    m_pGameRoom = new CGameRoom(this, iGame, m_sGamePassword);
}

void CLobby::glInfoGame(int iGame)
{
    if (!IsValidGame(iGame)) {
        Platform()->Log("glInfoGame(%d): no such room in a lobby of %d; refused", iGame, GetGameRooms());
        return;
    }
    if (GetLocalPlayer()->access != 0 && CGUI::Instance()->IsControlHeld()) {
        // Staff edit any game's settings; a room nobody hosts starts from an empty record.
        GameDesc desc = {};
        if (HasGame(iGame))
            desc = GetGame(iGame);
        ExecModal(new CGameSettings(this, iGame, &desc, nullptr, this));
        return;
    }
    OpenGameInfo(iGame);
}
