// The key events of single bytes and characters, as a terminal without a
// key protocol sends them.
#pragma once

#include <cstdint>

#include "host_interface/key_event.h"

namespace kq {

inline bool IsPrintable(uint8_t b) { return b >= 0x20 && b <= 0x7E; }

// One byte as a legacy terminal sends it: controls are Ctrl with a key,
// except the few keys that have a control code of their own; printable
// characters are the US key that types them, with the character as text.
KeyEvent ByteEvent(uint8_t c);

// A character as typed text: its own key when it is ASCII, else a Text
// event when code page 437 has it as a character; an unknown key when it
// cannot be typed here (the euro sign, a snowman pasted in).
KeyEvent CharEvent(char32_t ch);

// The code page 437 byte to report as text for a character, 0 for none.
uint8_t TextByte(char32_t ch);

// The key held with Alt (an Escape before it); a Text event stays as it is.
void AddAlt(KeyEvent& e);

}  // namespace kq
