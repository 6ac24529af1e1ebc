#pragma once
#include <cstddef>
#include <cstdint>

// One game room of a lobby.
struct GameDesc {
    char16_t title[32];
    char16_t description[256];
    char16_t userBuffer[256];
    uint8_t hasPassword;
    uint8_t pad1089;
    char16_t password[20];
    // Two pad bytes bring 1130 up to 1132, so maxPlayers sits on a 4-byte boundary with no padding
    // from the compiler.
    uint8_t pad1130[2];
    int32_t maxPlayers;
    uint8_t clanOnly;
    uint8_t pad1137[3];
    int32_t state;      // 0 waiting, 1 playing
    uint8_t antiCheat;
    uint8_t rated;
    uint8_t pad1146[2];
};
static_assert(sizeof(GameDesc) == 1148);
static_assert(offsetof(GameDesc, description) == 64);
static_assert(offsetof(GameDesc, userBuffer) == 576);
static_assert(offsetof(GameDesc, hasPassword) == 1088);
static_assert(offsetof(GameDesc, password) == 1090);
static_assert(offsetof(GameDesc, maxPlayers) == 1132);
static_assert(offsetof(GameDesc, clanOnly) == 1136);
static_assert(offsetof(GameDesc, state) == 1140);
static_assert(offsetof(GameDesc, antiCheat) == 1144);
static_assert(offsetof(GameDesc, rated) == 1145);
