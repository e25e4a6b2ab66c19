// The Linux virtual console tells more than its byte stream: the modifier
// keys held and the lock states can be read with ioctls at any time.
#pragma once

#include <cstdint>
#include <optional>

#include "host_interface/key_event.h"

namespace kq {

struct ConsoleKeyState {
  uint8_t mods = 0;   // ModBits
  uint8_t locks = 0;  // LockBits
  bool operator==(const ConsoleKeyState&) const = default;
};

// True when `fd` is a Linux virtual console.
bool IsLinuxConsole(int fd);

// The held modifiers and the lock flags of the console on `fd`; nothing
// when the console does not answer.
std::optional<ConsoleKeyState> ReadConsoleKeyState(int fd);

// A key read from the console's bytes, with what the console says is held
// and on as it arrives: the bytes of Ctrl-Home, Shift-a with Caps Lock off
// and so on say less than the shift state does. Releases and lock reports
// are left as they are.
void AddConsoleKeyState(KeyEvent& event, const ConsoleKeyState& state);

// The console's shift-state byte (bits KG_SHIFT ...) as ModBits. Where the
// console does not say which side is held, Shift counts as the left one and
// Ctrl and Alt as the right ones.
uint8_t ConsoleShiftToMods(uint8_t shiftState);

}  // namespace kq
