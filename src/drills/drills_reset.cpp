#include "drills/drills_reset.h"

#include "drills/drill_chart.h"
#include "lessons/drill_chooser.h"
#include "lessons/lessons.h"

namespace kq {

void ResetDrills() {
  LineBuffer.fill(DrillLine{});
  LessonList.fill(LessonEntry{});
  FirstCharIndex.fill(0);
  ChosenFileName.clear();
  ChartColumns = 14;
}

}  // namespace kq
