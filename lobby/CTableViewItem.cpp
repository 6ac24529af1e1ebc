#include "CTableViewItem.h"
#include "CGUI.h"
#include "CJoinState.h"
#include "CLobby.h"
#include "CNetText.h"
#include <QButtonGroup>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

namespace {

// The skin's width of a box; a box is never narrower.
const int BOX_WIDTH = 157;
const QRect ROW1(5, 5, 147, 18);
const QRect ROW2(10, 20, 137, 16);
const int TITLE_MOST = 165;

void FixToRect(QPushButton* pButton, const QRect& rect)
{
    pButton->setGeometry(rect);
    pButton->setMinimumSize(rect.size());
    pButton->setMaximumSize(rect.size());
}

QHBoxLayout* NewRow(QWidget* pRow, const char* pName)
{
    QHBoxLayout* pLayout = new QHBoxLayout(pRow);
    pLayout->setObjectName(QLatin1String(pName));
    pLayout->setSpacing(6);
    pLayout->setContentsMargins(0, 0, 0, 0);
    return pLayout;
}

QLabel* NewLabel(QWidget* pParent, const char* pName)
{
    QLabel* pLabel = new QLabel(pParent);
    pLabel->setObjectName(QLatin1String(pName));
    return pLabel;
}

} // namespace

// Made inside the table view's content, where the lobby's layout keeps it: a box made
// elsewhere would work out its style under one parent and again under the next.
CTableViewItem::CTableViewItem(int iGame, CLobby* pLobby, QButtonGroup* pHostGroup, QButtonGroup* pInfoGroup)
    : QWidget(pLobby->TestTableView ? static_cast<QWidget*>(pLobby->TestTableView) : pLobby), m_iGame(iGame),
      m_pLobby(pLobby)
{
    setObjectName(QStringLiteral("gameTable"));

    // The room number and the player count read whole, whatever their digits; the icons
    // sit beside the title, which takes what they leave and is elided to it: the first
    // row has no room for a three-digit number, four icons and a two-digit count.
    m_pRow1 = new QWidget(this);
    m_pRow1->setObjectName(QStringLiteral("layoutWidget"));
    m_pRow1->setGeometry(ROW1);
    QHBoxLayout* pRow1 = NewRow(m_pRow1, "hboxLayout");
    m_pNumberLabel = NewLabel(m_pRow1, "qlTVGameNum");
    m_pPlayersLabel = NewLabel(m_pRow1, "qlTVPlayerNum");
    m_pPlayersLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pRow1->addWidget(m_pNumberLabel);
    pRow1->addStretch(1);
    pRow1->addWidget(m_pPlayersLabel);

    m_pRow2 = new QWidget(this);
    m_pRow2->setObjectName(QStringLiteral("layoutWidget1"));
    m_pRow2->setGeometry(ROW2);
    QHBoxLayout* pRow2 = NewRow(m_pRow2, "hboxLayout1");
    m_pTitleLabel = NewLabel(m_pRow2, "qlTVGameTitle");
    m_pTitleLabel->setMinimumWidth(75);
    m_pTitleLabel->setMaximumWidth(TITLE_MOST);
    m_pTitleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_pTitleLabel->setTextFormat(Qt::PlainText);
    m_pTitleLabel->installEventFilter(this);
    m_pIconsLabel = NewLabel(m_pRow2, "qlTVIcons");
    m_pIconsLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_pIconsLabel->setTextFormat(Qt::RichText);
    m_pIconsLabel->hide();
    pRow2->addWidget(m_pTitleLabel, 1);
    pRow2->addWidget(m_pIconsLabel);

    CGUI* pGui = CGUI::Instance();
    m_infoRect = pGui->GetStyleRect(QStringLiteral("TableView2"), QStringLiteral("info-button-geometry"));
    m_pInfoButton = new XInfo(QStringLiteral("Info"), this);
    m_pInfoButton->setObjectName(QStringLiteral("Info"));
    FixToRect(m_pInfoButton, m_infoRect);
    m_pInfoButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_hostRect = pGui->GetStyleRect(QStringLiteral("TableView2"), QStringLiteral("host-button-geometry"));
    m_pHostButton = new XHost(QStringLiteral("Host"), this);
    m_pHostButton->setObjectName(QStringLiteral("Host"));
    FixToRect(m_pHostButton, m_hostRect);
    m_pHostButton->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Maximum);

    // As tall as the skin says; as wide as the table view's row gives it, never less than the skin's.
    setFixedHeight(pGui->GetStyle(QStringLiteral("TableView2"), QStringLiteral("box-height")).toInt());
    setMinimumWidth(BOX_WIDTH);
    resize(BOX_WIDTH, height());
    m_pNumberLabel->setText(QCoreApplication::translate("Form", "Game %1").arg(iGame + 1));

    m_pHostButton->setCursor(Qt::PointingHandCursor);
    m_pInfoButton->setCursor(Qt::PointingHandCursor);
    // Two buttons a room would hold Tab for a hundred presses: Go To Game takes a room by number.
    m_pHostButton->setFocusPolicy(Qt::NoFocus);
    m_pInfoButton->setFocusPolicy(Qt::NoFocus);
    m_pHostButton->installEventFilter(this);
    m_pInfoButton->installEventFilter(this);
    pHostGroup->addButton(m_pHostButton, iGame);
    pInfoGroup->addButton(m_pInfoButton, iGame);
    Update();
}

QString CTableViewItem::GetStyleClass() const
{
    switch (m_eStyle) {
    case STYLE_HOST: return QStringLiteral("host");
    case STYLE_JOIN: return QStringLiteral("join");
    case STYLE_PLAYING: return QStringLiteral("playing");
    default: return QString();
    }
}

void CTableViewItem::SetStyle(EStyle eStyle)
{
    if (eStyle == m_eStyle)
        return;
    m_eStyle = eStyle;
    // The lobby's table view carries the three sheets, each rule bound to its state
    // (CLobby::LoadTableViewStyles); a box names its state and a button whose look
    // follows it is polished again, so nothing is parsed at a change.
    const QString sState = GetStyleClass();
    for (QPushButton* pButton : {static_cast<QPushButton*>(m_pHostButton), static_cast<QPushButton*>(m_pInfoButton)})
        pButton->setProperty("tvstate", sState);
    // Buttons not polished yet take the state's look when they first are. Off screen
    // (scrolled away, or the table view hidden) the polishing waits until a button is
    // drawn: a poll that changes every game polishes only the boxes in sight.
    m_bRepolish = m_pHostButton->testAttribute(Qt::WA_WState_Polished);
    if (m_bRepolish && !visibleRegion().isEmpty())
        Repolish();
}

void CTableViewItem::Repolish()
{
    m_bRepolish = false;
    for (QPushButton* pButton : {static_cast<QPushButton*>(m_pHostButton), static_cast<QPushButton*>(m_pInfoButton)}) {
        if (pButton->testAttribute(Qt::WA_WState_Polished) && m_pLobby->IsLookByState(pButton)) {
            pButton->style()->unpolish(pButton);
            pButton->style()->polish(pButton);
        }
    }
    // A sheet's borders may ask for a larger minimum: the skin's rectangles hold.
    PlaceButtons();
}

void CTableViewItem::PlaceButtons()
{
    FixToRect(m_pHostButton, m_hostRect.adjusted(0, 0, m_iWider, 0));
    FixToRect(m_pInfoButton, m_infoRect.translated(m_iWider, 0));
}

void CTableViewItem::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    const int iWider = qMax(0, width() - BOX_WIDTH);
    if (iWider == m_iWider)
        return;
    m_iWider = iWider;
    m_pRow1->setGeometry(ROW1.adjusted(0, 0, m_iWider, 0));
    m_pRow2->setGeometry(ROW2.adjusted(0, 0, m_iWider, 0));
    m_pTitleLabel->setMaximumWidth(TITLE_MOST + m_iWider);
    PlaceButtons();
}

bool CTableViewItem::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // A button about to be drawn takes the look of the box's state first.
    if (pEvent->type() == QEvent::Paint && m_bRepolish)
        Repolish();
    // The title's width or font is known only once the box is laid out and styled.
    if (pWatched == m_pTitleLabel && (pEvent->type() == QEvent::Resize || pEvent->type() == QEvent::FontChange))
        ShowTitle();
    return QWidget::eventFilter(pWatched, pEvent);
}

void CTableViewItem::ShowTitle()
{
    const QString sShown =
        m_pTitleLabel->fontMetrics().elidedText(m_title.AsItCame(), Qt::ElideRight, m_pTitleLabel->contentsRect().width());
    m_pTitleLabel->setText(CNetText(sShown).Line());
    const QString sTip = sShown == m_title.AsItCame() ? QString() : m_title.Tip();
    if (sTip != toolTip())
        setToolTip(sTip);
}

void CTableViewItem::ShowIcons(const QString& sIcons)
{
    m_pIconsLabel->setText(sIcons);
    if (m_pIconsLabel->isHidden() != sIcons.isEmpty())
        m_pIconsLabel->setHidden(sIcons.isEmpty());
}

void CTableViewItem::Update()
{
    m_bStale = false;
    const CJoinState join(*m_pLobby, m_iGame);
    if (join.m_eKind == CJoinState::Free) {
        SetStyle(STYLE_HOST);
        m_pHostButton->setText(QStringLiteral("Host"));
        m_pHostButton->setEnabled(true);
        m_pInfoButton->setEnabled(false);
        m_title = CNetText();
        ShowTitle();
        ShowIcons(QString());
        m_pPlayersLabel->setText(QStringLiteral("0/%1").arg(join.m_iMaxPlayers));
    } else {
        QString sText;
        switch (join.m_eKind) {
        case CJoinState::Closed: sText = QStringLiteral("Busy"); break;
        case CJoinState::Full: sText = join.m_bPlaying ? QStringLiteral("Busy") : QStringLiteral("Full"); break;
        case CJoinState::ClanOnly: sText = QStringLiteral("Clan"); break;
        default: sText = join.m_bPlaying ? QStringLiteral("Busy") : QStringLiteral("Join"); break;
        }
        if (join.m_bInside)
            sText = QStringLiteral("Inside");
        m_pHostButton->setText(sText);
        m_pHostButton->setEnabled(join.m_bEnabled);
        m_pInfoButton->setEnabled(true);

        const GameDesc& desc = m_pLobby->GetGame(m_iGame);
        m_title = CNetText::GameTitle(desc);
        ShowTitle();
        m_pPlayersLabel->setText(QStringLiteral("%1/%2").arg(join.m_iPlayers).arg(join.m_iMaxPlayers));
        const QString sTheme = CGUI::Instance()->GetThemeFolder().toHtmlEscaped();
        QString sIcons;
        const QPair<bool, const char*> aIcons[] = {{desc.hasPassword != 0, "Icons/locktv.png"},
                                                   {desc.rated != 0, "Icons/ratedtv.png"},
                                                   {desc.clanOnly != 0, "Icons/clanOnlytv.png"},
                                                   {desc.antiCheat != 0, "Icons/antiCheattv.png"}};
        for (const auto& icon : aIcons) {
            if (icon.first)
                sIcons += QStringLiteral("<img src=\"%1%2\">").arg(sTheme, QLatin1String(icon.second));
        }
        ShowIcons(sIcons);
        SetStyle(join.m_bPlaying ? STYLE_PLAYING : STYLE_JOIN);
    }

    const StyleMap& map = m_eStyle == STYLE_HOST ? m_pLobby->GetHostStyle()
        : m_eStyle == STYLE_PLAYING               ? m_pLobby->GetPlayingStyle()
                                                  : m_pLobby->GetJoinStyle();
    CGUI* pGui = CGUI::Instance();
    if (pGui->GetStyle(QStringLiteral("text"), QStringLiteral("hide-host-text"), false, &map) == QLatin1String("1"))
        m_pHostButton->setText(QString());
    const bool bHideInfo =
        pGui->GetStyle(QStringLiteral("text"), QStringLiteral("hide-info-text"), false, &map) == QLatin1String("1");
    m_pInfoButton->setText(bHideInfo ? QString() : QStringLiteral("Info"));
}
