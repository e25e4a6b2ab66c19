// Start-up values of the run-wide drill state.
#pragma once

namespace kq {

// The drills' own run-wide state (the chart's column count) back to what it
// is when the program starts.
void ResetDrills();

}  // namespace kq
