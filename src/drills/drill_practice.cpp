// Keyboard Drills: choose a lesson, read its instructions, practise its ten
// lines, then take progress checks on the last three against the goals, and
// see the per-key chart before choosing again.
#include <string>

#include "drills/drill_chart.h"
#include "drills/drill_results.h"
#include "drills/keyboard_drills.h"
#include "kit/crt.h"
#include "kit/key_codes.h"
#include "lessons/drill_chooser.h"
#include "lessons/lessons.h"
#include "lessons/work_border.h"
#include "screen/keyboard_utils.h"
#include "screen/windows_boxes.h"
#include "state/color_scheme_tables.h"
#include "state/student.h"
#include "typing/key_stats.h"
#include "typing/scoring.h"
#include "typing/typed_line.h"

namespace kq {
namespace {

constexpr int kLineCount = 10;
const CharSet kEnterOnly = Chars({kEnter});

void OpenPracticeWindow() { OpenFramedWindow(4, 10, 76, 13, ""); }

// Clears the practice window and types one slot of the LineBuffer; the
// tally is all zero for a line the engine refuses.
uint8_t TypeSlot(int index, TypingTally& tally) {
  kit::ClrScr();
  tally = TypingTally{};
  return TypeLine(LineBuffer[index - 1], tally);
}

bool SlotEmpty(int index) { return LineBuffer[index - 1].empty(); }

// The border, the status title over its top edge and the practice window,
// whose two rows are the model and the typing row.
void SetUpPractice(const std::string& lesson) {
  TypingMode = TypingModeKind::Drill;
  FillLineBuffer(FindLesson(lesson).drillLines);
  DrawWorkBorder();
  kit::FastWrite(" " + StudentName + "; Keyboard Drill " + lesson + " ", 3, 1,
                 ColorScheme.StatusAttr);
  OpenPracticeWindow();
  ReadingWidth = WindowWidth();
}

// The ten lines, each followed by its result box; Escape in a line or at a
// box ends practice.
void Practise() {
  uint8_t endKey = 0;
  LastKey = 0;
  LineSkipAllowed = true;
  for (int index = 1;
       index <= kLineCount && endKey != kEscape && LastKey != kEscape;
       ++index) {
    if (SlotEmpty(index)) break;
    TypingTally tally;
    endKey = TypeSlot(index, tally);
    if (endKey == kEscape) break;
    const uint16_t speed = WordsPerMinute(tally.correctChars, tally.elapsedMs);
    const uint16_t accuracy =
        AccuracyPercent(tally.correctChars, tally.errorKeys);
    if (StudentSettings.ShowLineResults)
      ShowLineResult(speed, accuracy, tally.errorKeys);
  }
  LineSkipAllowed = false;
}

// One progress check over the last three lines. False when the student
// left it (at its prompt or during a line); the practice window is then
// closed and the screen cleared.
bool CheckProgress(TypingTally& sum) {
  MessageBox("Get ready to check progress.",
             "Press Enter to continue or Escape to exit.", kEnterOnly);
  if (LastKey == kEscape) {
    CloseTopWindow();
    kit::ClrScr();
    return false;
  }
  sum = TypingTally{};
  for (int index = kLineCount > 3 ? kLineCount - 2 : 1; index <= kLineCount;
       ++index) {
    if (SlotEmpty(index)) break;
    TypingTally tally;
    if (TypeSlot(index, tally) == kEscape) {
      MessageBox("Progress checking is stopped.", "Press Enter to continue.",
                 kEnterOnly);
      CloseTopWindow();
      kit::ClrScr();
      return false;
    }
    sum.correctChars =
        static_cast<uint16_t>(sum.correctChars + tally.correctChars);
    sum.errorKeys = static_cast<uint16_t>(sum.errorKeys + tally.errorKeys);
    sum.elapsedMs += tally.elapsedMs;
  }
  return true;
}

// Practice and the progress checks of one chosen lesson.
void DrillLesson(const std::string& lesson) {
  SetUpPractice(lesson);
  Practise();
  for (;;) {
    TypingTally sum;
    if (!CheckProgress(sum)) return;
    const uint16_t speed = WordsPerMinute(sum.correctChars, sum.elapsedMs);
    const uint16_t accuracy = AccuracyPercent(sum.correctChars, sum.errorKeys);
    CloseTopWindow();
    ShowDrillResults(speed, accuracy);
    // Only what the table gained since the last check reaches TodayStats.
    if (speed > 0) AccumulateDrillStats();
    if (LastKey != kEscape) {
      OpenPracticeWindow();
      continue;
    }
    kit::ClrScr();
    if (speed > 0) ShowDrillChart("today's");
    ClearLastDrillStats();
    return;
  }
}

}  // namespace

void KeyboardDrillsActivity() {
  BuildLessonList();
  ChooserPosition position;
  for (;;) {
    const uint8_t result = ChooseLessonUnderBanner(
        position,
        "Use arrow keys to choose and Enter to begin a Keyboard Drill,",
        "or Escape to exit.");
    if (result == kChooserEmpty) return;
    if (result == kChooserLeft) {
      CloseTopWindow();
      return;
    }
    const std::string lesson = NameBeforeDot(ChosenFileName);
    ShowLessonInstructions(lesson + ".LSN",
                           "Press Enter to continue or Escape to exit.",
                           kEnterOnly);
    if (LastKey == kEscape) continue;
    DrillLesson(lesson);
  }
}

}  // namespace kq
