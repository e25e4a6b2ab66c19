#include <string_view>

#include "kit/crt.h"
#include "screen/keyboard_utils.h"
#include "shell/color_scheme_choice.h"
#include "shell/program.h"

namespace kq {
namespace {

struct DisplayOption {
  std::string_view option;
  uint8_t mode;
};

// Scanned in this order: the first option present wins, wherever it stands
// on the command line.
constexpr DisplayOption kDisplayOptions[] = {
    {"/LCD", kLcdMode},         {"/LAPTOP", kLcdMode},
    {"/BW80", kMonochromeMode}, {"/MONO", kMonochromeMode},
    {"/CO80", kColourMode},     {"/COLOR", kColourMode},
};

constexpr uint8_t kMonochromeAdapterMode = 7;
// Stands for any video mode the program cannot drive.
constexpr uint8_t kUnsupportedMode = 0;

// The host's display as the video mode number a PC would report.
uint8_t CurrentVideoMode() {
  switch (kit::CurrentHost().Display()) {
    case DisplayKind::Colour:
      return kColourMode;
    case DisplayKind::Monochrome:
      return kMonochromeMode;
    case DisplayKind::Unsupported:
      break;
  }
  return kUnsupportedMode;
}

}  // namespace

void SelectColorScheme() {
  StartAttribute = ScreenAttrAt(1, 1);
  uint8_t mode = 0;
  bool chosen = false;
  for (const DisplayOption& entry : kDisplayOptions) {
    if (FindParameter(entry.option)) {
      mode = entry.mode;
      chosen = true;
      break;
    }
  }
  if (!chosen) mode = CurrentVideoMode();
  if (mode == kMonochromeAdapterMode) mode = kMonochromeMode;
  if (mode != kColourMode && mode != kMonochromeMode && mode != kLcdMode) {
    // Nothing of the machine has been changed yet, so nothing to restore.
    kit::CurrentHost().PlainOutput(
        "Change display mode to CO80, BW80 or Mono\n");
    EndProgram(1);
  }
  DisplayMode = mode;
  ColorScheme = SchemeForMode(mode);
}

}  // namespace kq
