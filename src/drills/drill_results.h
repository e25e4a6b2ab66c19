// The results window of a progress check, against the student's goals.
#pragma once

#include <cstdint>

namespace kq {

// True when both the speed and the accuracy reach the goals of
// StudentSettings (equal counts as reached).
bool DrillGoalReached(uint16_t speed, uint16_t accuracy);

// Shows the " Keyboard Drill Result " window and waits for Enter (try
// again) or Escape, left in LastKey.
void ShowDrillResults(uint16_t speed, uint16_t accuracy);

}  // namespace kq
