// The BIOS keyboard model: physical key events to enhanced key words and
// flag bytes, one table row per physical key.
//
// Choices where a PC BIOS and the terminal world part:
// - Alt wins over Ctrl, and Ctrl over Shift, as in the BIOS translation
//   order (Ctrl+Alt+A gives Alt-A's word).
// - Lock states are never toggled here; only what the terminal reports is
//   taken. The Insert state is ours to keep, as the BIOS keeps it.
// - Alt with a keypad digit starts the BIOS's Alt-numpad entry, which gives
//   no word for the key itself (the entered character arrives as text with
//   no key, scan code 0); only Alt with keypad 5 has a word of its own.
// - A held Insert (typematic repeat) neither toggles nor gives a word again.

#include <array>
#include <cstddef>

#include "kit/bios_keyboard.h"

namespace kq {
namespace {

constexpr uint16_t kNo = 0xFFFF;  // the combination gives no key word

// A BIOS key word: the scan code in the high byte, the character in the low.
// Named short because the table below is made of them.
constexpr uint16_t W(unsigned scan, unsigned ch) {
  return static_cast<uint16_t>(scan << 8 | ch);
}

// A character that comes with no key of its own has scan code 0, as the
// BIOS's Alt-numpad entry delivers it.
constexpr uint16_t KeylessCharacterWord(unsigned ch) { return W(0, ch); }

enum class Kind : uint8_t {
  Silent,  // modifiers, locks, no key: flags only
  Normal,  // plain / Shift / Ctrl / Alt words
  Letter,  // as Normal, with Caps Lock swapping plain and Shift
  Keypad,  // Num Lock (inverted by Shift) picks the digit over the editing word
};

struct KeyRow {
  Key key;
  Kind kind;
  uint16_t plain;  // Keypad: the editing word (Num Lock off)
  uint16_t shift;
  uint16_t ctrl;
  uint16_t alt;
  uint16_t digit;  // Keypad: the digit word (Num Lock on)
};

constexpr KeyRow Silent(Key k) {
  return {k, Kind::Silent, kNo, kNo, kNo, kNo, kNo};
}

constexpr KeyRow Keys(Key k, uint16_t plain, uint16_t shift, uint16_t ctrl,
                      uint16_t alt) {
  return {k, Kind::Normal, plain, shift, ctrl, alt, kNo};
}

// The grey block and the keypad operators give the same word with Shift.
constexpr KeyRow Grey(Key k, uint16_t plain, uint16_t ctrl, uint16_t alt) {
  return Keys(k, plain, plain, ctrl, alt);
}

constexpr KeyRow Letter(Key k, unsigned scan) {
  const unsigned capital =
      'A' + (static_cast<unsigned>(k) - static_cast<unsigned>(Key::A));
  return {k,
          Kind::Letter,
          W(scan, capital + 32),
          W(scan, capital),
          W(scan, capital - 64),
          W(scan, 0),
          kNo};
}

// F1-F10: scan codes 3Bh, 54h, 5Eh, 68h onwards for plain, Shift, Ctrl, Alt.
constexpr KeyRow Function(Key k, unsigned n) {
  return Keys(k, W(0x3B + n - 1, 0), W(0x54 + n - 1, 0), W(0x5E + n - 1, 0),
              W(0x68 + n - 1, 0));
}

constexpr KeyRow Pad(Key k, uint16_t editing, uint16_t digit, uint16_t ctrl,
                     uint16_t alt = kNo) {
  return {k, Kind::Keypad, editing, kNo, ctrl, alt, digit};
}

constexpr std::array kRows = {
    Silent(Key::None),
    Letter(Key::A, 0x1E),
    Letter(Key::B, 0x30),
    Letter(Key::C, 0x2E),
    Letter(Key::D, 0x20),
    Letter(Key::E, 0x12),
    Letter(Key::F, 0x21),
    Letter(Key::G, 0x22),
    Letter(Key::H, 0x23),
    Letter(Key::I, 0x17),
    Letter(Key::J, 0x24),
    Letter(Key::K, 0x25),
    Letter(Key::L, 0x26),
    Letter(Key::M, 0x32),
    Letter(Key::N, 0x31),
    Letter(Key::O, 0x18),
    Letter(Key::P, 0x19),
    Letter(Key::Q, 0x10),
    Letter(Key::R, 0x13),
    Letter(Key::S, 0x1F),
    Letter(Key::T, 0x14),
    Letter(Key::U, 0x16),
    Letter(Key::V, 0x2F),
    Letter(Key::W, 0x11),
    Letter(Key::X, 0x2D),
    Letter(Key::Y, 0x15),
    Letter(Key::Z, 0x2C),
    Keys(Key::Digit0, W(0x0B, '0'), W(0x0B, ')'), kNo, W(0x81, 0)),
    Keys(Key::Digit1, W(0x02, '1'), W(0x02, '!'), kNo, W(0x78, 0)),
    Keys(Key::Digit2, W(0x03, '2'), W(0x03, '@'), W(0x03, 0), W(0x79, 0)),
    Keys(Key::Digit3, W(0x04, '3'), W(0x04, '#'), kNo, W(0x7A, 0)),
    Keys(Key::Digit4, W(0x05, '4'), W(0x05, '$'), kNo, W(0x7B, 0)),
    Keys(Key::Digit5, W(0x06, '5'), W(0x06, '%'), kNo, W(0x7C, 0)),
    Keys(Key::Digit6, W(0x07, '6'), W(0x07, '^'), W(0x07, 0x1E), W(0x7D, 0)),
    Keys(Key::Digit7, W(0x08, '7'), W(0x08, '&'), kNo, W(0x7E, 0)),
    Keys(Key::Digit8, W(0x09, '8'), W(0x09, '*'), kNo, W(0x7F, 0)),
    Keys(Key::Digit9, W(0x0A, '9'), W(0x0A, '('), kNo, W(0x80, 0)),
    Keys(Key::Minus, W(0x0C, '-'), W(0x0C, '_'), W(0x0C, 0x1F), W(0x82, 0)),
    Keys(Key::Equals, W(0x0D, '='), W(0x0D, '+'), kNo, W(0x83, 0)),
    Keys(Key::LeftBracket, W(0x1A, '['), W(0x1A, '{'), W(0x1A, 0x1B),
         W(0x1A, 0)),
    Keys(Key::RightBracket, W(0x1B, ']'), W(0x1B, '}'), W(0x1B, 0x1D),
         W(0x1B, 0)),
    Keys(Key::Backslash, W(0x2B, '\\'), W(0x2B, '|'), W(0x2B, 0x1C),
         W(0x2B, 0)),
    Keys(Key::Semicolon, W(0x27, ';'), W(0x27, ':'), kNo, W(0x27, 0)),
    Keys(Key::Apostrophe, W(0x28, '\''), W(0x28, '"'), kNo, W(0x28, 0)),
    Keys(Key::Grave, W(0x29, '`'), W(0x29, '~'), kNo, W(0x29, 0)),
    Keys(Key::Comma, W(0x33, ','), W(0x33, '<'), kNo, W(0x33, 0)),
    Keys(Key::Period, W(0x34, '.'), W(0x34, '>'), kNo, W(0x34, 0)),
    Keys(Key::Slash, W(0x35, '/'), W(0x35, '?'), kNo, W(0x35, 0)),
    Keys(Key::Space, W(0x39, ' '), W(0x39, ' '), W(0x39, ' '), W(0x02, 0)),
    Keys(Key::Escape, W(0x01, 0x1B), W(0x01, 0x1B), W(0x01, 0x1B), W(0x01, 0)),
    Keys(Key::Backspace, W(0x0E, 0x08), W(0x0E, 0x08), W(0x0E, 0x7F),
         W(0x0E, 0)),
    Keys(Key::Tab, W(0x0F, 0x09), W(0x0F, 0), W(0x94, 0), W(0xA5, 0)),
    Keys(Key::Enter, W(0x1C, 0x0D), W(0x1C, 0x0D), W(0x1C, 0x0A), W(0x1C, 0)),
    Function(Key::F1, 1),
    Function(Key::F2, 2),
    Function(Key::F3, 3),
    Function(Key::F4, 4),
    Function(Key::F5, 5),
    Function(Key::F6, 6),
    Function(Key::F7, 7),
    Function(Key::F8, 8),
    Function(Key::F9, 9),
    Function(Key::F10, 10),
    Keys(Key::F11, W(0x85, 0), W(0x87, 0), W(0x89, 0), W(0x8B, 0)),
    Keys(Key::F12, W(0x86, 0), W(0x88, 0), W(0x8A, 0), W(0x8C, 0)),
    Keys(Key::Insert, W(0x52, 0xE0), W(0x05, 0), W(0x92, 0xE0), W(0xA2, 0)),
    Keys(Key::Delete, W(0x53, 0xE0), W(0x07, 0), W(0x93, 0xE0), W(0xA3, 0)),
    Grey(Key::Home, W(0x47, 0xE0), W(0x77, 0xE0), W(0x97, 0)),
    Grey(Key::End, W(0x4F, 0xE0), W(0x75, 0xE0), W(0x9F, 0)),
    Grey(Key::PageUp, W(0x49, 0xE0), W(0x84, 0xE0), W(0x99, 0)),
    Grey(Key::PageDown, W(0x51, 0xE0), W(0x76, 0xE0), W(0xA1, 0)),
    Grey(Key::Up, W(0x48, 0xE0), W(0x8D, 0xE0), W(0x98, 0)),
    Grey(Key::Down, W(0x50, 0xE0), W(0x91, 0xE0), W(0xA0, 0)),
    Grey(Key::Left, W(0x4B, 0xE0), W(0x73, 0xE0), W(0x9B, 0)),
    Grey(Key::Right, W(0x4D, 0xE0), W(0x74, 0xE0), W(0x9D, 0)),
    Pad(Key::Kp0, W(0x52, 0), W(0x52, '0'), W(0x92, 0)),
    Pad(Key::Kp1, W(0x4F, 0), W(0x4F, '1'), W(0x75, 0)),
    Pad(Key::Kp2, W(0x50, 0), W(0x50, '2'), W(0x91, 0)),
    Pad(Key::Kp3, W(0x51, 0), W(0x51, '3'), W(0x76, 0)),
    Pad(Key::Kp4, W(0x4B, 0), W(0x4B, '4'), W(0x73, 0)),
    Pad(Key::Kp5, W(0x4C, 0), W(0x4C, '5'), W(0x8F, 0), W(0x9C, 0)),
    Pad(Key::Kp6, W(0x4D, 0), W(0x4D, '6'), W(0x74, 0)),
    Pad(Key::Kp7, W(0x47, 0), W(0x47, '7'), W(0x77, 0)),
    Pad(Key::Kp8, W(0x48, 0), W(0x48, '8'), W(0x8D, 0)),
    Pad(Key::Kp9, W(0x49, 0), W(0x49, '9'), W(0x84, 0)),
    Pad(Key::KpDecimal, W(0x53, 0), W(0x53, '.'), W(0x93, 0)),
    Grey(Key::KpDivide, W(0xE0, '/'), W(0x95, 0), W(0xA4, 0)),
    Grey(Key::KpMultiply, W(0x37, '*'), W(0x96, 0), W(0x37, 0)),
    Grey(Key::KpMinus, W(0x4A, '-'), W(0x8E, 0), W(0x4A, 0)),
    Grey(Key::KpPlus, W(0x4E, '+'), W(0x90, 0), W(0x4E, 0)),
    Grey(Key::KpEnter, W(0xE0, 0x0D), W(0xE0, 0x0A), W(0xA6, 0)),
    Silent(Key::LeftShift),
    Silent(Key::RightShift),
    Silent(Key::LeftCtrl),
    Silent(Key::RightCtrl),
    Silent(Key::LeftAlt),
    Silent(Key::RightAlt),
    Silent(Key::CapsLock),
    Silent(Key::NumLock),
    Silent(Key::ScrollLock),
    // Ctrl-PrtSc is the BIOS's word; plain PrtSc prints the screen and
    // gives none. Ctrl-Break empties the buffer and leaves the word 0.
    Keys(Key::PrintScreen, kNo, kNo, W(0x72, 0), kNo),
    Keys(Key::Pause, kNo, kNo, W(0x00, 0), kNo),
    Silent(Key::Text),
    Keys(Key::Unknown, kUnknownKeyWord, kUnknownKeyWord, kUnknownKeyWord,
         kUnknownKeyWord),
};

constexpr bool RowsInKeyOrder() {
  if (kRows.size() != static_cast<size_t>(Key::Count_)) return false;
  for (size_t i = 0; i < kRows.size(); ++i) {
    if (static_cast<size_t>(kRows[i].key) != i) return false;
  }
  return true;
}
static_assert(RowsInKeyOrder(), "one row per Key, in enum order");

// The modifier bit a modifier key stands for, or 0.
uint8_t ModBitOf(Key key) {
  switch (key) {
    case Key::LeftShift:
      return kLeftShift;
    case Key::RightShift:
      return kRightShift;
    case Key::LeftCtrl:
      return kLeftCtrl;
    case Key::RightCtrl:
      return kRightCtrl;
    case Key::LeftAlt:
      return kLeftAlt;
    case Key::RightAlt:
      return kRightAlt;
    default:
      return 0;
  }
}

void UpdateFlags(const KeyEvent& event, BiosFlags& flags) {
  uint8_t mods = event.mods;
  // A modifier key's own event says best whether that key is down.
  if (uint8_t own = ModBitOf(event.key)) {
    if (event.action == KeyAction::Release) {
      mods &= static_cast<uint8_t>(~own);
    } else {
      mods |= own;
    }
  }
  uint8_t shift =
      flags.shift & ~(kFlagRightShift | kFlagLeftShift | kFlagCtrl | kFlagAlt);
  uint8_t extended = flags.extended & ~(kFlagLeftCtrl | kFlagLeftAlt);
  if (mods & kRightShift) shift |= kFlagRightShift;
  if (mods & kLeftShift) shift |= kFlagLeftShift;
  if (mods & kAnyCtrl) shift |= kFlagCtrl;
  if (mods & kLeftCtrl) extended |= kFlagLeftCtrl;
  if (mods & kAnyAlt) shift |= kFlagAlt;
  if (mods & kLeftAlt) extended |= kFlagLeftAlt;

  static constexpr struct {
    uint8_t lock, flag;
  } kLocks[] = {
      {kCapsLock, kFlagCapsLock},
      {kNumLock, kFlagNumLock},
      {kScrollLock, kFlagScrollLock},
  };
  for (const auto& l : kLocks) {
    if (!(event.locksKnown & l.lock)) continue;
    if (event.locksOn & l.lock) {
      shift |= l.flag;
    } else {
      shift &= static_cast<uint8_t>(~l.flag);
    }
  }
  flags.shift = shift;
  flags.extended = extended;
}

}  // namespace

std::optional<uint16_t> TranslateKeyEvent(const KeyEvent& event,
                                          BiosFlags& flags) {
  UpdateFlags(event, flags);
  if (const uint8_t altKey = ModBitOf(event.key) & kAnyAlt) {
    if (event.action != KeyAction::Release) {
      flags.altKeysDown |= altKey;
      return std::nullopt;
    }
    flags.altKeysDown &= static_cast<uint8_t>(~altKey);
    if (flags.altKeysDown != 0 || (flags.shift & kFlagAlt)) return std::nullopt;
    // The last Alt key is up: the number entered, if any, is the character
    // (its low byte, as the BIOS keeps it; 0 gives nothing).
    const uint8_t entered = flags.altEntry;
    flags.altEntry = 0;
    if (entered == 0) return std::nullopt;
    return KeylessCharacterWord(entered);
  }
  if (event.action == KeyAction::Release || event.key >= Key::Count_) {
    return std::nullopt;
  }
  if (event.key == Key::Text) {
    if (event.text == 0) return std::nullopt;
    return KeylessCharacterWord(event.text);
  }
  const KeyRow& row = kRows[static_cast<size_t>(event.key)];
  if (row.kind == Kind::Silent) return std::nullopt;

  const bool shift = flags.shift & (kFlagLeftShift | kFlagRightShift);
  const bool ctrl = flags.shift & kFlagCtrl;
  const bool alt = flags.shift & kFlagAlt;

  // Keypad digits with Alt held (and no Ctrl) add to the Alt-keypad number
  // whatever Num Lock says; any other key starts it again.
  const bool keypadDigit = event.key >= Key::Kp0 && event.key <= Key::Kp9;
  if (keypadDigit && alt && !ctrl && flags.altKeysDown != 0) {
    const int digit = static_cast<int>(event.key) - static_cast<int>(Key::Kp0);
    flags.altEntry = static_cast<uint8_t>(flags.altEntry * 10 + digit);
    return std::nullopt;
  }
  flags.altEntry = 0;

  // What the terminal typed wins: a capital without Shift held, '!' on 1.
  if (event.text != 0 && !ctrl && !alt) {
    return W(row.plain == kNo ? 0 : row.plain >> 8, event.text);
  }

  const bool numLock = flags.shift & kFlagNumLock;
  // Shift inverts Num Lock on the keypad.
  const bool editingPad = row.kind == Kind::Keypad && numLock == shift;
  const bool insertKey =
      event.key == Key::Insert || (event.key == Key::Kp0 && editingPad);
  if (insertKey && !alt) {
    if (event.action == KeyAction::Repeat) return std::nullopt;
    flags.shift ^= kFlagInsert;
  }

  uint16_t word;
  if (alt) {
    word = row.alt;
  } else if (ctrl) {
    word = row.ctrl;
  } else if (row.kind == Kind::Keypad) {
    word = editingPad ? row.plain : row.digit;
  } else {
    const bool upper =
        (row.kind == Kind::Letter && (flags.shift & kFlagCapsLock)) != shift;
    word = upper ? row.shift : row.plain;
  }
  if (word == kNo) return std::nullopt;
  return word;
}

std::optional<uint16_t> StandardKeyWord(uint16_t enhancedWord) {
  const unsigned scan = enhancedWord >> 8;
  const unsigned ch = enhancedWord & 0xFF;
  // Keypad / and Enter carry E0 as scan code; the old keyboard had them
  // on the main block's / and Enter.
  if (scan == 0xE0) return W(ch == '/' ? 0x35 : 0x1C, ch);
  // Ctrl-PgUp (84h) is the last scan code of the old keyboard.
  if (scan > 0x84) return std::nullopt;
  // Grey keys lose their E0 marker (a character E0 with scan 0 is a real
  // character, typed with Alt and the keypad).
  if (ch == 0xE0 && scan != 0) return W(scan, 0);
  // Alt with the keys that had no Alt word on the old keyboard, and the
  // keypad centre key without Num Lock, which the old BIOS ignored.
  static constexpr uint8_t kEnhancedOnly[] = {
      0x01, 0x0E, 0x1A, 0x1B, 0x1C, 0x27, 0x28, 0x29,
      0x2B, 0x33, 0x34, 0x35, 0x37, 0x4A, 0x4C, 0x4E,
  };
  if (ch == 0) {
    for (uint8_t s : kEnhancedOnly) {
      if (s == scan) return std::nullopt;
    }
  }
  return enhancedWord;
}

}  // namespace kq
