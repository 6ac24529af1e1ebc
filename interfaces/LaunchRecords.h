#pragma once
#include <cstddef>
#include <cstdint>

// From the room connection when a game starts.
struct LaunchInfo {
    int32_t state;          // 0 the host is launching, 1 launch now, else the host failed
    char hostAddress[1];    // zero-terminated, runs on past the record
};
static_assert(offsetof(LaunchInfo, hostAddress) == 4);

enum { LAUNCH_MAX_PLAYERS = 8, LAUNCH_NAME_SIZE = 35, LAUNCH_HOST_ADDRESS_SIZE = 33 };

struct PlayerTable {
    int32_t count;
    char names[LAUNCH_MAX_PLAYERS][LAUNCH_NAME_SIZE];
    int32_t localIndex;
};
static_assert(sizeof(PlayerTable) == 288);
static_assert(offsetof(PlayerTable, names) == 4);
static_assert(offsetof(PlayerTable, localIndex) == 284);
static_assert(sizeof(PlayerTable::names) == 280);

struct HostLaunchRequest {
    char playerName[256];
    PlayerTable players;
};
static_assert(sizeof(HostLaunchRequest) == 544);
static_assert(offsetof(HostLaunchRequest, players) == 256);

struct JoinLaunchRequest {
    char playerName[255];
    char hostAddress[LAUNCH_HOST_ADDRESS_SIZE];
    int32_t zero;
    PlayerTable players;
};
static_assert(sizeof(JoinLaunchRequest) == 580);
static_assert(offsetof(JoinLaunchRequest, hostAddress) == 255);
static_assert(sizeof(JoinLaunchRequest::hostAddress) == 33);
static_assert(offsetof(JoinLaunchRequest, zero) == 288);
static_assert(offsetof(JoinLaunchRequest, players) == 292);

// Filled by the launcher after the game; holds a pointer, so its size follows the platform.
struct LaunchResult {
    const void* data;       // owned by the launcher
    int32_t size;
    int32_t value1;
    int32_t value2;
};
static_assert(offsetof(LaunchResult, data) == 0);
static_assert(offsetof(LaunchResult, size) == sizeof(void*));
static_assert(offsetof(LaunchResult, value1) == sizeof(void*) + 4);
static_assert(offsetof(LaunchResult, value2) == sizeof(void*) + 8);
