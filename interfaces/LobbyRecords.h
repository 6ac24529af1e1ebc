#pragma once
#include <cstddef>
#include <cstdint>

// Why a player left the lobby.
struct LeaveRecord {
    int32_t kind;       // 1 kicked by the server, 2 kicked by a player, 3 banned, else left
    char reason[100];
    int32_t by;         // who kicked or banned; -1 the server
    int32_t minutes;    // ban length; 0 permanent
};
static_assert(sizeof(LeaveRecord) == 112);
static_assert(offsetof(LeaveRecord, reason) == 4);
static_assert(offsetof(LeaveRecord, by) == 104);
static_assert(offsetof(LeaveRecord, minutes) == 108);

// The players of one game, host first. The ids follow the count in the same block.
struct PlayerIdList {
    int32_t count;
    int32_t ids[1];
};
static_assert(offsetof(PlayerIdList, count) == 0);
static_assert(offsetof(PlayerIdList, ids) == 4);

enum { CHAT_TEXT_UNITS = 450 };

// A chat line as sent and received.
struct ChatRecord {
    int32_t channel;    // 0 lobby, 1 clan, 2 broadcast
    char16_t text[CHAT_TEXT_UNITS];
};
static_assert(sizeof(ChatRecord) == 904);
static_assert(offsetof(ChatRecord, text) == 4);
