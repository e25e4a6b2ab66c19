// Physical key events: what the terminal decoder reports and what the
// BIOS keyboard model turns into key words and flag bytes.
#pragma once

#include <cstdint>

namespace kq {

// One entry per physical key of a 101/102-key PC keyboard, plus `Text` for a
// character that arrives without a key of its own (an accented letter typed
// through the terminal's input method, say) and `Unknown` for a key press
// that is none of these: a character code page 437 lacks (the euro sign), a
// key sequence or key number with no PC key behind it (F13, Menu).
enum class Key : uint8_t {
  None,
  // Letters, in alphabetical order.
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  // Top-row digits.
  Digit0,
  Digit1,
  Digit2,
  Digit3,
  Digit4,
  Digit5,
  Digit6,
  Digit7,
  Digit8,
  Digit9,
  // Punctuation keys of the main block (US layout names).
  Minus,
  Equals,
  LeftBracket,
  RightBracket,
  Backslash,
  Semicolon,
  Apostrophe,
  Grave,
  Comma,
  Period,
  Slash,
  Space,
  Escape,
  Backspace,
  Tab,
  Enter,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  // The grey editing and arrow keys (not the keypad).
  Insert,
  Delete,
  Home,
  End,
  PageUp,
  PageDown,
  Up,
  Down,
  Left,
  Right,
  // The numeric keypad; what Kp7 means (7 or Home) depends on Num Lock.
  Kp0,
  Kp1,
  Kp2,
  Kp3,
  Kp4,
  Kp5,
  Kp6,
  Kp7,
  Kp8,
  Kp9,
  KpDecimal,
  KpDivide,
  KpMultiply,
  KpMinus,
  KpPlus,
  KpEnter,
  // Modifiers and locks.
  LeftShift,
  RightShift,
  LeftCtrl,
  RightCtrl,
  LeftAlt,
  RightAlt,
  CapsLock,
  NumLock,
  ScrollLock,
  PrintScreen,
  Pause,
  Text,
  Unknown,
  Count_
};

// Modifier bits held at the time of an event. A terminal that cannot say
// which side was held reports the left Shift and the right Ctrl or Alt, the
// way a PC keyboard without the extra flag byte reports them.
enum ModBits : uint8_t {
  kLeftShift = 1,
  kRightShift = 2,
  kLeftCtrl = 4,
  kRightCtrl = 8,
  kLeftAlt = 16,
  kRightAlt = 32,
  kAnyShift = kLeftShift | kRightShift,
  kAnyCtrl = kLeftCtrl | kRightCtrl,
  kAnyAlt = kLeftAlt | kRightAlt,
};

// Lock bits, used both for the state and for the mask of what is known.
enum LockBits : uint8_t {
  kCapsLock = 1,
  kNumLock = 2,
  kScrollLock = 4,
};

enum class KeyAction : uint8_t { Press, Repeat, Release };

struct KeyEvent {
  Key key = Key::None;
  uint8_t mods = 0;  // ModBits held during the event
  KeyAction action = KeyAction::Press;
  uint8_t locksKnown = 0;  // LockBits the terminal told us about
  uint8_t locksOn = 0;     // their state (only bits in locksKnown count)
  // The code page 437 character the terminal produced for the key, or 0 when
  // it sent none (kitty's escape codes, function keys). When set it wins over
  // what the modifiers would give, since it is what the student really typed.
  uint8_t text = 0;
};

// A lock-state report with no key (a Linux console's LEDs read by ioctl).
inline KeyEvent LockReport(uint8_t known, uint8_t on) {
  KeyEvent e;
  e.key = Key::None;
  e.locksKnown = known;
  e.locksOn = on;
  return e;
}

}  // namespace kq
