#include "CGameInfo.h"
#include "CLinkKeys.h"
#include "CGUI.h"
#include "CLobby.h"
#include "CNetText.h"
#include "FieldText.h"
#include "IPlatform.h"
#include "KeepLinksWhole.h"
#include "Platform.h"
#include "PopupPlace.h"
#include "WithSkinLinkColor.h"
#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QMenu>
#include <QUrl>

namespace {

const QString HOST_GROUP = QStringLiteral("Host");
const QString PLAYERS_GROUP = QStringLiteral("Players");

} // namespace

CGameInfo::CGameInfo(CLobby* pLobby, int iGame, QWidget* pParent, Qt::WindowFlags flags)
    : QDialog(pParent, flags | Qt::Popup), m_pLobby(pLobby), m_iGame(iGame)
{
    SetupForm();
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    GameInfoDesc->setObjectName(QStringLiteral("GameInfoGameInfoDesc"));
    GameInfoDesc->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    UserList->setContextMenuPolicy(Qt::CustomContextMenu);
    // The description is the text pipeline's HTML; its links are routed here, never
    // handed to the desktop as they stand.
    GameInfoDesc->setTextFormat(Qt::RichText);
    GameInfoDesc->setOpenExternalLinks(false);
    GameInfoDesc->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(GameInfoDesc, &QLabel::linkActivated, this, [this](const QString& sLink) {
        // Handled once the click is over: the handler may open windows that take the
        // focus, and this popup closes (and goes) then.
        QMetaObject::invokeMethod(qApp, [sLink] { OpenLink(sLink); }, Qt::QueuedConnection);
        done(0);
    });
    // Reached by Tab too, as the popup's list is: its links by the keys (CLinkKeys).
    CLinkKeys::Give(GameInfoDesc);
    // The popup has no parent: it goes with its lobby window, before anything of that
    // window's could be reached through its list.
    if (pLobby)
        connect(pLobby, &QObject::destroyed, this, [this] {
            m_pLobby = nullptr;
            delete this;
        });
}

CGameInfo::~CGameInfo()
{
    if (m_pLobby)
        m_pLobby->ClearGameInfo();
}

void CGameInfo::SetupForm()
{
    setupUi(this);
    UserList->setColumnCount(false, false, false);
}

void CGameInfo::ShowAt(const QPoint& position)
{
    m_position = position;
    vboxLayout->invalidate();
    vboxLayout->update();
    vboxLayout1->invalidate();
    vboxLayout1->update();
    if (!m_pLobby || !m_pLobby->HasGame(m_iGame)) {
        // Kept hidden it would stop every later Info press: it goes instead.
        Platform()->Log("CGameInfo: game %d is gone; closed", m_iGame);
        done(0);
        return;
    }
    if (!m_pBorder) {
        m_game = m_pLobby->GetGame(m_iGame);
        const QString sText = QStringLiteral("<qt>%1</qt>").arg(CNetText(m_game.description).LinesHtml(
            [](const QString& sCame) { return CGUI::Instance()->FormatMessage(sCame); }));
        GameInfoDesc->setWordWrap(true);
        // The label wraps between words only: a word no line of it holds is wrapped where
        // its line is full, never cut at the popup's edge.
        GameInfoDesc->ensurePolished();
        const QMargins margins = GameInfoDesc->contentsMargins();
        const int iLine = GameInfoDesc->maximumWidth() - margins.left() - margins.right() - 2 * GameInfoDesc->margin();
        // Its links read in the skin's link colour, as in the chat views.
        GameInfoDesc->setText(WithSkinLinkColor(CNetText::WordsBroken(sText, GameInfoDesc->font(), iLine)));
        CopyAsItCame(GameInfoDesc, WithSkinLinkColor(sText));
        // As tall as its text at its width (a popup does not grow by a label's height for
        // its width on its own), never less than the form makes it.
        GameInfoDesc->setMinimumHeight(
            qMax(GameInfoDesc->minimumHeight(), GameInfoDesc->heightForWidth(GameInfoDesc->maximumWidth())));

        UserList->AddGroup(HOST_GROUP);
        UserList->AddGroup(PLAYERS_GROUP);
        m_aShown = m_pLobby->GetGamePlayers(m_iGame);
        for (int i = 0; i < m_aShown.size(); ++i)
            UserList->UpdatePlayer(m_aShown.at(i), i == 0 ? HOST_GROUP : PLAYERS_GROUP);
        UserList->expandAll();

        m_pBorder = new QLabel(QString(), this);
        m_pBorder->setObjectName(QStringLiteral("GameInfoBorder"));
        m_pBorder->move(0, 0);
        m_pBorder->resize(size());
        m_pBorder->setFrameStyle(QFrame::StyledPanel);
        m_pBorder->setFocusPolicy(Qt::NoFocus);
        m_pBorder->lower();
    }
    // Placed at the size it shows at, wholly on the screen.
    if (!testAttribute(Qt::WA_Resized))
        adjustSize();
    move(PopupPlace(m_position, size()));
    show();
}

void CGameInfo::AddPlayer(int iPlayer)
{
    UserList->UpdatePlayer(iPlayer, GroupOf(iPlayer));
    if (!m_aShown.contains(iPlayer))
        m_aShown.append(iPlayer);
}

void CGameInfo::RemovePlayer(int iPlayer, bool bWasHost)
{
    UserList->RemovePlayer(iPlayer);
    m_aShown.removeAll(iPlayer);
    const QVector<int> aPlayers = LobbyPlayers();
    if (bWasHost && !aPlayers.isEmpty())
        UserList->UpdatePlayer(GetHost(), HOST_GROUP);
    if (aPlayers.isEmpty())
        done(0);
}

void CGameInfo::UpdatePlayer(int iPlayer)
{
    if (!m_aShown.contains(iPlayer))
        return;
    if (!m_pLobby || !m_pLobby->HasPlayer(iPlayer)) {
        // His record goes with him: no row may show it any more.
        UserList->RemovePlayer(iPlayer);
        m_aShown.removeAll(iPlayer);
        return;
    }
    // One leaving the game is GameChanged's.
    if (!LobbyPlayers().contains(iPlayer))
        return;
    UserList->UpdatePlayer(iPlayer, GroupOf(iPlayer));
}

void CGameInfo::GameChanged()
{
    if (!m_pBorder || !isVisible())
        return;
    const QVector<int> aPlayers = LobbyPlayers();
    if (aPlayers.isEmpty()) {
        done(0);
        return;
    }
    const QVector<int> aOld = m_aShown;
    for (int i = 0; i < aOld.size(); ++i) {
        if (!aPlayers.contains(aOld.at(i)))
            RemovePlayer(aOld.at(i), i == 0);
    }
    for (int iPlayer : aPlayers) {
        if (!aOld.contains(iPlayer))
            AddPlayer(iPlayer);
    }
    // The host handed over to a player who was there already.
    const int iOldHost = aOld.value(0, -1);
    if (aPlayers.first() != iOldHost) {
        if (aPlayers.contains(iOldHost))
            UserList->UpdatePlayer(iOldHost, PLAYERS_GROUP);
        UserList->UpdatePlayer(aPlayers.first(), HOST_GROUP);
    }
    m_aShown = aPlayers;
}

bool CGameInfo::IsHost(int iPlayer) const
{
    const QVector<int> aPlayers = LobbyPlayers();
    return !aPlayers.isEmpty() && aPlayers.first() == iPlayer;
}

int CGameInfo::GetHost() const
{
    return LobbyPlayers().value(0, -1);
}

QVector<int> CGameInfo::LobbyPlayers() const
{
    if (!m_pLobby || !m_pLobby->HasGame(m_iGame))
        return {};
    return m_pLobby->GetGamePlayers(m_iGame);
}

QString CGameInfo::GroupOf(int iPlayer) const
{
    return IsHost(iPlayer) ? HOST_GROUP : PLAYERS_GROUP;
}

void CGameInfo::OpenLink(const QString& sLink)
{
    const QByteArray aLink = sLink.toLocal8Bit();
    if (sLink.startsWith(QLatin1String("kavo://"))) {
        CGUI::Instance()->HandleLink(sLink);
        return;
    }
    const QUrl url(sLink);
    const QString sScheme = url.scheme().toLower();
    if (url.isValid() && (sScheme == QLatin1String("http") || sScheme == QLatin1String("https"))) {
        Platform()->Open(url.toString(QUrl::FullyEncoded).toLatin1().constData());
        return;
    }
    Platform()->Log("Link ignored: %s", aLink.constData());
}

bool CGameInfo::event(QEvent* pEvent)
{
    // The list's player menu runs its own event loop, and its entries may open more
    // (a password prompt): the popup closed meanwhile goes once that menu has gone,
    // never underneath it.
    if (pEvent->type() == QEvent::DeferredDelete) {
        const QList<QMenu*> aMenus = UserList->findChildren<QMenu*>();
        if (!aMenus.isEmpty()) {
            connect(aMenus.first(), &QObject::destroyed, this, &QObject::deleteLater, Qt::UniqueConnection);
            return true;
        }
    }
    return QDialog::event(pEvent);
}

void CGameInfo::resizeEvent(QResizeEvent* pEvent)
{
    // A popup that grows (more players, a longer description) stays on the screen.
    move(PopupPlace(m_position, size()));
    if (m_pBorder)
        m_pBorder->resize(width(), height());
    QDialog::resizeEvent(pEvent);
}

void CGameInfo::focusOutEvent(QFocusEvent* pEvent)
{
    // Focus that moves into the popup's own list, or to a menu opened over it, is not
    // the user going elsewhere.
    QWidget* pNow = QApplication::focusWidget();
    const bool bInside = pNow && (pNow == this || isAncestorOf(pNow));
    if (pEvent->lostFocus() && pEvent->reason() != Qt::PopupFocusReason && !bInside)
        done(0);
    QDialog::focusOutEvent(pEvent);
}
