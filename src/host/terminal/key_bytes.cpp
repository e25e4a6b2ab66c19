/*
 * Maps one byte or character to the key event that would type it on a US keyboard, with code page
 * 437 as the limit of what can be text. ASCII characters take the byte path, and Alt is applied
 * last, to a finished event.
 */
#include "host/terminal/key_bytes.h"

#include "host/shared/cp437.h"
#include "host/shared/us_layout.h"

namespace kq {
namespace {

Key NthKey(Key first, int n) {
  return static_cast<Key>(static_cast<int>(first) + n);
}

}  // namespace

KeyEvent ByteEvent(uint8_t c) {
  KeyEvent e;
  switch (c) {
    case 0x00:
      e.key = Key::Space;
      e.mods = kRightCtrl;
      return e;
    case 0x08:
    case 0x7F:
      e.key = Key::Backspace;
      return e;
    case 0x09:
      e.key = Key::Tab;
      return e;
    case 0x0A:
    case 0x0D:
      e.key = Key::Enter;
      return e;
    case 0x1B:
      e.key = Key::Escape;
      return e;
    case 0x1C:
      e.key = Key::Backslash;
      e.mods = kRightCtrl;
      return e;
    case 0x1D:
      e.key = Key::RightBracket;
      e.mods = kRightCtrl;
      return e;
    case 0x1E:
      e.key = Key::Digit6;
      e.mods = kRightCtrl;
      return e;
    case 0x1F:
      e.key = Key::Minus;
      e.mods = kRightCtrl;
      return e;
    default:
      break;
  }
  if (c < 0x20) {
    // Codes 1 to 26 count up from A, so 0x03 is A + 2, Ctrl-C; this needs the letters in Key to be
    // consecutive.
    e.key = NthKey(Key::A, c - 1);
    e.mods = kRightCtrl;
  } else if (IsPrintable(c)) {
    e.key = KeyTypingChar(c).key;
    e.text = c;
  }
  return e;
}

KeyEvent CharEvent(char32_t ch) {
  if (ch < 0x80) return ByteEvent(static_cast<uint8_t>(ch));
  KeyEvent e;
  e.key = Key::Unknown;
  const int byte = UnicodeToCp437(ch);
  // Below 0x80 the result is no match or a byte that would read as ASCII, so the key stays
  // Unknown.
  if (byte >= 0x80) {
    e.key = Key::Text;
    e.text = static_cast<uint8_t>(byte);
  }
  return e;
}

uint8_t TextByte(char32_t ch) {
  const int byte = UnicodeToCp437(ch);
  if (byte < 0) return 0;
  const uint8_t b = static_cast<uint8_t>(byte);
  return IsPrintable(b) || b >= 0x80 ? b : 0;
}

void AddAlt(KeyEvent& e) {
  if (e.key == Key::Text) return;  // a character, not a key to hold Alt with
  // An Alt already present keeps its side.
  if (!(e.mods & kAnyAlt)) e.mods |= kRightAlt;
  e.text = 0;  // Alt with a key types no character
}

}  // namespace kq
