// Activities not in this build yet: their menu items lead to a notice and
// back to the menu. Each activity's own file replaces its definition here.
#include "shell/activities.h"

namespace kq {

void PlayDavozAzadaz() { ShowActivityNotAvailable(); }
void OpenTypingActivity() { ShowActivityNotAvailable(); }
void LearnTheKeyboard() { ShowActivityNotAvailable(); }

}  // namespace kq
