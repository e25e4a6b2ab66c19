// Per-key statistics of drill typing: each printable keystroke is charged to
// the key that was expected, and the use of Shift is counted apart.
#pragma once

#include <array>
#include <cstdint>

namespace kq {

struct KeyTally {
  uint16_t correct = 0;
  uint16_t attempts = 0;
  bool operator==(const KeyTally&) const = default;
};

constexpr int kKeyStatEntries = 70;
constexpr int kShiftEntry = 70;  // the use of Shift ("caps" on the chart)

// A table of 70 tallies, numbered 1 to 70 as KeyStatIndex gives them.
struct KeyStatsTable {
  std::array<KeyTally, kKeyStatEntries> entries{};
  KeyTally& operator[](int entry) { return entries[entry - 1]; }
  const KeyTally& operator[](int entry) const { return entries[entry - 1]; }
  bool operator==(const KeyStatsTable&) const = default;
};

extern KeyStatsTable LastDrillStats;  // the drill being worked on
extern KeyStatsTable TodayStats;      // accumulated since start-up

// Entry 1-70 of a character code 32-127 (letters folded: a and A are 1,
// digits 27-36, space 37, the marks in code order 38-69, 127 is 70);
// 0 for any other code.
int KeyStatIndex(uint8_t ch);

// The 21 shifted symbols of a US keyboard with the unshifted character on
// the same key, in search order.
struct ShiftPair {
  uint8_t shifted;
  uint8_t unshifted;
};
extern const std::array<ShiftPair, 21> ShiftPairs;

// Charges one keystroke (`typed` where `expected` was due) to
// LastDrillStats. A wrong case or the wrong member of a symbol pair goes to
// the Shift entry only; a correct shifted character counts for Shift and for
// its own entry. An entry at 65535 attempts starts again from 0/0.
void RecordKeystroke(uint8_t expected, uint8_t typed);

// Start-up: both tables all zero.
void ResetKeyStats();

// Adds to TodayStats what LastDrillStats gained since the last call (or
// since ClearLastDrillStats), so that repeated progress checks never count a
// keystroke twice. An entry that restarted at 0/0 counts from its restart;
// an entry whose gain would take TodayStats past 65535 attempts is left.
void AccumulateDrillStats();

// Zeroes LastDrillStats and forgets what was accumulated from it.
void ClearLastDrillStats();

}  // namespace kq
