#pragma once
#include "FieldText.h"
#include "PlayerRecord.h"
#include <QColor>
#include <QString>
#include <ctime>

class CLobby;
class CPlayerRowLook;
class QTreeWidgetItem;

// One player of a joined lobby: the record as delivered plus what only this client keeps.
// The lobby window owns these; list rows hold plain pointers to them.
class CPlayerInfo : public PlayerRecord {
public:
    // What a tool tip depends on besides the record: the owning lobby and the moment.
    struct SToolTipView {
        bool bRatedLobby = false;
        bool bViewerStaff = false;
        bool bControlHeld = false;
        int iPerfLevel = 0;
    };

    // The server's pseudo-player: a zeroed record (the lobby names it).
    CPlayerInfo();
    // A copy of the delivered record; the reported ping is stored scaled.
    explicit CPlayerInfo(PlayerRecord record);
    ~CPlayerInfo();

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
    bool IsStaff() const { return IsAdmin() || IsModerator(); }
    QString GetName() const { return FieldText::Read(name); }

    void SetPing(int iReported);
    // The stored value of a reported ping: reported x 0.7 x 0.35 (the nearest doubles),
    // computed exactly and truncated toward zero.
    static int ScalePing(int iReported);
    static int GetUtcBias();
    static QString GetPingIcon(int iPing);
    static QString FormatDuration(unsigned int uSeconds);
    // A flag code names a picture: only a short plain word becomes a path, else empty.
    static QString FlagImagePath(const QString& sCode);

    QString GetStatusText() const;
    QString GetPlayingForText() const;
    // Access prefix (unless suppressed), "[clan]" when the tag is shown, then the name.
    QString GetDisplayName() const;
    // The same as it is shown, its tag and name isolated each on its own (ShownPlayerName).
    QString GetShownName() const;
    // The same escaped, for a field of markup.
    QString GetShownNameHtml() const;
    QString GetShortName(int iMaxLength) const;
    QColor GetStateColor() const;
    // The style property GetStateColor reads from the group "PlayerList".
    QString GetStateColorName() const;
    // Fills a list's row; its fonts, brushes and icon come from the list's shared look.
    void UpdateItem(QTreeWidgetItem* pItem, const QString& sSuffix, CPlayerRowLook& look);
    QString GetToolTip() const;
    QString GetToolTip(const SToolTipView& view) const;
    QString GetLocalTime() const;
    void FieldChanged(int iField);
    bool IsVisible() const;

private:
    // "#", "%" or "+" by the access level, unless suppressed.
    QString GetRankSign() const;
    // What the owning lobby says (CPlayerInfoLobby.cpp); without a lobby: unrated, level 0.
    bool IsLobbyRated() const;
    int GetViewerAccess() const;
};
