/*
 * Plays scripted keys through the whole program on a headless host and checks the screens, speech
 * and tones left by the title and by the notice after it. A scenario queues its keys, pauses and
 * snapshots first, because RunScenario returns only when the program has ended (0) or the script
 * has run out (-1); the snapshots are read afterwards. Stars change with time, so whole-row
 * comparisons of the animated title blank them first.
 */
#include <gtest/gtest.h>

#include "screen/windows_boxes.h"
#include "shell/title_art.h"
#include "state/presentation.h"
#include "support/test_machine.h"

namespace kq {
namespace {

using test::TextAt;

// A screen with the twinkling stars (whatever step they are at) blanked.
VideoState WithoutStars(VideoState v) {
  // Only the character is blanked and the attribute stays, so colours can still be checked on the
  // result. The parameter is a copy, which leaves the host's snapshot as it was.
  for (auto& row : v.cells)
    for (Cell& cell : row)
      if (cell.ch == 249 || cell.ch == 4 || cell.ch == 197 || cell.ch == 15)
        cell.ch = ' ';
  return v;
}

TEST(TitleScreenTest, RisesToItsFinalLayout) {
  HeadlessHost host;
  host.Snapshot("risen", 3000).Press("Enter").Press("Esc");
  EXPECT_EQ(test::RunScenario(host, {}), 0);
  VideoState v = WithoutStars(host.SnapshotAt("risen"));
  for (int i = 0; i < kArtRows; ++i) {
    EXPECT_EQ(TextAt(v, kArtGroup1Col, 2 + i, kArtGroup1Width),
              TitleArtGroup1()[i]);
    EXPECT_EQ(TextAt(v, kArtGroup2Col, 9 + i, kArtGroup2Width),
              TitleArtGroup2()[i]);
    // The colour of an art row follows its screen row.
    EXPECT_EQ(v.At(kArtGroup1Col, 2 + i).attr, 0x10 + (2 + i) % 7);
    // Seven rows below group 1, so the remainder is the same: rows 2 and 9 both give 0x12.
    EXPECT_EQ(v.At(kArtGroup2Col, 9 + i).attr, 0x10 + (9 + i) % 7);
  }
  EXPECT_EQ(TextAt(v, 1, 16, 79),
            CenterInField("Keyquill, Student Program", 79));
  EXPECT_EQ(TextAt(v, 1, 17, 79), CenterInField("Demo Version 1.0", 79));
  EXPECT_EQ(TextAt(v, 1, 24, 79),
            CenterInField("Press Enter to continue or Escape to exit.", 79));
  // The 25 characters leave 54 of the field's 79 columns, 27 on each side, so the K stands in
  // column 28.
  EXPECT_EQ(v.At(28, 16), (Cell{'K', 0x1E}));
  for (int row : {18, 19, 20, 22})
    EXPECT_NE(TextAt(v, 1, row, 79), std::string(79, ' '));
  for (int row : {1, 7, 8, 14, 15, 21, 23, 25})
    EXPECT_EQ(host.RowText(v, row), std::string(80, ' ')) << row;
}

TEST(TitleScreenTest, ArtGroupsHaveTheirWidths) {
  for (const std::string& row : TitleArtGroup1())
    EXPECT_EQ(row.size(), kArtGroup1Width);
  for (const std::string& row : TitleArtGroup2())
    EXPECT_EQ(row.size(), kArtGroup2Width);
}

TEST(TitleScreenTest, AnnouncesItsLinesAfterTheRise) {
  HeadlessHost host;
  host.Pause(3000).Press("Esc");
  EXPECT_EQ(test::RunScenario(host, {}), 0);
  std::string spoken = host.SpeechText();
  const char* inOrder[] = {"Keyquill Student Program Demo Version 1 0 ",
                           "copyright 1994 1996 vellander ",
                           "all rights reserved ", "programmed by ",
                           "Press Enter to continue or Escape to exit "};
  size_t at = 0;
  // Each search starts where the last part was found, which enforces the order but allows other
  // words between. A missing part leaves the position alone, so the later ones are still checked.
  for (const char* part : inOrder) {
    size_t found = spoken.find(part, at);
    EXPECT_NE(found, std::string::npos) << part << " in: " << spoken;
    if (found != std::string::npos) at = found;
  }
  EXPECT_TRUE(spoken.starts_with(inOrder[0])) << spoken;
  EXPECT_TRUE(spoken.ends_with(inOrder[4])) << spoken;
}

TEST(TitleScreenTest, KeyPressedDuringTheRiseCutsTheAnnouncementsShort) {
  HeadlessHost host;
  host.Press("Enter", 100).Snapshot("next", 3000).Press("Esc");
  EXPECT_EQ(test::RunScenario(host, {}), 0);
  // Student is the second word of the first announcement, so its absence shows that not even that
  // line was spoken through.
  EXPECT_EQ(host.SpeechText().find("Student"), std::string::npos)
      << host.SpeechText();
  EXPECT_EQ(TextAt(host.SnapshotAt("next"), 2, 23, 36),
            " Press Enter to begin or ESC to exit");
}

TEST(TitleScreenTest, EndingKeys) {
  const struct {
    const char* key;
    bool endsProgram;
    bool notice;
  } cases[] = {
      {"Esc", true, false},   {"Alt+X", true, false}, {"-", true, false},
      {"Enter", false, true}, {"x", false, false},    {"Ctrl+V", false, false},
  };
  for (const auto& c : cases) {
    HeadlessHost host;
    // The pause keeps the script going after the key, so that a key meant to do nothing has time
    // to show an effect.
    host.Press(c.key, 1000).Pause(3000);
    int code = test::RunScenario(host, {});
    // Enter also gives -1, because the notice it leads to is still waiting when the script runs
    // out.
    EXPECT_EQ(code, c.endsProgram ? 0 : -1) << c.key;
    // The screen as the program left it, or as it stood when the script ran
    // out.
    const VideoState& after = host.Screen();
    bool noticeShown =
        TextAt(after, 2, 23, 36) == " Press Enter to begin or ESC to exit";
    EXPECT_EQ(noticeShown, c.notice) << c.key;
    if (c.endsProgram) {
      EXPECT_EQ(host.RowText(after, 16), std::string(80, ' ')) << c.key;
      EXPECT_EQ(after.At(1, 1).attr, 0x07) << c.key;
      EXPECT_EQ(after.cursorShape, CursorShape::Underline) << c.key;
    } else if (!c.notice) {
      EXPECT_EQ(TextAt(WithoutStars(after), 1, 16, 79),
                CenterInField("Keyquill, Student Program", 79))
          << c.key;
    }
  }
}

TEST(TitleScreenTest, StarsTwinkleOnlyOnEmptyCells) {
  HeadlessHost host;
  host.Snapshot("risen", 450).Snapshot("later", 30000).Press("Esc");
  EXPECT_EQ(test::RunScenario(host, {}), 0);
  const VideoState& risen = host.SnapshotAt("risen");
  const VideoState& later = host.SnapshotAt("later");
  int stars = 0;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      uint8_t was = risen.At(col, row).ch;
      uint8_t now = later.At(col, row).ch;
      // A star already lit in the first snapshot would fall under this rule too, so that snapshot
      // must come before the twinkling.
      if (was != ' ') {
        EXPECT_EQ(now, was) << col << "," << row;
      }
      if (was == ' ' && now != ' ') ++stars;
    }
  }
  // Without this, a title that never twinkled would pass.
  EXPECT_GT(stars, 0);
  // Shows that the first snapshot was taken after the rise; text still moving would upset the cell
  // comparison.
  EXPECT_EQ(TextAt(risen, 28, 16, 25), "Keyquill, Student Program");
}

// A screen reader that asks for still screens may be found while the title
// rises (the terminal run looks for one after the first screen): the title
// then stands in its final place at the next frame.
TEST(TitleScreenTest, AStillScreenAskedForWhileItRisesStandsAtOnce) {
  struct ReaderFoundAtFirstWait : HeadlessHost {
    Presentation presentation;
    void Wait(int64_t deadlineMs, KeySink& sink) override {
      // Set on entry to the wait, when the first frame is already drawn, so the next one can find
      // it. RunScenario passes this object on by reference, which lets the change reach the
      // running program.
      presentation.stillScreens = true;
      HeadlessHost::Wait(deadlineMs, sink);
    }
  } host;
  host.Snapshot("first", 0).Snapshot("next", 30).Press("Esc");
  EXPECT_EQ(test::RunScenario(host, {}, host.presentation), 0);
  EXPECT_NE(TextAt(host.SnapshotAt("first"), 28, 16, 25),
            "Keyquill, Student Program");
  EXPECT_EQ(TextAt(host.SnapshotAt("next"), 28, 16, 25),
            "Keyquill, Student Program");
}

// Still, the title is drawn once in its final place and then stays as it
// is; the announcements are the same.
TEST(TitleScreenTest, StillItStandsInPlaceAtOnceAndNothingTwinkles) {
  test::TestMachine machine;
  HeadlessHost& host = machine.host;
  host.Snapshot("drawn", 20).Snapshot("later", 30000).Press("Esc");
  EXPECT_EQ(test::RunScenario(host, {}, {.stillScreens = true}), 0);
  const VideoState& drawn = host.SnapshotAt("drawn");
  EXPECT_EQ(TextAt(drawn, 28, 16, 25), "Keyquill, Student Program");
  EXPECT_EQ(TextAt(drawn, 1, 24, 79),
            CenterInField("Press Enter to continue or Escape to exit.", 79));
  // Whole cells are compared, with no stars blanked, so a single twinkle would fail.
  EXPECT_EQ(drawn.cells, host.SnapshotAt("later").cells);
  EXPECT_TRUE(
      host.SpeechText().ends_with("Press Enter to continue or Escape to exit "))
      << host.SpeechText();
}

TEST(DemoNoticeTest, AltXOnlyClicksAndEscapeEnds) {
  HeadlessHost host;
  // On the title Alt+X ends the program; here the notice must still stand after it.
  host.Press("Alt+X").Snapshot("after alt-x").Press("Esc");
  EXPECT_EQ(test::RunScenario(host, {"/NT"}), 0);
  const VideoState& v = host.SnapshotAt("after alt-x");
  EXPECT_EQ(TextAt(v, 2, 23, 36), " Press Enter to begin or ESC to exit");
  EXPECT_EQ(TextAt(v, 33, 1, 15), " Keyquill Demo ");
  for (int row : {3, 4, 5, 6, 8, 9, 10}) {
    EXPECT_EQ(v.At(2, row).ch, ' ') << row;
    EXPECT_NE(v.At(3, row).ch, ' ') << row;
  }
  // Counts the 50 Hz tones of 50 ms; a total of one means that Esc adds no such click.
  int clicks = 0;
  for (const ToneRecord& t : host.tones)
    clicks += t.hz == 50 && t.lengthMs == 50;
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(host.Screen().At(40, 23), (Cell{' ', 0x07}));
  EXPECT_TRUE(host.SpeechText().empty());
}

}  // namespace
}  // namespace kq
