// The key table of Learn the Keyboard: 125 keys, each with the BIOS key
// words it gives plain, with Shift, with Ctrl and with Alt, and the number
// of its name in KeyNames.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kq {

enum KeyColumn { kPlainColumn, kShiftColumn, kCtrlColumn, kAltColumn };

struct KeyTableRow {
  // Plain, Shift, Ctrl, Alt; 0 where the combination is not listed.
  std::array<uint16_t, 4> words;
  // Index into KeyNames; 0 for a row named by its own character.
  uint8_t nameNumber;
};

constexpr int kKeyTableRows = 125;
// The table's stand-in for the key word 00:00 that Ctrl-Break gives.
constexpr uint16_t kBreakKeyWord = 0xFFFF;

// Rows 1-125 at [0]-[124].
extern const std::array<KeyTableRow, kKeyTableRows> KeyTable;

constexpr int kKeyNameCount = 56;
constexpr int kUnknownKeyName = 56;
// Names 1-56 at [1]-[56] ([0] is unused). Names 43-52 lose their leading
// "Pad " on a keyboard without enhanced support (UseNonEnhancedKeyNames).
extern std::array<std::string, kKeyNameCount + 1> KeyNames;

// Switches names 43-52 ("Pad Insert" ... "Pad Right Arrow") to the names
// without "Pad ", once: a second call changes nothing.
void UseNonEnhancedKeyNames();

// KeyNames back to the enhanced set (start-up).
void ResetKeyNames();

}  // namespace kq
