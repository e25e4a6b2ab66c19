#include "host/terminal/linux_console.h"

#include <gtest/gtest.h>

#include <linux/keyboard.h>

#include "kit/key_event.h"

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

}  // namespace
}  // namespace kq
