/*
 * Reads the console driver's modifier and lock state by ioctl and merges it into key events
 * decoded from bytes. The state is a snapshot of the moment of the call.
 */
#include "host/terminal/linux_console.h"

#include <linux/kd.h>
#include <linux/keyboard.h>
#include <linux/tiocl.h>
#include <sys/ioctl.h>

#include "host_interface/key_event.h"

namespace kq {

bool IsLinuxConsole(int fd) {
  char type = 0;
  return ioctl(fd, KDGKBTYPE, &type) == 0;
}

uint8_t ConsoleShiftToMods(uint8_t s) {
  struct Bit {
    int kg;
    uint8_t mod;
  };
  static constexpr Bit kBits[] = {
      {KG_SHIFT, kLeftShift}, {KG_SHIFTL, kLeftShift}, {KG_SHIFTR, kRightShift},
      {KG_CTRL, kRightCtrl},  {KG_CTRLL, kLeftCtrl},   {KG_CTRLR, kRightCtrl},
      {KG_ALT, kRightAlt},    {KG_ALTGR, kRightAlt},
  };
  uint8_t mods = 0;
  // Each kg is a bit number: 0x05 has bits 0 and 2 set, giving left Shift and right Ctrl.
  for (const Bit& b : kBits)
    if (s & (1u << b.kg)) mods |= b.mod;
  return mods;
}

void AddConsoleKeyState(KeyEvent& event, const ConsoleKeyState& state) {
  if (event.key == Key::None || event.action == KeyAction::Release) return;
  event.mods |= state.mods;
  event.locksKnown = kCapsLock | kNumLock | kScrollLock;
  event.locksOn = state.locks;
}

std::optional<ConsoleKeyState> ReadConsoleKeyState(int fd) {
  // The byte selects the request going in and holds the shift state coming out.
  char shift = TIOCL_GETSHIFTSTATE;
  if (ioctl(fd, TIOCLINUX, &shift) != 0) return std::nullopt;
  char flags = 0;
  // The LED bits have the same values as the K_ lock flags, so either answer fits the tests below.
  if (ioctl(fd, KDGKBLED, &flags) != 0 && ioctl(fd, KDGETLED, &flags) != 0)
    return std::nullopt;
  ConsoleKeyState state;
  state.mods = ConsoleShiftToMods(static_cast<uint8_t>(shift));
  if (flags & K_CAPSLOCK) state.locks |= kCapsLock;
  if (flags & K_NUMLOCK) state.locks |= kNumLock;
  if (flags & K_SCROLLLOCK) state.locks |= kScrollLock;
  return state;
}

}  // namespace kq
