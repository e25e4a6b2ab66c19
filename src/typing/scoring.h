// Speed and accuracy of typed text, as whole numbers with the truncations
// the student sees and the drill goals are compared against.
#pragma once

#include <cstdint>

namespace kq {

// Words (5 characters, spaces included) per minute of the correct
// characters; 0 for no characters, and at least 0.6 s counted.
uint16_t WordsPerMinute(uint16_t characters, int32_t milliseconds);

// Percentage of correct keystrokes among all; in steps of ten above 640
// correct keystrokes; 0 when nothing was typed.
uint16_t AccuracyPercent(uint16_t correct, uint16_t errors);

// The per-line result box; waits for Enter or Escape, left in LastKey.
void ShowLineResult(uint16_t speed, uint16_t accuracy, uint16_t errors);

}  // namespace kq
