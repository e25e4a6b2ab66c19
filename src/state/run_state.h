// The run-wide state every layer above reads: the colour scheme and display
// mode, the start attribute, the student's name and settings.
#pragma once

#include "state/color_scheme_tables.h"
#include "state/student.h"

namespace kq {

// Everything declared in state/ back to its start-up values (part of the
// program's ResetRunState).
void ResetStartupChoices();

}  // namespace kq
