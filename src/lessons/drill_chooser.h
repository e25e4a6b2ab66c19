// The drill chooser: the LessonList as a pick list, with F1 for a lesson's
// instructions and Enter to choose one. Used by Keyboard Drills and Davoz
// Azadaz after their instruction banner.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/key_codes.h"

namespace kq {

// Set by Enter to the chosen row's file name (ASDF.LSN); empty otherwise.
extern std::string ChosenFileName;

// The caller's position in the list, kept between calls within one run of
// an activity; both 1-based.
struct ChooserPosition {
  int top = 1;  // list position shown in the first visible row
  int row = 1;  // highlighted visible row
};

constexpr uint8_t kLessonChosen = kEnter;
constexpr uint8_t kChooserLeft = kEscape;  // Escape or Alt-X; see LastKey
constexpr uint8_t kChooserEmpty = 0;

// Shows the list and handles its keys until Enter (13, ChosenFileName set),
// Escape or Alt-X (27, LastKey 27 or 173), or at once 0 for an empty list
// (the position is then left alone).
uint8_t ChooseLesson(ChooserPosition& position);

// One round of an activity's lesson choice: the activity's two-line banner,
// then the list (ChooseLesson), then a cleared screen; an empty list clicks.
// Returns what ChooseLesson returned.
uint8_t ChooseLessonUnderBanner(ChooserPosition& position,
                                std::string_view bannerLine1,
                                std::string_view bannerLine2);

}  // namespace kq
