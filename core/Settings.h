#pragma once
#include "CSetting.h"

// Every setting of the "User" group, each key spelt here only. A switch or a number names
// the value it reads as while missing, whether the first start writes it (in its set, see
// CGUI::WriteFirstRunDefaults) and with what; a text reads as empty while missing and
// names its first value, or none.
namespace Settings {

inline constexpr const char* USER = "User";
inline constexpr bool FIRST = true;  // written at the first start
inline constexpr bool LATER = false; // left missing until something writes it

// Log-in
inline constexpr CSetting AutoLogin{USER, "AutoLogin", CSetting::BOOL, 0, FIRST, 0};
inline constexpr CSetting Save{USER, "Save", CSetting::BOOL, 0, FIRST, 0};
inline constexpr CSetting Username{USER, "username", ""};
inline constexpr CSetting Password{USER, "password", ""};
// The machine identifier, kept under a name that does not say so.
inline constexpr CSetting Geometry{USER, "Geometry", nullptr};

// Look
inline constexpr CSetting Skin{USER, "Skin", "Vivid"};
inline constexpr CSetting PerformanceMode{USER, "PerformanceMode", CSetting::INT, 0, FIRST, 1};
inline constexpr CSetting DisableTV{USER, "DisableTV", CSetting::BOOL, 0, FIRST, 0};
// The lobby's view of its games: 0 the list, 1 the table.
inline constexpr CSetting View{USER, "View", CSetting::INT, 0, FIRST, 0};
// Where the user left the lobby's splitter: the game view's height and the chat's, in pixels;
// 0 while he has not (the window's own share).
inline constexpr CSetting GameViewHeight{USER, "GameViewHeight", CSetting::INT, 0, LATER, 0};
inline constexpr CSetting LobbyChatHeight{USER, "LobbyChatHeight", CSetting::INT, 0, LATER, 0};

// Chat
inline constexpr CSetting ChatHistory{USER, "ChatHistory", CSetting::INT, 0, FIRST, 3000};
inline constexpr CSetting EnterExit{USER, "EnterExit", CSetting::BOOL, 0, FIRST, 1};
inline constexpr CSetting Emoticons{USER, "Emoticons", CSetting::BOOL, 0, FIRST, 1};
inline constexpr CSetting BadWords{USER, "BadWords", CSetting::BOOL, 0, FIRST, 1};
inline constexpr CSetting TimeStamps{USER, "TimeStamps", CSetting::BOOL, 0, FIRST, 0};
inline constexpr CSetting TimeStampsIM{USER, "TimeStampsIM", CSetting::BOOL, 0, FIRST, 1};

// Alerts
inline constexpr CSetting FlashGame{USER, "FlashGame", CSetting::BOOL, 0, FIRST, 1};
inline constexpr CSetting FlashIM{USER, "FlashIM", CSetting::BOOL, 0, FIRST, 1};
inline constexpr CSetting FlashLobby{USER, "FlashLobby", CSetting::BOOL, 0, FIRST, 0};
inline constexpr CSetting SoundFull{USER, "SoundFull", CSetting::BOOL, 0, FIRST, 1};
inline constexpr CSetting SoundLaunch{USER, "SoundLaunch", CSetting::BOOL, 0, FIRST, 1};
inline constexpr CSetting SoundIM{USER, "SoundIM", CSetting::BOOL, 0, FIRST, 1};
inline constexpr CSetting GameRoomSounds{USER, "GameRoomSounds", CSetting::BOOL, 0, FIRST, 1};
inline constexpr CSetting SoundFriendOnline{USER, "SoundFriendOnline", CSetting::BOOL, 0, FIRST, 1};

// Friends window
inline constexpr CSetting FriendInvites{USER, "FriendInvites", CSetting::BOOL, 0, FIRST, 0};
inline constexpr CSetting IMOffline{USER, "IMOffline", CSetting::BOOL, 1, LATER, 0};
inline constexpr CSetting IMOnTop{USER, "IMOnTop", CSetting::BOOL, 0, LATER, 0};

// Lobby launcher; each lobby's own switch is kept under a key made from its name.
inline constexpr CSetting LastLobby{USER, "LastLobby", "1"};
inline constexpr CSetting AutoHideLauncher{USER, "AutoHideLauncher", CSetting::BOOL, 1, LATER, 0};

// Debug
inline constexpr CSetting VerboseLogging{USER, "VerboseLogging", CSetting::BOOL, 0, FIRST, 0};

} // namespace Settings
