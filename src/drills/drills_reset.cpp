/*
 * Puts the drill chart's shared column count back to 14.
 */
#include "drills/drills_reset.h"

#include "drills/drill_chart.h"

namespace kq {

void ResetDrills() { ChartColumns = 14; }

}  // namespace kq
