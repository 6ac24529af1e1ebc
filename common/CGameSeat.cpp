#include "CGameSeat.h"

#include "CCardGame.h"
#include "CPayload.h"

#include <QButtonGroup>
#include <QEvent>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kHandX = 160, kHandY = 280, kHandStep = 22, kHandWidth = 75, kHandHeight = 107;
constexpr int kPlayedWidth = 57, kPlayedHeight = 82;
// The middle of the table, moved 70 pixels towards each position's side.
constexpr int kPlayedPlace[4][2] = {{229, 64}, {299, 134}, {229, 204}, {159, 134}};

} // namespace

CGameSeat::CGameSeat(CCardGame* pOwner)
    : m_pOwner(pOwner)
{
}

void CGameSeat::SetLabel(QLabel* pLabel)
{
    m_pLabel = pLabel;
    // Player names come from the network: shown as typed, never as markup.
    if (m_pLabel) {
        m_pLabel->setTextFormat(Qt::PlainText);
        m_formSize = m_pLabel->size();
        // A font of another size (the desktop's, the skin's) asks for the label's lines anew.
        m_pLabel->installEventFilter(this);
    }
}

bool CGameSeat::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pLabel && pEvent->type() == QEvent::FontChange)
        m_bShowsPlayer ? UpdateLabel() : FitLabel();
    return QObject::eventFilter(pWatched, pEvent);
}

// As tall as its lines at its font, never less than the form makes it; its place and
// width stay the form's.
void CGameSeat::FitLabel()
{
    m_pLabel->resize(m_formSize.width(), qMax(m_formSize.height(), m_pLabel->sizeHint().height()));
}

void CGameSeat::SetState(int iState)
{
    if (m_pLabel)
        m_pLabel->hide();
    if (iState == PLT_CARD_STATE_WAITING) {
        if (m_pCardButtons) {
            // Its buttons go with the table's cards; no late click may reach the next hand.
            m_pCardButtons->disconnect(this);
            m_pCardButtons->deleteLater();
            m_pCardButtons = nullptr;
        }
        m_bShowsHand = false;
        m_hand.clear();
        m_pPlayedCard = nullptr;
    } else if (iState == PLT_CARD_STATE_PLAYING) {
        m_pPlayedCard = nullptr;
        m_pCardButtons = new QButtonGroup(this);
        connect(m_pCardButtons, &QButtonGroup::idClicked, this, &CGameSeat::ClickCardButton);
        if (m_pLabel) {
            m_bShowsPlayer = false;
            m_pLabel->setText(QStringLiteral("Loading"));
            m_pLabel->setToolTip(QString());
            FitLabel();
            m_pLabel->show();
        }
        m_bMyTurn = false;
        m_iScore = 0;
    }
}

void CGameSeat::AddCard(int iCode)
{
    CardButton* pCard = m_pOwner->CreateCardButton(iCode);
    if (m_bShowsHand) {
        const int n = int(m_hand.size());
        pCard->pButton->setGeometry(kHandX + kHandStep * n, kHandY, kHandWidth, kHandHeight);
        pCard->pButton->show();
        pCard->pButton->raise();
        if (m_pCardButtons)
            m_pCardButtons->addButton(pCard->pButton, n);
    }
    m_hand << pCard;
}

void CGameSeat::UseCard(int iCode)
{
    m_pPlayedCard = m_pOwner->CreateCardButton(iCode);
    const int iPosition = qBound(0, m_iPosition, 3);
    m_pPlayedCard->pButton->setGeometry(kPlayedPlace[iPosition][0], kPlayedPlace[iPosition][1], kPlayedWidth,
                                        kPlayedHeight);
    m_pPlayedCard->pButton->show();
    m_pPlayedCard->pButton->raise();
    if (!m_bShowsHand)
        return;
    for (CardButton*& pEntry : m_hand) {
        if (pEntry && pEntry->iCode == iCode) {
            pEntry->pButton->hide();
            pEntry = nullptr;
        }
    }
}

void CGameSeat::SetPlayerName(const QString& sName)
{
    m_sPlayerName = sName;
    UpdateLabel();
}

void CGameSeat::SetTurn(bool bTurn)
{
    m_bMyTurn = bTurn;
    UpdateLabel();
}

void CGameSeat::AddPoint()
{
    ++m_iScore;
    UpdateLabel();
}

void CGameSeat::ClearPlayedCard()
{
    if (m_pPlayedCard)
        m_pPlayedCard->pButton->hide();
}

void CGameSeat::UpdateLabel()
{
    if (!m_pLabel)
        return;
    // A name wider than the label's part of the table ends in an ellipsis, the whole
    // name in the label's tip.
    const QWidget* pTable = m_pLabel->parentWidget();
    const int iRoom = qMin(m_formSize.width(), pTable ? pTable->width() - m_pLabel->x() : m_formSize.width())
        - m_pLabel->contentsMargins().left() - m_pLabel->contentsMargins().right() - 2 * m_pLabel->margin();
    const QString sName = m_pLabel->fontMetrics().elidedText(m_sPlayerName, Qt::ElideRight, iRoom);
    m_bShowsPlayer = true;
    m_pLabel->setToolTip(sName == m_sPlayerName ? QString() : m_sPlayerName);
    m_pLabel->setText(QStringLiteral("%1\nScore: %2\n%3")
                          .arg(sName, QString::number(m_iScore), m_bMyTurn ? QStringLiteral("TURN!") : QString()));
    FitLabel();
}

CardButton* CGameSeat::GetCard(int iIndex) const
{
    return m_hand.value(iIndex, nullptr);
}

void CGameSeat::ClickCardButton(int cardidx)
{
    // A click may come from a button of an earlier hand: only a card still held is sent.
    CardButton* pCard = GetCard(cardidx);
    if (!pCard || !m_pOwner->GetHost())
        return;
    CPayload payload;
    payload.WriteInt(pCard->iCode);
    m_pOwner->GetHost()->SendData(PLT_CARD_GAME_USE_CARD, &payload);
}
