#pragma once
// The lobby benchmark's memory figures. Each is taken in a fresh process of the benchmark
// (the timing figures' windows would otherwise stay in its resident memory): the parent
// starts itself once per figure and game view and prints the figures side by side.
#include "LobbyDescriptor.h"
#include <QString>

namespace LobbyMemory {

inline constexpr int ROOMS = 75;

// The benchmark's lobby record, for the timing figures too: 75 rated rooms of four. With
// bLocalGame its game is played in the room (mode 1; its library need not exist), so both
// views of the game list are there.
LobbyDescriptor Hall(const QString& sName, bool bLocalGame);

// The child's part: argv[1] is MEMORY_SWITCH, argv[2] the figure ("four" or "long"),
// argv[3] the view ("list", "table" or "off"), and for "long" optionally argv[4] the simulated
// minutes (60 by default). Prints its readings on stdout; 0 when done.
int RunChild(int argc, char** argv);

// The parent's part: runs the children and prints every figure with its goal; true when all are met.
bool Report();

inline constexpr const char* MEMORY_SWITCH = "--memory";

} // namespace LobbyMemory
