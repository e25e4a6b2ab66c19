/*
 * Finds the US key that types a character, taking letters by their distance from 'a' or 'A' and
 * the other characters from a table of plain and shifted pairs.
 */
#include "host/shared/us_layout.h"

#include <string_view>

namespace kq {
namespace {

struct PunctuationKey {
  char plain;
  char shifted;
  Key key;
};

constexpr PunctuationKey kPunctuation[] = {
    {'`', '~', Key::Grave},        {'1', '!', Key::Digit1},
    {'2', '@', Key::Digit2},       {'3', '#', Key::Digit3},
    {'4', '$', Key::Digit4},       {'5', '%', Key::Digit5},
    {'6', '^', Key::Digit6},       {'7', '&', Key::Digit7},
    {'8', '*', Key::Digit8},       {'9', '(', Key::Digit9},
    {'0', ')', Key::Digit0},       {'-', '_', Key::Minus},
    {'=', '+', Key::Equals},       {'[', '{', Key::LeftBracket},
    {']', '}', Key::RightBracket}, {'\\', '|', Key::Backslash},
    {';', ':', Key::Semicolon},    {'\'', '"', Key::Apostrophe},
    {',', '<', Key::Comma},        {'.', '>', Key::Period},
    {'/', '?', Key::Slash},        {' ', ' ', Key::Space},
};

}  // namespace

KeyForChar KeyTypingChar(uint8_t ch) {
  // Needs the letters to be consecutive in Key: 'c' gives Key::A + 2.
  if (ch >= 'a' && ch <= 'z')
    return {static_cast<Key>(static_cast<int>(Key::A) + (ch - 'a')), false};
  if (ch >= 'A' && ch <= 'Z')
    return {static_cast<Key>(static_cast<int>(Key::A) + (ch - 'A')), true};
  for (const PunctuationKey& p : kPunctuation) {
    // The plain character is tested first, so the space, which is in both columns, comes without
    // Shift.
    if (p.plain == static_cast<char>(ch)) return {p.key, false};
    if (p.shifted == static_cast<char>(ch)) return {p.key, true};
  }
  // Control characters and bytes from 127 up end here.
  return {};
}

}  // namespace kq
