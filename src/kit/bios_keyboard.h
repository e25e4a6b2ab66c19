// The keyboard of the virtual PC: a BIOS-style buffer of 16-bit key words
// (scan code in the high byte, character in the low byte) and the two shift
// flag bytes, fed with physical key events.
#pragma once

#include <cstdint>
#include <optional>

#include "host_interface/host.h"
#include "host_interface/key_event.h"

namespace kq {

// Bits of the first flag byte.
enum Flags17 : uint8_t {
  kFlagRightShift = 0x01,
  kFlagLeftShift = 0x02,
  kFlagCtrl = 0x04,
  kFlagAlt = 0x08,
  kFlagScrollLock = 0x10,
  kFlagNumLock = 0x20,
  kFlagCapsLock = 0x40,
  kFlagInsert = 0x80,
};
// Bits of the second flag byte.
enum Flags18 : uint8_t {
  kFlagLeftCtrl = 0x01,
  kFlagLeftAlt = 0x02,
};

struct BiosFlags {
  uint8_t shift = 0;     // first flag byte
  uint8_t extended = 0;  // second flag byte
  // Alt-keypad entry: the number typed on the keypad digits while Alt is
  // held, delivered as a character (scan code 0) when Alt goes up. Only
  // where the terminal reports the Alt key's own press and release, since
  // elsewhere the release that ends the entry never comes.
  uint8_t altEntry = 0;
  uint8_t altKeysDown = 0;  // ModBits of the Alt keys reported as pressed
};

// The word an unknown key (Key::Unknown) gives, with or without modifiers:
// a scan code past every PC key's, so the standard read drops it like the
// other keys the old keyboard lacked, and no key table names it.
constexpr uint16_t kUnknownKeyWord = 0xFF00;

// The BIOS model, pure and table-driven: applies one physical event to the
// flag bytes (modifiers held, locks the terminal reported, the Insert toggle)
// and returns the enhanced key word it produces, if any. Ctrl-Break gives
// the key word 0; releases and lone modifiers give none, except the release
// of Alt that ends an Alt-keypad entry.
std::optional<uint16_t> TranslateKeyEvent(const KeyEvent& event,
                                          BiosFlags& flags);

// The standard (non-enhanced) read's view of an enhanced key word: grey keys
// lose their E0 marker, words the old keyboard could not produce are dropped.
std::optional<uint16_t> StandardKeyWord(uint16_t enhancedWord);

class BiosKeyboard : public KeySink {
 public:
  static constexpr int kBufferSize = 16;

  void OnKeyEvent(const KeyEvent& event) override;

  bool HasKey() const { return count_ > 0; }
  bool Full() const { return count_ == kBufferSize; }
  uint16_t Peek() const { return buffer_[head_]; }
  uint16_t Pop();
  void Clear();
  // How many words have left the buffer (read or cleared) since power-on:
  // lets a watcher tell a program that reads its keys from one that does not.
  uint64_t WordsTaken() const { return taken_; }

  BiosFlags flags;

 private:
  uint16_t buffer_[kBufferSize] = {};
  int head_ = 0;
  int count_ = 0;
  uint64_t taken_ = 0;
};

}  // namespace kq
