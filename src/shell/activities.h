// What the menu itself owns besides the activities it runs (each declared
// in its own folder). An activity takes no arguments, opens and closes its
// own windows and tells the menu how it ended through LastKey: 27 to come
// back to the menu, 45 or 173 (Alt-X) to end the program.
#pragma once

namespace kq {

// A notice that an activity is not in this build yet; back to the menu.
void ShowActivityNotAvailable();

}  // namespace kq
