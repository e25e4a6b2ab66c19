// The colour scheme and display mode chosen at start-up: every attribute
// the program uses, by role. The shell chooses them; everything else reads.
#pragma once

#include <cstdint>

namespace kq {

struct MenuColorSet {
  uint8_t frame, header, body, selected, selectLetter, help, disabled, shadow;
};

struct BoxColorSet {
  uint8_t text, frame, header;
};

struct ColorSchemeRecord {
  uint8_t ScreenBackground;  // colour numbers 0-15
  uint8_t ScreenForeground;
  MenuColorSet MenuColors;
  BoxColorSet MessageColors;
  BoxColorSet WindowColors;
  uint8_t EmphasisAttr;
  uint8_t StatusAttr;
  uint8_t GaugeAttr;
  uint8_t ChartAttr;
  uint8_t ChartFrameAttr;
  uint8_t TitleAttr;
};

constexpr uint8_t kColourMode = 3;
constexpr uint8_t kMonochromeMode = 2;
constexpr uint8_t kLcdMode = 255;

// The scheme of each display mode (3, 2 and 255).
const ColorSchemeRecord& SchemeForMode(uint8_t mode);

extern ColorSchemeRecord ColorScheme;
extern uint8_t DisplayMode;
extern uint8_t StartAttribute;

}  // namespace kq
