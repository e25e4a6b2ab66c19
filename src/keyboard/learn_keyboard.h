// The "Learn the Keyboard" activity.
#pragma once

namespace kq {

void LearnTheKeyboard();

}  // namespace kq
