#include "CListViewItem.h"
#include "CGUI.h"
#include "CJoinState.h"
#include "CLobby.h"
#include "CNetText.h"
#include <QButtonGroup>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>

namespace {

const char* const ICON_FILES[] = {"Icons/lock.png", "Icons/rated.png", "Icons/clanOnly.png", "Icons/antiCheat.png"};
// The least height of a host or info button, and of a row: the list's look at the
// desktop's usual font.
const int BUTTON_HEIGHT = 20;
const int ROW_HEIGHT = 21;

template <typename TItem = QTableWidgetItem>
TItem* NewItem()
{
    TItem* pItem = new TItem;
    pItem->setFlags(pItem->flags() & ~Qt::ItemIsEditable);
    return pItem;
}

QSize ButtonRoom(QTableWidget* pTable, const QStringList& aTexts)
{
    QPushButton probe(pTable->viewport());
    probe.ensurePolished();
    QSize room(0, BUTTON_HEIGHT);
    for (const QString& sText : aTexts) {
        probe.setText(sText);
        room = room.expandedTo(probe.sizeHint());
    }
    return room;
}

} // namespace

// The title column orders by the title itself, letter case aside: the isolates around a
// title in right-to-left script or with a directional control would put it after the rest.
// A title the column shows cut has the whole of it for its tip, as a box of the table view.
class CListTitleItem : public QTableWidgetItem {
public:
    void SetTitle(const CNetText& title)
    {
        m_title = title;
        setText(title.Line());
    }
    QVariant data(int iRole) const override
    {
        if (iRole == Qt::ToolTipRole)
            return IsCut() ? m_title.Tip() : QString();
        return QTableWidgetItem::data(iRole);
    }
    bool operator<(const QTableWidgetItem& other) const override
    {
        const CListTitleItem* pOther = dynamic_cast<const CListTitleItem*>(&other);
        if (!pOther)
            return QTableWidgetItem::operator<(other);
        return m_title.AsItCame().compare(pOther->m_title.AsItCame(), Qt::CaseInsensitive) < 0;
    }

private:
    // Asked when a tip is about to show: the cell's width is the column's at that moment.
    bool IsCut() const
    {
        const QTableWidget* pTable = tableWidget();
        if (!pTable || m_title.IsEmpty())
            return false;
        // The view draws the text in its font inside the cell's grid line, a margin each side
        // (the delegate's size hint counts the margins twice: a title 6 pixels short of the
        // room had a tip).
        const int iMargin = pTable->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, pTable) + 1;
        const int iRoom = pTable->visualItemRect(this).width() - (pTable->showGrid() ? 1 : 0) - 2 * iMargin;
        return QFontMetricsF(font().resolve(pTable->font())).horizontalAdvance(text()) > iRoom;
    }

    CNetText m_title;
};

CListViewItem::CListViewItem(int iGame, CLobby* pLobby, QTableWidget* pTable, QButtonGroup* pHostGroup,
                             QButtonGroup* pInfoGroup)
    : QObject(pLobby), m_iGame(iGame), m_pLobby(pLobby)
{
    const int iNumber = iGame + 1;
    m_sNumber = QStringLiteral("%1").arg(iNumber, 3);
    m_pNumberItem = NewItem();
    m_pNumberItem->setText(iNumber < 10 ? QStringLiteral("0%1").arg(iNumber) : QString::number(iNumber));
    m_pTitleItem = NewItem<CListTitleItem>();
    m_pPlayersItem = NewItem();
    m_pSortItem = NewItem();
    m_pSortItem->setForeground(QBrush(QColor(240, 240, 240)));
    for (QTableWidgetItem*& pIcon : m_apIconItems)
        pIcon = NewItem();

    // A larger font makes the buttons and rows taller, its text whole.
    const int iButtonHeight = qMax(HostButtonRoom(pTable).height(), InfoButtonRoom(pTable).height());
    m_pHostButton = new QPushButton(tr("Host"));
    m_pHostButton->setFixedHeight(iButtonHeight);
    pHostGroup->addButton(m_pHostButton, iGame);
    m_pInfoButton = new QPushButton(tr("Info"));
    m_pInfoButton->setFixedHeight(iButtonHeight);
    m_pInfoButton->setEnabled(false);
    pInfoGroup->addButton(m_pInfoButton, iGame);

    // The table may be sorted already: the row is wherever the number item landed.
    pTable->setItem(iGame, 0, m_pNumberItem);
    const int iRow = m_pNumberItem->row();
    pTable->setItem(iRow, 1, m_pTitleItem);
    pTable->setItem(iRow, 2, m_pPlayersItem);
    pTable->setCellWidget(iRow, 3, m_pHostButton);
    pTable->setCellWidget(iRow, 4, m_pInfoButton);
    for (int i = 0; i < ICON_COUNT; ++i)
        pTable->setItem(iRow, 5 + i, m_apIconItems[i]);
    pTable->setItem(iRow, 3, m_pSortItem);
    pTable->setRowHeight(iRow, qMax(ROW_HEIGHT, iButtonHeight + ROW_HEIGHT - BUTTON_HEIGHT));
    Update();
}

QSize CListViewItem::HostButtonRoom(QTableWidget* pTable)
{
    return ButtonRoom(pTable, {tr("Host"), tr("Join"), tr("Full"), tr("Playing"), tr("Clan Only"), tr("Your Game"),
                               tr("In Game")});
}

QSize CListViewItem::InfoButtonRoom(QTableWidget* pTable)
{
    return ButtonRoom(pTable, {tr("Info")});
}

QString CListViewItem::GetSortKey() const
{
    return m_pSortItem->text();
}

int CListViewItem::GetRow() const
{
    return m_pNumberItem->row();
}

void CListViewItem::Update()
{
    const CJoinState join(*m_pLobby, m_iGame);
    if (join.m_eKind == CJoinState::Free) {
        m_pTitleItem->SetTitle(CNetText());
        m_pPlayersItem->setText(QStringLiteral("0/%1").arg(join.m_iMaxPlayers));
        m_pSortItem->setText(QStringLiteral("EHost") + m_sNumber);
        m_pHostButton->setText(tr("Host"));
        m_pHostButton->setEnabled(true);
        m_pInfoButton->setEnabled(false);
        const bool abNone[ICON_COUNT] = {};
        SetIcons(abNone);
        return;
    }

    const GameDesc& desc = m_pLobby->GetGame(m_iGame);
    m_pTitleItem->SetTitle(CNetText::GameTitle(desc));
    m_pPlayersItem->setText(QStringLiteral("%1/%2").arg(join.m_iPlayers).arg(join.m_iMaxPlayers));

    QString sText;
    QString sKey;
    switch (join.m_eKind) {
    case CJoinState::Closed:
        sText = tr("Playing");
        break;
    case CJoinState::Full:
        sText = join.m_bPlaying ? tr("Playing") : tr("Full");
        sKey = QStringLiteral("CFull");
        break;
    case CJoinState::ClanOnly:
        sText = tr("Clan Only");
        sKey = QStringLiteral("BClan");
        break;
    default:
        sText = join.m_bPlaying ? tr("Playing") : tr("Join");
        sKey = QStringLiteral("AJoin");
        break;
    }
    if (join.m_bPlaying)
        sKey = QStringLiteral("DPlaying");
    sKey += m_sNumber;
    if (join.m_bInside) {
        sKey = QStringLiteral("AAAAA");
        sText = join.m_bOwnGame ? tr("Your Game") : tr("In Game");
    }
    m_pSortItem->setText(sKey);
    m_pHostButton->setText(sText);
    m_pHostButton->setEnabled(join.m_bEnabled);
    m_pInfoButton->setEnabled(true);
    const bool abShown[ICON_COUNT] = {desc.hasPassword != 0, desc.rated != 0, desc.clanOnly != 0, desc.antiCheat != 0};
    SetIcons(abShown);
}

void CListViewItem::SetIcons(const bool (&abShown)[ICON_COUNT])
{
    for (int i = 0; i < ICON_COUNT; ++i) {
        if (abShown[i] == m_abIconShown[i])
            continue;
        m_abIconShown[i] = abShown[i];
        m_apIconItems[i]->setIcon(abShown[i] ? QIcon(CGUI::Instance()->GetThemeFolder() + QLatin1String(ICON_FILES[i]))
                                             : QIcon());
    }
}
