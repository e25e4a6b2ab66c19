// The run-wide state every layer above reads: the colour scheme and display
// mode, the start attribute, the student's name and settings.
#pragma once

#include "state/color_scheme_tables.h"
#include "state/student.h"

namespace kq {

// Everything declared in state/ back to its start-up values, so a run never
// sees what an earlier run in the same process left behind.
void ResetRunState();

}  // namespace kq
