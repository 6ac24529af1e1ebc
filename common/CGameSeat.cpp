/*
 * Keeps one seat of the card table: its name label, its held hand, and the cards played from it.
 * All of these are CardButton entries that the owning CCardGame creates and owns. The table calls
 * SetState on each state change, calls UseCard, SetTurn and AddPoint as messages arrive, and calls
 * PlaceCards and RefreshLabel from its relayout. Only a seat that shows its hand places those
 * cards and groups their buttons, and a click on one sends that card's code through the owner's
 * host.
 */
#include "CGameSeat.h"

#include "CCardGame.h"
#include "CPayload.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>

CGameSeat::CGameSeat(CCardGame* pOwner)
    : m_pOwner(pOwner)
{
}

void CGameSeat::SetLabel(QLabel* pLabel)
{
    m_pLabel = pLabel;
    // Player names come from the network: shown as typed, never as markup.
    if (m_pLabel)
        m_pLabel->setTextFormat(Qt::PlainText);
}

void CGameSeat::SetState(int iState)
{
    // The label is hidden in every state; only the playing state shows it again.
    if (m_pLabel)
        m_pLabel->hide();
    if (iState == PLT_CARD_STATE_WAITING) {
        if (m_pCardButtons) {
            // Its buttons go with the table's cards; no late click may reach the next hand.
            m_pCardButtons->disconnect(this);
            m_pCardButtons->deleteLater();
            m_pCardButtons = nullptr;
        }
        // The table's ClearCards has already deleted these entries, so only the pointers are
        // dropped.
        m_bShowsHand = false;
        m_hand.clear();
        m_pPlayedCard = nullptr;
        m_aPlayed.clear();
    } else if (iState == PLT_CARD_STATE_PLAYING) {
        m_pPlayedCard = nullptr;
        // Each game gets a new group, whose ids are the cards' indices in m_hand.
        m_pCardButtons = new QButtonGroup(this);
        connect(m_pCardButtons, &QButtonGroup::idClicked, this, &CGameSeat::ClickCardButton);
        if (m_pLabel) {
            // The label reads "Loading" until a name arrives; with m_bShowsPlayer false,
            // RefreshLabel leaves that text alone.
            m_bShowsPlayer = false;
            m_pLabel->setText(QStringLiteral("Loading"));
            m_pLabel->setToolTip(QString());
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
        // The card's index is its hand position and group id; for example, the third card (n = 2)
        // lies at x 160 + 2 x 22 = 204 at scale 1.
        const int n = int(m_hand.size());
        pCard->pButton->setGeometry(m_pOwner->Layout().HandCard(n));
        pCard->pButton->show();
        pCard->pButton->raise();
        if (m_pCardButtons)
            m_pCardButtons->addButton(pCard->pButton, n);
    }
    // Appended even when hidden, so the indices follow the order the cards arrived in.
    m_hand << pCard;
}

void CGameSeat::UseCard(int iCode)
{
    m_pPlayedCard = m_pOwner->CreateCardButton(iCode);
    m_aPlayed << m_pPlayedCard;
    // Every played card of the seat stays in m_aPlayed at the same place, the newest raised on
    // top.
    m_pPlayedCard->pButton->setGeometry(m_pOwner->Layout().PlayedCard(m_iPosition));
    m_pPlayedCard->pButton->show();
    m_pPlayedCard->pButton->raise();
    if (!m_bShowsHand)
        return;
    for (CardButton*& pEntry : m_hand) {
        if (pEntry && pEntry->iCode == iCode) {
            pEntry->pButton->hide();
            // The entry is nulled rather than removed, so the later cards keep their indices and
            // group ids; every held card with that code is hidden.
            pEntry = nullptr;
        }
    }
}

void CGameSeat::PlaceCards()
{
    const CCardTableLayout& layout = m_pOwner->Layout();
    if (m_bShowsHand) {
        // Nulled, played entries are skipped.
        for (int n = 0; n < m_hand.size(); ++n)
            if (m_hand.at(n))
                m_hand.at(n)->pButton->setGeometry(layout.HandCard(n));
    }
    for (CardButton* pPlayed : std::as_const(m_aPlayed))
        pPlayed->pButton->setGeometry(layout.PlayedCard(m_iPosition));
}

void CGameSeat::RefreshLabel()
{
    if (m_bShowsPlayer)
        UpdateLabel();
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
    const int iRoom = m_pLabel->contentsRect().width() - 2 * m_pLabel->margin();
    // The label's contents width less its margin on each side is the room the name gets.
    const QString sName = m_pLabel->fontMetrics().elidedText(m_sPlayerName, Qt::ElideRight, iRoom);
    // From here on, RefreshLabel rewrites the label whenever the table is laid out.
    m_bShowsPlayer = true;
    m_pLabel->setToolTip(sName == m_sPlayerName ? QString() : m_sPlayerName);
    m_pLabel->setText(QStringLiteral("%1\nScore: %2\n%3")
                          .arg(sName, QString::number(m_iScore), m_bMyTurn ? QStringLiteral("TURN!") : QString()));
}

CardButton* CGameSeat::GetCard(int iIndex) const
{
    // value() gives null both for an index out of range and for a card already played.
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
