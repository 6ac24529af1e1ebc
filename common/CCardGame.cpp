/*
 * Runs the shared card table as a Qt dialog. Server messages enter through HandleData, which takes
 * the state message itself and passes the rest to HandleWaiting or HandlePlaying according to the
 * present state. Those handlers update the seat buttons or the four CGameSeat objects. Every card
 * on the table is a CardButton entry made by CreateCardButton and kept in m_cards, so the table
 * owns them all and ClearCards frees them when a waiting state begins. Relayout rebuilds the
 * CCardTableLayout from the widget's size, the label room and the pixel ratio, then places labels,
 * cards and seat buttons; size, font and style events call it.
 */
#include "CCardGame.h"

#include "CGameSeat.h"
#include "CPayload.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

// Shown on a free seat's button and also the text SeatButtonRoom measures, so every seat button is
// at least wide enough for it.
const QString kTakeSeat = QStringLiteral("Take Seat");
// Between a label and the cards beside it, and between a label and the table's edge.
const int kGap = 6;

// Names arrive as 8-bit text, one Latin-1 character a byte.
QString NameOf(const std::string& sBytes)
{
    // The length is passed, so the bytes need no terminating zero and a zero byte inside a name is
    // kept.
    return QString::fromLatin1(sBytes.data(), qsizetype(sBytes.size()));
}

// A button text shows "&" as typed instead of taking it for a shortcut mark.
QString PlainButtonText(QString sText)
{
    // For example "A&B" becomes "A&&B", which the button draws as "A&B".
    return sText.replace(QLatin1Char('&'), QLatin1String("&&"));
}

// The card's picture is a border image whose 12-pixel corners stay whole while the middle
// stretches; while the button is pressed, the red back picture replaces it.
QString CardStyle(const QString& sImage)
{
    return QStringLiteral("QPushButton {\tcolor: white;\tfont-weight: bold;\tborder-image: url(Resources/Cards/")
        + sImage
        + QStringLiteral(") 12 stretch;\tborder-width: 12;\tbackground-origin: border;}QPushButton::pressed {\tcolor: "
                         "white;\tfont-weight: bold;\tborder-image: url(Resources/Cards/back-red-75-1.png) 12 "
                         "stretch;\tborder-width: 12;\tbackground-origin: border;}");
}

} // namespace

CCardGame::CCardGame(QWidget* pParent)
    : QDialog(pParent)
{
    // setupUi creates the seat buttons and name labels, so it must run before the group and the
    // seats that use them.
    setupUi(this);
    m_pSeatButtons = new QButtonGroup(this);
    // The group ids are the seat numbers 0 to 3 (north, east, south, west), which GetSeatButton
    // looks up and ClickSeatButton sends.
    m_pSeatButtons->addButton(seatButtonN, 0);
    m_pSeatButtons->addButton(seatButtonE, 1);
    m_pSeatButtons->addButton(seatButtonS, 2);
    m_pSeatButtons->addButton(seatButtonW, 3);
    connect(m_pSeatButtons, &QButtonGroup::idClicked, this, &CCardGame::ClickSeatButton);
    // A font of another size (the desktop's, the skin's bold) lays the table out anew.
    for (QAbstractButton* pButton : m_pSeatButtons->buttons())
        pButton->installEventFilter(this);

    // Listed in position order, so seat i gets the label of screen position i.
    QLabel* const aLabels[kCardSeats] = {playerNameN, playerNameE, playerNameS, playerNameW};
    for (int i = 0; i < kCardSeats; ++i) {
        // Each seat keeps a pointer back to the table for its cards and the layout; the destructor
        // deletes the seats.
        m_aSeats[i] = new CGameSeat(this);
        m_aSeats[i]->SetPosition(i);
        m_aSeats[i]->SetLabel(aLabels[i]);
        aLabels[i]->installEventFilter(this);
        // Starts each button's full text from the form's, so the first Relayout has something to
        // fit.
        m_asSeatTexts[i] = GetSeatButton(i)->text();
    }
    // m_bLayoutDue starts true, and this first pass places everything at the dialog's initial
    // size.
    Relayout();
}

CCardGame::~CCardGame()
{
    for (CGameSeat*& pSeat : m_aSeats) {
        delete pSeat;
        pSeat = nullptr;
    }
    // Frees only the CardButton entries; their QPushButtons are the dialog's children and go with
    // it.
    qDeleteAll(m_cards);
    m_cards.clear();
}

bool CCardGame::Init(IGameHost* pHost)
{
    if (!CBaseGame::Init(pHost))
        return false;
    // The no-game state hides every seat button and every seat's label until the server sends a
    // state.
    SetState(PLT_CARD_STATE_NONE);
    return true;
}

QPushButton* CCardGame::GetSeatButton(int iSeat) const
{
    // QButtonGroup::button gives null for an id it does not hold, so a seat outside 0 to 3 yields
    // null here.
    return qobject_cast<QPushButton*>(m_pSeatButtons->button(iSeat));
}

void CCardGame::SetState(int iState)
{
    Log("Game state = %d", iState);
    m_iState = iState;
    // Each state starts with the seat buttons hidden; only the waiting state shows them again.
    for (QAbstractButton* pButton : m_pSeatButtons->buttons())
        pButton->hide();
    if (iState == PLT_CARD_STATE_WAITING) {
        Log("SetState::PLT_CARD_STATE_WAITING IN");
        // ClearCards deletes entries the seats still point to; the seats' own SetState further
        // down drops those pointers, so no seat may use its cards in between.
        ClearCards();
        for (int i = 0; i < kCardSeats; ++i) {
            ShowSeatText(i, kTakeSeat);
            GetSeatButton(i)->show();
        }
        Log("SetState::PLT_CARD_STATE_WAITING OUT");
    } else if (iState == PLT_CARD_STATE_PLAYING) {
        // Which seat is the local player's stays unknown until a seat message names it.
        m_iMySeat = -1;
    }
    Log("CGameSeat::SetState::? IN");
    // The seats receive the state after the table's own changes, so a waiting seat finds its cards
    // already cleared.
    for (CGameSeat* pSeat : m_aSeats)
        pSeat->SetState(iState);
    Log("CGameSeat::SetState::? OUT");
}

void CCardGame::ShowSeatText(int iSeat, const QString& sText)
{
    m_asSeatTexts[iSeat] = sText;
    // The whole text is kept before fitting, so a later relayout at a wider size can show more of
    // it.
    FitSeatText(iSeat);
}

// A text wider than its button (a long name) ends in an ellipsis, the whole text in the
// button's tip: the buttons keep their places on the table.
void CCardGame::FitSeatText(int iSeat)
{
    QPushButton* pButton = GetSeatButton(iSeat);
    const QString& sText = m_asSeatTexts[iSeat];
    QStyleOptionButton option;
    option.initFrom(pButton);
    option.text = sText;
    if (pButton->autoDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    // The room is taken as the style lays out the button's contents, including the auto-default
    // frame, so the ellipsis falls where the drawn text ends.
    const int iRoom = pButton->style()->subElementRect(QStyle::SE_PushButtonContents, &option, pButton).width();
    const QString sShown = pButton->fontMetrics().elidedText(sText, Qt::ElideRight, iRoom);
    pButton->setText(PlainButtonText(sShown));
    // An empty tip when the whole text fits, so that no tip appears.
    pButton->setToolTip(sShown == sText ? QString() : sText);
}

bool CCardGame::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // The filter watches the seat buttons and name labels; a font change on any of them lays the
    // table out again, and the event still goes on to the base class.
    if (pEvent->type() == QEvent::FontChange)
        Relayout();
    return QDialog::eventFilter(pWatched, pEvent);
}

void CCardGame::resizeEvent(QResizeEvent* pEvent)
{
    QDialog::resizeEvent(pEvent);
    // Any size change places everything anew at the new size.
    Relayout();
}

void CCardGame::changeEvent(QEvent* pEvent)
{
    QDialog::changeEvent(pEvent);
    // A font or style change on the dialog itself alters the label and button sizes the layout is
    // built from.
    if (pEvent->type() == QEvent::FontChange || pEvent->type() == QEvent::StyleChange)
        Relayout();
}

const CCardTableLayout& CCardGame::Layout()
{
    // A table resized while hidden hears of it only when shown.
    if (m_bLayoutDue || m_layout.Pane() != size())
        Relayout();
    return m_layout;
}

QSize CCardGame::LabelRoom() const
{
    // An invalid QSize that expandedTo turns into the first label's need; the result is the
    // largest need over the four labels, whose fonts may differ.
    QSize room;
    for (const QLabel* pLabel : {playerNameN, playerNameE, playerNameS, playerNameW}) {
        const QFontMetrics metrics = pLabel->fontMetrics();
        // The frame and margins round the text, as the label lays it out.
        const QSize extra = pLabel->size() - pLabel->contentsRect().size() + QSize(2, 2) * pLabel->margin();
        int iWidth = 0;
        for (const char* pWord : {"Score: 00", "TURN!", "Loading"})
            iWidth = qMax(iWidth, metrics.horizontalAdvance(QLatin1String(pWord)));
        // Three lines as UpdateLabel writes them: a name line sampled with a tall and a descending
        // letter, the score, and the turn mark.
        const QString sLines = QStringLiteral("Wg\nScore: 0\nTURN!");
        // A large box keeps wrapping from limiting the measured height.
        const int iHeight = metrics.boundingRect(QRect(0, 0, 4000, 4000), Qt::AlignLeft | Qt::AlignTop, sLines).height();
        room = room.expandedTo(QSize(iWidth, iHeight) + extra);
    }
    return room;
}

QSize CCardGame::SeatButtonRoom() const
{
    QSize room;
    for (QAbstractButton* pButton : m_pSeatButtons->buttons()) {
        // As QPushButton measures its hint, for the text the button shows while the seat is free.
        QStyleOptionButton option;
        option.initFrom(pButton);
        option.text = kTakeSeat;
        // Measured with mnemonic handling, as the button draws its own text.
        const QSize text = pButton->fontMetrics().size(Qt::TextShowMnemonic, kTakeSeat);
        option.rect.setSize(text);
        // sizeFromContents adds the style's bevel and padding around the text.
        room = room.expandedTo(pButton->style()->sizeFromContents(QStyle::CT_PushButton, &option, text, pButton));
    }
    return room;
}

QSize CCardGame::minimumSizeHint() const
{
    const QSize label = LabelRoom();
    // The smallest table is the one the least scale gives: cards still readable and side labels
    // clear of the hand.
    return CCardTableLayout::SizeAt(CCardTableLayout::LeastScale(label, kGap, devicePixelRatioF()), label, kGap);
}

QSize CCardGame::sizeHint() const
{
    const QSize label = LabelRoom();
    const double dLeast = CCardTableLayout::LeastScale(label, kGap, devicePixelRatioF());
    // Never below scale 1, the form's size. For example, with labels 80 x 50, the 6-pixel gap and
    // a least scale under 1, the hint is 578 x 429.
    return CCardTableLayout::SizeAt(qMax(1.0, dLeast), label, kGap);
}

void CCardGame::Relayout()
{
    // The flag is cleared and m_layout replaced before the seats call Layout() below, so those
    // calls find it current and do not start Relayout again.
    m_bLayoutDue = false;
    m_layout = CCardTableLayout(size(), LabelRoom(), kGap, devicePixelRatioF());
    for (int i = 0; i < kCardSeats; ++i) {
        CGameSeat* pSeat = m_aSeats[i];
        if (QLabel* pLabel = pSeat->GetLabel()) {
            pLabel->setAlignment(CCardTableLayout::LabelAlignment(i));
            pLabel->setGeometry(m_layout.Label(i));
        }
        // The seats reposition their cards from the new layout, then re-fit their names to the new
        // label widths.
        pSeat->PlaceCards();
        pSeat->RefreshLabel();
    }
    // Computed once, since every button must show the same free-seat text.
    const QSize least = SeatButtonRoom();
    for (int i = 0; i < kCardSeats; ++i) {
        // Buttons are placed by their group id, which is the server seat, and each is fitted again
        // to its new width.
        GetSeatButton(i)->setGeometry(m_layout.SeatButton(i, least));
        FitSeatText(i);
    }
}

int CCardGame::MapSeat(int iSeat) const
{
    // The local seat always maps to 2 (south). For example, with local seat 3, server seat 0 gives
    // (0 - 3 + 2) % 4 = -1; adding 4 and taking % 4 again gives 3 (west).
    return ((iSeat - m_iLocalSeat + 2) % kCardSeats + kCardSeats) % kCardSeats;
}

QString CCardGame::CardImageName(int iCode)
{
    // Code 0 stands for a card shown face down.
    if (iCode == 0)
        return QStringLiteral("back-red-75-1.png");
    QString sSuit;
    switch (CardSuit(iCode)) {
    case CARD_HEARTS: sSuit = QStringLiteral("hearts"); break;
    case CARD_DIAMONDS: sSuit = QStringLiteral("diamonds"); break;
    case CARD_SPADES: sSuit = QStringLiteral("spades"); break;
    // Any suit value other than the three above draws as clubs.
    default: sSuit = QStringLiteral("clubs"); break;
    }
    QString sFace;
    switch (CardFace(iCode)) {
    case CARD_ACE: sFace = QStringLiteral("a"); break;
    case CARD_JACK: sFace = QStringLiteral("j"); break;
    case CARD_QUEEN: sFace = QStringLiteral("q"); break;
    case CARD_KING: sFace = QStringLiteral("k"); break;
    // Other faces use their number, so a hearts 7 gives "hearts-7-75.png".
    default: sFace = QString::number(CardFace(iCode)); break;
    }
    return QStringLiteral("%1-%2-75.png").arg(sSuit, sFace);
}

CardButton* CCardGame::CreateCardButton(int iCode)
{
    // A child of the dialog, hidden until a seat places and shows it.
    auto* pButton = new QPushButton(this);
    pButton->setObjectName(QStringLiteral("cardButton"));
    pButton->hide();
    pButton->setStyleSheet(CardStyle(CardImageName(iCode)));
    auto* pCard = new CardButton{iCode, pButton};
    // The table owns the entry; seats only keep pointers to it.
    m_cards << pCard;
    return pCard;
}

void CCardGame::ClearCards()
{
    for (CardButton* pCard : std::as_const(m_cards)) {
        pCard->pButton->hide();
        // deleteLater waits for the event loop, so a button still inside its own click signal is
        // not destroyed under it; the entry itself is deleted at once.
        pCard->pButton->deleteLater();
        delete pCard;
    }
    m_cards.clear();
}

void CCardGame::ClickSeatButton(int seat)
{
    Log("Clicked on %d", seat);
    if (!GetHost())
        return;
    CPayload payload;
    // The seat is the clicked button's group id, 0 to 3.
    payload.WriteInt(seat);
    GetHost()->SendData(PLT_CARD_SEAT, &payload);
}

void CCardGame::ShowMessage(const char* pszText)
{
    // A table not yet bound to a room has nobody to tell.
    if (GetHost())
        GetHost()->ShowMessage(pszText);
}

void CCardGame::keyPressEvent(QKeyEvent* pEvent)
{
    // Esc belongs to the room around the table, not to the table.
    if (pEvent->key() == Qt::Key_Escape && pEvent->modifiers() == Qt::NoModifier) {
        // ignore() lets the key go on to the parent widget.
        pEvent->ignore();
        return;
    }
    QDialog::keyPressEvent(pEvent);
}

void CCardGame::HandleData(int32_t iType, CPayload* pPayload)
{
    CPayload empty;
    // A null payload becomes an empty one, so the handlers below need no null checks.
    CPayload& payload = pPayload ? *pPayload : empty;
    // The base reads from the payload only for the player-name message and returns untouched for
    // any other type, so the reads below start at the message's beginning.
    CBaseGame::HandleData(iType, &payload);
    if (iType == PLT_CARD_STATE) {
        // The state message is taken in every state; with no game running, all other messages are
        // dropped.
        SetState(payload.ReadInt());
        return;
    }
    if (m_iState == PLT_CARD_STATE_WAITING)
        HandleWaiting(iType, payload);
    else if (m_iState == PLT_CARD_STATE_PLAYING)
        HandlePlaying(iType, payload);
}

void CCardGame::HandleWaiting(int32_t iType, CPayload& payload)
{
    switch (iType) {
    case PLT_CARD_SEAT: {
        const int iSeat = payload.ReadInt();
        // The seat and the name are both read before the seat is checked, so a bad seat still
        // consumes its whole message.
        const QString sName = NameOf(payload.ReadString());
        if (IsSeat(iSeat))
            ShowSeatText(iSeat, sName);
        break;
    }
    case PLT_CARD_SEAT_FREE: {
        const int iSeat = payload.ReadInt();
        if (IsSeat(iSeat))
            ShowSeatText(iSeat, kTakeSeat);
        break;
    }
    case PLT_CARD_GAME_STARTING:
        ShowMessage("Game is starting in 10 seconds");
        break;
    case PLT_CARD_GAME_START_CANCELLED:
        ShowMessage("Game is no longer starting");
        break;
    default:
        break;
    }
}

void CCardGame::HandlePlaying(int32_t iType, CPayload& payload)
{
    switch (iType) {
    case PLT_CARD_SEAT:
        ReadSeatAndHand(payload);
        break;
    case PLT_CARD_GAME_USE_CARD: {
        Log("PLT_CARD_GAME_USE_CARD");
        const int iSeat = payload.ReadInt();
        // Both values are read before the seat is checked; the card then lands on the seat's
        // screen position.
        const int iCode = payload.ReadInt();
        if (IsSeat(iSeat))
            m_aSeats[MapSeat(iSeat)]->UseCard(iCode);
        break;
    }
    case PLT_CARD_START_ROUND:
        Log("PLT_CARD_START_ROUND");
        ShowMessage("Round started!");
        // Hides only each seat's latest played card; the entries stay in the seats until the next
        // waiting state.
        for (CGameSeat* pSeat : m_aSeats)
            pSeat->ClearPlayedCard();
        break;
    case PLT_CARD_GAME_TURN: {
        Log("PLT_CARD_GAME_TURN");
        const int iSeat = payload.ReadInt();
        if (!IsSeat(iSeat))
            break;
        const int iPosition = MapSeat(iSeat);
        for (int i = 0; i < kCardSeats; ++i)
            m_aSeats[i]->SetTurn(i == iPosition);
        break;
    }
    case PLT_CARD_GAME_POINT: {
        const int iSeat = payload.ReadInt();
        if (IsSeat(iSeat))
            m_aSeats[MapSeat(iSeat)]->AddPoint();
        break;
    }
    default:
        break;
    }
}

void CCardGame::ReadSeatAndHand(CPayload& payload)
{
    const int iSeat = payload.ReadInt();
    const int iMySeat = payload.ReadInt();
    // Both seats are checked before anything is kept: a bad one leaves no trace.
    if (!IsSeat(iSeat) || (iMySeat != -1 && !IsSeat(iMySeat)))
        return;
    // -1 means the local player holds no seat; the view then puts server seat 0 at south.
    m_iMySeat = iMySeat;
    m_iLocalSeat = iMySeat == -1 ? 0 : iMySeat;
    if (iMySeat != -1)
        m_aSeats[MapSeat(iMySeat)]->SetShowsHand(true);
    CGameSeat* pSeat = m_aSeats[MapSeat(iSeat)];
    pSeat->SetPlayerName(NameOf(payload.ReadString()));
    // Read and dropped, so that the card count that follows is read in its place.
    payload.ReadInt();
    // A count beyond a deck would only read zeros past the message's end.
    const int iCount = qMin(payload.ReadInt(), kMaxCardsPerMessage);
    for (int i = 0; i < iCount; ++i) {
        const int iCode = payload.ReadInt();
        Log("card = %x on seat = %d", static_cast<unsigned>(iCode), iSeat);
        // Cards of other seats are read and logged only. With -1 as the local seat, seat 0's cards
        // are kept at south but stay hidden, since that seat does not show its hand.
        if (iSeat == m_iLocalSeat)
            pSeat->AddCard(iCode);
    }
}
