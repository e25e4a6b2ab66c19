/*
 * Holds the student's name and settings, and resets them together with the colour scheme and
 * display mode.
 */
#include "state/run_state.h"

namespace kq {

std::string StudentName = " ";
StudentSettingsRecord StudentSettings = kDefaultStudentSettings;

void ResetStartupChoices() {
  ColorScheme = SchemeForMode(kColourMode);
  DisplayMode = kColourMode;
  // Light grey on black.
  StartAttribute = 0x07;
  StudentName.clear();
  StudentSettings = kDefaultStudentSettings;
}

}  // namespace kq
