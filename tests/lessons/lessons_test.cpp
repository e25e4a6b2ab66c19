/*
 * Checks the two built-in lessons from their tables up to the screen that explains them. The plain
 * tests cover building the list and its first-character index, finding a lesson by file name, the
 * limits of the tables and copying a table into LineBuffer. The fixture at the end runs
 * ShowLessonInstructions on a scripted host and compares the screen it recorded. LessonList,
 * FirstCharIndex and LineBuffer are globals, so the tests that read them reset them first.
 */
#include "lessons/lessons.h"

#include <gtest/gtest.h>

#include "lessons/lessons_reset.h"
#include "drills/screen_text.h"
#include "screen/keyboard_utils.h"
#include "support/test_machine.h"

namespace kq {
namespace {

using test::ShowsAt;
using test::TextAt;

TEST(LessonLibraryTest, ListHoldsBothLessonsInOrderWithTheirIndex) {
  ResetLessons();
  // A planted entry that the build has to replace. LessonList counts from 0, but LessonFileName
  // counts from 1.
  LessonList[0] = {"OLD", "TXT", "left over"};
  BuildLessonList();
  EXPECT_EQ(LessonFileName(1), "ASDF.LSN");
  EXPECT_EQ(LessonFileName(2), "Z&COMMA.LSN");
  EXPECT_EQ(LessonList[0].description, "Home keys for the left hand.");
  EXPECT_EQ(LessonList[1].description, "New keys are Z and comma.");
  for (int slot = 1; slot <= kFirstCharSlots; ++slot) {
    // A is slot 1 and leads to lesson 1, Z is slot 26 and leads to lesson 2; 0 marks a character
    // that starts no lesson.
    const int expected = slot == 1 ? 1 : slot == 26 ? 2 : 0;
    EXPECT_EQ(FirstCharIndex[slot], expected) << slot;
  }
  EXPECT_EQ(FirstCharSlot('z'), 26);
  // The digits follow the 26 letters, so '0' is 27 and '9' is 36. Other characters get 0, which is
  // no slot.
  EXPECT_EQ(FirstCharSlot('0'), 27);
  EXPECT_EQ(FirstCharSlot('9'), 36);
  EXPECT_EQ(FirstCharSlot('&'), 0);
  // An entry without a name yields an empty file name, not a bare extension; so does a number past
  // the last lesson.
  LessonList[1].name.clear();
  EXPECT_EQ(LessonFileName(2), "");
  EXPECT_EQ(LessonFileName(3), "");
}

TEST(LessonLibraryTest, NameBeforeDotSelectsTheContent) {
  struct Case {
    const char* file;
    const char* name;
    const Lesson* lesson;
  };
  // The name starts after the last backslash or colon and ends at the first dot, so C:ASDF.X.Y
  // gives ASDF. Case is kept and matters: asdf is not found, and a name that is not found falls
  // back to the Z and comma lesson.
  const Case cases[] = {
      {"ASDF.LSN", "ASDF", &AsdfLesson},
      {"Z&COMMA.LSN", "Z&COMMA", &ZCommaLesson},
      {"A:\\DRILLS\\ASDF.LSN", "ASDF", &AsdfLesson},
      {"C:ASDF.X.Y", "ASDF", &AsdfLesson},
      {"ASDF", "ASDF", &AsdfLesson},
      {"asdf.lsn", "asdf", &ZCommaLesson},
      {"", "", &ZCommaLesson},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NameBeforeDot(c.file), c.name) << c.file;
    // Comparing addresses requires FindLesson to return the table itself and not a copy.
    EXPECT_EQ(&FindLesson(NameBeforeDot(c.file)), c.lesson) << c.file;
  }
}

// The tables as the activities rely on them: usable code letters, texts
// that fit the drill window and the game's reading width, ten drill lines.
TEST(LessonLibraryTest, TablesKeepTheirShapeAndLimits) {
  for (const Lesson* lesson : {&AsdfLesson, &ZCommaLesson}) {
    SCOPED_TRACE(std::string(lesson->codeName));
    EXPECT_EQ(lesson->extension, "LSN");
    EXPECT_EQ(lesson->description, lesson->instructions[0]);
    EXPECT_EQ(lesson->instructions[1], "");
    for (int i = 0; i < kLessonSlots; ++i) {
      const std::string_view drill = lesson->drillLines[i];
      const std::string_view word = lesson->wordList[i];
      EXPECT_EQ(drill.empty(), i >= 10) << i;
      // The sizes include the two code letters in front, which leaves 35 characters of text for a
      // drill line and 9 for a word.
      EXPECT_LE(drill.size(), 37u) << drill;
      // An ASSERT, because the loop below reads the first two characters of the word. Three is the
      // two code letters and at least one to type.
      ASSERT_GE(word.size(), 3u) << i;
      EXPECT_LE(word.size(), 11u) << word;
      for (std::string_view line : {drill, word}) {
        // Drill slots from 10 on are empty and have no code letters to look at.
        if (line.empty()) continue;
        EXPECT_NE(std::string_view("LW").find(line[0]), std::string_view::npos)
            << line;
        EXPECT_NE(std::string_view("AS").find(line[1]), std::string_view::npos)
            << line;
      }
    }
  }
}

TEST(LessonLibraryTest, FillLineBufferCopiesAllThirtySlots) {
  ResetLessons();
  FillLineBuffer(ZCommaLesson.wordList);
  EXPECT_EQ(LineBuffer[0], "LSasdfg");
  EXPECT_EQ(LineBuffer[29], "WAa breeze");
  // The drill table is filled up to slot 9. The copy must carry its empty slots over too, or slots
  // 10 to 29 would still hold words.
  FillLineBuffer(AsdfLesson.drillLines);
  EXPECT_EQ(LineBuffer[9], "WSadd a sad sad dad");
  EXPECT_EQ(LineBuffer[10], "");  // the word list's entries are gone
}

class InstructionsTest : public ::testing::Test {
 protected:
  test::TestMachine machine;
  HeadlessHost& host = machine.host;
};

TEST_F(InstructionsTest, ZCommaScreenWaitsForItsKeys) {
  const VideoState before = kit::Video();
  // The snapshot comes before the keys, so it records the window as first drawn. Enter is the one
  // key in the accepted set; x is there to be refused.
  host.Snapshot("shown").Press("x").Press("Enter");
  ShowLessonInstructions("Z&COMMA.LSN", "Press Enter to continue.",
                         Chars({13}));
  const VideoState& v = host.SnapshotAt("shown");
  // The frame is 2,7 - 79,22; instructions from window row 2, column 2.
  EXPECT_EQ(v.At(2, 7).ch, 0xD5);
  EXPECT_EQ(v.At(79, 22).ch, 0xBE);
  // Window row 1 is screen row 8 and stays blank. Row 10 is blank as well, because the second
  // instruction line of each lesson is empty.
  EXPECT_EQ(TextAt(v, 3, 8, 76), std::string(76, ' '));
  EXPECT_TRUE(ShowsAt(v, 3, 9, " New keys are Z and comma. "));
  EXPECT_EQ(TextAt(v, 3, 10, 76), std::string(76, ' '));
  EXPECT_TRUE(
      ShowsAt(v, 3, 11, " Use your left little finger to reach the Z key. "));
  EXPECT_TRUE(ShowsAt(
      v, 3, 12, " Use your right middle finger to reach the comma key. "));
  EXPECT_EQ(TextAt(v, 3, 13, 76), std::string(76, ' '));  // blank fifth line
  // The prompt two rows further down, centred in 76 columns.
  EXPECT_EQ(
      TextAt(v, 3, 15, 76),
      std::string(26, ' ') + "Press Enter to continue." + std::string(26, ' '));
  EXPECT_EQ(v.cursorShape, CursorShape::Hidden);
  EXPECT_TRUE(host.SpeechText().empty());  // the screen reader reads it
  // The x was refused with a click; Enter closed the window.
  ASSERT_FALSE(host.tones.empty());
  // The first tone is the 50 Hz click for x, so the refusal came before the window closed.
  EXPECT_EQ(host.tones.front().hz, 50u);
  EXPECT_EQ(LastKey, 13);
  EXPECT_EQ(kit::Video().cells, before.cells);
}

TEST_F(InstructionsTest, AsdfScreenShowsAllFiveLinesAndEscapeLeaves) {
  // Esc is not in the set passed below, yet it closes the window and is left in LastKey as 27.
  host.Snapshot("shown").Press("Esc");
  ShowLessonInstructions(
      "ASDF.LSN", "Press Enter to continue or Escape to exit.", Chars({13}));
  const VideoState& v = host.SnapshotAt("shown");
  EXPECT_TRUE(ShowsAt(v, 3, 9, " Home keys for the left hand."));
  EXPECT_TRUE(ShowsAt(v, 3, 11,
                      " Put the fingers of your left hand on A, S, D, and F."));
  EXPECT_TRUE(ShowsAt(
      v, 3, 12,
      " Use your thumb to hit the space bar after each word or each set"));
  EXPECT_TRUE(ShowsAt(v, 3, 13, " of letters."));
  // The longer prompt has 42 characters: (76 - 42) / 2 = 17 blanks, so it starts at column 3 + 17
  // = 20.
  EXPECT_TRUE(ShowsAt(v, 20, 15, "Press Enter to continue or Escape to exit."));
  EXPECT_EQ(LastKey, 27);
}

}  // namespace
}  // namespace kq
