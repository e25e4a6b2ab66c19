// Which key of a US keyboard types a printable ASCII character, and whether
// Shift is needed for it.
#pragma once

#include <cstdint>

#include "host_interface/key_event.h"

namespace kq {

struct KeyForChar {
  Key key = Key::None;
  bool shifted = false;
};

// Key::None for characters outside 32..126.
KeyForChar KeyTypingChar(uint8_t ch);

}  // namespace kq
