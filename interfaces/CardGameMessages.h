#pragma once
// Game message types of the card table and its server, and the table states.
// The plug-in and the service's dealer both compile these. Bodies are CPayload
// fields: 4-byte little-endian integers, strings as a count and the bytes.

#include <cstdint>

// Server to client: the local player's name (string).
constexpr int32_t PLT_GAME_PLAYER_NAME = 0x10000;

// Server to client: the table's state (int, below).
constexpr int32_t PLT_CARD_STATE = 0x20000;
// Waiting, server to client: seat, name. Playing: seat, my seat, name, int, count, count codes.
// Client to server: the seat the user clicked.
constexpr int32_t PLT_CARD_SEAT = 0x20001;
constexpr int32_t PLT_CARD_SEAT_FREE = 0x20002;               // seat
constexpr int32_t PLT_CARD_GAME_STARTING = 0x20003;           // none
constexpr int32_t PLT_CARD_GAME_START_CANCELLED = 0x20004;    // none
// Server to client: seat, card code. Client to server: the card code the user clicked.
constexpr int32_t PLT_CARD_GAME_USE_CARD = 0x20006;
constexpr int32_t PLT_CARD_START_ROUND = 0x20007;             // none
constexpr int32_t PLT_CARD_GAME_TURN = 0x20008;               // seat
constexpr int32_t PLT_CARD_GAME_POINT = 0x20009;              // seat

enum {
    PLT_CARD_STATE_WAITING = 0,
    PLT_CARD_STATE_PLAYING = 1,
    PLT_CARD_STATE_NONE = 3,
};

// A card code is suit * 256 + face value; 0 is a face-down card.
enum { CARD_HEARTS = 1, CARD_DIAMONDS = 2, CARD_SPADES = 3, CARD_CLUBS = 4 };
enum { CARD_ACE = 1, CARD_JACK = 11, CARD_QUEEN = 12, CARD_KING = 13 };
constexpr int32_t CardCode(int iSuit, int iFace) { return iSuit * 256 + iFace; }
constexpr int CardSuit(int32_t iCode) { return iCode >> 8; }
constexpr int CardFace(int32_t iCode) { return iCode & 0xFF; }

// Seats of the table, as the server numbers them.
constexpr int kCardSeats = 4;
