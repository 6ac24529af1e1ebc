// Script: a run of steps, each one opcode byte.
//   0x00-0xDF  a server message: type from the low four bits (the table's types, the
//              base type and a few it does not know), then a length byte and that many
//              body bytes (fewer at the end of the input)
//   0xE0-0xEF  a click on a card: seat position in the low two bits, hand index next byte
//   0xF0-0xFF  a click on the seat button of the low two bits
// After every step the table must hold together: the state the last state message
// named, seats in range, no card referred to that the table does not own, only its own
// chat lines, plain-text names, and exactly the messages its clicks call for.
#include "CheckCardTable.h"

#include "CEuchre.h"
#include "CGameSeat.h"
#include "CPayload.h"
#include "CRecordingGameHost.h"

#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QSet>

#include <memory>

namespace {

constexpr int32_t kTypes[16] = {PLT_GAME_PLAYER_NAME, PLT_CARD_STATE, PLT_CARD_SEAT, PLT_CARD_SEAT_FREE,
                                PLT_CARD_GAME_STARTING, PLT_CARD_GAME_START_CANCELLED, 0x20005,
                                PLT_CARD_GAME_USE_CARD, PLT_CARD_START_ROUND, PLT_CARD_GAME_TURN,
                                PLT_CARD_GAME_POINT, PLT_CARD_SEAT, PLT_CARD_STATE, PLT_CARD_GAME_USE_CARD,
                                0x2000A, -1};
constexpr int kMaxSteps = 400;

QByteArray IntBytes(int32_t i)
{
    CPayload p;
    p.WriteInt(i);
    return QByteArray(p.Data(), p.Length());
}

std::string CheckTable(const CEuchre& table, int iExpectedState, int iMessages)
{
    if (table.GetState() != iExpectedState)
        return "state is not the one last sent";
    if (table.GetMySeat() < -1 || table.GetMySeat() > 3 || table.GetLocalSeat() < 0 || table.GetLocalSeat() > 3)
        return "seat out of range";
    QSet<const CardButton*> owned;
    for (const CardButton* pCard : table.GetCards()) {
        if (!pCard || !pCard->pButton)
            return "card without a button";
        owned.insert(pCard);
    }
    for (int i = 0; i < kCardSeats; ++i) {
        const CGameSeat* pSeat = table.GetSeat(i);
        if (pSeat->GetPosition() != i)
            return "seat at the wrong position";
        if (pSeat->GetPlayedCard() && !owned.contains(pSeat->GetPlayedCard()))
            return "played card the table does not own";
        if (pSeat->GetCardCount() > CCardGame::kMaxCardsPerMessage * iMessages)
            return "hand larger than the messages could carry";
        for (int n = 0; n < pSeat->GetCardCount(); ++n)
            if (pSeat->GetCard(n) && !owned.contains(pSeat->GetCard(n)))
                return "hand card the table does not own";
        if (pSeat->GetLabel()->textFormat() != Qt::PlainText)
            return "label reads markup";
        if (pSeat->ShowsHand() && i != 2)
            return "a hand shown outside the south place";
        const QString sText = table.GetSeatButton(i)->text();
        if (!QKeySequence::mnemonic(sText).isEmpty())
            return "seat button text makes a shortcut";
    }
    return {};
}

} // namespace

namespace FuzzChecks {

void CardTableSetup()
{
    if (QApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int s_argc = 1;
    static char s_name[] = "cardtable_fuzz";
    static char* s_argv[] = {s_name, nullptr};
    new QApplication(s_argc, s_argv);
}

std::string CardTable(const uint8_t* pData, size_t nSize)
{
    static const QSet<QString> s_chat = {QStringLiteral("Library 'euchre.so' version 1.0 loaded"),
                                         QStringLiteral("Game is starting in 10 seconds"),
                                         QStringLiteral("Game is no longer starting"),
                                         QStringLiteral("Round started!")};
    CRecordingGameHost host;
    auto pTable = std::make_unique<CEuchre>();
    if (!pTable->Init(&host))
        return "Init failed";
    std::string sFail = CheckTable(*pTable, PLT_CARD_STATE_NONE, 0);
    int iState = PLT_CARD_STATE_NONE;
    int iMessages = 0;
    size_t i = 0;
    for (int iStep = 0; sFail.empty() && i < nSize && iStep < kMaxSteps; ++iStep) {
        const uint8_t uOp = pData[i++];
        host.m_sent.clear();
        QList<CRecordingGameHost::Sent> expected;
        if (uOp >= 0xF0) {
            const int iSeat = uOp & 3;
            pTable->ClickSeatButton(iSeat);
            expected << CRecordingGameHost::Sent{PLT_CARD_SEAT, IntBytes(iSeat)};
        } else if (uOp >= 0xE0) {
            const int iIndex = i < nSize ? pData[i++] : 0;
            CGameSeat* pSeat = pTable->GetSeat(uOp & 3);
            if (const CardButton* pCard = pSeat->GetCard(iIndex))
                expected << CRecordingGameHost::Sent{PLT_CARD_GAME_USE_CARD, IntBytes(pCard->iCode)};
            pSeat->ClickCardButton(iIndex);
        } else {
            const int32_t iType = kTypes[uOp & 15];
            size_t n = i < nSize ? pData[i++] : 0;
            n = std::min(n, nSize - i);
            CPayload payload;
            payload.WriteBytes(pData + i, int32_t(n));
            i += n;
            if (iType == PLT_CARD_STATE) {
                CPayload peek;
                peek.WriteBytes(payload.Data(), payload.Length());
                iState = peek.ReadInt();
            }
            ++iMessages;
            pTable->HandleData(iType, &payload);
            if (!payload.CheckInvariants())
                sFail = "message buffer broken by reading";
        }
        if (sFail.empty() && host.m_sent != expected)
            sFail = "sent messages differ from what the clicks call for";
        for (const QString& sLine : std::as_const(host.m_messages))
            if (sFail.empty() && !s_chat.contains(sLine))
                sFail = "chat line of its own making";
        if (sFail.empty())
            sFail = CheckTable(*pTable, iState, iMessages);
    }
    pTable.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return sFail;
}

} // namespace FuzzChecks
