#include "lessons/work_border.h"

#include "screen/windows_boxes.h"

namespace kq {

void DrawWorkBorder() {
  DrawBoxFrame(2, 2, 79, 23, DoubleBoxFrame);
  // Its top edge turns row 23 into the divider; row 25 is the bottom line.
  DrawBoxFrame(2, 24, 79, 24, JoinedBoxFrame);
}

}  // namespace kq
