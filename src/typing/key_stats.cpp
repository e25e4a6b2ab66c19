/*
 * Counts keystrokes per key for the current drill and carries the gains into the day's totals.
 * RecordKeystroke changes LastDrillStats alone; AccumulateDrillStats compares that table with a
 * snapshot from its previous call, adds the difference to TodayStats and takes a new snapshot.
 * Zero the drill table through ClearLastDrillStats, so that snapshot and restart flags are cleared
 * with it.
 */
#include "typing/key_stats.h"

#include <bitset>

namespace kq {

KeyStatsTable LastDrillStats;
KeyStatsTable TodayStats;

const std::array<ShiftPair, 21> ShiftPairs = {{
    {'~', '`'}, {'!', '1'}, {'@', '2'},  {'#', '3'}, {'$', '4'},  {'%', '5'},
    {'^', '6'}, {'&', '7'}, {'*', '8'},  {'(', '9'}, {')', '0'},  {'_', '-'},
    {'+', '='}, {'{', '['}, {'}', ']'},  {':', ';'}, {'"', '\''}, {'<', ','},
    {'>', '.'}, {'?', '/'}, {'|', '\\'},
}};

namespace {

// LastDrillStats as it stood at the last accumulation, and which of its
// entries restarted from 0/0 since then.
KeyStatsTable accumulatedDrillStats;
// One bit more than there are entries, so the numbers 1 to 70 index it directly and bit 0 stays
// unused.
std::bitset<kKeyStatEntries + 1> restartedSinceAccumulation;

constexpr uint16_t kCounterLimit = 65535;

// The unshifted partner of a shifted symbol, 0 for any other character.
uint8_t ShiftPartner(uint8_t ch) {
  for (const ShiftPair& pair : ShiftPairs)
    if (pair.shifted == ch) return pair.unshifted;
  return 0;
}

bool IsCapital(uint8_t ch) { return ch >= 'A' && ch <= 'Z'; }
uint8_t FoldCase(uint8_t ch) {
  return IsCapital(ch) ? static_cast<uint8_t>(ch + 32) : ch;
}

void CountAttempt(int entry, bool correct) {
  // Drops the 0 that KeyStatIndex gives for codes outside 32-127, which would index before the
  // table.
  if (entry < 1 || entry > kKeyStatEntries) return;
  KeyTally& tally = LastDrillStats[entry];
  if (tally.attempts == kCounterLimit) {
    tally = KeyTally{};
    // The counts alone may not show a restart: with a snapshot of 100 and a restarted entry now at
    // 150, the difference would be 50 instead of 150.
    restartedSinceAccumulation.set(entry);
  }
  ++tally.attempts;
  if (correct) ++tally.correct;
}

}  // namespace

int KeyStatIndex(uint8_t ch) {
  if (ch >= 'a' && ch <= 'z') return ch - 'a' + 1;
  if (ch >= 'A' && ch <= 'Z') return ch - 'A' + 1;
  if (ch >= '0' && ch <= '9') return ch - '0' + 27;
  if (ch == ' ') return 37;
  if (ch >= 33 && ch <= 47) return ch - 33 + 38;
  if (ch >= 58 && ch <= 64) return ch - 58 + 53;
  if (ch >= 91 && ch <= 96) return ch - 91 + 60;
  if (ch >= 123 && ch <= 126) return ch - 123 + 66;
  if (ch == 127) return kShiftEntry;
  return 0;
}

void RecordKeystroke(uint8_t expected, uint8_t typed) {
  const bool correct = typed == expected;
  const uint8_t expectedPartner = ShiftPartner(expected);
  const uint8_t typedPartner = ShiftPartner(typed);
  // Three cases concern Shift: a shifted symbol typed correctly, '1' typed for '!', and '!' typed
  // for '1'. The last two are charged to Shift as errors and stop there; the first goes on to the
  // symbol's own entry.
  if ((correct && typedPartner != 0) ||
      (expectedPartner != 0 && typed == expectedPartner) ||
      (typedPartner != 0 && typedPartner == expected)) {
    CountAttempt(kShiftEntry, correct);
    if (!correct) return;
  }
  // The same rule for letters: 'a' for 'A' is a Shift error, while 's' for 'A' skips this and
  // counts against entry 1. Letters are not in ShiftPairs, so one keystroke never charges Shift
  // twice.
  if ((IsCapital(expected) || IsCapital(typed)) &&
      FoldCase(expected) == FoldCase(typed)) {
    CountAttempt(kShiftEntry, correct);
    if (!correct) return;
  }
  CountAttempt(KeyStatIndex(expected), correct);
}

void ResetKeyStats() {
  LastDrillStats = KeyStatsTable{};
  TodayStats = LastDrillStats;
  accumulatedDrillStats = KeyStatsTable{};
  restartedSinceAccumulation.reset();
}

void AccumulateDrillStats() {
  for (int entry = 1; entry <= kKeyStatEntries; ++entry) {
    const KeyTally& now = LastDrillStats[entry];
    const KeyTally& before = accumulatedDrillStats[entry];
    // A restart, or a table cleared behind our back, counts from zero.
    bool fromZero = restartedSinceAccumulation.test(entry) ||
                    now.attempts < before.attempts ||
                    now.correct < before.correct;
    KeyTally gain = now;
    if (!fromZero) {
      gain.attempts = static_cast<uint16_t>(now.attempts - before.attempts);
      gain.correct = static_cast<uint16_t>(now.correct - before.correct);
    }
    KeyTally& today = TodayStats[entry];
    // The comparison is strict and takes a gain whole or not at all: with 65000 attempts today, a
    // gain of 534 is added and one of 535 is left out.
    if (gain.attempts < kCounterLimit - today.attempts) {
      today.attempts = static_cast<uint16_t>(today.attempts + gain.attempts);
      today.correct = static_cast<uint16_t>(today.correct + gain.correct);
    }
  }
  // Taken after the loop, so a second call with no typing in between finds a gain of zero.
  accumulatedDrillStats = LastDrillStats;
  restartedSinceAccumulation.reset();
}

// TodayStats is untouched, so gains not yet accumulated are lost; call AccumulateDrillStats first
// to keep them.
void ClearLastDrillStats() {
  LastDrillStats = KeyStatsTable{};
  accumulatedDrillStats = KeyStatsTable{};
  restartedSinceAccumulation.reset();
}

}  // namespace kq
