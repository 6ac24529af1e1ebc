/*
 * Simulates a messenger service for the client. The constructor schedules the login outcome, the
 * user's own record, every friend and the sync completion for the login time, and each later
 * client call (SendMessage, AddFriend, RemoveFriend, SetStatus) updates the world's friends lists
 * and posts its reply for a service time through PostAt. BeforeDeliver plays the simulated
 * friends, changing presences and writing first at most once a session, and Inject lets scenario
 * lines push errors, events, messages and friend changes. Failed and GoneAt keep one earliest
 * failure time, so calls made at or after it are answered as a lost connection no earlier than
 * that time. Friends' answers wait in m_held while the user is in Do Not Disturb, and SetStatus
 * sends them when he leaves it.
 */
#include "CIMConnection.h"
#include "CService.h"
#include "FieldText.h"
#include <cstring>
#include <utility>

namespace {

// Local names for the codes the client hears: a login with an empty user or password gets the
// bad-password error, a wrong or unset host gets the connection-refused error.
enum { ERR_REFUSED = ERR_BadPassword, ERR_CONNECT = ERR_ConnectionRefused };
// FIELD_PRESENCE is the field number that carries a presence change; PRESENCE_OFFLINE marks
// friends that messages cannot reach.
enum { FIELD_PRESENCE = IMF_Presence, PRESENCE_OFFLINE = IMP_Offline };

// Canned replies from simulated contacts. SendMessage picks one by hashing the user's text with
// seed 0, so the same text always gets the same reply.
const char* const s_answers[] = {"hey :)", "in a game right now, back soon", "sure, which lobby?", "lol XD",
                                 "gg earlier!", "one sec..."};

// Passes iMax to FieldText::Read as the buffer size; a null pointer gives an empty string.
QString Bounded(const char16_t* pText, qsizetype iMax)
{
    if (!pText)
        return QString();
    // Unit for unit, no byte-order guess.
    return FieldText::Read(pText, std::size_t(iMax));
}

} // namespace

// Nothing reaches the client at once: every outcome is posted for the login time, which is service
// now plus the world's login delay. An unset world port, or a host or port other than the world's,
// fails with the connection error, and an empty user or password fails as refused. Otherwise the
// client gets success, its own record, each friend and then sync completion, and that last event
// also sets m_bOnline. With iImLoseAfter above 0, the connection is also lost that long after
// login.
CIMConnection::CIMConnection(const QString& sUser, const QString& sPassword, const QString& sHost, int iPort,
                             IIMGUI* pGUI)
    : CConnection(Messenger), m_sUser(sUser), m_pGUI(pGUI), m_random(Service().World().uSeed ^ 0x1d5u)
{
    const CWorld& world = Service().World();
    const qint64 iAt = Service().Now() + world.iLoginDelay;
    // The first simulated friend activity in BeforeDeliver comes three paces after login; for
    // example, login at 1000 with iPace 500 gives 2500.
    m_iNext = iAt + world.iPace * 3;
    if (world.iImPort == 0 || sHost != world.sImHost || iPort != world.iImPort) {
        // Failed marks the connection as never up, so Gone is true at every time and later calls
        // are refused; the client still hears of the error only at iAt.
        Failed(iAt);
        PostAt(iAt, [pGUI] { pGUI->NetworkError(ERR_CONNECT); });
        return;
    }
    if (sUser.isEmpty() || sPassword.isEmpty()) {
        Failed(iAt);
        PostAt(iAt, [pGUI] { pGUI->NetworkError(ERR_REFUSED); });
        return;
    }
    PostAt(iAt, [pGUI] { pGUI->NetworkEvent(IMNE_ConnectionSuccess, ""); });
    // The user's own record and every friend come before the sync is complete.
    SendAdd(iAt, SelfInfo());
    for (const SFriend& f : world.friends)
        SendAdd(iAt, Info(f));
    // m_bOnline is set only when this event is delivered, so SendMessage treats the user as
    // unreachable until then.
    PostAt(iAt, [this, pGUI] {
        m_bOnline = true;
        pGUI->NetworkEvent(IMNE_SyncCompleted, "");
    });
    if (world.iImLoseAfter > 0) {
        // GoneAt records the loss time now, so calls made at or after it are refused even before
        // the loss event is delivered.
        GoneAt(iAt + world.iImLoseAfter);
        PostAt(iAt + world.iImLoseAfter, [this, pGUI] {
            m_bOnline = false;
            pGUI->NetworkEvent(IMNE_ConnectionLost, "");
        });
    }
}

// Returns false while the connection still stands at iAt. Otherwise it posts a ConnectionLost
// error at iAt or at the failure time, whichever is later, and returns true so the caller stops.
bool CIMConnection::RefusedAsGone(qint64 iAt)
{
    if (!Gone(iAt))
        return false;
    PostAt(AnswerAt(iAt), [this] { m_pGUI->NetworkError(ERR_ConnectionLost); });
    return true;
}

void CIMConnection::Release()
{
    Service().Journal(QStringLiteral("IM.Release"));
    DoRelease();
}

void CIMConnection::Poll()
{
    Service().JournalPoll("IM.Poll");
    DoPoll();
}

// Case-insensitive search of the world's friends list. The pointer it returns points into that
// list and is valid only until the list changes.
SFriend* CIMConnection::Find(const QString& sName)
{
    for (SFriend& f : Service().World().friends)
        if (f.sName.compare(sName, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// Builds a friend record for a lobby player with presence 0 and no group. The record answers only
// if the player is simulated.
SFriend CIMConnection::FromPlayer(const SPlayer& p)
{
    SFriend f;
    f.sName = p.sName;
    f.iPresence = 0;
    f.iAccess = p.iAccess;
    f.sClanTag = p.sClanTag;
    f.sClanName = p.sClanName;
    f.sFlag = p.sFlag;
    f.sNation = p.sNation;
    f.sNote = p.sNote;
    f.bGold = p.bGold;
    f.iUserId = p.iUserId;
    f.bAnswers = p.bSimulated;
    return f;
}

// Zeroing the record first leaves every unset field and every text tail zero. The clan tag is
// flagged as shown only when there is one.
CIMPlayerInfo CIMConnection::Info(const SFriend& f) const
{
    CIMPlayerInfo info;
    std::memset(&info, 0, sizeof info);
    FieldText::Write(info.name, f.sName);
    info.access = f.iAccess;
    FieldText::Write(info.clanTag, f.sClanTag);
    info.presence = f.iPresence;
    FieldText::Write(info.group, f.sGroup);
    FieldText::Write(info.flagCode, f.sFlag);
    info.showClanTag = !f.sClanTag.isEmpty();
    FieldText::Write(info.clanName, f.sClanName);
    FieldText::Write(info.extraLine, f.sNote);
    info.goldMember = f.bGold;
    info.userId = f.iUserId;
    FieldText::Write(info.nation, f.sNation);
    return info;
}

// The user's own record holds his name, the world's self group, his current presence and the fixed
// user id 777, the same value the lobby connection gives the user. It takes its account fields
// from the account with his name; if several accounts match, the last one wins. isLocal marks the
// record as the user's.
CIMPlayerInfo CIMConnection::SelfInfo() const
{
    SFriend self;
    self.sName = m_sUser;
    self.sGroup = Service().World().sSelfGroup;
    self.iPresence = m_iPresence;
    self.iUserId = 777;
    for (const SPlayer& account : Service().World().accounts) {
        if (account.sName.compare(m_sUser, Qt::CaseInsensitive) == 0) {
            self.iAccess = account.iAccess;
            self.sClanTag = account.sClanTag;
            self.sClanName = account.sClanName;
            self.sFlag = account.sFlag;
            self.sNation = account.sNation;
            self.bGold = account.bGold;
        }
    }
    CIMPlayerInfo info = Info(self);
    info.isLocal = 1;
    return info;
}

void CIMConnection::SendAdd(qint64 iAt, const CIMPlayerInfo& info)
{
    // The record is captured by value, so the client gets the record as it was when scheduled, not
    // as the friend is at delivery.
    PostAt(iAt, [this, info] {
        const QByteArray aName = FieldText::Read(info.name).toLocal8Bit();
        m_pGUI->AddFriend(aName.constData(), info);
    });
}

void CIMConnection::SendEvent(qint64 iAt, unsigned uCode, const QString& sPlayer)
{
    // The name is converted now and kept inside the lambda, so the pointer handed to the client
    // stays valid for the call.
    const QByteArray aPlayer = sPlayer.toLocal8Bit();
    PostAt(iAt, [this, uCode, aPlayer] { m_pGUI->NetworkEvent(uCode, aPlayer.constData()); });
}

void CIMConnection::SendField(qint64 iAt, const QString& sPlayer, int iField, int iValue)
{
    const QByteArray aPlayer = sPlayer.toLocal8Bit();
    PostAt(iAt, [this, aPlayer, iField, iValue] { m_pGUI->FriendField(aPlayer.constData(), iField, iValue); });
}

// The sender's record and the bounded text are fixed when this is scheduled. At delivery, an
// answer to a user in Do Not Disturb is held with its unbounded text, for SetStatus to send again.
void CIMConnection::SendMessageFrom(qint64 iAt, const SFriend& sender, const QString& sText, bool bAnswer)
{
    const CIMPlayerInfo info = Info(sender);
    const QByteArray aSender = sender.sName.toLocal8Bit();
    // As the client sends them: bounded, whole characters, terminated.
    char16_t aText[IM_MessageUnits];
    FieldText::Write(aText, sText);
    std::u16string text(aText);
    PostAt(iAt, [this, info, aSender, text, bAnswer, sName = sender.sName, sText] {
        // This is checked at delivery, not when scheduled, so a user who turns on Do Not Disturb
        // during the wait still has the answer held.
        if (bAnswer && m_iPresence == IMP_DoNotDisturb) {
            // Only the sender's name and text are kept, so SetStatus rebuilds the sender's record
            // from the lists as they stand when the answer is sent again.
            m_held << SHeld{sName, sText};
            return;
        }
        m_pGUI->ReceiveMessage(aSender.constData(), text.c_str(), info);
    });
}

// The client sends a private message. Delivery fails with UnableToDeliverMessage if the sync has
// not completed, the connection is gone, the name is neither a friend nor a non-local lobby
// player, or the friend is offline; a failure on a gone connection is told no earlier than the
// failure time. A friend takes precedence over a lobby player with the same name.
void CIMConnection::SendMessage(const char* pRecipient, const char16_t* pText)
{
    const QString sTo = FieldText::FromLocal(pRecipient);
    const QString sText = Bounded(pText, IM_MessageUnits);
    Service().Journal(QStringLiteral("IM.SendMessage to=%1 text=%2").arg(Quoted(sTo), Quoted(sText)));
    Service().Pump();
    const qint64 iNow = Service().Now();
    const SFriend* pFriend = Find(sTo);
    const SPlayer* pPlayer = pFriend ? nullptr : InLobby(sTo);
    // Offline and unknown players cannot be reached; a player online in a lobby can, friend or not.
    if (!m_bOnline || Gone(iNow) || (!pFriend && !pPlayer) || (pFriend && pFriend->iPresence == PRESENCE_OFFLINE)) {
        SendEvent(AnswerAt(iNow), IMNE_UnableToDeliverMessage, sTo);
        return;
    }
    // Do Not Disturb: the message arrives, nobody answers.
    const SFriend sender = pFriend ? *pFriend : FromPlayer(*pPlayer);
    // A friend answers only if he is marked as answering and is not in Do Not Disturb himself; a
    // lobby player who is not a friend answers only if simulated.
    const bool bAnswers = pFriend ? pFriend->bAnswers && pFriend->iPresence != IMP_DoNotDisturb
                                  : pPlayer->bSimulated;
    // Replies come 2000 after now, only while the world simulates, and are chosen by the text's
    // hash modulo the six entries of s_answers.
    if (bAnswers && Service().World().bSimulate)
        SendMessageFrom(iNow + 2000, sender, QLatin1String(s_answers[quint32(qHash(sText, 0)) % std::size(s_answers)]),
                        true);
}

// Local lobby players are skipped, so the user himself is never found as reachable through a
// lobby.
const SPlayer* CIMConnection::InLobby(const QString& sName)
{
    for (const SLobby& lobby : std::as_const(Service().World().lobbies))
        for (const SPlayer& p : lobby.players)
            if (!p.bLocal && p.sName.compare(sName, Qt::CaseInsensitive) == 0)
                return &p;
    return nullptr;
}

// Cases run in order. The call is refused if the connection is gone. An existing friend only
// changes group. A former friend comes back with his old record if the list has room. Otherwise
// the name must be a known user name other than the user's own, and the list must not be full.
void CIMConnection::AddFriend(const char* pPlayer, const char* pGroup)
{
    const QString sPlayer = FieldText::FromLocal(pPlayer), sGroup = FieldText::FromLocal(pGroup);
    Service().Journal(QStringLiteral("IM.AddFriend player=%1 group=%2").arg(Quoted(sPlayer), Quoted(sGroup)));
    Service().Pump();
    CWorld& world = Service().World();
    const qint64 iNow = Service().Now();
    if (RefusedAsGone(iNow))
        return;
    if (SFriend* pFriend = Find(sPlayer)) {
        // A friend already listed moves to the group.
        pFriend->sGroup = sGroup;
        SendAdd(iNow, Info(*pFriend));
        return;
    }
    // A move is a remove and an add: the friend comes back as he was, in the new group.
    for (qsizetype i = 0; i < world.formerFriends.size(); ++i) {
        if (world.formerFriends.at(i).sName.compare(sPlayer, Qt::CaseInsensitive) != 0)
            continue;
        // Only current friends count toward the limit. With iFriendLimit 50 and 50 friends, the
        // restore is refused and the former friend stays in formerFriends.
        if (world.friends.size() >= world.iFriendLimit) {
            SendEvent(iNow, IMNE_FriendListFull, sPlayer);
            return;
        }
        SFriend f = world.formerFriends.takeAt(i);
        f.sGroup = sGroup;
        world.friends << f;
        SendAdd(iNow, Info(f));
        return;
    }
    // userNames is keyed by the lower-case name, and its value gives the spelling the new friend
    // is stored under.
    const bool bKnown = world.userNames.contains(sPlayer.toLower());
    if (sPlayer.isEmpty() || !bKnown || sPlayer.compare(m_sUser, Qt::CaseInsensitive) == 0) {
        SendEvent(iNow, IMNE_AddFriendBadName, sPlayer);
        return;
    }
    if (world.friends.size() >= world.iFriendLimit) {
        SendEvent(iNow, IMNE_FriendListFull, sPlayer);
        return;
    }
    // Somebody in a lobby is online, as the lobby knows him; everybody else is offline.
    SFriend f;
    if (const SPlayer* pPlayer = InLobby(sPlayer)) {
        f = FromPlayer(*pPlayer);
    } else {
        f.sName = world.userNames.value(sPlayer.toLower());
        f.iPresence = PRESENCE_OFFLINE;
        // Offline friends get ids from 6000 plus the list size; with three friends listed, the new
        // one gets 6003.
        f.iUserId = 6000 + int(world.friends.size());
    }
    f.sGroup = sGroup;
    world.friends << f;
    SendAdd(iNow, Info(f));
}

// Every case-insensitive match moves to formerFriends, so a later AddFriend can restore it. The
// client is told of the removal even when no friend matched.
void CIMConnection::RemoveFriend(const char* pPlayer)
{
    const QString sPlayer = FieldText::FromLocal(pPlayer);
    Service().Journal(QStringLiteral("IM.RemoveFriend player=%1").arg(Quoted(sPlayer)));
    Service().Pump();
    if (RefusedAsGone(Service().Now()))
        return;
    QList<SFriend>& friends = Service().World().friends;
    for (qsizetype i = 0; i < friends.size(); ++i)
        if (friends.at(i).sName.compare(sPlayer, Qt::CaseInsensitive) == 0)
            Service().World().formerFriends << friends.takeAt(i--);
    const QByteArray aPlayer = sPlayer.toLocal8Bit();
    PostIn(0, [this, aPlayer] { m_pGUI->RemoveFriend(aPlayer.constData()); });
}

// Only presences 0 to 2 are accepted; any other value, and any call on a gone connection, change
// nothing. The new presence goes to the client as a field of the user's own name.
void CIMConnection::SetStatus(int iPresence)
{
    Service().Journal(QStringLiteral("IM.SetStatus presence=%1").arg(iPresence));
    Service().Pump();
    if (RefusedAsGone(Service().Now()) || iPresence < 0 || iPresence > 2)
        return;
    m_iPresence = iPresence;
    const qint64 iNow = Service().Now();
    SendField(iNow, m_sUser, FIELD_PRESENCE, iPresence);
    // Entering Do Not Disturb keeps the queue; any other accepted presence flushes it.
    if (iPresence == IMP_DoNotDisturb)
        return;
    // Out of Do Not Disturb: what waited comes now, each with its sender's record as it stands.
    const QList<SHeld> held = std::exchange(m_held, {});
    for (const SHeld& message : held) {
        SFriend sender;
        if (const SFriend* pFriend = Find(message.sSender))
            sender = *pFriend;
        else if (const SPlayer* pPlayer = InLobby(message.sSender))
            sender = FromPlayer(*pPlayer);
        else
            sender.sName = message.sSender;
        SendMessageFrom(iNow, sender, message.sText, true);
    }
}

// Runs before due events are delivered and catches the simulated friends up to now. Each step
// happens at m_iNext, which then moves on by two paces plus a random part below two more; with
// iPace 500 the next step comes 1000 to 1999 later.
void CIMConnection::BeforeDeliver()
{
    // Friends come and go, and one of them may write first, once a session: a question
    // asked again and again opens window after window by itself.
    CWorld& world = Service().World();
    const qint64 iNow = Service().Now();
    // The loop stops at the first step not yet due, or at the loss time. While m_bOnline is false
    // it does not run, and m_iNext waits, so the steps are caught up once the user is online.
    while (world.bSimulate && m_bOnline && m_iNext <= iNow && !Gone(m_iNext)) {
        const qint64 iAt = m_iNext;
        m_iNext += world.iPace * 2 + qint64(m_random() % quint32(world.iPace * 2));
        QList<SFriend>& friends = world.friends;
        // An empty list has already advanced m_iNext, so the loop still ends.
        if (friends.isEmpty())
            continue;
        SFriend& f = friends[qsizetype(m_random() % quint32(friends.size()))];
        // The draws from m_random come in a fixed order, so the same seed replays the same
        // activity. One pick in five of an online, answering friend uses the step for the
        // question, even when the question is then not sent.
        if (m_random() % 5 == 0 && f.iPresence == 0 && f.bAnswers) {
            // Nobody asks a user in Do Not Disturb to play; the question is not kept for later.
            if (m_iPresence != IMP_DoNotDisturb && !world.bFriendWroteFirst) {
                // The flag is kept in the world, not in this connection, so a new connection in
                // the same world does not ask again.
                world.bFriendWroteFirst = true;
                SendMessageFrom(iAt, f, QStringLiteral("hi %1, want to play? :)").arg(m_sUser));
            }
            continue;
        }
        // % 4 gives presences 0 to 3, one value more than SetStatus accepts from the user.
        f.iPresence = int(m_random() % 4);
        SendField(iAt, f.sName, FIELD_PRESENCE, f.iPresence);
    }
}

// Runs one scenario line on the messenger, posting its effects for now. A malformed line sets
// sFault and returns false.
bool CIMConnection::Inject(const CScenario::SLine& line, QString& sFault)
{
    const qint64 iNow = Service().Now();
    qint64 i = 0;
    const QString& sVerb = line.sVerb;
    if (sVerb == QLatin1String("error") || sVerb == QLatin1String("event")) {
        if (line.words.isEmpty() || !CScenario::ParseInt(line.words.first(), i)) {
            sFault = QStringLiteral("im %1 takes a code").arg(sVerb);
            return false;
        }
        // A lost connection (event 4), or any error, leaves no connection behind.
        if (sVerb == QLatin1String("error") || i == IMNE_ConnectionLost)
            GoneAt(iNow);
        if (sVerb == QLatin1String("error")) {
            const int iCode = int(i);
            PostAt(iNow, [this, iCode] {
                m_bOnline = false;
                m_pGUI->NetworkError(iCode);
            });
        } else {
            // The optional second word names the player the event is about; value() gives an empty
            // string when it is missing.
            SendEvent(iNow, unsigned(i), line.words.value(1));
        }
        return true;
    }
    if (sVerb == QLatin1String("message")) {
        if (line.tokens.size() < 2) {
            sFault = QStringLiteral("im message takes a sender and a text");
            return false;
        }
        // A sender who is not a friend gets a record holding only his name. Scripted messages are
        // not answers, so Do Not Disturb never holds them.
        SFriend sender;
        if (const SFriend* pFriend = Find(line.tokens.first()))
            sender = *pFriend;
        else
            sender.sName = line.tokens.first();
        SendMessageFrom(iNow, sender, line.TextFrom(1));
        return true;
    }
    if (sVerb == QLatin1String("presence") || sVerb == QLatin1String("field")) {
        // im presence <friend> <0-3>; im field <friend> <field> <value>
        const bool bPresence = sVerb == QLatin1String("presence");
        qint64 iField = 0, iValue = 0;
        if (line.words.size() < (bPresence ? 2 : 3)
            || (!bPresence && !CScenario::ParseInt(line.words.at(1), iField))
            || !CScenario::ParseInt(line.words.at(bPresence ? 1 : 2), iValue)) {
            sFault = QStringLiteral("im %1 takes a friend and numbers").arg(sVerb);
            return false;
        }
        // Only a field equal to FIELD_PRESENCE updates the stored friend. The event is sent
        // whether or not the friend is known.
        if (SFriend* pFriend = Find(line.words.first()); pFriend && iField == FIELD_PRESENCE)
            pFriend->iPresence = int(iValue);
        SendField(iNow, line.words.first(), int(iField), int(iValue));
        return true;
    }
    if (sVerb == QLatin1String("add")) {
        SFriend f;
        f.sName = line.values.value(QStringLiteral("name"));
        // The group falls back to the SFriend default, and the presence to 0.
        f.sGroup = line.values.value(QStringLiteral("group"), f.sGroup);
        f.iPresence = line.values.value(QStringLiteral("presence"), QStringLiteral("0")).toInt();
        if (f.sName.isEmpty()) {
            sFault = QStringLiteral("im add needs name=");
            return false;
        }
        // An existing friend of that name stays as he is in the world, but the client still gets
        // the record built from the line.
        if (!Find(f.sName))
            Service().World().friends << f;
        SendAdd(iNow, Info(f));
        return true;
    }
    if (sVerb == QLatin1String("remove")) {
        if (line.words.isEmpty()) {
            sFault = QStringLiteral("im remove takes a name");
            return false;
        }
        // Only the client hears of the removal; the world's friends list keeps the friend.
        const QByteArray aPlayer = line.words.first().toLocal8Bit();
        PostAt(iNow, [this, aPlayer] { m_pGUI->RemoveFriend(aPlayer.constData()); });
        return true;
    }
    sFault = QStringLiteral("unknown im command \"%1\"").arg(sVerb);
    return false;
}
