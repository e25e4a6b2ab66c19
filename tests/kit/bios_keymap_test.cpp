// The BIOS keyboard model against the key words of the key-naming table:
// every listed word must come from the physical key and modifiers it names,
// and nothing the model produces may be named after another key.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kit/bios_keyboard.h"

namespace kq {
namespace {

// One row of the key-naming table: the physical key the row names and its
// words with no modifier, Shift, Ctrl and Alt (0: not listed; FFFF stands
// for the word 0000 of Ctrl-Break).
struct NamedRow {
  int number;
  Key key;
  std::array<uint16_t, 4> words;
};

enum Column { kPlainCol, kShiftCol, kCtrlCol, kAltCol };

constexpr NamedRow kNamedRows[] = {
    {1, Key::F1, {0x3B00, 0x5400, 0x5E00, 0x6800}},
    {2, Key::F2, {0x3C00, 0x5500, 0x5F00, 0x6900}},
    {3, Key::F3, {0x3D00, 0x5600, 0x6000, 0x6A00}},
    {4, Key::F4, {0x3E00, 0x5700, 0x6100, 0x6B00}},
    {5, Key::F5, {0x3F00, 0x5800, 0x6200, 0x6C00}},
    {6, Key::F6, {0x4000, 0x5900, 0x6300, 0x6D00}},
    {7, Key::F7, {0x4100, 0x5A00, 0x6400, 0x6E00}},
    {8, Key::F8, {0x4200, 0x5B00, 0x6500, 0x6F00}},
    {9, Key::F9, {0x4300, 0x5C00, 0x6600, 0x7000}},
    {10, Key::F10, {0x4400, 0x5D00, 0x6700, 0x7100}},
    {11, Key::F11, {0x8500, 0x8700, 0x8900, 0x8B00}},
    {12, Key::F12, {0x8600, 0x8800, 0x8A00, 0x8C00}},
    {13, Key::Insert, {0x52E0, 0x0500, 0x92E0, 0xA200}},
    {14, Key::Delete, {0x53E0, 0x0700, 0x93E0, 0xA300}},
    {15, Key::Home, {0x47E0, 0x0000, 0x77E0, 0x9700}},
    {16, Key::End, {0x4FE0, 0x0000, 0x75E0, 0x9F00}},
    {17, Key::PageUp, {0x49E0, 0x0000, 0x84E0, 0x9900}},
    {18, Key::PageDown, {0x51E0, 0x0000, 0x76E0, 0xA100}},
    {19, Key::Up, {0x48E0, 0x0000, 0x8DE0, 0x9800}},
    {20, Key::Down, {0x50E0, 0x0000, 0x91E0, 0xA000}},
    {21, Key::Left, {0x4BE0, 0x0000, 0x73E0, 0x9B00}},
    {22, Key::Right, {0x4DE0, 0x0000, 0x74E0, 0x9D00}},
    {23, Key::Escape, {0x011B, 0x0000, 0x0000, 0x0100}},
    {24, Key::Backspace, {0x0E08, 0x0000, 0x0E7F, 0x0E00}},
    {25, Key::Tab, {0x0F09, 0x0F00, 0x9400, 0xA500}},
    {26, Key::Enter, {0x1C0D, 0x0000, 0x1C0A, 0x1C00}},
    {27, Key::KpDivide, {0xE02F, 0x0000, 0x9500, 0xA400}},
    {28, Key::KpMultiply, {0x372A, 0x0000, 0x9600, 0x3700}},
    {29, Key::KpMinus, {0x4A2D, 0x0000, 0x8E00, 0x4A00}},
    {30, Key::KpPlus, {0x4E2B, 0x0000, 0x9000, 0x4E00}},
    {31, Key::KpEnter, {0xE00D, 0x0000, 0xE00A, 0xA600}},
    {32, Key::Space, {0x3920, 0x0000, 0x0000, 0x0200}},
    {33, Key::Digit1, {0x0000, 0x0221, 0x0000, 0x0000}},
    {34, Key::Apostrophe, {0x0000, 0x2822, 0x0000, 0x0000}},
    {35, Key::Digit3, {0x0000, 0x0423, 0x0000, 0x0000}},
    {36, Key::Digit4, {0x0000, 0x0524, 0x0000, 0x0000}},
    {37, Key::Digit5, {0x0000, 0x0625, 0x0000, 0x0000}},
    {38, Key::Digit7, {0x0000, 0x0826, 0x0000, 0x0000}},
    {39, Key::Apostrophe, {0x2827, 0x0000, 0x0000, 0x2800}},
    {40, Key::Digit9, {0x0000, 0x0A28, 0x0000, 0x0000}},
    {41, Key::Digit0, {0x0000, 0x0B29, 0x0000, 0x0000}},
    {42, Key::Digit8, {0x0000, 0x092A, 0x0000, 0x0000}},
    {43, Key::Equals, {0x0000, 0x0D2B, 0x0000, 0x0000}},
    {44, Key::Comma, {0x332C, 0x0000, 0x0000, 0x3300}},
    {45, Key::Minus, {0x0C2D, 0x0000, 0x0C1F, 0x8200}},
    {46, Key::Period, {0x342E, 0x0000, 0x0000, 0x3400}},
    {47, Key::Slash, {0x352F, 0x0000, 0x0000, 0x3500}},
    {48, Key::Digit0, {0x0B30, 0x0000, 0x0000, 0x8100}},
    {49, Key::Digit1, {0x0231, 0x0000, 0x0000, 0x7800}},
    {50, Key::Digit2, {0x0332, 0x0000, 0x0300, 0x7900}},
    {51, Key::Digit3, {0x0433, 0x0000, 0x0000, 0x7A00}},
    {52, Key::Digit4, {0x0534, 0x0000, 0x0000, 0x7B00}},
    {53, Key::Digit5, {0x0635, 0x0000, 0x0000, 0x7C00}},
    {54, Key::Digit6, {0x0736, 0x0000, 0x071E, 0x7D00}},
    {55, Key::Digit7, {0x0837, 0x0000, 0x0000, 0x7E00}},
    {56, Key::Digit8, {0x0938, 0x0000, 0x0000, 0x7F00}},
    {57, Key::Digit9, {0x0A39, 0x0000, 0x0000, 0x8000}},
    {58, Key::Semicolon, {0x0000, 0x273A, 0x0000, 0x0000}},
    {59, Key::Semicolon, {0x273B, 0x0000, 0x0000, 0x2700}},
    {60, Key::Comma, {0x0000, 0x333C, 0x0000, 0x0000}},
    {61, Key::Equals, {0x0D3D, 0x0000, 0x0000, 0x8300}},
    {62, Key::Period, {0x0000, 0x343E, 0x0000, 0x0000}},
    {63, Key::Slash, {0x0000, 0x353F, 0x0000, 0x0000}},
    {64, Key::Digit2, {0x0000, 0x0340, 0x0000, 0x0000}},
    {65, Key::A, {0x1E61, 0x1E41, 0x1E01, 0x1E00}},
    {66, Key::B, {0x3062, 0x3042, 0x3002, 0x3000}},
    {67, Key::C, {0x2E63, 0x2E43, 0x2E03, 0x2E00}},
    {68, Key::D, {0x2064, 0x2044, 0x2004, 0x2000}},
    {69, Key::E, {0x1265, 0x1245, 0x1205, 0x1200}},
    {70, Key::F, {0x2166, 0x2146, 0x2106, 0x2100}},
    {71, Key::G, {0x2267, 0x2247, 0x2207, 0x2200}},
    {72, Key::H, {0x2368, 0x2348, 0x2308, 0x2300}},
    {73, Key::I, {0x1769, 0x1749, 0x1709, 0x1700}},
    {74, Key::J, {0x246A, 0x244A, 0x240A, 0x2400}},
    {75, Key::K, {0x256B, 0x254B, 0x250B, 0x2500}},
    {76, Key::L, {0x266C, 0x264C, 0x260C, 0x2600}},
    {77, Key::M, {0x326D, 0x324D, 0x320D, 0x3200}},
    {78, Key::N, {0x316E, 0x314E, 0x310E, 0x3100}},
    {79, Key::O, {0x186F, 0x184F, 0x180F, 0x1800}},
    {80, Key::P, {0x1970, 0x1950, 0x1910, 0x1900}},
    {81, Key::Q, {0x1071, 0x1051, 0x1011, 0x1000}},
    {82, Key::R, {0x1372, 0x1352, 0x1312, 0x1300}},
    {83, Key::S, {0x1F73, 0x1F53, 0x1F13, 0x1F00}},
    {84, Key::T, {0x1474, 0x1454, 0x1414, 0x1400}},
    {85, Key::U, {0x1675, 0x1655, 0x1615, 0x1600}},
    {86, Key::V, {0x2F76, 0x2F56, 0x2F16, 0x2F00}},
    {87, Key::W, {0x1177, 0x1157, 0x1117, 0x1100}},
    {88, Key::X, {0x2D78, 0x2D58, 0x2D18, 0x2D00}},
    {89, Key::Y, {0x1579, 0x1559, 0x1519, 0x1500}},
    {90, Key::Z, {0x2C7A, 0x2C5A, 0x2C1A, 0x2C00}},
    {91, Key::LeftBracket, {0x1A5B, 0x0000, 0x1A1B, 0x1A00}},
    {92, Key::Backslash, {0x2B5C, 0x0000, 0x2B1C, 0x2B00}},
    {93, Key::RightBracket, {0x1B5D, 0x0000, 0x1B1D, 0x1B00}},
    {94, Key::Digit6, {0x0000, 0x075E, 0x0000, 0x0000}},
    {95, Key::Minus, {0x0000, 0x0C5F, 0x0000, 0x0000}},
    {96, Key::Grave, {0x2960, 0x0000, 0x0000, 0x2900}},
    {97, Key::LeftBracket, {0x0000, 0x1A7B, 0x0000, 0x0000}},
    {98, Key::Backslash, {0x0000, 0x2B7C, 0x0000, 0x0000}},
    {99, Key::RightBracket, {0x0000, 0x1B7D, 0x0000, 0x0000}},
    {100, Key::Grave, {0x0000, 0x297E, 0x0000, 0x0000}},
    {101, Key::Kp0, {0x5230, 0x0000, 0x0000, 0x0000}},
    {102, Key::Kp1, {0x4F31, 0x0001, 0x0000, 0x0000}},
    {103, Key::Kp2, {0x5032, 0x0002, 0x0000, 0x0000}},
    {104, Key::Kp3, {0x5133, 0x0003, 0x0000, 0x0000}},
    {105, Key::Kp4, {0x4B34, 0x0004, 0x0000, 0x0000}},
    {106, Key::Kp5, {0x4C35, 0x4C00, 0x8F00, 0x9C00}},
    {107, Key::Kp6, {0x4D36, 0x0006, 0x0000, 0x0000}},
    {108, Key::Kp7, {0x4737, 0x0007, 0x0000, 0x0000}},
    {109, Key::Kp8, {0x4838, 0x0008, 0x0000, 0x0000}},
    {110, Key::Kp9, {0x4939, 0x0009, 0x0000, 0x0000}},
    {111, Key::KpDecimal, {0x532E, 0x0000, 0x0000, 0x0000}},
    {112, Key::Kp0, {0x5200, 0x0000, 0x9200, 0x0000}},
    {113, Key::KpDecimal, {0x5300, 0x0000, 0x9300, 0x0000}},
    {114, Key::Kp7, {0x4700, 0x0000, 0x7700, 0x0000}},
    {115, Key::Kp1, {0x4F00, 0x0000, 0x7500, 0x0000}},
    {116, Key::Kp9, {0x4900, 0x0000, 0x8400, 0x0000}},
    {117, Key::Kp3, {0x5100, 0x0000, 0x7600, 0x0000}},
    {118, Key::Kp8, {0x4800, 0x0000, 0x8D00, 0x0000}},
    {119, Key::Kp2, {0x5000, 0x0000, 0x9100, 0x0000}},
    {120, Key::Kp4, {0x4B00, 0x0000, 0x7300, 0x0000}},
    {121, Key::Kp6, {0x4D00, 0x0000, 0x7400, 0x0000}},
    {122, Key::None, {0x0400, 0x0000, 0x0000, 0x0000}},
    {123, Key::Kp5, {0x0005, 0x0000, 0x0000, 0x0000}},
    {124, Key::PrintScreen, {0x0000, 0x0000, 0x7200, 0x0000}},
    {125, Key::Pause, {0xFFFF, 0x0000, 0x0000, 0x0000}},
};

std::string Hex(std::optional<uint16_t> w) {
  if (!w) return "none";
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X:%02X", *w >> 8, *w & 0xFF);
  return buf;
}

KeyEvent Press(Key key, uint8_t mods = 0, uint8_t locksOn = 0,
               uint8_t text = 0) {
  KeyEvent e;
  e.key = key;
  e.mods = mods;
  e.locksKnown = kCapsLock | kNumLock | kScrollLock;
  e.locksOn = locksOn;
  e.text = text;
  return e;
}

std::optional<uint16_t> Translate(const KeyEvent& e) {
  BiosFlags flags;
  return TranslateKeyEvent(e, flags);
}

KeyEvent Release(Key key, uint8_t mods = 0) {
  KeyEvent e = Press(key, mods);
  e.action = KeyAction::Release;
  return e;
}

// Alt-keypad entry as a terminal that reports modifier keys sends it: the
// left Alt down, the keypad digits of `digits` with Alt held, Alt up.
// Returns every word that came out, in order.
std::vector<uint16_t> AltKeypadEntry(const std::string& digits,
                                     BiosFlags& flags) {
  std::vector<uint16_t> words;
  auto feed = [&](const KeyEvent& e) {
    if (std::optional<uint16_t> w = TranslateKeyEvent(e, flags))
      words.push_back(*w);
  };
  feed(Press(Key::LeftAlt, kLeftAlt));
  for (char d : digits) {
    const Key key = static_cast<Key>(static_cast<int>(Key::Kp0) + (d - '0'));
    feed(Press(key, kLeftAlt));
    feed(Release(key, kLeftAlt));
  }
  feed(Release(Key::LeftAlt, kLeftAlt));
  return words;
}

// Rows 101-111 are the keypad's digits, listed with Num Lock on.
uint8_t LocksForRow(int number) {
  return number >= 101 && number <= 111 ? kNumLock : 0;
}

// Where a word is listed: the row (nullptr when nowhere).
const NamedRow* RowListing(uint16_t word) {
  const uint16_t listed = word == 0 ? 0xFFFF : word;
  for (const NamedRow& row : kNamedRows) {
    for (uint16_t w : row.words) {
      if (w == listed) return &row;
    }
  }
  return nullptr;
}

TEST(BiosKeymapTable, HoldsEveryRowAndNoWordTwice) {
  std::map<uint16_t, int> seen;
  int number = 1;
  for (const NamedRow& row : kNamedRows) {
    EXPECT_EQ(row.number, number++);
    for (uint16_t w : row.words) {
      if (w == 0) continue;
      EXPECT_TRUE(seen.emplace(w, row.number).second)
          << Hex(w) << " in rows " << seen[w] << " and " << row.number;
    }
  }
  EXPECT_EQ(number, 126);
  EXPECT_EQ(seen.size(), 328u);
}

// Each listed word, from the key and modifiers its row and column name.
// Words with scan code 0 are characters entered with Alt and the keypad
// (the keypad digits' Shift column lists what Alt-keypad entry gives);
// row 122's 04:00 is no BIOS word of any physical key (the enhanced BIOS
// gives Ctrl-Insert as row 13's 92:E0) and only the table knows it.
TEST(BiosKeymapTable, EveryListedWordComesFromItsKey) {
  constexpr uint8_t kColumnMods[] = {0, kLeftShift, kRightCtrl, kRightAlt};
  int checked = 0;
  for (const NamedRow& row : kNamedRows) {
    for (int col = kPlainCol; col <= kAltCol; ++col) {
      const uint16_t listed = row.words[col];
      if (listed == 0 || row.key == Key::None) continue;
      ++checked;
      if ((listed >> 8) == 0) {
        BiosFlags flags;
        EXPECT_EQ(AltKeypadEntry(std::to_string(listed), flags),
                  std::vector<uint16_t>{listed})
            << "row " << row.number << " column " << col;
        continue;
      }
      KeyEvent e = Press(row.key, kColumnMods[col], LocksForRow(row.number));
      uint16_t want = listed;
      if (listed == 0xFFFF) {
        e.mods = kRightCtrl;  // Ctrl-Break
        want = 0;
      }
      EXPECT_EQ(Hex(Translate(e)), Hex(want))
          << "row " << row.number << " column " << col;
    }
  }
  EXPECT_EQ(checked, 327);
}

// Every key with every modifier set (either side) and lock state: what
// comes out is listed, under the row of the key that was pressed; the side
// of a modifier does not matter; Alt outranks Ctrl, Ctrl outranks Shift;
// Scroll Lock changes nothing, Caps Lock only the letters.
TEST(BiosKeymapTable, EveryWordProducedNamesThePressedKey) {
  auto canonical = [](uint8_t mods) {
    uint8_t c = 0;
    if (mods & kAnyShift) c |= kLeftShift;
    if (mods & kAnyCtrl) c |= kRightCtrl;
    if (mods & kAnyAlt) c |= kRightAlt;
    return c;
  };
  for (int k = 0; k < static_cast<int>(Key::Count_); ++k) {
    const Key key = static_cast<Key>(k);
    const bool letter = key >= Key::A && key <= Key::Z;
    for (uint8_t locks = 0; locks < 8; ++locks) {
      for (uint8_t mods = 0; mods < 64; ++mods) {
        const std::optional<uint16_t> w = Translate(Press(key, mods, locks));
        SCOPED_TRACE("key " + std::to_string(k) + " mods " +
                     std::to_string(mods) + " locks " + std::to_string(locks) +
                     " word " + Hex(w));
        if (key == Key::Unknown) {
          EXPECT_EQ(w, kUnknownKeyWord);
        } else if (w) {
          const NamedRow* row = RowListing(*w);
          ASSERT_NE(row, nullptr);
          EXPECT_EQ(row->key, key) << "named after row " << row->number;
        }
        EXPECT_EQ(w, Translate(Press(key, canonical(mods), locks)));
        uint8_t outranked = mods;
        if (mods & kAnyAlt) outranked &= kAnyAlt;
        if (mods & kAnyCtrl) outranked &= kAnyAlt | kAnyCtrl;
        EXPECT_EQ(w, Translate(Press(key, outranked, locks)));
        EXPECT_EQ(w, Translate(Press(key, mods, locks ^ kScrollLock)));
        if (!letter) {
          EXPECT_EQ(w, Translate(Press(key, mods, locks ^ kCapsLock)));
        }
      }
    }
  }
}

// What a PC BIOS gives for combinations the table leaves out, and the rule
// cases the table cannot show.
TEST(BiosKeymap, CombinationsByBiosRules) {
  struct Case {
    const char* what;
    KeyEvent event;
    std::optional<uint16_t> want;
  };
  const Case cases[] = {
      {"Shift-Home keeps the grey word", Press(Key::Home, kLeftShift), 0x47E0},
      {"Shift-Escape", Press(Key::Escape, kRightShift), 0x011B},
      {"Ctrl-Escape", Press(Key::Escape, kLeftCtrl), 0x011B},
      {"Shift-Enter", Press(Key::Enter, kLeftShift), 0x1C0D},
      {"Shift-Backspace", Press(Key::Backspace, kLeftShift), 0x0E08},
      {"Ctrl-Space", Press(Key::Space, kLeftCtrl), 0x3920},
      {"Shift-Pad Enter", Press(Key::KpEnter, kLeftShift), 0xE00D},
      {"Ctrl-Shift-a is Ctrl-a", Press(Key::A, kLeftCtrl | kLeftShift), 0x1E01},
      {"Ctrl-Alt-a is Alt-a", Press(Key::A, kLeftCtrl | kLeftAlt), 0x1E00},
      {"Ctrl-1 has no word", Press(Key::Digit1, kLeftCtrl), std::nullopt},
      {"Ctrl-Alt-Pause: Alt wins, nothing",
       Press(Key::Pause, kLeftCtrl | kLeftAlt), std::nullopt},
      {"Pause alone", Press(Key::Pause), std::nullopt},
      {"Ctrl-Break", Press(Key::Pause, kLeftCtrl), 0x0000},
      {"Print Screen alone", Press(Key::PrintScreen), std::nullopt},
      {"Shift-Print Screen", Press(Key::PrintScreen, kLeftShift), std::nullopt},
      {"Ctrl-Print Screen", Press(Key::PrintScreen, kRightCtrl), 0x7200},
      {"Alt-Pad 7 starts Alt-numpad entry", Press(Key::Kp7, kLeftAlt, kNumLock),
       std::nullopt},
      {"Pad 7, Num Lock on", Press(Key::Kp7, 0, kNumLock), 0x4737},
      {"Pad 7, Num Lock off", Press(Key::Kp7), 0x4700},
      {"Shift-Pad 7, Num Lock on", Press(Key::Kp7, kLeftShift, kNumLock),
       0x4700},
      {"Shift-Pad 7, Num Lock off", Press(Key::Kp7, kLeftShift), 0x4737},
      {"Ctrl-Pad 7, Num Lock on", Press(Key::Kp7, kRightCtrl, kNumLock),
       0x7700},
      {"Pad 5, Num Lock off", Press(Key::Kp5), 0x4C00},
      {"Shift-Pad ., Num Lock off", Press(Key::KpDecimal, kLeftShift), 0x532E},
      {"Caps Lock: capital without Shift", Press(Key::A, 0, kCapsLock), 0x1E41},
      {"Caps Lock: small with Shift", Press(Key::A, kLeftShift, kCapsLock),
       0x1E61},
      {"Caps Lock: Ctrl-a unchanged", Press(Key::A, kLeftCtrl, kCapsLock),
       0x1E01},
      {"Caps Lock: Alt-a unchanged", Press(Key::A, kLeftAlt, kCapsLock),
       0x1E00},
      {"Caps Lock leaves digits", Press(Key::Digit1, 0, kCapsLock), 0x0231},
      {"Caps Lock leaves Shift-1", Press(Key::Digit1, kLeftShift, kCapsLock),
       0x0221},
      // The terminal's character wins when neither Ctrl nor Alt is held.
      {"text: capital without Shift", Press(Key::A, 0, 0, 'A'), 0x1E41},
      {"text: ! on 1 without Shift", Press(Key::Digit1, 0, 0, '!'), 0x0221},
      {"text: keypad /", Press(Key::KpDivide, 0, 0, '/'), 0xE02F},
      {"text: Pad 7 typed 7 with Num Lock unknown", Press(Key::Kp7, 0, 0, '7'),
       0x4737},
      {"text: Ctrl wins over it", Press(Key::A, kLeftCtrl, 0, 'a'), 0x1E01},
      {"text: Alt wins over it", Press(Key::A, kRightAlt, 0, 'a'), 0x1E00},
      {"text without a key", Press(Key::Text, 0, 0, 0x82), 0x0082},
      {"text without a key, Alt held", Press(Key::Text, kRightAlt, 0, 0x82),
       0x0082},
      {"no key and no text", Press(Key::Text), std::nullopt},
      {"Shift alone", Press(Key::LeftShift, kLeftShift), std::nullopt},
      {"Caps Lock key", Press(Key::CapsLock, 0, kCapsLock), std::nullopt},
      {"lock report", LockReport(kNumLock, kNumLock), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(Translate(c.event)), Hex(c.want)) << c.what;
  }
}

// Alt-keypad entry: the number comes out as a character when Alt goes up,
// whatever Num Lock says, in its low byte; any other key starts it again.
// Where the terminal never reports the Alt key itself, its release would
// never come, so the keypad keys keep their Alt words there.
TEST(BiosKeymap, AltKeypadEntryGivesTheNumberWhenAltGoesUp) {
  struct Case {
    const char* digits;
    std::vector<uint16_t> want;
  } cases[] = {
      {"65", {0x0041}},  // "A", a word no table row lists
      {"6", {0x0006}},  {"0130", {0x0082}},
      {"256", {}},  // 256 keeps the low byte 0: nothing
      {"", {}},     // Alt alone
  };
  for (const Case& c : cases) {
    for (uint8_t locks : {uint8_t{0}, uint8_t{kFlagNumLock}}) {
      BiosFlags flags;
      flags.shift = locks;
      EXPECT_EQ(AltKeypadEntry(c.digits, flags), c.want) << c.digits;
      EXPECT_EQ(flags.altEntry, 0) << c.digits;
    }
  }

  // Another key between the digits is itself (Alt A) and starts again.
  BiosFlags flags;
  std::vector<uint16_t> words;
  for (const KeyEvent& e :
       {Press(Key::LeftAlt, kLeftAlt), Press(Key::Kp6, kLeftAlt),
        Press(Key::A, kLeftAlt), Press(Key::Kp5, kLeftAlt),
        Release(Key::LeftAlt, kLeftAlt)}) {
    if (std::optional<uint16_t> w = TranslateKeyEvent(e, flags))
      words.push_back(*w);
  }
  EXPECT_EQ(words, (std::vector<uint16_t>{0x1E00, 0x0005}));

  // With both Alt keys down the number waits for the second to go up.
  flags = {};
  EXPECT_EQ(TranslateKeyEvent(Press(Key::LeftAlt, kLeftAlt), flags),
            std::nullopt);
  EXPECT_EQ(
      TranslateKeyEvent(Press(Key::RightAlt, kLeftAlt | kRightAlt), flags),
      std::nullopt);
  EXPECT_EQ(TranslateKeyEvent(Press(Key::Kp7, kLeftAlt | kRightAlt), flags),
            std::nullopt);
  EXPECT_EQ(
      TranslateKeyEvent(Release(Key::LeftAlt, kLeftAlt | kRightAlt), flags),
      std::nullopt);
  EXPECT_EQ(TranslateKeyEvent(Release(Key::RightAlt, kRightAlt), flags),
            0x0007);

  // Alt known only from the keypad key's own report: its Alt word.
  EXPECT_EQ(Hex(Translate(Press(Key::Kp5, kLeftAlt, kNumLock))), "9C:00");
}

TEST(BiosKeymap, ReleasesGiveNothingAndRepeatsActLikePresses) {
  BiosFlags flags;
  KeyEvent e = Press(Key::Q);
  e.action = KeyAction::Repeat;
  EXPECT_EQ(TranslateKeyEvent(e, flags), 0x1071);
  e.action = KeyAction::Release;
  EXPECT_EQ(TranslateKeyEvent(e, flags), std::nullopt);
  e = Press(Key::Pause, kLeftCtrl);
  e.action = KeyAction::Release;
  EXPECT_EQ(TranslateKeyEvent(e, flags), std::nullopt);
}

// The eleven ShiftState fields, read from the two flag bytes the way the
// BIOS data area is read.
struct ShiftFields {
  bool rightShift, leftShift, rightCtrl, leftCtrl, rightAlt, leftAlt;
  bool scroll, num, caps, insert, anyModifier;
  bool operator==(const ShiftFields&) const = default;
};

ShiftFields Decode(const BiosFlags& f) {
  ShiftFields s{};
  s.rightShift = f.shift & 0x01;
  s.leftShift = f.shift & 0x02;
  s.rightCtrl = (f.shift & 0x04) && !(f.extended & 0x01);
  s.leftCtrl = (f.shift & 0x04) && (f.extended & 0x01);
  s.rightAlt = (f.shift & 0x08) && !(f.extended & 0x02);
  s.leftAlt = (f.shift & 0x08) && (f.extended & 0x02);
  s.scroll = f.shift & 0x10;
  s.num = f.shift & 0x20;
  s.caps = f.shift & 0x40;
  s.insert = f.shift & 0x80;
  s.anyModifier = s.rightShift || s.leftShift || s.rightCtrl || s.leftCtrl ||
                  s.rightAlt || s.leftAlt;
  return s;
}

TEST(BiosKeymapFlags, ModifiersHeldShowInTheFlagBytes) {
  for (uint8_t mods = 0; mods < 64; ++mods) {
    BiosFlags flags;
    flags.shift = kFlagInsert | kFlagNumLock;  // kept: not modifiers
    TranslateKeyEvent(Press(Key::None, mods, kNumLock), flags);
    const ShiftFields s = Decode(flags);
    SCOPED_TRACE(mods);
    EXPECT_EQ(s.rightShift, (mods & kRightShift) != 0);
    EXPECT_EQ(s.leftShift, (mods & kLeftShift) != 0);
    // With both Ctrl keys down the bytes can only say "left".
    EXPECT_EQ(s.leftCtrl, (mods & kLeftCtrl) != 0);
    EXPECT_EQ(s.rightCtrl, (mods & kAnyCtrl) == kRightCtrl);
    EXPECT_EQ(s.leftAlt, (mods & kLeftAlt) != 0);
    EXPECT_EQ(s.rightAlt, (mods & kAnyAlt) == kRightAlt);
    EXPECT_EQ(s.anyModifier, mods != 0);
    EXPECT_TRUE(s.insert && s.num);
    // Releasing everything clears them again.
    KeyEvent up = Press(Key::A);
    up.action = KeyAction::Release;
    TranslateKeyEvent(up, flags);
    EXPECT_FALSE(Decode(flags).anyModifier);
  }
}

TEST(BiosKeymapFlags, ModifierKeyEventsSpeakForThemselves) {
  BiosFlags flags;
  // A terminal may report a modifier's press before its own bit shows.
  KeyEvent e = Press(Key::LeftCtrl);
  EXPECT_EQ(TranslateKeyEvent(e, flags), std::nullopt);
  EXPECT_TRUE(Decode(flags).leftCtrl);
  e = Press(Key::RightAlt, kLeftCtrl);
  TranslateKeyEvent(e, flags);
  EXPECT_TRUE(Decode(flags).leftCtrl && Decode(flags).rightAlt);
  // ...and its release while the bit is still set.
  e = Press(Key::LeftCtrl, kLeftCtrl | kRightAlt);
  e.action = KeyAction::Release;
  TranslateKeyEvent(e, flags);
  EXPECT_EQ(Decode(flags),
            (ShiftFields{.rightAlt = true, .anyModifier = true}));
}

TEST(BiosKeymapFlags, LocksComeOnlyFromWhatTheTerminalTells) {
  BiosFlags flags;
  TranslateKeyEvent(
      LockReport(kCapsLock | kNumLock | kScrollLock, kCapsLock | kScrollLock),
      flags);
  EXPECT_EQ(flags.shift, kFlagCapsLock | kFlagScrollLock);
  // Only Num Lock is known: the others stay as they were.
  TranslateKeyEvent(LockReport(kNumLock, kNumLock), flags);
  EXPECT_EQ(flags.shift, kFlagCapsLock | kFlagScrollLock | kFlagNumLock);
  TranslateKeyEvent(LockReport(kCapsLock, 0), flags);
  EXPECT_EQ(flags.shift, kFlagScrollLock | kFlagNumLock);
  // A lock key without a report toggles nothing.
  KeyEvent caps;
  caps.key = Key::CapsLock;
  TranslateKeyEvent(caps, flags);
  EXPECT_EQ(flags.shift, kFlagScrollLock | kFlagNumLock);
  // The known state applies to the event that carries it.
  KeyEvent a = caps;
  a.key = Key::A;
  a.locksKnown = kCapsLock;
  a.locksOn = kCapsLock;
  EXPECT_EQ(TranslateKeyEvent(a, flags), 0x1E41);
  EXPECT_TRUE(Decode(flags).caps);
}

TEST(BiosKeymapFlags, InsertTogglesWhereTheKeyActsAsInsert) {
  struct Case {
    const char* what;
    KeyEvent event;
    bool toggles;
  };
  KeyEvent repeat = Press(Key::Insert);
  repeat.action = KeyAction::Repeat;
  KeyEvent release = Press(Key::Insert);
  release.action = KeyAction::Release;
  const Case cases[] = {
      {"grey Insert", Press(Key::Insert), true},
      {"Shift-Insert", Press(Key::Insert, kLeftShift), true},
      {"Ctrl-Insert", Press(Key::Insert, kLeftCtrl), true},
      {"Alt-Insert", Press(Key::Insert, kLeftAlt), false},
      {"Insert held down", repeat, false},
      {"Insert released", release, false},
      {"Pad 0, Num Lock off", Press(Key::Kp0), true},
      {"Pad 0, Num Lock on", Press(Key::Kp0, 0, kNumLock), false},
      {"Shift-Pad 0, Num Lock on", Press(Key::Kp0, kRightShift, kNumLock),
       true},
      {"Shift-Pad 0, Num Lock off", Press(Key::Kp0, kRightShift), false},
      {"Ctrl-Pad 0, Num Lock off", Press(Key::Kp0, kRightCtrl), true},
      {"Ctrl-Pad 0, Num Lock on", Press(Key::Kp0, kRightCtrl, kNumLock), false},
      {"Pad 0 that typed 0", Press(Key::Kp0, 0, 0, '0'), false},
      {"Pad .", Press(Key::KpDecimal), false},
  };
  for (const Case& c : cases) {
    for (uint8_t before : {uint8_t{0}, uint8_t{kFlagInsert}}) {
      BiosFlags flags;
      flags.shift = before;
      TranslateKeyEvent(c.event, flags);
      EXPECT_EQ(Decode(flags).insert, (before != 0) != c.toggles) << c.what;
    }
  }
  BiosFlags flags;
  EXPECT_EQ(TranslateKeyEvent(repeat, flags), std::nullopt)
      << "a held Insert gives one word";
}

TEST(BiosKeymapStandard, StandardReadView) {
  struct Case {
    uint16_t enhanced;
    std::optional<uint16_t> standard;
  };
  const Case cases[] = {
      {0x1E61, 0x1E61},       {0x0000, 0x0000},       {0x0082, 0x0082},
      {0x00E0, 0x00E0},  // a real character E0, not a grey key
      {0x48E0, 0x4800},       {0x52E0, 0x5200},       {0x84E0, 0x8400},
      {0x77E0, 0x7700},       {0x8DE0, std::nullopt}, {0x92E0, std::nullopt},
      {0xE02F, 0x352F},       {0xE00D, 0x1C0D},       {0xE00A, 0x1C0A},
      {0x8500, std::nullopt}, {0x8C00, std::nullopt}, {0x9700, std::nullopt},
      {0xA600, std::nullopt}, {0x0E00, std::nullopt}, {0x1C00, std::nullopt},
      {0x0100, std::nullopt}, {0x3700, std::nullopt}, {0x4C00, std::nullopt},
      {0x2D00, 0x2D00},       {0x3B00, 0x3B00},       {0x0F00, 0x0F00},
      {0x0E7F, 0x0E7F},       {0x1C0A, 0x1C0A},       {0x4F00, 0x4F00},
      {0x7200, 0x7200},       {0x8100, 0x8100},       {0x8400, 0x8400},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(StandardKeyWord(c.enhanced)), Hex(c.standard))
        << Hex(c.enhanced);
  }
  // Alt with the keys that had no Alt word before the enhanced keyboard:
  // Esc, Backspace, Enter, [ ] ; ' ` \ , . / and the keypad's * - +.
  for (uint16_t scan : {0x01, 0x0E, 0x1C, 0x1A, 0x1B, 0x27, 0x28, 0x29, 0x2B,
                        0x33, 0x34, 0x35, 0x37, 0x4A, 0x4E}) {
    EXPECT_EQ(StandardKeyWord(static_cast<uint16_t>(scan << 8)), std::nullopt)
        << scan;
  }
  // An unknown key is dropped like the keys the old keyboard lacked.
  EXPECT_EQ(StandardKeyWord(kUnknownKeyWord), std::nullopt);
}

}  // namespace
}  // namespace kq
