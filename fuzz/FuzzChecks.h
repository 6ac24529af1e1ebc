#pragma once
// One check per parser of outside input. Each takes the fuzzer's bytes, drives the
// parser the way the program does and returns what went wrong, or an empty string.
// Shared by the libFuzzer harnesses (build.sh) and the suite that replays the
// inputs that once failed (tests/fuzzreplay).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace FuzzChecks {

// The application object (offscreen) and the GUI manager on an in-memory platform;
// harmless when a test made the application already.
void Setup();

std::string FieldText(const uint8_t* pData, size_t nSize);
std::string StyleSheet(const uint8_t* pData, size_t nSize);
std::string Loaders(const uint8_t* pData, size_t nSize);
std::string Scenario(const uint8_t* pData, size_t nSize);
std::string Chat(const uint8_t* pData, size_t nSize);
std::string Links(const uint8_t* pData, size_t nSize);
// The windows under a run of service events and user steps; needs the fake network of
// tests/support and the program's data folder (KAVORIA_DATA_DIR).
void EventsSetup();
// The command line events_fuzz runs with: its own flags ahead of the given ones, which
// win, ending in a null; and whether an input may be a history file (CheckEvents.cpp):
// when every input named is a file, a replay, not a fuzzing run over folders.
struct SEventsCommand {
    std::vector<char*> aArgs;
    bool bHistories = false;
};
SEventsCommand EventsCommand(int iArgc, char** ppArgv);
// Whether Events takes a history file as one.
void EventsTakeHistories(bool bTake);
std::string Events(const uint8_t* pData, size_t nSize);
// Closes the lobby window Events keeps for the next input and checks its release.
std::string EventsEnd();

} // namespace FuzzChecks
