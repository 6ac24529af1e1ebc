#pragma once

// The card table shared by card-game plug-ins: four seats, their names, scores
// and turns, the local hand and the cards played. It keeps no rules; every
// change comes from a server message and every click becomes one.

#include "CBaseGame.h"
#include "CCardTableLayout.h"
#include "ui_CardGame.h"

#include <QDialog>
#include <QList>

class CGameSeat;
class QButtonGroup;
class QPushButton;

// One card on the table: its code and the button that shows it.
struct CardButton
{
    int iCode = 0;
    QPushButton* pButton = nullptr;
};

class CCardGame : public QDialog, public Ui::CardGame, public CBaseGame
{
    Q_OBJECT

public:
    explicit CCardGame(QWidget* pParent = nullptr);
    ~CCardGame() override;

    void Reserved() override {}
    QWidget* GetWidget() override { return this; }
    void HandleData(int32_t iType, CPayload* pPayload) override;
    bool Init(IGameHost* pHost) override;

    void SetState(int iState);
    int GetState() const { return m_iState; }
    // The screen position (0 north, 1 east, 2 south, 3 west) of a server seat.
    int MapSeat(int iSeat) const;
    CardButton* CreateCardButton(int iCode);
    void ClearCards();

    // The picture file of a card code, as found under Resources/Cards/.
    static QString CardImageName(int iCode);

    CGameSeat* GetSeat(int iPosition) const { return m_aSeats[iPosition]; }
    QPushButton* GetSeatButton(int iSeat) const;
    int GetMySeat() const { return m_iMySeat; }
    int GetLocalSeat() const { return m_iLocalSeat; }
    const QList<CardButton*>& GetCards() const { return m_cards; }
    // Where everything lies at the table's present size and fonts.
    const CCardTableLayout& Layout();

    // The least the table takes keeps a card's corner readable and every label whole; at
    // its hint the cards are the form's size.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

    // Longest card list one seat message may carry; a full deck.
    static constexpr int kMaxCardsPerMessage = 52;

public slots:
    void ClickSeatButton(int seat);
    // The table lives in the room; nothing on it closes it.
    void reject() override {}

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;

private:
    void HandleWaiting(int32_t iType, CPayload& payload);
    void HandlePlaying(int32_t iType, CPayload& payload);
    void ReadSeatAndHand(CPayload& payload);
    void ShowMessage(const char* pszText);
    void ShowSeatText(int iSeat, const QString& sText);
    void FitSeatText(int iSeat);
    // Puts the labels, seat buttons and cards where the table's size and fonts have them.
    void Relayout();
    // The least a label takes: its three lines, and across the widest word it shows beside a name.
    QSize LabelRoom() const;
    // The least a seat button takes to show "Take Seat" whole.
    QSize SeatButtonRoom() const;
    static bool IsSeat(int iSeat) { return iSeat >= 0 && iSeat < kCardSeats; }

    QButtonGroup* m_pSeatButtons = nullptr;
    CGameSeat* m_aSeats[kCardSeats] = {};
    QList<CardButton*> m_cards;
    // What each seat button is to show (a name whole), as it may show less.
    QString m_asSeatTexts[kCardSeats];
    int m_iSeatButtonCount = kCardSeats;
    int m_iState = PLT_CARD_STATE_NONE;
    int m_iMySeat = -1;
    int m_iLocalSeat = 0;
    CCardTableLayout m_layout{QSize(), QSize(), 0, 1.0};
    bool m_bLayoutDue = true;
};
