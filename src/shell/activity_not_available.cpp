#include "kit/char_set.h"
#include "screen/keyboard_utils.h"
#include "screen/windows_boxes.h"
#include "shell/activities.h"

namespace kq {

void ShowActivityNotAvailable() {
  MessageBox("This activity is not available yet.",
             "Press Enter to return to the menu.", Chars({13}));
  LastKey = 27;  // back to the menu, whichever key closed the box
}

}  // namespace kq
