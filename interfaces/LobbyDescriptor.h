/*
 * Pins the byte layout of the lobby record shared with the network library, using fixed text
 * arrays, 32-bit counts and named reserved bytes where alignment would leave gaps.
 */
#pragma once
#include <cstddef>
#include <cstdint>

// One lobby as the service describes it; a wire record shared with the network library.
struct LobbyDescriptor {
    char host[20];
    int32_t port;
    char name[40];
    char group[36];
    int32_t players;
    int32_t maxPlayers;
    uint8_t rated;
    // rated ends at byte 109; these three bytes carry gameRooms to offset 112.
    uint8_t reserved109[3];
    int32_t gameRooms;
    int32_t playersPerRoom;
    uint8_t antiCheat;
    uint8_t joinWhilePlaying;
    char GID[10];
    char gameUrl[92];
    int32_t mode;
    // mode ends at 228; twelve bytes bring the record to 240.
    uint8_t reserved228[12];
};

// Any change of a field's size or order fails here at compile time.
static_assert(sizeof(LobbyDescriptor) == 240);
static_assert(offsetof(LobbyDescriptor, port) == 20);
static_assert(offsetof(LobbyDescriptor, name) == 24);
static_assert(offsetof(LobbyDescriptor, group) == 64);
static_assert(offsetof(LobbyDescriptor, players) == 100);
static_assert(offsetof(LobbyDescriptor, maxPlayers) == 104);
static_assert(offsetof(LobbyDescriptor, rated) == 108);
static_assert(offsetof(LobbyDescriptor, gameRooms) == 112);
static_assert(offsetof(LobbyDescriptor, playersPerRoom) == 116);
static_assert(offsetof(LobbyDescriptor, antiCheat) == 120);
static_assert(offsetof(LobbyDescriptor, joinWhilePlaying) == 121);
static_assert(offsetof(LobbyDescriptor, GID) == 122);
static_assert(offsetof(LobbyDescriptor, gameUrl) == 132);
static_assert(offsetof(LobbyDescriptor, mode) == 224);
