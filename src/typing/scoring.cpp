#include "typing/scoring.h"

#include <string>

#include "kit/char_set.h"
#include "screen/windows_boxes.h"

namespace kq {

uint16_t WordsPerMinute(uint16_t characters, int32_t milliseconds) {
  if (characters == 0) return 0;
  // 64 bits: the half-second rounding must not overflow near the 32-bit top.
  int64_t ms = milliseconds == 0 ? 1 : milliseconds;
  int64_t seconds = ms / 1000;
  // The scale keeps characters x scale within 16 bits.
  int64_t scale = 100;
  if (seconds > 640 || characters > 640) scale = 10;
  if (seconds > 6400 || characters > 6400) scale = 1;
  if (ms % 1000 > 500) ms += 500;
  int64_t timeUnits = (scale * ms) / 60;   // 1/1000 of 1/scale minute
  if (timeUnits < 1000) timeUnits = 1000;  // also a negative time
  int64_t scaledWords = (characters * scale) / 5;
  return static_cast<uint16_t>(scaledWords / (timeUnits / 1000));
}

uint16_t AccuracyPercent(uint16_t correct, uint16_t errors) {
  uint32_t total = uint32_t{correct} + errors;
  if (total == 0) return 0;
  if (correct <= 640) return static_cast<uint16_t>((100u * correct) / total);
  return static_cast<uint16_t>(((10u * correct) / total) * 10);
}

void ShowLineResult(uint16_t speed, uint16_t accuracy, uint16_t errors) {
  std::string line = "Speed: " + std::to_string(speed) +
                     " WPM,  Errors: " + std::to_string(errors) +
                     ",  Accuracy: " + std::to_string(accuracy) + "%.";
  MessageBox(line, "Press Enter to continue.", Chars({13}));
}

}  // namespace kq
