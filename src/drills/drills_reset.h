// Start-up values of the run-wide drill state.
#pragma once

namespace kq {

// The LineBuffer, the LessonList and its index, and ChosenFileName back to
// what they are when the program starts.
void ResetDrills();

}  // namespace kq
