/*
 * Lays out the player record the network library delivers, byte for byte. Packing to 1 removes
 * compiler padding, so each gap is a named reserved field, and the asserts below pin every offset
 * and the 520-byte total; a failing one means a field moved.
 */
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// A lobby player as the network library delivers it.
struct PlayerRecord {
    char name[255];
    // name fills bytes 0 to 254, so isLocal sits at 255 and access starts at 256.
    uint8_t isLocal;
    int32_t access;
    char clanTag[28];
    int32_t ping;
    int32_t rating;
    int32_t wins;
    int32_t losses;
    int32_t incs;
    int32_t streak;
    // streak ends at 312; these twelve bytes place state at 324.
    uint8_t reserved312[12];
    int32_t state;
    char ip[25];
    char ctrlText[30];
    char flagCode[25];
    uint8_t showClanTag;
    // Packing never realigns on its own: these three bytes after showClanTag at 408 put stateSince
    // on 412.
    uint8_t reserved409[3];
    int32_t stateSince;
    uint8_t muted;
    uint8_t gameInstalled;
    uint8_t reserved418[2];
    int32_t clock;
    char nation[25];
    char clanName[25];
    char note[35];
    uint8_t goldMember;
    // goldMember at 509 plus these two bytes puts userId on 512.
    uint8_t reserved510[2];
    int32_t userId;
    uint8_t hidden;
    uint8_t noRankPrefix;
    // Two bytes after noRankPrefix at 517 close the record at 520.
    uint8_t reserved518[2];
};
#pragma pack(pop)

static_assert(sizeof(PlayerRecord) == 520);
static_assert(offsetof(PlayerRecord, isLocal) == 255);
static_assert(offsetof(PlayerRecord, access) == 256);
static_assert(offsetof(PlayerRecord, clanTag) == 260);
static_assert(offsetof(PlayerRecord, ping) == 288);
static_assert(offsetof(PlayerRecord, rating) == 292);
static_assert(offsetof(PlayerRecord, wins) == 296);
static_assert(offsetof(PlayerRecord, losses) == 300);
static_assert(offsetof(PlayerRecord, incs) == 304);
static_assert(offsetof(PlayerRecord, streak) == 308);
static_assert(offsetof(PlayerRecord, state) == 324);
static_assert(offsetof(PlayerRecord, ip) == 328);
static_assert(offsetof(PlayerRecord, ctrlText) == 353);
static_assert(offsetof(PlayerRecord, flagCode) == 383);
static_assert(offsetof(PlayerRecord, showClanTag) == 408);
static_assert(offsetof(PlayerRecord, stateSince) == 412);
static_assert(offsetof(PlayerRecord, muted) == 416);
static_assert(offsetof(PlayerRecord, gameInstalled) == 417);
static_assert(offsetof(PlayerRecord, clock) == 420);
static_assert(offsetof(PlayerRecord, nation) == 424);
static_assert(offsetof(PlayerRecord, clanName) == 449);
static_assert(offsetof(PlayerRecord, note) == 474);
static_assert(offsetof(PlayerRecord, goldMember) == 509);
static_assert(offsetof(PlayerRecord, userId) == 512);
static_assert(offsetof(PlayerRecord, hidden) == 516);
static_assert(offsetof(PlayerRecord, noRankPrefix) == 517);
