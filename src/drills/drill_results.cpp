/*
 * Judges a typing result against the student's goals and shows the verdict in a framed window.
 * ShowDrillResults gets the verdict from DrillGoalReached before it draws, and both read the same
 * StudentSettings, so the message and the printed goal agree.
 */
#include "drills/drill_results.h"

#include <string>

#include "kit/crt.h"
#include "kit/text.h"
#include "screen/keyboard_utils.h"
#include "screen/windows_boxes.h"
#include "state/student.h"

namespace kq {

bool DrillGoalReached(uint16_t speed, uint16_t accuracy) {
  // Speed cannot make up for accuracy: with goals of 30 and 95, a result of 40 and 94 is not
  // reached.
  return speed >= StudentSettings.GoalWpm &&
         accuracy >= StudentSettings.GoalAccuracy;
}

namespace {

// Both labels passed in are 14 characters long, which keeps the goal and the score in the same
// columns.
std::string ScoreLine(std::string_view label, unsigned wpm, unsigned accuracy) {
  return std::string(label) + "WPM =" + kit::NumberToText(wpm, 4) +
         "  Accuracy = " + kit::NumberToText(accuracy, 4) + "%";
}

}  // namespace

void ShowDrillResults(uint16_t speed, uint16_t accuracy) {
  const bool reached = DrillGoalReached(speed, accuracy);
  OpenFramedWindow(15, 7, 65, 21, " Keyboard Drill Result ");
  // Read by the screen reader from the window, line by line.
  kit::WriteLn();
  kit::WriteLn(reached ? "  Congratulations " + StudentName + "!"
                       : "  Sorry! " + StudentName + ".");
  kit::WriteLn();
  kit::WriteLn(reached ? "  You have reached your goal."
                       : "  You need more practice.");
  kit::WriteLn();
  kit::WriteLn(ScoreLine("  Goal        ", StudentSettings.GoalWpm,
                         StudentSettings.GoalAccuracy));
  kit::WriteLn();
  kit::WriteLn(ScoreLine("  Your score  ", speed, accuracy));
  kit::WriteLn();
  kit::Write("  Press Enter to try again or Escape to exit.");
  // 13 is the Enter key; the window stays up until this returns.
  WaitKeyIn(Chars({13}));
  CloseTopWindow();
}

}  // namespace kq
