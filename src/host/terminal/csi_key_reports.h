// What a CSI sequence says about a key, family by family: kitty's
// "CSI code u", the "CSI number ~" keys (with rxvt's endings and xterm's
// modifyOtherKeys), and the letter forms. The decoder resolves the report's
// modifier sides and lock state into a key event.
#pragma once

#include <cstdint>
#include <optional>

#include "host/terminal/control_sequence.h"
#include "host/terminal/terminal_keys.h"

namespace kq {

// kitty and xterm modifier bits (the field is 1 + these).
constexpr uint32_t kModShift = 1, kModAlt = 2, kModCtrl = 4, kModSuper = 8,
                   kModHyper = 16, kModMeta = 32, kModCaps = 64, kModNum = 128;
// xterm's legacy forms use 8 for Meta, which the Alt key sends.
constexpr uint32_t kLegacyMeta = 8;

// One key as an escape sequence reports it, before modifiers are resolved.
struct KeyReport {
  TerminalKey key;
  uint32_t modField = 1;   // 1 + modifier bits, as sent
  uint32_t eventType = 1;  // 1 press, 2 repeat, 3 release
  uint8_t text = 0;
  bool kitty = false;          // kitty's meaning of the modifier bits
  bool locksReported = false;  // the lock bits in modField are the truth
};

// The report of a key sequence (no private marker), read with the kitty
// flags in use (0 when the protocol is off); nothing when the sequence
// names no key.
std::optional<KeyReport> CsiKeyReport(const CsiSequence& seq, int kittyFlags);

// The families CsiKeyReport chooses between by the final byte.
std::optional<KeyReport> KittyKeyReport(const CsiSequence& seq,
                                        int kittyFlags);  // 'u'
std::optional<KeyReport> TildeKeyReport(const CsiSequence& seq,
                                        int kittyFlags);  // '~' '$' '^' '@'
std::optional<KeyReport> LetterKeyReport(const CsiSequence& seq,
                                         int kittyFlags);  // the others

}  // namespace kq
