/*
 * Combines two sources into one table of BIOS key words: rows that follow a numeric rule are
 * computed, and the irregular ones come from a hand-written list. This happens at compile time,
 * where a check stops the build if a row is left blank. The display names are built separately at
 * run time as changeable strings, and a row refers to its name by number, so the order in which
 * names are generated must match the numbers in the rows. Switching to the non-enhanced names
 * edits the shared name array in place, and resetting rebuilds it.
 */
#include "keyboard/key_table.h"

#include <cstddef>

namespace kq {
namespace {

// Packs the scan code into the high byte and the character into the low one: W(0x1E, 0x61) is
// 0x1E61. `ch` must stay below 256, or its upper bits would mix into the scan code.
constexpr uint16_t W(unsigned scan, unsigned ch) {
  return static_cast<uint16_t>(scan << 8 | ch);
}

// `row` counts from 1. Where `nameNumber` is 0 the row number itself supplies the name in RowName,
// so such a row cannot be renumbered freely: row 33 is shown as "!", character 33.
struct ListedRow {
  int row;
  uint8_t nameNumber;
  // Same order as KeyColumn, because the values are copied into `words` by position.
  uint16_t plain, shift, ctrl, alt;
};

// The rows that follow no rule, as the BIOS gives their words (0: the
// combination has no row of its own).
constexpr ListedRow kListedRows[] = {
    {11, 11, W(0x85, 0), W(0x87, 0), W(0x89, 0), W(0x8B, 0)},
    {12, 12, W(0x86, 0), W(0x88, 0), W(0x8A, 0), W(0x8C, 0)},
    {13, 13, W(0x52, 0xE0), W(0x05, 0), W(0x92, 0xE0), W(0xA2, 0)},
    {14, 14, W(0x53, 0xE0), W(0x07, 0), W(0x93, 0xE0), W(0xA3, 0)},
    {15, 15, W(0x47, 0xE0), 0, W(0x77, 0xE0), W(0x97, 0)},
    {16, 16, W(0x4F, 0xE0), 0, W(0x75, 0xE0), W(0x9F, 0)},
    {17, 17, W(0x49, 0xE0), 0, W(0x84, 0xE0), W(0x99, 0)},
    {18, 18, W(0x51, 0xE0), 0, W(0x76, 0xE0), W(0xA1, 0)},
    {19, 19, W(0x48, 0xE0), 0, W(0x8D, 0xE0), W(0x98, 0)},
    {20, 20, W(0x50, 0xE0), 0, W(0x91, 0xE0), W(0xA0, 0)},
    {21, 21, W(0x4B, 0xE0), 0, W(0x73, 0xE0), W(0x9B, 0)},
    {22, 22, W(0x4D, 0xE0), 0, W(0x74, 0xE0), W(0x9D, 0)},
    {23, 23, W(0x01, 0x1B), 0, 0, W(0x01, 0)},
    {24, 24, W(0x0E, 0x08), 0, W(0x0E, 0x7F), W(0x0E, 0)},
    {25, 25, W(0x0F, 0x09), W(0x0F, 0), W(0x94, 0), W(0xA5, 0)},
    {26, 26, W(0x1C, 0x0D), 0, W(0x1C, 0x0A), W(0x1C, 0)},
    {27, 27, W(0xE0, 0x2F), 0, W(0x95, 0), W(0xA4, 0)},
    {28, 28, W(0x37, 0x2A), 0, W(0x96, 0), W(0x37, 0)},
    {29, 29, W(0x4A, 0x2D), 0, W(0x8E, 0), W(0x4A, 0)},
    {30, 30, W(0x4E, 0x2B), 0, W(0x90, 0), W(0x4E, 0)},
    {31, 31, W(0xE0, 0x0D), 0, W(0xE0, 0x0A), W(0xA6, 0)},
    {32, 53, W(0x39, 0x20), 0, 0, W(0x02, 0)},
    {33, 0, 0, W(0x02, 0x21), 0, 0},
    {34, 0, 0, W(0x28, 0x22), 0, 0},
    {35, 0, 0, W(0x04, 0x23), 0, 0},
    {36, 0, 0, W(0x05, 0x24), 0, 0},
    {37, 0, 0, W(0x06, 0x25), 0, 0},
    {38, 0, 0, W(0x08, 0x26), 0, 0},
    {39, 0, W(0x28, 0x27), 0, 0, W(0x28, 0)},
    {40, 0, 0, W(0x0A, 0x28), 0, 0},
    {41, 0, 0, W(0x0B, 0x29), 0, 0},
    {42, 0, 0, W(0x09, 0x2A), 0, 0},
    {43, 0, 0, W(0x0D, 0x2B), 0, 0},
    {44, 0, W(0x33, 0x2C), 0, 0, W(0x33, 0)},
    {45, 0, W(0x0C, 0x2D), 0, W(0x0C, 0x1F), W(0x82, 0)},
    {46, 0, W(0x34, 0x2E), 0, 0, W(0x34, 0)},
    {47, 0, W(0x35, 0x2F), 0, 0, W(0x35, 0)},
    {48, 0, W(0x0B, 0x30), 0, 0, W(0x81, 0)},
    {49, 0, W(0x02, 0x31), 0, 0, W(0x78, 0)},
    {50, 0, W(0x03, 0x32), 0, W(0x03, 0), W(0x79, 0)},
    {51, 0, W(0x04, 0x33), 0, 0, W(0x7A, 0)},
    {52, 0, W(0x05, 0x34), 0, 0, W(0x7B, 0)},
    {53, 0, W(0x06, 0x35), 0, 0, W(0x7C, 0)},
    {54, 0, W(0x07, 0x36), 0, W(0x07, 0x1E), W(0x7D, 0)},
    {55, 0, W(0x08, 0x37), 0, 0, W(0x7E, 0)},
    {56, 0, W(0x09, 0x38), 0, 0, W(0x7F, 0)},
    {57, 0, W(0x0A, 0x39), 0, 0, W(0x80, 0)},
    {58, 0, 0, W(0x27, 0x3A), 0, 0},
    {59, 0, W(0x27, 0x3B), 0, 0, W(0x27, 0)},
    {60, 0, 0, W(0x33, 0x3C), 0, 0},
    {61, 0, W(0x0D, 0x3D), 0, 0, W(0x83, 0)},
    {62, 0, 0, W(0x34, 0x3E), 0, 0},
    {63, 0, 0, W(0x35, 0x3F), 0, 0},
    {64, 0, 0, W(0x03, 0x40), 0, 0},
    {91, 0, W(0x1A, 0x5B), 0, W(0x1A, 0x1B), W(0x1A, 0)},
    {92, 0, W(0x2B, 0x5C), 0, W(0x2B, 0x1C), W(0x2B, 0)},
    {93, 0, W(0x1B, 0x5D), 0, W(0x1B, 0x1D), W(0x1B, 0)},
    {94, 0, 0, W(0x07, 0x5E), 0, 0},
    {95, 0, 0, W(0x0C, 0x5F), 0, 0},
    {96, 0, W(0x29, 0x60), 0, 0, W(0x29, 0)},
    {97, 0, 0, W(0x1A, 0x7B), 0, 0},
    {98, 0, 0, W(0x2B, 0x7C), 0, 0},
    {99, 0, 0, W(0x1B, 0x7D), 0, 0},
    {100, 0, 0, W(0x29, 0x7E), 0, 0},
    {101, 32, W(0x52, 0x30), 0, 0, 0},
    {102, 33, W(0x4F, 0x31), W(0x00, 0x01), 0, 0},
    {103, 34, W(0x50, 0x32), W(0x00, 0x02), 0, 0},
    {104, 35, W(0x51, 0x33), W(0x00, 0x03), 0, 0},
    {105, 36, W(0x4B, 0x34), W(0x00, 0x04), 0, 0},
    {106, 37, W(0x4C, 0x35), W(0x4C, 0), W(0x8F, 0), W(0x9C, 0)},
    {107, 38, W(0x4D, 0x36), W(0x00, 0x06), 0, 0},
    {108, 39, W(0x47, 0x37), W(0x00, 0x07), 0, 0},
    {109, 40, W(0x48, 0x38), W(0x00, 0x08), 0, 0},
    {110, 41, W(0x49, 0x39), W(0x00, 0x09), 0, 0},
    {111, 42, W(0x53, 0x2E), 0, 0, 0},
    {112, 43, W(0x52, 0), 0, W(0x92, 0), 0},
    {113, 44, W(0x53, 0), 0, W(0x93, 0), 0},
    {114, 45, W(0x47, 0), 0, W(0x77, 0), 0},
    {115, 46, W(0x4F, 0), 0, W(0x75, 0), 0},
    {116, 47, W(0x49, 0), 0, W(0x84, 0), 0},
    {117, 48, W(0x51, 0), 0, W(0x76, 0), 0},
    {118, 49, W(0x48, 0), 0, W(0x8D, 0), 0},
    {119, 50, W(0x50, 0), 0, W(0x91, 0), 0},
    {120, 51, W(0x4B, 0), 0, W(0x73, 0), 0},
    {121, 52, W(0x4D, 0), 0, W(0x74, 0), 0},
    {122, 13, W(0x04, 0), 0, 0, 0},
    {123, 37, W(0x00, 0x05), 0, 0, 0},
    {124, 54, 0, 0, W(0x72, 0), 0},
    {125, 55, kBreakKeyWord, 0, 0, 0},
};

// Scan codes of the letters A to Z.
constexpr uint8_t kLetterScan[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
    0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
    0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

constexpr std::array<KeyTableRow, kKeyTableRows> BuildKeyTable() {
  std::array<KeyTableRow, kKeyTableRows> table{};
  // Rows 1-10, F1-F10: four runs of scan codes, no character.
  for (unsigned k = 1; k <= 10; ++k) {
    // F1 gets 0x3B00, 0x5400, 0x5E00 and 0x6800; F10 gets 0x4400, 0x5D00, 0x6700 and 0x7100. Name
    // numbers 1-10 equal the row numbers.
    table[k - 1] = {{W(0x3B + k - 1, 0), W(0x54 + k - 1, 0), W(0x5E + k - 1, 0),
                     W(0x68 + k - 1, 0)},
                    static_cast<uint8_t>(k)};
  }
  // Rows 65-90, A-Z: the letter's scan code throughout; small letter,
  // capital, control code, nothing.
  for (unsigned capital = 'A'; capital <= 'Z'; ++capital) {
    // The row number is the capital's character code, so A is row 65 at index 64, with the words
    // 0x1E61, 0x1E41, 0x1E01 and 0x1E00.
    const unsigned scan = kLetterScan[capital - 'A'];
    table[capital - 1] = {{W(scan, capital + 32), W(scan, capital),
                           W(scan, capital - 64), W(scan, 0)},
                          0};
  }
  // Listed rows go in last and would replace a computed row of the same number. A row number
  // outside 1-125 fails to compile, since the table is evaluated as a constant.
  for (const ListedRow& r : kListedRows) {
    table[static_cast<size_t>(r.row - 1)] = {{r.plain, r.shift, r.ctrl, r.alt},
                                             r.nameNumber};
  }
  // Cells still 0 cannot match a keystroke: NameKey turns a key word of 0 into kBreakKeyWord
  // before it searches.
  return table;
}

constexpr auto kKeyTable = BuildKeyTable();

// Every row filled: rows the rules leave out are all in the list.
constexpr bool EveryRowFilled() {
  // One word is enough for a row to pass; row 33, for example, has only its Shift word.
  for (const KeyTableRow& row : kKeyTable) {
    bool any = false;
    for (uint16_t w : row.words) any = any || w != 0;
    if (!any) return false;
  }
  return true;
}
static_assert(EveryRowFilled(), "a key table row has no key word");

// The running index decides each name's number. Inserting a name in the middle shifts the later
// ones and breaks the `nameNumber` values and constants that refer to them.
std::array<std::string, kKeyNameCount + 1> EnhancedKeyNames() {
  std::array<std::string, kKeyNameCount + 1> names;
  for (int n = 1; n <= 12; ++n) names[n] = "F" + std::to_string(n);
  const char* const kFixed[] = {
      "Insert",    "Delete",    "Home",       "End",        "Page Up",
      "Page Down", "Up Arrow",  "Down Arrow", "Left Arrow", "Right Arrow",
      "Escape",    "Backspace", "Tab",        "Enter",      "Pad /",
      "Pad *",     "Pad -",     "Pad +",      "Pad Enter",
  };
  // The nineteen fixed names take 13-31, the keypad digits 32-41 and "Pad ." 42. Names 13-22 must
  // be in place before the keypad's editing names are made from them.
  int n = 13;
  for (const char* name : kFixed) names[n++] = name;
  for (int digit = 0; digit <= 9; ++digit)
    names[n++] = "Pad " + std::to_string(digit);
  names[n++] = "Pad .";
  // 43-52: the keypad's editing and arrow keys.
  for (int grey = 13; grey <= 22; ++grey) names[n++] = "Pad " + names[grey];
  // These last four take 53-56, and "Unknown Key" has to land on kUnknownKeyName.
  names[n++] = "Space";
  names[n++] = "Print Screen";
  names[n++] = "Break";
  names[n++] = "Unknown Key";
  return names;
}

// These bounds repeat positions produced in EnhancedKeyNames and must move with them.
constexpr int kFirstPadEditingName = 43;
constexpr int kLastPadEditingName = 52;

}  // namespace

const std::array<KeyTableRow, kKeyTableRows> KeyTable = kKeyTable;

// Filled during start-up rather than at compile time, so static initialisers in other source files
// cannot count on it being ready.
std::array<std::string, kKeyNameCount + 1> KeyNames = EnhancedKeyNames();

// Afterwards names 43-52 read the same as 13-22, while "Pad 0" or "Pad Enter" keep their prefix.
void UseNonEnhancedKeyNames() {
  static constexpr std::string_view kPad = "Pad ";
  for (int n = kFirstPadEditingName; n <= kLastPadEditingName; ++n) {
    std::string& name = KeyNames[n];
    // Only a name that still has it loses it: "Pad Insert" becomes
    // "Insert", and "Insert" stays "Insert".
    if (name.starts_with(kPad)) name.erase(0, kPad.size());
  }
}

// A full rebuild restores the prefixes, which are not stored elsewhere once erased.
void ResetKeyNames() { KeyNames = EnhancedKeyNames(); }

}  // namespace kq
