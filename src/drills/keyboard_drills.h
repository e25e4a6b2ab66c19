// The "Work with Keyboard Drills on the Disk" activity.
#pragma once

namespace kq {

// Chooses a lesson, practises it, scores the progress checks and shows the
// chart, until Escape in the chooser (LastKey 27) or Alt-X (LastKey 45).
void KeyboardDrillsActivity();

}  // namespace kq
