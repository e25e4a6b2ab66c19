// The "Learn the Keyboard" activity.
#pragma once

namespace kq {

// Names every key, combination and lock change pressed, one per line in a
// panel, until Escape is pressed twice in a row; LastKey is 27 on return.
void LearnTheKeyboard();

// Start-up state: the enhanced key names, and no start of the activity yet.
void ResetLearnTheKeyboard();

}  // namespace kq
