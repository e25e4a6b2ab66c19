// A test machine with an enhanced keyboard, as start-up finds one here.
#pragma once

#include "screen/keyboard_utils.h"
#include "support/test_machine.h"

namespace kq::test {

struct NamingMachine : TestMachine {
  NamingMachine() { DetectEnhancedKeyboard(); }
};

}  // namespace kq::test
