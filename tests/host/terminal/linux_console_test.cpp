#include "host/terminal/linux_console.h"

#include <gtest/gtest.h>

#include <linux/keyboard.h>

#include "host_interface/key_event.h"

namespace kq {
namespace {

TEST(LinuxConsole, ShiftStateBitsBecomeModifiers) {
  struct Case {
    unsigned shiftState;
    uint8_t mods;
  };
  const Case cases[] = {
      {0, 0},
      // The plain bits do not say which side: Shift left, Ctrl/Alt right.
      {1u << KG_SHIFT, kLeftShift},
      {1u << KG_CTRL, kRightCtrl},
      {1u << KG_ALT, kRightAlt},
      {1u << KG_ALTGR, kRightAlt},
      // The sided bits do.
      {1u << KG_SHIFTR, kRightShift},
      {1u << KG_CTRLL, kLeftCtrl},
      {(1u << KG_SHIFTL) | (1u << KG_CTRLR), kLeftShift | kRightCtrl},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ConsoleShiftToMods(static_cast<uint8_t>(c.shiftState)), c.mods)
        << c.shiftState;
}

// The console's bytes for Home, or for "A", do not say that Ctrl or Shift
// is held, nor which locks are on; the console's own state does.
TEST(LinuxConsole, KeysTakeTheConsolesShiftAndLockState) {
  const ConsoleKeyState state{kRightCtrl, kCapsLock | kNumLock};
  KeyEvent home;
  home.key = Key::Home;
  AddConsoleKeyState(home, state);
  EXPECT_EQ(home.mods, kRightCtrl);
  EXPECT_EQ(home.locksKnown, kCapsLock | kNumLock | kScrollLock);
  EXPECT_EQ(home.locksOn, kCapsLock | kNumLock);

  KeyEvent altA;  // Alt from an Escape prefix stays
  altA.key = Key::A;
  altA.mods = kRightAlt;
  AddConsoleKeyState(altA, ConsoleKeyState{kLeftShift, 0});
  EXPECT_EQ(altA.mods, kRightAlt | kLeftShift);

  KeyEvent release;
  release.key = Key::A;
  release.action = KeyAction::Release;
  AddConsoleKeyState(release, state);
  EXPECT_EQ(release.mods, 0);
  EXPECT_EQ(release.locksKnown, 0);
  KeyEvent report = LockReport(kCapsLock, 0);
  AddConsoleKeyState(report, state);
  EXPECT_EQ(report.locksOn, 0);
}

}  // namespace
}  // namespace kq
