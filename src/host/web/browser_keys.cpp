#include "host/web/browser_keys.h"

#include <array>
#include <charconv>

#include "host/shared/cp437.h"

namespace kq::web {
namespace {

constexpr int kNumpadLocation = 3;

struct CodeRow {
  std::string_view code;
  Key key;
  Key onKeypad;  // the key when the location says keypad (else as `key`)
};

// Every KeyboardEvent.code a PC keyboard's keys give (the UI Events code
// names). Some browsers report the keypad's keys with Num Lock off under
// the grey keys' names, with the keypad location: the third column.
constexpr CodeRow kCodes[] = {
    {"KeyA", Key::A, Key::A},
    {"KeyB", Key::B, Key::B},
    {"KeyC", Key::C, Key::C},
    {"KeyD", Key::D, Key::D},
    {"KeyE", Key::E, Key::E},
    {"KeyF", Key::F, Key::F},
    {"KeyG", Key::G, Key::G},
    {"KeyH", Key::H, Key::H},
    {"KeyI", Key::I, Key::I},
    {"KeyJ", Key::J, Key::J},
    {"KeyK", Key::K, Key::K},
    {"KeyL", Key::L, Key::L},
    {"KeyM", Key::M, Key::M},
    {"KeyN", Key::N, Key::N},
    {"KeyO", Key::O, Key::O},
    {"KeyP", Key::P, Key::P},
    {"KeyQ", Key::Q, Key::Q},
    {"KeyR", Key::R, Key::R},
    {"KeyS", Key::S, Key::S},
    {"KeyT", Key::T, Key::T},
    {"KeyU", Key::U, Key::U},
    {"KeyV", Key::V, Key::V},
    {"KeyW", Key::W, Key::W},
    {"KeyX", Key::X, Key::X},
    {"KeyY", Key::Y, Key::Y},
    {"KeyZ", Key::Z, Key::Z},
    {"Digit0", Key::Digit0, Key::Kp0},
    {"Digit1", Key::Digit1, Key::Kp1},
    {"Digit2", Key::Digit2, Key::Kp2},
    {"Digit3", Key::Digit3, Key::Kp3},
    {"Digit4", Key::Digit4, Key::Kp4},
    {"Digit5", Key::Digit5, Key::Kp5},
    {"Digit6", Key::Digit6, Key::Kp6},
    {"Digit7", Key::Digit7, Key::Kp7},
    {"Digit8", Key::Digit8, Key::Kp8},
    {"Digit9", Key::Digit9, Key::Kp9},
    {"Minus", Key::Minus, Key::KpMinus},
    {"Equal", Key::Equals, Key::Equals},
    {"BracketLeft", Key::LeftBracket, Key::LeftBracket},
    {"BracketRight", Key::RightBracket, Key::RightBracket},
    {"Backslash", Key::Backslash, Key::Backslash},
    // The 102nd key, beside the left Shift: the same character here.
    {"IntlBackslash", Key::Backslash, Key::Backslash},
    {"Semicolon", Key::Semicolon, Key::Semicolon},
    {"Quote", Key::Apostrophe, Key::Apostrophe},
    {"Backquote", Key::Grave, Key::Grave},
    {"Comma", Key::Comma, Key::Comma},
    {"Period", Key::Period, Key::KpDecimal},
    {"Slash", Key::Slash, Key::KpDivide},
    {"Space", Key::Space, Key::Space},
    {"Escape", Key::Escape, Key::Escape},
    {"Backspace", Key::Backspace, Key::Backspace},
    {"Tab", Key::Tab, Key::Tab},
    {"Enter", Key::Enter, Key::KpEnter},
    {"F1", Key::F1, Key::F1},
    {"F2", Key::F2, Key::F2},
    {"F3", Key::F3, Key::F3},
    {"F4", Key::F4, Key::F4},
    {"F5", Key::F5, Key::F5},
    {"F6", Key::F6, Key::F6},
    {"F7", Key::F7, Key::F7},
    {"F8", Key::F8, Key::F8},
    {"F9", Key::F9, Key::F9},
    {"F10", Key::F10, Key::F10},
    {"F11", Key::F11, Key::F11},
    {"F12", Key::F12, Key::F12},
    {"Insert", Key::Insert, Key::Kp0},
    {"Delete", Key::Delete, Key::KpDecimal},
    {"Home", Key::Home, Key::Kp7},
    {"End", Key::End, Key::Kp1},
    {"PageUp", Key::PageUp, Key::Kp9},
    {"PageDown", Key::PageDown, Key::Kp3},
    {"ArrowUp", Key::Up, Key::Kp8},
    {"ArrowDown", Key::Down, Key::Kp2},
    {"ArrowLeft", Key::Left, Key::Kp4},
    {"ArrowRight", Key::Right, Key::Kp6},
    // The keypad centre key with Num Lock off, where it is reported so.
    {"Clear", Key::Kp5, Key::Kp5},
    {"Numpad0", Key::Kp0, Key::Kp0},
    {"Numpad1", Key::Kp1, Key::Kp1},
    {"Numpad2", Key::Kp2, Key::Kp2},
    {"Numpad3", Key::Kp3, Key::Kp3},
    {"Numpad4", Key::Kp4, Key::Kp4},
    {"Numpad5", Key::Kp5, Key::Kp5},
    {"Numpad6", Key::Kp6, Key::Kp6},
    {"Numpad7", Key::Kp7, Key::Kp7},
    {"Numpad8", Key::Kp8, Key::Kp8},
    {"Numpad9", Key::Kp9, Key::Kp9},
    {"NumpadDecimal", Key::KpDecimal, Key::KpDecimal},
    {"NumpadDivide", Key::KpDivide, Key::KpDivide},
    {"NumpadMultiply", Key::KpMultiply, Key::KpMultiply},
    {"NumpadSubtract", Key::KpMinus, Key::KpMinus},
    {"NumpadAdd", Key::KpPlus, Key::KpPlus},
    {"NumpadEnter", Key::KpEnter, Key::KpEnter},
    {"ShiftLeft", Key::LeftShift, Key::LeftShift},
    {"ShiftRight", Key::RightShift, Key::RightShift},
    {"ControlLeft", Key::LeftCtrl, Key::LeftCtrl},
    {"ControlRight", Key::RightCtrl, Key::RightCtrl},
    {"AltLeft", Key::LeftAlt, Key::LeftAlt},
    {"AltRight", Key::RightAlt, Key::RightAlt},
    {"CapsLock", Key::CapsLock, Key::CapsLock},
    {"NumLock", Key::NumLock, Key::NumLock},
    {"ScrollLock", Key::ScrollLock, Key::ScrollLock},
    {"PrintScreen", Key::PrintScreen, Key::PrintScreen},
    {"Pause", Key::Pause, Key::Pause},
};

// Which ModBits a modifier key stands for, and its group.
struct ModifierOf {
  uint8_t own = 0, group = 0;
};

ModifierOf ModifierKey(Key key) {
  switch (key) {
    case Key::LeftShift:
      return {kLeftShift, kAnyShift};
    case Key::RightShift:
      return {kRightShift, kAnyShift};
    case Key::LeftCtrl:
      return {kLeftCtrl, kAnyCtrl};
    case Key::RightCtrl:
      return {kRightCtrl, kAnyCtrl};
    case Key::LeftAlt:
      return {kLeftAlt, kAnyAlt};
    case Key::RightAlt:
      return {kRightAlt, kAnyAlt};
    default:
      return {};
  }
}

// Reads a decimal number no bigger than `max` up to the next comma.
bool ReadField(std::string_view& rest, int max, int& value) {
  const size_t comma = rest.find(',');
  if (comma == std::string_view::npos || comma == 0 || comma > 2) return false;
  for (size_t i = 0; i < comma; ++i)
    if (rest[i] < '0' || rest[i] > '9') return false;
  if (comma == 2 && rest[0] == '0') return false;  // the page writes none
  const char* end = rest.data() + comma;
  auto [ptr, ec] = std::from_chars(rest.data(), end, value);
  if (ec != std::errc() || ptr != end || value < 0 || value > max) return false;
  rest.remove_prefix(comma + 1);
  return true;
}

// The one character of `utf8`, or nullopt when it holds anything else
// (empty text gives 0).
std::optional<char32_t> OneCharacter(std::string_view utf8) {
  if (utf8.empty()) return 0;
  const auto b = static_cast<unsigned char>(utf8[0]);
  size_t len;
  char32_t cp;
  if (b < 0x80) {
    len = 1;
    cp = b;
  } else if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    cp = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    cp = b & 0x07;
  } else {
    return std::nullopt;
  }
  if (utf8.size() != len) return std::nullopt;
  for (size_t i = 1; i < len; ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if ((c & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (c & 0x3F);
  }
  // One spelling of each character: no overlong forms, no surrogates.
  if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return std::nullopt;
  return cp;
}

}  // namespace

std::optional<BrowserKey> ParseKeyMessage(std::string_view message) {
  if (message.size() < 2 || message.size() > kMaxKeyMessageBytes)
    return std::nullopt;
  BrowserKey key;
  switch (message[0]) {
    case 'd':
      key.action = KeyAction::Press;
      break;
    case 'r':
      key.action = KeyAction::Repeat;
      break;
    case 'u':
      key.action = KeyAction::Release;
      break;
    default:
      return std::nullopt;
  }
  std::string_view rest = message.substr(1);
  const size_t comma = rest.find(',');
  if (comma == std::string_view::npos || comma == 0) return std::nullopt;
  key.code = rest.substr(0, comma);
  for (char c : key.code) {
    const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                       (c >= '0' && c <= '9');
    if (!alnum) return std::nullopt;
  }
  rest.remove_prefix(comma + 1);
  int location = 0, mods = 0, locks = 0;
  if (!ReadField(rest, 3, location) || !ReadField(rest, 15, mods) ||
      !ReadField(rest, 7, locks))
    return std::nullopt;
  const std::optional<char32_t> ch = OneCharacter(rest);
  // A key's character is never a control character.
  if (!ch || (!rest.empty() && (*ch < 0x20 || *ch == 0x7F)))
    return std::nullopt;
  key.location = location;
  key.mods = static_cast<uint8_t>(mods);
  key.locks = static_cast<uint8_t>(locks);
  key.character = *ch;
  return key;
}

Key KeyOfCode(std::string_view code, int location) {
  for (const CodeRow& row : kCodes) {
    if (row.code == code)
      return location == kNumpadLocation ? row.onKeypad : row.key;
  }
  return Key::None;
}

std::optional<KeyEvent> BrowserKeyMapper::Map(const BrowserKey& in) {
  constexpr uint8_t kShift = 1, kCtrl = 2, kAlt = 4, kMeta = 8;
  const Key key = KeyOfCode(in.code, in.location);
  if (key == Key::None) return std::nullopt;
  if (in.mods & kMeta) return std::nullopt;

  KeyEvent e;
  e.key = key;
  e.action = in.action;
  // A modifier key's own event shows the state after it; the browser's
  // flags say whether a Shift (Ctrl, Alt) is held, the keys seen held
  // say which one, the right Ctrl or Alt and the left Shift when unknown.
  const ModifierOf self = ModifierKey(key);
  if (in.action == KeyAction::Release)
    held_ &= static_cast<uint8_t>(~self.own);
  else
    held_ |= self.own;
  struct Group {
    bool held;
    uint8_t group, fallback;
  };
  const Group groups[] = {{(in.mods & kShift) != 0, kAnyShift, kLeftShift},
                          {(in.mods & kCtrl) != 0, kAnyCtrl, kRightCtrl},
                          {(in.mods & kAlt) != 0, kAnyAlt, kRightAlt}};
  for (const Group& g : groups) {
    if (self.group == g.group) {
      e.mods |= held_ & g.group;
    } else if (!g.held) {
      held_ &= static_cast<uint8_t>(~g.group);
    } else {
      const uint8_t side = held_ & g.group;
      e.mods |= side ? side : g.fallback;
    }
  }
  e.locksKnown = kCapsLock | kNumLock | kScrollLock;
  e.locksOn = in.locks & e.locksKnown;
  // The character the student's own layout typed, where there is one in
  // the code page and no Ctrl or Alt makes a key word of its own.
  if (in.character >= 0x20 && !(e.mods & (kAnyCtrl | kAnyAlt))) {
    const int byte = UnicodeToCp437(in.character);
    if (byte >= 0x20 && byte != 0x7F) e.text = static_cast<uint8_t>(byte);
  }
  return e;
}

}  // namespace kq::web
