/*
 * Implements the network GUI callback interfaces so that each call becomes one text line that
 * tests compare whole. CListRecorder and CIMRecorder keep their lines in their own list.
 * CLobbyRecorder and CRoomRecorder write into a QStringList the test owns and passes by reference,
 * so lobby and room calls share one log in call order; that list must outlive both recorders. The
 * onEvent hooks run after the event line has been written, which lets a test react inside Poll,
 * for example by releasing the network. Some recorders also keep copies of the records they
 * receive, so tests can check fields that no line shows.
 */
#pragma once
// Callback recorders for the network stand-in: every callback becomes one line.
#include "FieldText.h"
#include "INetwork.h"
#include <QMap>
#include <QStringList>
#include <functional>

class CListRecorder : public ILobbyListGUI {
public:
    QStringList lines;
    QList<LobbyDescriptor> lobbies;
    // Optional; called after the "event" line has been added.
    std::function<void()> onEvent;
    void LobbyListEvent(int iCode) override
    {
        lines << QStringLiteral("event %1").arg(iCode);
        if (onEvent)
            onEvent();
    }
    // The code is shown as an unsigned value in eight hex digits with leading zeros, so -1 gives
    // "ffffffff".
    void LobbyListError(int iCode) override { lines << QStringLiteral("error %1").arg(quint32(iCode), 8, 16, QLatin1Char('0')); }
    void FoundLobby(const LobbyDescriptor* p) override
    {
        // A copy of the whole descriptor is kept, for fields the line leaves out.
        lobbies << *p;
        lines << QStringLiteral("lobby %1/%2 %3:%4").arg(FieldText::Read(p->group), FieldText::Read(p->name),
                                                        FieldText::Read(p->host)).arg(p->port);
    }
    // The third argument is ignored.
    void News(const char* pFirst, const char* pSecond, int, const char* pBody) override
    {
        lines << QStringLiteral("news %1|%2|%3").arg(QString::fromLocal8Bit(pFirst), QString::fromLocal8Bit(pSecond),
                                                     QString::fromLocal8Bit(pBody));
    }
};

// Lobby and room callbacks into one log, so that their order can be checked.
class CLobbyRecorder : public ILobbyGUI {
public:
    // Keeps a reference only; the list passed in must outlive this object.
    explicit CLobbyRecorder(QStringList& log) : m_log(log) {}
    std::function<void(int)> onEvent;
    void NetworkEvent(int iCode, int iValue) override
    {
        m_log << QStringLiteral("lobby event %1 %2").arg(iCode).arg(iValue);
        if (onEvent)
            onEvent(iCode);
    }
    // Same eight-digit hex format as the list recorder's errors, with "lobby" in front.
    void NetworkError(unsigned uCode) override { m_log << QStringLiteral("lobby error %1").arg(uCode, 8, 16, QLatin1Char('0')); }
    void PlayerConnect(int iPlayer, const PlayerRecord* p) override
    {
        m_log << QStringLiteral("connect %1 %2%3").arg(iPlayer).arg(FieldText::Read(p->name), p->isLocal ? " local" : "");
        // A later connect with the same player number replaces the stored record.
        records.insert(iPlayer, *p);
    }
    void PlayerDisconnect(int iPlayer, const LeaveRecord* p) override
    {
        m_log << QStringLiteral("disconnect %1 kind=%2 by=%3 minutes=%4 reason=%5").arg(iPlayer).arg(p->kind).arg(p->by)
                     .arg(p->minutes).arg(FieldText::Read(p->reason));
    }
    void PlayerField(int iPlayer, unsigned uField, int iValue) override
    {
        m_log << QStringLiteral("field %1 %2 %3").arg(iPlayer).arg(uField).arg(iValue);
    }
    void ChatMessage(int iPlayer, const ChatRecord* p) override
    {
        m_log << QStringLiteral("chat %1 %2 %3").arg(iPlayer).arg(p->channel).arg(FieldText::Read(p->text));
    }
    void Muted(bool bState, const char* pReason, int iSeconds, int iBy) override
    {
        m_log << QStringLiteral("muted %1 %2 %3 %4").arg(bState).arg(QString::fromLocal8Bit(pReason)).arg(iSeconds).arg(iBy);
    }
    void GameState(int iGame, const PlayerIdList* pPlayers, const GameDesc* pDesc) override
    {
        m_log << QStringLiteral("game %1 [%2] %3").arg(iGame).arg(Ids(pPlayers), FieldText::Read(pDesc->title));
        // GameState and GameDescription both overwrite the stored description of a game.
        games.insert(iGame, *pDesc);
    }
    void GameDescription(int iGame, const GameDesc* pDesc) override
    {
        m_log << QStringLiteral("description %1 %2").arg(iGame).arg(FieldText::Read(pDesc->title));
        games.insert(iGame, *pDesc);
    }
    void GamePlayers(int iGame, const PlayerIdList* pPlayers) override
    {
        m_log << QStringLiteral("players %1 [%2]").arg(iGame).arg(Ids(pPlayers));
    }
    void GameField(int iGame, int iField, int iValue) override
    {
        m_log << QStringLiteral("gamefield %1 %2 %3").arg(iGame).arg(iField).arg(iValue);
    }
    void LobbyState(bool bState) override { m_log << QStringLiteral("silenced %1").arg(bState); }
    void LobbyField(int iField, int iValue) override { m_log << QStringLiteral("lobbyfield %1 %2").arg(iField).arg(iValue); }

    QMap<int, PlayerRecord> records;
    QMap<int, GameDesc> games;

private:
    // Joins the first count ids with commas; a count of 0 gives an empty string.
    static QString Ids(const PlayerIdList* p)
    {
        QStringList ids;
        for (int i = 0; i < p->count; ++i)
            ids << QString::number(p->ids[i]);
        return ids.join(u',');
    }
    QStringList& m_log;
};

class CRoomRecorder : public IGameRoomGUI {
public:
    explicit CRoomRecorder(QStringList& log) : m_log(log) {}
    std::function<void()> onEvent;
    // Unlike the lobby recorder, the room recorder writes the code in decimal.
    void NetworkError(unsigned uCode) override { m_log << QStringLiteral("room error %1").arg(uCode); }
    void NetworkEvent(unsigned uCode) override
    {
        m_log << QStringLiteral("room event %1").arg(uCode);
        if (onEvent)
            onEvent();
    }
    void ChatMessage(int iPlayer, const ChatRecord* p) override
    {
        m_log << QStringLiteral("room chat %1 %2 %3").arg(iPlayer).arg(p->channel).arg(FieldText::Read(p->text));
    }
    void Launch(const LaunchInfo* p) override
    {
        // hostAddress is read as zero-terminated local 8-bit text.
        m_log << QStringLiteral("launch %1 %2").arg(p->state).arg(QString::fromLocal8Bit(static_cast<const char*>(p->hostAddress)));
    }
    void* AntiCheatQuery(void* p) override
    {
        // The query is read as zero-terminated Latin-1 text, and the same pointer is handed back
        // as the answer.
        m_log << QStringLiteral("room query %1").arg(QString::fromLatin1(static_cast<const char*>(p)));
        return p;
    }
    // Game data is ignored and not logged.
    void GameDataIn(int, CPayload*) override {}

private:
    QStringList& m_log;
};

class CIMRecorder : public IIMGUI {
public:
    QStringList lines;
    void NetworkEvent(unsigned uCode, const char* pPlayer) override
    {
        lines << QStringLiteral("event %1 %2").arg(uCode).arg(QString::fromLocal8Bit(pPlayer));
    }
    void NetworkError(int iCode) override { lines << QStringLiteral("error %1").arg(quint32(iCode), 8, 16, QLatin1Char('0')); }
    void ReceiveMessage(const char* pSender, const char16_t* pText, CIMPlayerInfo) override
    {
        lines << QStringLiteral("message %1 %2").arg(QString::fromLocal8Bit(pSender), QString::fromUtf16(pText));
    }
    QMap<QString, CIMPlayerInfo> infos;   // the last record of each name
    void AddFriend(const char* pPlayer, CIMPlayerInfo info) override
    {
        infos.insert(QString::fromLocal8Bit(pPlayer), info);
        // " local" is added only for the local player; group and presence are added after the
        // name.
        lines << QStringLiteral("add %1%2 group=%3 presence=%4").arg(QString::fromLocal8Bit(pPlayer),
                                                                     info.isLocal ? " local" : "",
                                                                     FieldText::Read(info.group)).arg(info.presence);
    }
    void RemoveFriend(const char* pPlayer) override { lines << QStringLiteral("remove %1").arg(QString::fromLocal8Bit(pPlayer)); }
    void FriendField(const char* pPlayer, int iField, int iValue) override
    {
        lines << QStringLiteral("field %1 %2 %3").arg(QString::fromLocal8Bit(pPlayer)).arg(iField).arg(iValue);
    }
};
