#pragma once

namespace kq {

// The lessons' working tables (LineBuffer, LessonList, FirstCharIndex) and
// the chooser's last choice back to their start-up values.
void ResetLessons();

}  // namespace kq
