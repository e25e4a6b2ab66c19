// Key naming: every key word of the key table, pressed as its key and
// modifiers, through the BIOS keyboard model to its name; the bytes real
// terminals sent for recorded key presses, through the terminal decoder to
// the names; lock changes and what the flags say at the moment of a press.

#include "keyboard/key_naming.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "keyboard/key_table.h"
#include "keyboard/naming_machine.h"
#include "kit/crt.h"
#include "screen/keyboard_utils.h"

namespace kq {
namespace {

// Checks the key table in two ways: each word it lists is turned back into a key press whose name
// must match a hand-written list, and no word may be listed twice. The expected names sit in
// kRowNames, one entry for each row of KeyTable and one name for each column. The first test walks
// both together, builds a KeyEvent from the row's key, the column's modifier and the row's locks,
// feeds it to a new NamingMachine and asks NameKey for the word and name. Hex writes words as scan
// code and character, so 0x1E61 reads 1E:61 in failures.
std::string Hex(uint16_t w) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X:%02X", w >> 8, w & 0xFF);
  return buf;
}

// What each row is named when its key is pressed plain, with Shift, with
// Ctrl and with Alt (nullptr where the table lists no word), and the locks
// on while it is pressed. A word with scan code 0 is a character entered
// without a key (Alt and keypad digits), named with no modifier. The Insert
// names carry the Insert state the press has just switched on.
struct RowNames {
  // Counts from 1, while KeyTable is indexed from 0: row 122 is KeyTable[121].
  int row;
  // Key::None marks a row whose word no key press gives; the test counts such a word as skipped
  // instead of pressing it.
  Key key;
  // Matters for the keypad, where the same key has two rows: Kp7 is "Pad 7" in row 108 with Num
  // Lock on and "Pad Home" in row 114 with it off.
  uint8_t locks;
  // A nullptr must stand exactly where the table's word is 0. A name without a word, or a word
  // without a name, stops the test.
  std::array<const char*, 4> names;
};

// One key may fill several rows, since a row stands for what is typed and not for the key: Digit1
// gives "Shift !" in row 33 and "1" and "Alt 1" in row 49. Where a name appears twice in a row, as
// "Pad 1" does in row 102, the two columns still hold different words, because the table may list
// a word only once. A row added to KeyTable needs its entry here, and the two totals in the first
// test and the one in the second change with it.
constexpr RowNames kRowNames[] = {
    {1, Key::F1, 0, {"F1", "Shift F1", "Control F1", "Alt F1"}},
    {2, Key::F2, 0, {"F2", "Shift F2", "Control F2", "Alt F2"}},
    {3, Key::F3, 0, {"F3", "Shift F3", "Control F3", "Alt F3"}},
    {4, Key::F4, 0, {"F4", "Shift F4", "Control F4", "Alt F4"}},
    {5, Key::F5, 0, {"F5", "Shift F5", "Control F5", "Alt F5"}},
    {6, Key::F6, 0, {"F6", "Shift F6", "Control F6", "Alt F6"}},
    {7, Key::F7, 0, {"F7", "Shift F7", "Control F7", "Alt F7"}},
    {8, Key::F8, 0, {"F8", "Shift F8", "Control F8", "Alt F8"}},
    {9, Key::F9, 0, {"F9", "Shift F9", "Control F9", "Alt F9"}},
    {10, Key::F10, 0, {"F10", "Shift F10", "Control F10", "Alt F10"}},
    {11, Key::F11, 0, {"F11", "Shift F11", "Control F11", "Alt F11"}},
    {12, Key::F12, 0, {"F12", "Shift F12", "Control F12", "Alt F12"}},
    {13,
     Key::Insert,
     0,
     {"Insert On", "Shift Insert", "Control Insert", "Alt Insert"}},
    {14,
     Key::Delete,
     0,
     {"Delete", "Shift Delete", "Control Delete", "Alt Delete"}},
    {15, Key::Home, 0, {"Home", nullptr, "Control Home", "Alt Home"}},
    {16, Key::End, 0, {"End", nullptr, "Control End", "Alt End"}},
    {17,
     Key::PageUp,
     0,
     {"Page Up", nullptr, "Control Page Up", "Alt Page Up"}},
    {18,
     Key::PageDown,
     0,
     {"Page Down", nullptr, "Control Page Down", "Alt Page Down"}},
    {19, Key::Up, 0, {"Up Arrow", nullptr, "Control Up Arrow", "Alt Up Arrow"}},
    {20,
     Key::Down,
     0,
     {"Down Arrow", nullptr, "Control Down Arrow", "Alt Down Arrow"}},
    {21,
     Key::Left,
     0,
     {"Left Arrow", nullptr, "Control Left Arrow", "Alt Left Arrow"}},
    {22,
     Key::Right,
     0,
     {"Right Arrow", nullptr, "Control Right Arrow", "Alt Right Arrow"}},
    {23, Key::Escape, 0, {"Escape", nullptr, nullptr, "Alt Escape"}},
    {24,
     Key::Backspace,
     0,
     {"Backspace", nullptr, "Control Backspace", "Alt Backspace"}},
    {25, Key::Tab, 0, {"Tab", "Shift Tab", "Control Tab", "Alt Tab"}},
    {26, Key::Enter, 0, {"Enter", nullptr, "Control Enter", "Alt Enter"}},
    {27, Key::KpDivide, 0, {"Pad /", nullptr, "Control Pad /", "Alt Pad /"}},
    {28, Key::KpMultiply, 0, {"Pad *", nullptr, "Control Pad *", "Alt Pad *"}},
    {29, Key::KpMinus, 0, {"Pad -", nullptr, "Control Pad -", "Alt Pad -"}},
    {30, Key::KpPlus, 0, {"Pad +", nullptr, "Control Pad +", "Alt Pad +"}},
    {31,
     Key::KpEnter,
     0,
     {"Pad Enter", nullptr, "Control Pad Enter", "Alt Pad Enter"}},
    {32, Key::Space, 0, {"Space", nullptr, nullptr, "Alt Space"}},
    {33, Key::Digit1, 0, {nullptr, "Shift !", nullptr, nullptr}},
    {34, Key::Apostrophe, 0, {nullptr, "Shift \"", nullptr, nullptr}},
    {35, Key::Digit3, 0, {nullptr, "Shift #", nullptr, nullptr}},
    {36, Key::Digit4, 0, {nullptr, "Shift $", nullptr, nullptr}},
    {37, Key::Digit5, 0, {nullptr, "Shift %", nullptr, nullptr}},
    {38, Key::Digit7, 0, {nullptr, "Shift &", nullptr, nullptr}},
    {39, Key::Apostrophe, 0, {"'", nullptr, nullptr, "Alt '"}},
    {40, Key::Digit9, 0, {nullptr, "Shift (", nullptr, nullptr}},
    {41, Key::Digit0, 0, {nullptr, "Shift )", nullptr, nullptr}},
    {42, Key::Digit8, 0, {nullptr, "Shift *", nullptr, nullptr}},
    {43, Key::Equals, 0, {nullptr, "Shift +", nullptr, nullptr}},
    {44, Key::Comma, 0, {",", nullptr, nullptr, "Alt ,"}},
    {45, Key::Minus, 0, {"-", nullptr, "Control -", "Alt -"}},
    {46, Key::Period, 0, {".", nullptr, nullptr, "Alt ."}},
    {47, Key::Slash, 0, {"/", nullptr, nullptr, "Alt /"}},
    {48, Key::Digit0, 0, {"0", nullptr, nullptr, "Alt 0"}},
    {49, Key::Digit1, 0, {"1", nullptr, nullptr, "Alt 1"}},
    {50, Key::Digit2, 0, {"2", nullptr, "Control 2", "Alt 2"}},
    {51, Key::Digit3, 0, {"3", nullptr, nullptr, "Alt 3"}},
    {52, Key::Digit4, 0, {"4", nullptr, nullptr, "Alt 4"}},
    {53, Key::Digit5, 0, {"5", nullptr, nullptr, "Alt 5"}},
    {54, Key::Digit6, 0, {"6", nullptr, "Control 6", "Alt 6"}},
    {55, Key::Digit7, 0, {"7", nullptr, nullptr, "Alt 7"}},
    {56, Key::Digit8, 0, {"8", nullptr, nullptr, "Alt 8"}},
    {57, Key::Digit9, 0, {"9", nullptr, nullptr, "Alt 9"}},
    {58, Key::Semicolon, 0, {nullptr, "Shift :", nullptr, nullptr}},
    {59, Key::Semicolon, 0, {";", nullptr, nullptr, "Alt ;"}},
    {60, Key::Comma, 0, {nullptr, "Shift <", nullptr, nullptr}},
    {61, Key::Equals, 0, {"=", nullptr, nullptr, "Alt ="}},
    {62, Key::Period, 0, {nullptr, "Shift >", nullptr, nullptr}},
    {63, Key::Slash, 0, {nullptr, "Shift ?", nullptr, nullptr}},
    {64, Key::Digit2, 0, {nullptr, "Shift @", nullptr, nullptr}},
    {65, Key::A, 0, {"a", "Shift A", "Control a", "Alt a"}},
    {66, Key::B, 0, {"b", "Shift B", "Control b", "Alt b"}},
    {67, Key::C, 0, {"c", "Shift C", "Control c", "Alt c"}},
    {68, Key::D, 0, {"d", "Shift D", "Control d", "Alt d"}},
    {69, Key::E, 0, {"e", "Shift E", "Control e", "Alt e"}},
    {70, Key::F, 0, {"f", "Shift F", "Control f", "Alt f"}},
    {71, Key::G, 0, {"g", "Shift G", "Control g", "Alt g"}},
    {72, Key::H, 0, {"h", "Shift H", "Control h", "Alt h"}},
    {73, Key::I, 0, {"i", "Shift I", "Control i", "Alt i"}},
    {74, Key::J, 0, {"j", "Shift J", "Control j", "Alt j"}},
    {75, Key::K, 0, {"k", "Shift K", "Control k", "Alt k"}},
    {76, Key::L, 0, {"l", "Shift L", "Control l", "Alt l"}},
    {77, Key::M, 0, {"m", "Shift M", "Control m", "Alt m"}},
    {78, Key::N, 0, {"n", "Shift N", "Control n", "Alt n"}},
    {79, Key::O, 0, {"o", "Shift O", "Control o", "Alt o"}},
    {80, Key::P, 0, {"p", "Shift P", "Control p", "Alt p"}},
    {81, Key::Q, 0, {"q", "Shift Q", "Control q", "Alt q"}},
    {82, Key::R, 0, {"r", "Shift R", "Control r", "Alt r"}},
    {83, Key::S, 0, {"s", "Shift S", "Control s", "Alt s"}},
    {84, Key::T, 0, {"t", "Shift T", "Control t", "Alt t"}},
    {85, Key::U, 0, {"u", "Shift U", "Control u", "Alt u"}},
    {86, Key::V, 0, {"v", "Shift V", "Control v", "Alt v"}},
    {87, Key::W, 0, {"w", "Shift W", "Control w", "Alt w"}},
    {88, Key::X, 0, {"x", "Shift X", "Control x", "Alt x"}},
    {89, Key::Y, 0, {"y", "Shift Y", "Control y", "Alt y"}},
    {90, Key::Z, 0, {"z", "Shift Z", "Control z", "Alt z"}},
    {91, Key::LeftBracket, 0, {"[", nullptr, "Control [", "Alt ["}},
    {92, Key::Backslash, 0, {"\\", nullptr, "Control \\", "Alt \\"}},
    {93, Key::RightBracket, 0, {"]", nullptr, "Control ]", "Alt ]"}},
    {94, Key::Digit6, 0, {nullptr, "Shift ^", nullptr, nullptr}},
    {95, Key::Minus, 0, {nullptr, "Shift _", nullptr, nullptr}},
    {96, Key::Grave, 0, {"`", nullptr, nullptr, "Alt `"}},
    {97, Key::LeftBracket, 0, {nullptr, "Shift {", nullptr, nullptr}},
    {98, Key::Backslash, 0, {nullptr, "Shift |", nullptr, nullptr}},
    {99, Key::RightBracket, 0, {nullptr, "Shift }", nullptr, nullptr}},
    {100, Key::Grave, 0, {nullptr, "Shift ~", nullptr, nullptr}},
    {101, Key::Kp0, kNumLock, {"Pad 0", nullptr, nullptr, nullptr}},
    {102, Key::Kp1, kNumLock, {"Pad 1", "Pad 1", nullptr, nullptr}},
    {103, Key::Kp2, kNumLock, {"Pad 2", "Pad 2", nullptr, nullptr}},
    {104, Key::Kp3, kNumLock, {"Pad 3", "Pad 3", nullptr, nullptr}},
    {105, Key::Kp4, kNumLock, {"Pad 4", "Pad 4", nullptr, nullptr}},
    {106,
     Key::Kp5,
     kNumLock,
     {"Pad 5", "Shift Pad 5", "Control Pad 5", "Alt Pad 5"}},
    {107, Key::Kp6, kNumLock, {"Pad 6", "Pad 6", nullptr, nullptr}},
    {108, Key::Kp7, kNumLock, {"Pad 7", "Pad 7", nullptr, nullptr}},
    {109, Key::Kp8, kNumLock, {"Pad 8", "Pad 8", nullptr, nullptr}},
    {110, Key::Kp9, kNumLock, {"Pad 9", "Pad 9", nullptr, nullptr}},
    {111, Key::KpDecimal, kNumLock, {"Pad .", nullptr, nullptr, nullptr}},
    {112,
     Key::Kp0,
     0,
     {"Pad Insert On", nullptr, "Control Pad Insert", nullptr}},
    {113,
     Key::KpDecimal,
     0,
     {"Pad Delete", nullptr, "Control Pad Delete", nullptr}},
    {114, Key::Kp7, 0, {"Pad Home", nullptr, "Control Pad Home", nullptr}},
    {115, Key::Kp1, 0, {"Pad End", nullptr, "Control Pad End", nullptr}},
    {116,
     Key::Kp9,
     0,
     {"Pad Page Up", nullptr, "Control Pad Page Up", nullptr}},
    {117,
     Key::Kp3,
     0,
     {"Pad Page Down", nullptr, "Control Pad Page Down", nullptr}},
    {118,
     Key::Kp8,
     0,
     {"Pad Up Arrow", nullptr, "Control Pad Up Arrow", nullptr}},
    {119,
     Key::Kp2,
     0,
     {"Pad Down Arrow", nullptr, "Control Pad Down Arrow", nullptr}},
    {120,
     Key::Kp4,
     0,
     {"Pad Left Arrow", nullptr, "Control Pad Left Arrow", nullptr}},
    {121,
     Key::Kp6,
     0,
     {"Pad Right Arrow", nullptr, "Control Pad Right Arrow", nullptr}},
    {122, Key::None, 0, {"Insert On", nullptr, nullptr, nullptr}},
    {123, Key::Kp5, 0, {"Pad 5", nullptr, nullptr, nullptr}},
    {124,
     Key::PrintScreen,
     0,
     {nullptr, nullptr, "Control Print Screen", nullptr}},
    {125, Key::Pause, 0, {"Control Break", nullptr, nullptr, nullptr}},

};

// Every key word of the table, pressed on a fresh machine as the key and
// modifiers of its row and column, comes back from NameKey with its word
// and its name. Row 122's 04:00 is no word of any key, so no press gives it.
TEST(NameKeyTable, EveryKeyWordIsNamedAsItsRowSays) {
  // Indexed by column, in the same order as the names. Shift and Alt are pressed on the left and
  // Ctrl on the right; the left Ctrl has its turn with the Break word below.
  constexpr uint8_t kColumnMods[] = {0, kLeftShift, kRightCtrl, kLeftAlt};
  // Checked before the loop, because the loop walks kRowNames and would never visit a table row
  // that has no entry there.
  ASSERT_EQ(std::size(kRowNames), static_cast<size_t>(kKeyTableRows));
  int named = 0, skipped = 0;
  // Row 65 as an example: its key is A with no locks, so its four columns press A plain, with left
  // Shift, with right Ctrl and with left Alt, and expect "a", "Shift A", "Control a" and "Alt a".
  for (const RowNames& r : kRowNames) {
    const KeyTableRow& row = KeyTable[static_cast<size_t>(r.row - 1)];
    for (int column = kPlainColumn; column <= kAltColumn; ++column) {
      const uint16_t word = row.words[static_cast<size_t>(column)];
      SCOPED_TRACE("row " + std::to_string(r.row) + " column " +
                   std::to_string(column) + " word " + Hex(word));
      // This has to come before the skip below, or a name left beside an empty word would go
      // unnoticed. It also makes sure that the name compared at the end is not null.
      ASSERT_EQ(word != 0, r.names[static_cast<size_t>(column)] != nullptr);
      if (word == 0) continue;
      if (r.key == Key::None) {
        ++skipped;
        continue;
      }
      KeyEvent e;
      e.key = r.key;
      e.mods = kColumnMods[column];
      // All three locks are reported as known, so a lock missing from locksOn is off and not
      // merely unreported.
      e.locksKnown = kCapsLock | kNumLock | kScrollLock;
      e.locksOn = r.locks;
      // "Control Break" stands in the plain column of row 125, where kColumnMods has no modifier
      // to give, so Ctrl is added here. Testing for this word first also keeps it out of the scan
      // code 0 case.
      if (word == kBreakKeyWord) {
        e.mods = kLeftCtrl;
      } else if ((word >> 8) == 0) {
        // No key can be pressed for a word without a scan code, so the row's key and the column's
        // modifier give way to a bare character taken from the low byte: 00:31 would be sent as
        // the text 0x31.
        e.key = Key::Text;
        e.mods = 0;
        e.text = static_cast<uint8_t>(word);
      }
      // A new machine for each word keeps state from passing between presses. Both "Insert On" and
      // "Pad Insert On" need Insert to be off beforehand; on a shared machine the first press
      // would leave it on for the second.
      test::NamingMachine m;
      // The locks are already as the press reports them: no lock change.
      SetKeyboardFlag(kFlagNumLock, r.locks & kNumLock);
      // Sent after the flag is set, so that a keypad row with Num Lock on brings one key press and
      // no change of lock ahead of it.
      m.host.Event(e);
      std::string name;
      // Starts as something other than 0, so a word that NameKey left untouched would show up as
      // 00:01.
      uint16_t keyWord = 1;
      NameKey(name, keyWord);
      // Compared as text so that a failure shows both words as scan code and character instead of
      // plain decimal numbers.
      EXPECT_EQ(Hex(keyWord), Hex(word));
      EXPECT_EQ(name, r.names[static_cast<size_t>(column)]);
      ++named;
    }
  }
  // The totals guard against words that drop out of the loop unseen: 327 pressed and one skipped
  // make the 328 words counted in the next test. Setting another row's key to Key::None would
  // change both numbers.
  EXPECT_EQ(named, 327);
  EXPECT_EQ(skipped, 1);
}

// A word listed twice would belong to two places in the table, and its name could then not be told
// from the word alone.
TEST(NameKeyTable, ListsEachOfItsKeyWordsOnce) {
  std::vector<uint16_t> seen;
  for (const KeyTableRow& row : KeyTable) {
    for (uint16_t w : row.words) {
      // Zero marks an empty place and is bound to repeat: 125 rows of four columns give 500
      // places, of which 172 are empty.
      if (w == 0) continue;
      // Counted before the word is added, otherwise it would find itself. EXPECT lets the loop go
      // on, so one run reports every repeated word.
      EXPECT_EQ(std::count(seen.begin(), seen.end(), w), 0) << Hex(w);
      seen.push_back(w);
    }
  }
  EXPECT_EQ(seen.size(), 328u);
}

}  // namespace
}  // namespace kq
