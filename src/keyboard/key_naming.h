// Naming one keyboard event: a change of a lock key, or a keystroke looked
// up in the key table and prefixed with the Shift, Control and Alt keys
// held when it was pressed.
#pragma once

#include <cstdint>
#include <string>

namespace kq {

// Waits until Caps Lock, Num Lock or Scroll Lock changes or a keystroke is
// waiting. `name` is the lock text ("Caps On", "NumLock Off" ...), or empty
// when a keystroke is waiting (it stays in the buffer). Of several locks
// that changed at once only the first of Caps, Num, Scroll is named.
void LockChange(std::string& name);

// Waits for the next lock change or keystroke and names it. `keyWord` is 0
// for a lock change, otherwise the key word read (FF:FF for Ctrl-Break's
// 00:00). A key word the table does not know clicks and is "Unknown Key".
void NameKey(std::string& name, uint16_t& keyWord);

}  // namespace kq
