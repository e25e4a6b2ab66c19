// Not in this build yet: the menu item leads to a notice and back to the
// menu. The activity's own folder replaces this file.
#include "keyboard/learn_keyboard.h"
#include "shell/activities.h"

namespace kq {

void LearnTheKeyboard() { ShowActivityNotAvailable(); }

}  // namespace kq
