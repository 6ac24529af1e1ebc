#pragma once
#include <cstddef>
#include <cstdint>

class QColor;
class QString;
class QTreeWidgetItem;

#pragma pack(push, 1)
// A friend as the messenger connection passes it, whole and by value.
// The messenger declares its display operations here as plain members, so the layout stays.
struct CIMPlayerInfo {
    char name[255];
    uint8_t isLocal;
    int32_t access;
    char clanTag[28];
    int32_t presence;       // 0 Online, 1 Away, 2 Do Not Disturb, 3 Offline
    char group[255];
    char flagCode[25];
    uint8_t showClanTag;
    char clanName[25];
    char extraLine[35];
    uint8_t goldMember;
    uint8_t reserved634[2];
    int32_t userId;
    char nation[28];

    // Display operations, defined by the messenger; they only read the record.
    bool IsAdmin() const;
    bool IsModerator() const;       // levels 2 and 3
    bool IsPlusRank() const;
    QString GetName() const;
    QString GetDisplayName() const;
    // The same as it is shown, its tag and name isolated each on its own.
    QString GetShownName() const;
    // The same escaped, for a field of markup.
    QString GetShownNameHtml() const;
    QString GetStatusText() const;
    QColor GetColor() const;
    void UpdateItem(QTreeWidgetItem* pItem) const;
    QString GetToolTip() const;
};
#pragma pack(pop)

static_assert(sizeof(CIMPlayerInfo) == 668);
static_assert(offsetof(CIMPlayerInfo, isLocal) == 255);
static_assert(offsetof(CIMPlayerInfo, access) == 256);
static_assert(offsetof(CIMPlayerInfo, clanTag) == 260);
static_assert(offsetof(CIMPlayerInfo, presence) == 288);
static_assert(offsetof(CIMPlayerInfo, group) == 292);
static_assert(offsetof(CIMPlayerInfo, flagCode) == 547);
static_assert(offsetof(CIMPlayerInfo, showClanTag) == 572);
static_assert(offsetof(CIMPlayerInfo, clanName) == 573);
static_assert(offsetof(CIMPlayerInfo, extraLine) == 598);
static_assert(offsetof(CIMPlayerInfo, goldMember) == 633);
static_assert(offsetof(CIMPlayerInfo, userId) == 636);
static_assert(offsetof(CIMPlayerInfo, nation) == 640);
