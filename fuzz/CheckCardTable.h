#pragma once
// The euchre card table's message handling: the fuzzer's bytes become a run of
// server messages and user clicks; returns what went wrong, or an empty string.
// Needs a QApplication (offscreen); CardTableSetup makes one when there is none.
#include <cstddef>
#include <cstdint>
#include <string>

namespace FuzzChecks {
void CardTableSetup();
std::string CardTable(const uint8_t* pData, size_t nSize);
} // namespace FuzzChecks
