#include "CLobbyLauncher.h"
#include "CLinkKeys.h"
#include "CListKeys.h"
#include "ApplySkinLabelColors.h"
#include "Assert.h"
#include "CGUI.h"
#include "CNetText.h"
#include "IsolatedText.h"
#include "ChatImages.h"
#include "FieldText.h"
#include "IFactory.h"
#include "INetwork.h"
#include "IPlatform.h"
#include "KeepColumnsAcross.h"
#include "KeepWrappedTextsWhole.h"
#include "Platform.h"
#include "ServiceCodes.h"
#include "Settings.h"
#include "WithSkinLinkColor.h"
#include <QCheckBox>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QScrollBar>
#include <QTextCursor>
#include <QtMath>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QUrl>
#include <cstring>

namespace {

const char* const SOURCE = "lobby/CLauncher";

// How many letters of its font a line of the news column holds at the least, and as the
// launcher opens.
const int NEWS_LEAST_LETTERS = 20;
const int NEWS_OPEN_LETTERS = 36;

// What one news item may hold: a headline or source line, and a body.
constexpr std::size_t NEWS_LINE_BYTES = 1024;
constexpr std::size_t NEWS_BODY_BYTES = 128 * 1024;

// A network text of at most nMax bytes; a longer one is cut before the character that
// would not fit whole and ends in an ellipsis.
QString BoundedText(const char* pText, std::size_t nMax)
{
    if (!pText)
        return QString();
    const std::size_t n = strnlen(pText, nMax + 1);
    if (n <= nMax)
        return QString::fromLocal8Bit(pText, qsizetype(n));
    std::size_t nCut = nMax;
    while (nCut > 0 && (uchar(pText[nCut]) & 0xC0) == 0x80)
        --nCut;
    return QString::fromLocal8Bit(pText, qsizetype(nCut)) + QChar(0x2026);
}

bool SameLobby(const LobbyDescriptor& a, const LobbyDescriptor& b)
{
    return a.port == b.port && FieldText::Read(a.host) == FieldText::Read(b.host)
        && FieldText::Read(a.name) == FieldText::Read(b.name) && FieldText::Read(a.group) == FieldText::Read(b.group);
}

} // namespace

QString CLobbyLauncher::LobbyKey(const LobbyDescriptor& lobby)
{
    return QStringLiteral("%1-%2").arg(FieldText::Read(lobby.group), FieldText::Read(lobby.name));
}

CLobbyLauncher::CLobbyLauncher(bool bStartup, QWidget* pParent, Qt::WindowFlags flags) : QDialog(pParent, flags)
{
    SetupLobbyTree();
    setAttribute(Qt::WA_QuitOnClose);
    setAttribute(Qt::WA_DeleteOnClose);

    connect(Launch, &QPushButton::clicked, this, &CLobbyLauncher::LobbyLaunch);
    connect(treeWidget, &QTreeWidget::doubleClicked, this, &CLobbyLauncher::doubleClicked);

    setWindowIcon(QIcon(QStringLiteral("kavo.png")));
    setWindowTitle(tr("Kavoria - Launch a Game Lobby  (Connecting...)"));
    lblNews->setHtml(QString());
    KeepLinesLeftToRight(lblNews->document());
    lblNews->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // News comes from the network: its links are opened by hand and only when they are web links.
    lblNews->setOpenExternalLinks(false);
    lblNews->setOpenLinks(false);
    connect(lblNews, &QTextBrowser::anchorClicked, this, &CLobbyLauncher::procNewsLink);
    CLinkKeys::Give(lblNews);
    UseSkinLinkColor(lblNews);

    m_bStartup = bStartup;

    CGUI* pGUI = CGUI::Instance();
    IFactory* pFactory = pGUI->GetFactory();
    IPlatform* pPlatform = pFactory->GetPlatform();
    INetwork* pNetwork = pFactory->GetNetwork();
    if (pNetwork)
        m_pNetwork = pNetwork->CreateILobbyListNetwork(pGUI->GetUsername().toLocal8Bit().constData(),
            pGUI->GetPassword().toLocal8Bit().constData(), 1, KAVORIA_CLIENT_ID, KAVORIA_VERSION,
            pPlatform->GetServerAddress(), LOBBY_LIST_PORT, this);
    KAVO_ASSERT_AT(m_pNetwork != nullptr, 29, SOURCE);

    QTimer* pTimer = new QTimer(this);
    connect(pTimer, &QTimer::timeout, this, &CLobbyLauncher::procTimer);
    pTimer->start(50);
    KAVO_ASSERT_AT(pTimer->isActive(), 35, SOURCE);

    ApplySkinLabelColors(this);
    // Laid out after the labels take the skin's colour: laid out before, a label is
    // polished and seems to have a colour of its own, which that leaves alone.
    WidenForTheNews();
}

CLobbyLauncher::~CLobbyLauncher()
{
    if (m_pNetwork) {
        m_pNetwork->Release();
        m_pNetwork = nullptr;
    }
    CGUI::Instance()->ClearLauncherWindow();
    IPlatform* pPlatform = Platform();
    for (auto it = m_autoJoinBoxes.cbegin(); it != m_autoJoinBoxes.cend(); ++it)
        pPlatform->SetBool("User", LobbyKey(it.value()).toLocal8Bit().constData(), it.key()->isChecked());
    Settings::AutoHideLauncher.SetBool(pPlatform, AutoHide->isChecked());
}

void CLobbyLauncher::SetupLobbyTree()
{
    setupUi(this);
    KeepWrappedTextsWhole(this);
    QTreeWidgetItem* pHeader = treeWidget->headerItem();
    pHeader->setToolTip(1, tr("Number of players inside of the lobby"));
    pHeader->setToolTip(2, tr("Auto join lobby on login"));
    treeWidget->header()->setDefaultAlignment(Qt::AlignLeft);
    treeWidget->header()->setStretchLastSection(true);
    // Each column holds its title whole in the header's font, and the list all its columns
    // without a scroll bar across, however narrow the window is made.
    const int aWidths[] = {133, 70, 18};
    for (int i = 0; i < int(std::size(aWidths)); ++i)
        treeWidget->setColumnWidth(i, aWidths[i]);
    KeepColumnsAcross(treeWidget);
    // Tab leaves the list for the next control, as from every list; the keys that arrive
    // find a lobby chosen, for Return to launch and Space to mark for joining.
    CListKeys::Give(treeWidget, CListKeys::ChoosableRows);
    treeWidget->installEventFilter(this);
    // The news column keeps a line of a few words, so that no word breaks inside.
    lblNews->ensurePolished();
    lblNews->setMinimumWidth(
        qMax(lblNews->minimumWidth(), NEWS_LEAST_LETTERS * lblNews->fontMetrics().averageCharWidth()));
    AutoHide->setChecked(Settings::AutoHideLauncher.Bool(Platform()));
}

void CLobbyLauncher::WidenForTheNews()
{
    // The form's size is in pixels: at a larger font the lobby column took more of it and
    // left the news a line too short for a link that a line at the desktop's usual font
    // holds whole, which then broke inside. The window opens as much wider as the news
    // column needs for its line beside its scroll bar; beyond the layout's preferred
    // width, all of a window's width goes to the news.
    layout()->activate();
    const int iLine = NEWS_OPEN_LETTERS * lblNews->fontMetrics().averageCharWidth()
        + 2 * qCeil(lblNews->document()->documentMargin()) + 2 * lblNews->frameWidth()
        + lblNews->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lblNews);
    if (lblNews->width() < iLine) {
        resize(qMax(width(), layout()->sizeHint().width()), height());
        layout()->setGeometry(rect());
        resize(width() + qMax(0, iLine - lblNews->width()), height());
    }
}

void CLobbyLauncher::procTimer()
{
    if (m_pNetwork)
        m_pNetwork->Poll();
}

void CLobbyLauncher::LobbyListEvent(int iCode)
{
    if (iCode == LoginConnectionSuccess) {
        Platform()->Log("LoginConnectionSuccess");
    } else if (iCode == LLNE_LobbyListFinished) {
        Platform()->Log("LLNE_LobbyListFinished");
        setWindowTitle(tr("Kavoria - Launch a Game Lobby"));
        FillLobbyTree(m_foundLobbies);
        // The automatic joins belong to the first complete list only.
        if (m_bStartup && !m_bAutoJoined) {
            m_bAutoJoined = true;
            AutoJoinLobbies();
        }
    }
}

void CLobbyLauncher::LobbyListError(int iCode)
{
    IPlatform* pPlatform = Platform();
    pPlatform->Log("launcher network error! code=%x", unsigned(iCode));
    // The connection goes on being polled until the box is closed: one box is enough.
    if (m_bErrorShown)
        return;
    m_bErrorShown = true;
    CGUI::Instance()->DisplayError(this, true,
        tr("Network Connection Error.\n\nError Code: %1")
            .arg(FormatServiceCode(iCode)),
        tr("Launcher Error"));
}

void CLobbyLauncher::FoundLobby(const LobbyDescriptor* pLobby)
{
    Platform()->Log("Found lobby");
    if (!pLobby)
        return;
    // A list reported again replaces its records instead of adding them twice.
    for (LobbyDescriptor& known : m_foundLobbies) {
        if (SameLobby(known, *pLobby)) {
            known = *pLobby;
            return;
        }
    }
    m_foundLobbies.append(*pLobby);
}

void CLobbyLauncher::News(const char* pFirst, const char* pSecond, int, const char* pBody)
{
    const QString sBody = CNetText(BoundedText(pBody, NEWS_BODY_BYTES)).LinesHtml(
        [](const QString& sCame) { return CGUI::Instance()->FormatMessage(sCame); });
    // Headline and source are plain text from the network, never markup.
    const QString sItem = QStringLiteral("<b><u>%2</u></b> (<i>%1</i>)<br>%3<br><br><br>")
                              .arg(CNetText(BoundedText(pFirst, NEWS_LINE_BYTES)).LineHtml(),
                                   CNetText(BoundedText(pSecond, NEWS_LINE_BYTES)).LineHtml(), sBody);
    // As the chat view shows a line: the smileys go in after the import, in one edit.
    // At the reader's place, but what the reader selected stays: the pane is read-only.
    // The view stays where the reader has it, the first headline in sight as news comes.
    QTextCursor cursor = lblNews->textCursor();
    cursor.clearSelection();
    const int iShown = lblNews->verticalScrollBar()->value();
    ChatImages::InsertHtml(cursor, sItem);
    lblNews->setTextCursor(cursor);
    lblNews->verticalScrollBar()->setValue(iShown);
}

void CLobbyLauncher::procNewsLink(const QUrl& url)
{
    const QString sScheme = url.scheme().toLower();
    if (sScheme != QLatin1String("http") && sScheme != QLatin1String("https")) {
        Platform()->Log("News link not opened: %s", url.toString().toLocal8Bit().constData());
        return;
    }
    Platform()->Open(url.toString(QUrl::FullyEncoded).toLocal8Bit().constData());
}

void CLobbyLauncher::FillLobbyTree(const QVector<LobbyDescriptor>& aLobbies)
{
    CGUI* pGUI = CGUI::Instance();
    IPlatform* pPlatform = Platform();

    m_lobbies = aLobbies;
    pGUI->SetKnownLobbies(aLobbies);
    if (m_bStartup)
        pGUI->HandlePendingLink();

    // A repeated list replaces the rows; boxes the user changed keep their state.
    QMap<QString, bool> changedBoxes;
    for (auto it = m_autoJoinBoxes.cbegin(); it != m_autoJoinBoxes.cend(); ++it)
        changedBoxes.insert(LobbyKey(it.value()), it.key()->isChecked());
    // The lobby the user chose stays chosen; before any choice, the last one joined.
    const auto current = m_itemLobbies.constFind(treeWidget->currentItem());
    const QString sChosen = current != m_itemLobbies.cend() ? LobbyKey(current.value())
                                                             : pGUI->GetSetting(Settings::LastLobby);
    m_itemLobbies.clear();
    m_autoJoinBoxes.clear();
    treeWidget->clear();

    const int iPerf = pGUI->GetPerfLevel();
    QFont groupFont(QStringLiteral("Arial"), 10, QFont::Bold, false);
    // One row per group, wherever in the list its lobbies come.
    QHash<QString, QTreeWidgetItem*> groups;
    QHash<QTreeWidgetItem*, qint64> totals; // the service's counts are not trusted to fit a sum in an int
    QTreeWidgetItem* pChosen = nullptr;
    for (const LobbyDescriptor& lobby : aLobbies) {
        const QString sGroup = FieldText::Read(lobby.group);
        QTreeWidgetItem* pGroup = groups.value(sGroup);
        if (!pGroup) {
            pGroup = new QTreeWidgetItem(treeWidget);
            groups.insert(sGroup, pGroup);
            pGroup->setText(0, CNetText(sGroup).Line());
            if (iPerf != 5) {
                const QColor color = pGUI->GetStyleColor(QStringLiteral("PlayerList"), QStringLiteral("top-level-color"));
                const QBrush background(QPixmap(pGUI->GetThemeFolder() + QStringLiteral("blueline.png")));
                for (int i = 0; i < 3; ++i) {
                    pGroup->setForeground(i, color);
                    pGroup->setBackground(i, background);
                }
            }
            for (int i = 0; i < 3; ++i)
                pGroup->setFont(i, groupFont);
            // Not selectable; still enabled, since Qt disables the children of a disabled row.
            pGroup->setFlags(Qt::ItemIsEnabled);
        }

        QTreeWidgetItem* pRow = new QTreeWidgetItem(pGroup);
        pRow->setText(0, CNetText(FieldText::Read(lobby.name)).Line());
        if (iPerf != 5) {
            const QColor color = pGUI->GetStyleColor(QStringLiteral("PlayerList"), QStringLiteral("looking-color"));
            pRow->setForeground(0, color);
            pRow->setForeground(1, color);
        }
        pRow->setText(1, QStringLiteral("%1/%2").arg(lobby.players).arg(lobby.maxPlayers));
        qint64& iTotal = totals[pGroup];
        iTotal += qint64(lobby.players);
        pGroup->setText(1, QStringLiteral("%1").arg(iTotal));

        const QString sKey = LobbyKey(lobby);
        if (sKey == sChosen && !pChosen)
            pChosen = pRow;
        m_itemLobbies.insert(pRow, lobby);

        QCheckBox* pBox = new QCheckBox;
        // Space on the row marks it: a box of each row in the focus chain kept Tab in the
        // list for as many presses as it has lobbies.
        pBox->setFocusPolicy(Qt::NoFocus);
        treeWidget->setItemWidget(pRow, 2, pBox);
        m_autoJoinBoxes.insert(pBox, lobby);
        pBox->setChecked(changedBoxes.contains(sKey) ? changedBoxes.value(sKey)
                                                     : pPlatform->GetBool("User", sKey.toLocal8Bit().constData(), false));
    }

    treeWidget->setRootIsDecorated(false);
    treeWidget->setIndentation(1);
    treeWidget->expandAll();
    // Highlighted is current: Launch Lobby takes the row the user sees chosen.
    if (pChosen)
        treeWidget->setCurrentItem(pChosen);
    show();
    pPlatform->Log("SetLobbyList OUT");
}

void CLobbyLauncher::AutoJoinLobbies()
{
    IPlatform* pPlatform = Platform();
    CGUI* pGUI = CGUI::Instance();
    bool bFirst = true;
    for (const LobbyDescriptor& lobby : m_lobbies) {
        const bool bWanted = pPlatform->GetBool("User", LobbyKey(lobby).toLocal8Bit().constData(), false)
            || lobby.maxPlayers == 0;
        if (!bWanted)
            continue;
        if (bFirst && AutoHide->isChecked())
            done(0);
        bFirst = false;
        pGUI->JoinLobby(&lobby, -1);
    }
}

void CLobbyLauncher::LobbyLaunch()
{
    QTreeWidgetItem* pItem = treeWidget->currentItem();
    const auto it = m_itemLobbies.constFind(pItem);
    if (!pItem || it == m_itemLobbies.cend()) {
        CGUI::Instance()->DisplayError(this, false, tr("You must select a lobby to join."), tr("Launcher Error"));
        return;
    }
    const LobbyDescriptor lobby = it.value();
    if (AutoHide->isChecked())
        done(0);
    IPlatform* pPlatform = Platform();
    Settings::LastLobby.SetText(pPlatform, LobbyKey(lobby).toLocal8Bit().constData());
    pPlatform->Log("LobbyLaunch IN.. selected=%s", pItem->text(0).toLocal8Bit().constData());
    pPlatform->Log("launching %s", FieldText::Read(lobby.name).toLocal8Bit().constData());
    CGUI::Instance()->JoinLobby(&lobby, -1);
}

bool CLobbyLauncher::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == treeWidget && pEvent->type() == QEvent::KeyPress) {
        const auto* pKey = static_cast<QKeyEvent*>(pEvent);
        QCheckBox* pBox = qobject_cast<QCheckBox*>(treeWidget->itemWidget(treeWidget->currentItem(), 2));
        if (pKey->key() == Qt::Key_Space && pKey->modifiers() == Qt::NoModifier && pBox) {
            pBox->toggle();
            return true;
        }
    }
    return QDialog::eventFilter(pWatched, pEvent);
}

void CLobbyLauncher::doubleClicked(const QModelIndex&)
{
    LobbyLaunch();
}

void CLobbyLauncher::messageClosed(int)
{
    Platform()->Log("messageClosed");
    close();
}
