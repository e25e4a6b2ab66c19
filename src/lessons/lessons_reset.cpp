/*
 * Empties the lessons' shared globals; the list stays empty until BuildLessonList runs again.
 */
#include "lessons/lessons_reset.h"

#include "lessons/drill_chooser.h"
#include "lessons/lessons.h"

namespace kq {

void ResetLessons() {
  LineBuffer.fill(DrillLine{});
  LessonList.fill(LessonEntry{});
  FirstCharIndex.fill(0);
  ChosenFileName.clear();
}

}  // namespace kq
