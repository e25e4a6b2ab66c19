// Not in this build yet: the menu item leads to a notice and back to the
// menu. The activity's own folder replaces this file.
#include "davozazadaz/davoz_azadaz.h"
#include "shell/activities.h"

namespace kq {

void PlayDavozAzadaz() { ShowActivityNotAvailable(); }

}  // namespace kq
