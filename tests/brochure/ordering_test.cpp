/*
 * Runs two single-screen notices with queued keys and checks them both while they are up and after
 * they return. They end differently: the ordering screen leaves its two windows and its text
 * standing, with a cleared strip underneath, while the drill notice closes everything it opened.
 * Snapshots give the picture during the call, and kit::Video() gives what remains afterwards.
 */
#include <gtest/gtest.h>

#include <set>

#include "brochure/brochure.h"
#include "kit/windows.h"
#include "screen/keyboard_utils.h"
#include "screen/speech_line.h"
#include "support/test_machine.h"

namespace kq {
namespace {

using test::TextAt;

// Looks at columns 2 to 79 only, so whatever stands in columns 1 and 80 has no effect on the
// result.
bool BlankInside(const VideoState& v, int row) {
  return TextAt(v, 2, row, 78) == std::string(78, ' ');
}

TEST(OrderingScreenTest, ShowsTheDetailsAndLeavesAStripBelow) {
  test::TestMachine m;
  m.host.Snapshot("shown")
      .Press("Ctrl+V")
      .Snapshot("after ctrl-v")
      .Press("Esc");
  ShowOrderingScreen();
  const VideoState& shown = m.host.SnapshotAt("shown");
  EXPECT_EQ(TextAt(shown, 2, 3, 10), " To Order ");
  EXPECT_EQ(TextAt(shown, 2, 21, 23), " Press any key to exit ");
  EXPECT_EQ(TextAt(shown, 33, 1, 15), " Keyquill Demo ");
  // The rows that carry text. The loop below tests both ways: a listed row must not be blank, and
  // an unlisted one from 2 to 22 must be.
  const std::set<int> written = {3,  5,  6,  7,  9,  10, 12,
                                 13, 14, 15, 16, 17, 18, 21};
  for (int row = 2; row <= 22; ++row) {
    EXPECT_EQ(BlankInside(shown, row), !written.count(row)) << row;
    if (written.count(row)) {
      EXPECT_EQ(shown.At(2, row).ch, ' ') << row;
    }
  }
  EXPECT_EQ(TextAt(shown, 3, 12, 9), "Vellander");
  // Ctrl-V switches the speech line and the screen waits for another key.
  EXPECT_TRUE(SpeechLineOff);
  // Compares every cell, so the switch must leave no trace on the picture.
  EXPECT_EQ(m.host.SnapshotAt("after ctrl-v").cells, shown.cells);

  const VideoState& end = kit::Video();
  EXPECT_EQ(TextAt(end, 2, 3, 9), " To Order");
  // Attribute is compared along with the character, so a blank left in another colour fails too.
  for (int row = 24; row <= 25; ++row)
    for (int col = 1; col <= kScreenCols; ++col)
      EXPECT_EQ(end.At(col, row), (Cell{' ', 0x07}));
  EXPECT_EQ(end.cursorCol, 1);
  EXPECT_EQ(end.cursorRow, 24);
  EXPECT_EQ(kit::WindowCount(), 2);  // both windows stay
}

TEST(MakeUpDrillNoticeTest, EnterOrEscapeReturnOtherKeysClick) {
  // Each key gets a fresh machine, so the tone count below starts from zero both times. The x
  // comes before the snapshot, which shows that the notice is still up after a key it does not
  // accept.
  for (const char* key : {"Enter", "Esc"}) {
    test::TestMachine m;
    m.host.Press("x").Snapshot("shown").Press(key);
    ShowMakeUpDrillNotice();
    const VideoState& v = m.host.SnapshotAt("shown");
    const struct {
      int row;
      const char* text;
    } lines[] = {
        {6,
         "      Make Up Your Own Keyboard Drill  allows teachers or students "
         "to"},
        {7,
         "      create  a temporary Keyboard Drill  which is not saved to "
         "disk."},
        {8,
         "      This drill may be practiced as many times as desired,  with "
         "the"},
        {9,
         "      option  of having each line in the drill  presented from one "
         "to"},
        {10, "      nine times."},
        {14, "      Press Enter to continue."},
    };
    for (const auto& line : lines) {
      std::string expected = line.text;
      expected.resize(78, ' ');
      EXPECT_EQ(TextAt(v, 2, line.row, 78), expected)
          << key << " row " << line.row;
    }
    for (int row : {2, 3, 4, 5, 11, 12, 13, 15, 24})
      EXPECT_TRUE(BlankInside(v, row)) << row;
    EXPECT_EQ(LastKey, std::string(key) == "Enter" ? 13 : 27);
    EXPECT_EQ(kit::WindowCount(), 0);
    // Exactly one tone also means that neither Enter nor Esc sounds one on the way out.
    EXPECT_EQ(m.host.tones.size(), 1u);  // the click for x
  }
}

}  // namespace
}  // namespace kq
