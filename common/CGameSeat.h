#pragma once

// One of the four places at the card table: its label, its player's name,
// score and turn, its hand and the card it played last.

#include <QList>
#include <QObject>
#include <QString>

class CCardGame;
struct CardButton;
class QButtonGroup;
class QLabel;

class CGameSeat : public QObject
{
    Q_OBJECT

public:
    explicit CGameSeat(CCardGame* pOwner);

    void SetPosition(int iPosition) { m_iPosition = iPosition; }
    int GetPosition() const { return m_iPosition; }
    void SetLabel(QLabel* pLabel);
    QLabel* GetLabel() const { return m_pLabel; }
    void SetShowsHand(bool bShows) { m_bShowsHand = bShows; }
    bool ShowsHand() const { return m_bShowsHand; }

    void SetState(int iState);
    void AddCard(int iCode);
    void UseCard(int iCode);
    void SetPlayerName(const QString& sName);
    void SetTurn(bool bTurn);
    void AddPoint();
    void ClearPlayedCard();
    void UpdateLabel();
    // Puts the cards on show where the table's layout has them now.
    void PlaceCards();
    // Fits the player's name to the label's width anew.
    void RefreshLabel();

    CardButton* GetCard(int iIndex) const;
    int GetCardCount() const { return int(m_hand.size()); }
    CardButton* GetPlayedCard() const { return m_pPlayedCard; }
    const QString& GetPlayerName() const { return m_sPlayerName; }
    bool IsMyTurn() const { return m_bMyTurn; }
    int GetScore() const { return m_iScore; }

public slots:
    void ClickCardButton(int cardidx);

private:
    int m_iPosition = 0;
    QLabel* m_pLabel = nullptr;
    // Whether the label shows the player (name, score, turn) rather than a word of its own.
    bool m_bShowsPlayer = false;
    CCardGame* m_pOwner;
    bool m_bShowsHand = false;
    QList<CardButton*> m_hand;
    QButtonGroup* m_pCardButtons = nullptr;
    CardButton* m_pPlayedCard = nullptr;
    // Every card this seat played since the table last cleared its cards: an earlier one
    // may still show under the last.
    QList<CardButton*> m_aPlayed;
    QString m_sPlayerName;
    bool m_bMyTurn = false;
    int m_iScore = 0;
};
