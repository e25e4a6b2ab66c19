// The "Do Open Typing" activity.
#pragma once

namespace kq {

void OpenTypingActivity();

}  // namespace kq
