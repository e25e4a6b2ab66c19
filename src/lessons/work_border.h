// The full-screen border of the drill and Open Typing screens.
#pragma once

namespace kq {

// A double frame around the whole screen with a single-line divider on row
// 23 and a free status row 24; characters only, attributes stay.
void DrawWorkBorder();

}  // namespace kq
