/*
 * Runs the lesson chooser on a scripted headless host and checks what it draws, which lesson it
 * picks and what it leaves behind. Keys and snapshots are queued on the host first, because
 * ChooseLesson then runs to its end and takes them in order. Its results come back in the return
 * value, in the position passed to it and in the globals LastKey, ChosenFileName and SoundCuesOn.
 * The lesson list must be built beforehand, since a list that was merely reset counts as empty.
 */
#include "lessons/drill_chooser.h"

#include <gtest/gtest.h>

#include <vector>

#include "lessons/lessons_reset.h"
#include "lessons/lessons.h"
#include "drills/screen_text.h"
#include "screen/keyboard_utils.h"
#include "screen/sound_cues.h"
#include "state/color_scheme_tables.h"
#include "support/test_machine.h"

namespace kq {
namespace {

using test::ShowsAt;

// The list's rows: ASDF on screen row 9, Z&COMMA on row 10.
constexpr int kFirstItemRow = 9;

class ChooserTest : public ::testing::Test {
 protected:
  // The lesson list is global and outlives a test, so it is rebuilt here. The machine member
  // already exists when this body runs.
  ChooserTest() {
    ResetLessons();
    BuildLessonList();
  }

  int BumpTones() const {
    int n = 0;
    for (const ToneRecord& t : host.tones) n += t.hz == 100 && t.lengthMs == 20;
    return n;
  }

  // The list row shown in the selected colour, 0 if none.
  static int HighlightedRow(const VideoState& v) {
    // Column 10 holds the second letter of the lesson name. Column 9 would not do, because the
    // select letter there has a colour of its own.
    for (int row = 1; row <= 2; ++row)
      if (v.At(10, kFirstItemRow + row - 1).attr ==
          ColorScheme.MenuColors.selected)
        return row;
    return 0;
  }

  test::TestMachine machine;
  // Bound to a part of machine, so machine has to stay declared above it.
  HeadlessHost& host = machine.host;
  ChooserPosition position;
};

TEST_F(ChooserTest, ShowsTheListAndLeavesTheScreenAsItWas) {
  // A copy, because the screen itself changes while the chooser runs.
  const VideoState before = kit::Video();
  host.Snapshot("list").Press("Esc");
  EXPECT_EQ(ChooseLesson(position), kChooserLeft);
  const VideoState& v = host.SnapshotAt("list");
  // Frame corner at column 7, row 8; 66 columns inside.
  EXPECT_EQ(v.At(7, 8).ch, 0xDA);
  // Left edge 7 plus 66 inner columns plus 1 gives 74; top edge 8 plus two lessons plus 1 gives
  // row 11 for the bottom.
  EXPECT_EQ(v.At(74, 8).ch, 0xBF);
  EXPECT_EQ(v.At(7, 11).ch, 0xC0);
  EXPECT_TRUE(ShowsAt(v, 8, 9, " ASDF     : Home keys for the left hand."));
  EXPECT_TRUE(ShowsAt(v, 8, 10, " Z&COMMA  : New keys are Z and comma."));
  EXPECT_EQ(v.At(9, 10).attr, ColorScheme.MenuColors.selectLetter);
  EXPECT_EQ(HighlightedRow(v), 1);
  EXPECT_TRUE(host.SpeechText().empty());
  EXPECT_EQ(LastKey, 27);
  EXPECT_EQ(ChosenFileName, "");
  EXPECT_EQ(kit::Video().cells, before.cells);
}

// Each script ends with Enter, which chooses the highlighted row.
TEST_F(ChooserTest, MovementKeysAndTheBumpTone) {
  struct Case {
    std::vector<const char*> keys;
    int row;    // highlighted (and chosen) row
    int bumps;  // 100 Hz, 20 ms tones
  };
  // Down, Up and the page keys sound the tone when the bar cannot move, while End and Home stay
  // silent there. A letter without a lesson, such as b, leaves the bar alone. Ctrl+S switches the
  // sound cues, so the last case presses it twice to end with them on.
  const Case cases[] = {
      {{"Down"}, 2, 0},
      {{"Down", "Down"}, 2, 1},
      {{"Up"}, 1, 1},
      {{"Down", "Up"}, 1, 0},
      {{"PgDn"}, 2, 0},
      {{"PgDn", "PgDn"}, 2, 1},
      {{"Down", "PgUp"}, 1, 0},
      {{"PgUp"}, 1, 1},
      {{"End"}, 2, 0},
      {{"End", "End", "Home", "Home"}, 1, 0},
      {{"z"}, 2, 0},
      {{"Z", "a"}, 1, 0},
      {{"Down", "A"}, 1, 0},
      {{"Down", "b"}, 2, 0},
      {{"Tab", "Ctrl+S", "Ctrl+S"}, 1, 0},
  };
  for (const Case& c : cases) {
    // A machine for each case, so that tones and snapshots of earlier cases are not counted.
    test::TestMachine m;
    ResetLessons();
    BuildLessonList();
    std::string label;
    for (const char* key : c.keys) {
      m.host.Press(key);
      label += std::string(key) + " ";
    }
    // The 50 ms let the last movement reach the screen before it is recorded.
    m.host.Snapshot("before Enter", 50).Press("Enter");
    ChooserPosition pos;
    EXPECT_EQ(ChooseLesson(pos), kLessonChosen) << label;
    EXPECT_EQ(HighlightedRow(m.host.SnapshotAt("before Enter")), c.row)
        << label;
    EXPECT_EQ(ChosenFileName, LessonFileName(c.row)) << label;
    EXPECT_EQ(pos.top, 1) << label;
    EXPECT_EQ(pos.row, c.row) << label;
    int bumps = 0;
    for (const ToneRecord& t : m.host.tones)
      bumps += t.hz == 100 && t.lengthMs == 20;
    EXPECT_EQ(bumps, c.bumps) << label;
    EXPECT_TRUE(SoundCuesOn) << label;
  }
}

TEST_F(ChooserTest, StartsAtTheCallersPositionAndAltXLeaves) {
  position = {1, 2};
  // One Ctrl+S here, so the cues are still off when the chooser returns.
  host.Snapshot("list").Press("Ctrl+S").Press("Alt+X");
  EXPECT_EQ(ChooseLesson(position), kChooserLeft);
  EXPECT_EQ(HighlightedRow(host.SnapshotAt("list")), 2);
  // Alt+X is reported as its scan code 45 plus 128, which is 173.
  EXPECT_EQ(LastKey, 173);
  EXPECT_FALSE(SoundCuesOn);
  EXPECT_EQ(position.row, 2);
  EXPECT_EQ(ChosenFileName, "");

  // A position past the list is brought back into range.
  position = {5, 7};
  host.Press("Enter");
  // Top 5 and row 7 do not exist in a list of two; the choice falls on the first lesson, not on
  // the last.
  EXPECT_EQ(ChooseLesson(position), kLessonChosen);
  EXPECT_EQ(ChosenFileName, "ASDF.LSN");
  EXPECT_EQ(position.top, 1);
  EXPECT_EQ(position.row, 1);
}

TEST_F(ChooserTest, F1ShowsTheHighlightedLessonsInstructions) {
  // This Esc closes the instructions and not the chooser, which goes on with the same row
  // highlighted until Enter.
  host.Press("Down").Press("F1").Snapshot("help", 50).Press("Esc");
  host.Snapshot("back", 50).Press("Enter");
  EXPECT_EQ(ChooseLesson(position), kLessonChosen);
  const VideoState& help = host.SnapshotAt("help");
  EXPECT_TRUE(ShowsAt(help, 3, 9, " New keys are Z and comma."));
  // The prompt has 24 characters, so (76 - 24) / 2 = 26 blanks precede it and it starts at column
  // 3 + 26 = 29.
  EXPECT_TRUE(ShowsAt(help, 29, 15, "Press Enter to continue."));
  const VideoState& back = host.SnapshotAt("back");
  EXPECT_TRUE(ShowsAt(back, 8, 10, " Z&COMMA  : New keys are Z and comma."));
  EXPECT_EQ(HighlightedRow(back), 2);
  EXPECT_EQ(ChosenFileName, "Z&COMMA.LSN");
}

TEST_F(ChooserTest, AnEmptyListDrawsNothing) {
  ResetLessons();
  const VideoState before = kit::Video();
  // Out of range on purpose: with no lessons the position is handed back as it came, not
  // corrected. No key is queued either, so the call has to return without waiting for one.
  position = {3, 4};
  EXPECT_EQ(ChooseLesson(position), kChooserEmpty);
  EXPECT_EQ(position.top, 3);
  EXPECT_EQ(position.row, 4);
  EXPECT_EQ(kit::Video().cells, before.cells);
  EXPECT_EQ(host.presents, 0);
}

}  // namespace
}  // namespace kq
