// The instruction screen of a lesson, read by the screen reader from the
// window: nothing is said on the speech line.
#include "lessons/lessons.h"
#include "kit/crt.h"
#include "screen/keyboard_utils.h"
#include "screen/windows_boxes.h"

namespace kq {

void ShowLessonInstructions(std::string_view fileName, std::string_view prompt,
                            const CharSet& keys) {
  OpenFramedWindow(2, 7, 79, 22, "");
  kit::GotoXY(1, 1);
  kit::SetCursorShape(CursorShape::Hidden);
  const Lesson& lesson = FindLesson(NameBeforeDot(fileName));
  // The first instruction lands on window row 2, each from column 2.
  for (std::string_view line : lesson.instructions) {
    kit::Write("\r\n ");
    kit::Write(line);
  }
  kit::Write("\r\n\r\n");
  kit::Write(CenterInField(prompt, 76));
  WaitKeyIn(keys);
  CloseTopWindow();
}

}  // namespace kq
