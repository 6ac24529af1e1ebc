#pragma once
#include "FieldText.h"
#include "PlayerRecord.h"
#include <QString>
#include <ctime>

class CLobby;

// One player of a joined lobby: the record as delivered plus what only this client keeps.
// The lobby window owns these; list rows hold plain pointers to them.
class CPlayerInfo : public PlayerRecord {
public:
    int game = -1;
    bool ignored = false;
    bool isFriend = false;
    CLobby* lobby = nullptr;
    time_t stateStart = 0;
    int clockOffset = 0;
    QString pingIcon;

    // 0 Looking, 1 Waiting, 2 Playing. A state other than 1 never counts as playing.
    int GetState() const { return state == 1 ? 2 : (game != -1 ? 1 : 0); }
    bool IsAdmin() const { return access == 1; }
    bool IsModerator() const { return access == 2 || access == 3; }
    bool IsPlusModerator() const { return access == 3; }
    bool IsInGame() const { return game != -1; }

    // Access prefix (unless suppressed), "[clan]" when the tag is shown, then the name.
    QString GetDisplayName() const
    {
        QString sPrefix;
        if (!noRankPrefix) {
            switch (access) {
            case 1: sPrefix = QStringLiteral("#"); break;
            case 2: sPrefix = QStringLiteral("%"); break;
            case 3: sPrefix = QStringLiteral("+"); break;
            default: break;
            }
        }
        const QString sClan = FieldText::Read(clanTag);
        if (!sClan.isEmpty() && showClanTag)
            return QStringLiteral("%1[%2]%3").arg(sPrefix, sClan, FieldText::Read(name));
        return QStringLiteral("%1%2").arg(sPrefix, FieldText::Read(name));
    }
};
