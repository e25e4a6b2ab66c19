// The keyboard drill chart: accuracy per key, today's figures beside the
// last drill's, fourteen keys a page, the leftmost key spoken. Drawn straight
// into video memory; the spoken figures are its readable form.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kq {

// One display character per entry of the key statistics: a-z, 0-9, 254
// (a small square) for the space, the marks in code order, 18 (an up-and-
// down arrow) for Shift.
extern const std::array<uint8_t, 70> ChartKeys;
constexpr uint8_t kChartSpace = 254;
constexpr uint8_t kChartShift = 18;

// Keys on a page; set to 14 when the chart is shown.
extern uint8_t ChartColumns;

struct KeyPercentPair {
  uint8_t today;
  uint8_t lastDrill;
};

// 100 x correct / attempts, truncated; 0 without attempts.
uint8_t Percent(uint16_t correct, uint16_t attempts);

// Today's and the last drill's percentages of a ChartKeys character.
KeyPercentPair KeyPercents(uint8_t key);

// Clears the screen and draws the page of entries first .. first + 13
// (fewer at the end of the table).
void DrawDrillChart(int first, std::string_view label);

// Pages through the chart, announcing the current key, until Enter or
// Escape; arrows, Home, End and the keys themselves move.
void ShowDrillChart(std::string_view label);

}  // namespace kq
