// Choosing the display mode and colour scheme at start-up.
#pragma once

#include "state/color_scheme_tables.h"

namespace kq {

// Chooses the display mode from the command line or the display, fills
// ColorScheme and records StartAttribute; ends the program with exit code 1
// on a display it cannot drive.
void SelectColorScheme();

}  // namespace kq
