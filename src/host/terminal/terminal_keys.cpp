#include "host/terminal/terminal_keys.h"

#include <iterator>

namespace kq {
namespace {

struct CodeKey {
  uint32_t code;
  TerminalKey key;
};

constexpr int8_t kNumOn = 1;
constexpr int8_t kNumOff = 0;

// kitty numbers its functional keys from 57344 in a fixed order. Keys a PC
// keyboard lacks (Menu, F13 and up, media keys) are left out, so they are
// unknown keys; so are the modifiers it lacks (Super, Hyper), which like
// the others name nothing alone. Meta is taken for Alt, and ISO Level 3
// Shift is what the right Alt key sends on layouts that use it as AltGr.
constexpr CodeKey kKitty[] = {
    {57344, {Key::Escape}},
    {57345, {Key::Enter}},
    {57346, {Key::Tab}},
    {57347, {Key::Backspace}},
    {57348, {Key::Insert}},
    {57349, {Key::Delete}},
    {57350, {Key::Left}},
    {57351, {Key::Right}},
    {57352, {Key::Up}},
    {57353, {Key::Down}},
    {57354, {Key::PageUp}},
    {57355, {Key::PageDown}},
    {57356, {Key::Home}},
    {57357, {Key::End}},
    {57358, {Key::CapsLock}},
    {57359, {Key::ScrollLock}},
    {57360, {Key::NumLock}},
    {57361, {Key::PrintScreen}},
    {57362, {Key::Pause}},
    // 57364.. F1..F12 are computed below.
    {57399, {Key::Kp0, 0, kNumOn}},
    {57400, {Key::Kp1, 0, kNumOn}},
    {57401, {Key::Kp2, 0, kNumOn}},
    {57402, {Key::Kp3, 0, kNumOn}},
    {57403, {Key::Kp4, 0, kNumOn}},
    {57404, {Key::Kp5, 0, kNumOn}},
    {57405, {Key::Kp6, 0, kNumOn}},
    {57406, {Key::Kp7, 0, kNumOn}},
    {57407, {Key::Kp8, 0, kNumOn}},
    {57408, {Key::Kp9, 0, kNumOn}},
    {57409, {Key::KpDecimal, 0, kNumOn}},
    {57410, {Key::KpDivide}},
    {57411, {Key::KpMultiply}},
    {57412, {Key::KpMinus}},
    {57413, {Key::KpPlus}},
    {57414, {Key::KpEnter}},
    {57416, {Key::KpDecimal, 0, kNumOn}},   // KP_SEPARATOR: a decimal comma
    {57417, {Key::Kp4, 0, kNumOff}},        // KP_LEFT
    {57418, {Key::Kp6, 0, kNumOff}},        // KP_RIGHT
    {57419, {Key::Kp8, 0, kNumOff}},        // KP_UP
    {57420, {Key::Kp2, 0, kNumOff}},        // KP_DOWN
    {57421, {Key::Kp9, 0, kNumOff}},        // KP_PAGE_UP
    {57422, {Key::Kp3, 0, kNumOff}},        // KP_PAGE_DOWN
    {57423, {Key::Kp7, 0, kNumOff}},        // KP_HOME
    {57424, {Key::Kp1, 0, kNumOff}},        // KP_END
    {57425, {Key::Kp0, 0, kNumOff}},        // KP_INSERT
    {57426, {Key::KpDecimal, 0, kNumOff}},  // KP_DELETE
    {57427, {Key::Kp5, 0, kNumOff}},        // KP_BEGIN
    {57441, {Key::LeftShift}},
    {57442, {Key::LeftCtrl}},
    {57443, {Key::LeftAlt}},
    {57446, {Key::LeftAlt}},  // LEFT_META
    {57447, {Key::RightShift}},
    {57448, {Key::RightCtrl}},
    {57449, {Key::RightAlt}},
    {57452, {Key::RightAlt}},  // RIGHT_META
    {57453, {Key::RightAlt}},  // ISO_LEVEL3_SHIFT
};

constexpr uint32_t kKittyF1 = 57364;
// LEFT_SHIFT .. ISO_LEVEL5_SHIFT: the modifier keys.
constexpr uint32_t kKittyFirstModifier = 57441, kKittyLastModifier = 57454;

constexpr CodeKey kTilde[] = {
    {1, {Key::Home}},
    {2, {Key::Insert}},
    {3, {Key::Delete}},
    {4, {Key::End}},
    {5, {Key::PageUp}},
    {6, {Key::PageDown}},
    {7, {Key::Home}},
    {8, {Key::End}},  // rxvt
    {11, {Key::F1}},
    {12, {Key::F2}},
    {13, {Key::F3}},
    {14, {Key::F4}},
    {15, {Key::F5}},
    {17, {Key::F6}},
    {18, {Key::F7}},
    {19, {Key::F8}},
    {20, {Key::F9}},
    {21, {Key::F10}},
    {23, {Key::F11}},
    {24, {Key::F12}},
    // The Linux console sends Shift+F1..F8 as the VT220's F13..F20.
    {25, {Key::F1, kLeftShift}},
    {26, {Key::F2, kLeftShift}},
    {28, {Key::F3, kLeftShift}},
    {29, {Key::F4, kLeftShift}},
    {31, {Key::F5, kLeftShift}},
    {32, {Key::F6, kLeftShift}},
    {33, {Key::F7, kLeftShift}},
    {34, {Key::F8, kLeftShift}},
};

constexpr CodeKey kCsiLetter[] = {
    {'A', {Key::Up}},
    {'B', {Key::Down}},
    {'C', {Key::Right}},
    {'D', {Key::Left}},
    {'E', {Key::Kp5}},
    {'F', {Key::End}},
    {'G', {Key::Kp5}},
    {'H', {Key::Home}},
    {'P', {Key::F1}},
    {'Q', {Key::F2}},
    {'R', {Key::F3}},
    {'S', {Key::F4}},
    {'Z', {Key::Tab, kLeftShift}},
    // rxvt's shifted cursor keys.
    {'a', {Key::Up, kLeftShift}},
    {'b', {Key::Down, kLeftShift}},
    {'c', {Key::Right, kLeftShift}},
    {'d', {Key::Left, kLeftShift}},
};

constexpr CodeKey kSs3[] = {
    {'A', {Key::Up}},
    {'B', {Key::Down}},
    {'C', {Key::Right}},
    {'D', {Key::Left}},
    {'E', {Key::Kp5}},
    {'F', {Key::End}},
    {'H', {Key::Home}},
    {'M', {Key::KpEnter}},
    {'P', {Key::F1}},
    {'Q', {Key::F2}},
    {'R', {Key::F3}},
    {'S', {Key::F4}},
    // rxvt's Ctrl with the cursor keys.
    {'a', {Key::Up, kRightCtrl}},
    {'b', {Key::Down, kRightCtrl}},
    {'c', {Key::Right, kRightCtrl}},
    {'d', {Key::Left, kRightCtrl}},
    // The application keypad (xterm puts + on k, the Linux console on l).
    {'j', {Key::KpMultiply}},
    {'k', {Key::KpPlus}},
    {'l', {Key::KpPlus}},
    {'m', {Key::KpMinus}},
    {'n', {Key::KpDecimal}},
    {'o', {Key::KpDivide}},
    {'p', {Key::Kp0}},
    {'q', {Key::Kp1}},
    {'r', {Key::Kp2}},
    {'s', {Key::Kp3}},
    {'t', {Key::Kp4}},
    {'u', {Key::Kp5}},
    {'v', {Key::Kp6}},
    {'w', {Key::Kp7}},
    {'x', {Key::Kp8}},
    {'y', {Key::Kp9}},
};

template <size_t N>
TerminalKey Find(const CodeKey (&table)[N], uint32_t code) {
  for (const CodeKey& entry : table)
    if (entry.code == code) return entry.key;
  return {};
}

// A code that stands for a key, but for none the tables know.
TerminalKey UnknownIfNone(TerminalKey key) {
  if (key.key == Key::None) key.key = Key::Unknown;
  return key;
}

// CSI 200 ~ and CSI 201 ~ frame a paste in bracketed paste mode: no keys.
constexpr uint32_t kPasteStart = 200, kPasteEnd = 201;

}  // namespace

TerminalKey KittyFunctionalKey(uint32_t code) {
  if (code >= kKittyF1 && code < kKittyF1 + 12)
    return {static_cast<Key>(static_cast<int>(Key::F1) + (code - kKittyF1))};
  const TerminalKey key = Find(kKitty, code);
  if (code >= kKittyFirstModifier && code <= kKittyLastModifier) return key;
  return UnknownIfNone(key);
}

TerminalKey TildeKey(uint32_t number) {
  if (number == 0 || number == kPasteStart || number == kPasteEnd) return {};
  return UnknownIfNone(Find(kTilde, number));
}

TerminalKey CsiLetterKey(uint8_t final) { return Find(kCsiLetter, final); }

TerminalKey Ss3Key(uint8_t final) { return UnknownIfNone(Find(kSs3, final)); }

TerminalKey LinuxConsoleFKey(uint8_t final) {
  if (final < 'A' || final > 'E') return {};
  return {static_cast<Key>(static_cast<int>(Key::F1) + (final - 'A'))};
}

}  // namespace kq
