/*
 * Checks how a drill's speed and accuracy are judged against the student's goal and how the result
 * window reports them. The rule is tested alone first; then ShowDrillResults runs on queued keys,
 * and its text, clicks and final LastKey are read back. Settings and name are shared state, so
 * each test sets what it relies on beforehand.
 */
#include "drills/drill_results.h"

#include <gtest/gtest.h>

#include "drills/screen_text.h"
#include "screen/keyboard_utils.h"
#include "state/student.h"
#include "support/test_machine.h"

namespace kq {
namespace {

using test::ShowsAt;

TEST(DrillResultsTest, GoalNeedsBothFigures) {
  StudentSettings = kDefaultStudentSettings;
  struct Case {
    uint16_t speed, accuracy;
    bool reached;
  };
  // The default goal is 12 WPM and 80 percent, and meeting it exactly is enough. One below in
  // either figure fails, however high the other is.
  const Case cases[] = {{12, 80, true},   {13, 100, true}, {12, 79, false},
                        {11, 100, false}, {0, 100, false}, {400, 0, false}};
  for (const Case& c : cases)
    EXPECT_EQ(DrillGoalReached(c.speed, c.accuracy), c.reached)
        << c.speed << " " << c.accuracy;
}

class ResultsWindowTest : public ::testing::Test {
 protected:
  ResultsWindowTest() {
    StudentSettings = kDefaultStudentSettings;
    StudentName = "ANN";
  }
  test::TestMachine machine;
  HeadlessHost& host = machine.host;
};

// Window rows 1-10 inside the frame 15,7 - 65,21: screen rows 8-17 from
// column 16.
TEST_F(ResultsWindowTest, ReachedGoalIsCongratulated) {
  // A copy, not a reference, because the window is drawn over the live screen. It serves at the
  // end to show that closing puts back every cell.
  const VideoState before = kit::Video();
  host.Snapshot("shown").Press("x").Press("Enter");
  ShowDrillResults(12, 80);
  const VideoState& v = host.SnapshotAt("shown");
  EXPECT_TRUE(ShowsAt(v, 15, 7, "\xD5"));
  EXPECT_NE(HeadlessHost::RowText(v, 7).find(" Keyboard Drill Result "),
            std::string::npos);
  // The inside of the frame is 49 columns wide, 16 to 64, and its first row stays blank.
  EXPECT_TRUE(ShowsAt(v, 16, 8, std::string(49, ' ')));
  EXPECT_TRUE(ShowsAt(v, 16, 9, "  Congratulations ANN!   "));
  EXPECT_TRUE(ShowsAt(v, 16, 11, "  You have reached your goal.   "));
  EXPECT_TRUE(
      ShowsAt(v, 16, 13, "  Goal        WPM =  12  Accuracy =   80%  "));
  EXPECT_TRUE(
      ShowsAt(v, 16, 15, "  Your score  WPM =  12  Accuracy =   80%  "));
  EXPECT_TRUE(
      ShowsAt(v, 16, 17, "  Press Enter to try again or Escape to exit."));
  // The prompt is 45 characters long with its two blanks, so the cursor waits right behind the
  // full stop.
  EXPECT_EQ(v.cursorCol, 16 + 45);
  EXPECT_EQ(v.cursorRow, 17);
  EXPECT_TRUE(host.SpeechText().empty());
  // The x clicked and the window stayed; Enter closed it.
  ASSERT_EQ(host.tones.size(), 1u);
  EXPECT_EQ(host.tones[0].hz, 50u);
  EXPECT_EQ(LastKey, 13);
  EXPECT_EQ(kit::Video().cells, before.cells);
}

TEST_F(ResultsWindowTest, MissedGoalAsksForMorePractice) {
  // One script serves both calls: the first takes its picture and ends on Esc, the second goes on
  // from there and ends on Enter.
  host.Snapshot("slow").Press("Esc").Snapshot("wide").Press("Enter");
  ShowDrillResults(0, 91);
  // Has to be checked between the calls, since the second one sets LastKey again.
  EXPECT_EQ(LastKey, 27);
  // The speed is far above the goal, but 79 is one percent short, so the window must still say
  // sorry.
  ShowDrillResults(12345, 79);
  const VideoState& slow = host.SnapshotAt("slow");
  EXPECT_TRUE(ShowsAt(slow, 16, 9, "  Sorry! ANN.   "));
  EXPECT_TRUE(ShowsAt(slow, 16, 11, "  You need more practice.   "));
  EXPECT_TRUE(
      ShowsAt(slow, 16, 15, "  Your score  WPM =   0  Accuracy =   91%"));
  // A number wider than four digits is written in full.
  const VideoState& wide = host.SnapshotAt("wide");
  EXPECT_TRUE(ShowsAt(wide, 16, 9, "  Sorry! ANN."));
  EXPECT_TRUE(
      ShowsAt(wide, 16, 15, "  Your score  WPM =12345  Accuracy =   79%"));
}

}  // namespace
}  // namespace kq
