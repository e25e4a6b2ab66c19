// The high-five table, the congratulations and the time-up screen.
#include <gtest/gtest.h>

#include <string>

#include "davozazadaz/game_screens.h"
#include "drills/screen_text.h"
#include "game_support.h"
#include "kit/windows.h"
#include "screen/sound_cues.h"
#include "shell/run_reset.h"
#include "state/presentation.h"

namespace kq {
namespace {

using test::ShowsAt;

// Corners of the window's frame, inclusive and counted from 1. LitCells scans this same rectangle
// for the high-five table and for the time-up window.
constexpr int kLeft = 7, kTop = 6, kRight = 72, kBottom = 20;

// Frame cells of the table's window lit in one of the six solid colours.
int LitCells(const VideoState& v) {
  int lit = 0;
  // A multiple of 17 has two equal hex digits, so text and background share one colour and the
  // cell looks solid. 0x33 is 51, or 3 * 17, and passes; 0x1E is not a multiple and fails. The
  // limits keep colours 2 to 7.
  auto solid = [](uint8_t a) { return a % 17 == 0 && a >= 0x22 && a <= 0x77; };
  for (int row = kTop; row <= kBottom; ++row)
    for (int col = kLeft; col <= kRight; ++col) {
      // Two columns on either side and the whole bottom row count. Of the top row only the corner
      // cells do, which keeps the title out. That makes 15 * 4 + 62 = 122 cells at the most.
      const bool edge = col <= kLeft + 1 || col >= kRight - 1 || row == kBottom;
      if (edge && solid(v.At(col, row).attr)) ++lit;
    }
  return lit;
}

class ScreensTest : public test::GameTest {
 protected:
  // The words said, without the line ends of a full speech line.
  std::string Spoken() const {
    std::string s = host.SpeechText();
    // Both characters go and no space replaces them, so the words match only if the break falls
    // beside a space that was itself spoken. The search starts again from the front after each
    // erasure.
    for (size_t at; (at = s.find("\r\n")) != std::string::npos;) s.erase(at, 2);
    return s;
  }
};

TEST_F(ScreensTest, HighFiveRowsAreSixtyTwoCharactersForEveryName) {
  struct NameCase {
    std::string name;
    int dots;
  };
  // The dots fill up what the name leaves: 46 less its length, so 7 letters give 39 dots and 27
  // letters give 19. With two leading blanks, one blank after the name and 13 characters of lesson
  // and score, both rows come to 62.
  const NameCase cases[] = {{"STUDENT", 39},
                            {"ABCDEFGHIJKLMNOPQRSTUVWXYZA", 19}};
  const char* rows[] = {" ASDF     100", " NUMBERS   90", " B&P       80",
                        " Z&COMMA   70", " QUOTES    60"};
  for (const NameCase& c : cases) {
    test::TestMachine fresh;
    ResetGame();
    // Must follow ResetGame, which sets the name to ANN.
    StudentName = c.name;
    // The whole script is queued first, because ShowHighFive returns only once a key has ended it.
    // The picture is due before the x.
    fresh.host.Snapshot("table", 200).Press("x").Press("Enter");
    ShowHighFive();
    EXPECT_EQ(LastKey, 13);
    const VideoState& v = fresh.host.SnapshotAt("table");
    EXPECT_TRUE(ShowsAt(v, 7, 6, "\xD5"));
    EXPECT_TRUE(ShowsAt(v, 29, 6, "DAVOZ AZADAZ HIGH FIVE"));
    for (int i = 0; i < 5; ++i) {
      const std::string row =
          "  " + c.name + " " + std::string(c.dots, '.') + rows[i];
      ASSERT_EQ(row.size(), 62u);
      // The rows stand on every second line, 8 to 16. With its two blanks a row is 64 characters
      // and fills columns 8 to 71, right up to the frame at 72.
      EXPECT_TRUE(ShowsAt(v, 8, 8 + 2 * i, row + "  ")) << c.name;
    }
    EXPECT_TRUE(ShowsAt(
        v, 8, 18, "          Press Enter to continue or Escape to exit."));
    // The x was dropped without a click; the window is gone.
    EXPECT_TRUE(fresh.host.tones.empty());
    EXPECT_EQ(kit::WindowCount(), 0);
    EXPECT_TRUE(ShowsAt(kit::Video(), 7, 6, " "));
    EXPECT_EQ(fresh.host.SpeechText(), "Davoz Azadaz High Five ");
  }
}

TEST_F(ScreensTest, EscapeOrEnterEndsTheTableAndTogglesDoNot) {
  for (const char* key : {"Esc", "Enter"}) {
    test::TestMachine fresh;
    ResetGame();
    // Each delay counts from the step before, so the two pictures are about half a second apart
    // with no key between them. A change in the lights can then come only from time passing.
    fresh.host.Press("Ctrl+S", 200)
        .Snapshot("early", 20)
        .Snapshot("later", 500)
        .Press(key);
    ShowHighFive();
    EXPECT_EQ(LastKey, std::string(key) == "Esc" ? 27 : 13);
    // One Ctrl+S per pass must leave the cues off. This needs the fresh machine: a setting carried
    // over from the first pass would be switched back on in the second.
    EXPECT_FALSE(SoundCuesOn);
    // The lights went on after Ctrl-S.
    EXPECT_GT(LitCells(fresh.host.SnapshotAt("later")),
              LitCells(fresh.host.SnapshotAt("early")));
  }
}

// The title is said once the window shows it in its header; on a still
// screen it is said first, so that a screen reader does not take the header
// for the title and then hear the title again.
TEST_F(ScreensTest, OnAStillScreenTheHighFiveTitleIsSaidBeforeItsWindowIsDrawn) {
  // Whether the header stood on the screen as the first word was said.
  struct HeaderWatch : HeadlessHost {
    void Heard(const VideoState& v, int col, int row, std::string_view text,
               bool speechLine) override {
      if (speechLine && !said) {
        said = true;
        headerShown = ShowsAt(v, 29, kTop, "DAVOZ AZADAZ HIGH FIVE");
      }
      HeadlessHost::Heard(v, col, row, text, speechLine);
    }
    bool said = false, headerShown = false;
  };
  for (const bool still : {false, true}) {
    HeaderWatch watch;
    kit::Attach(watch, watch);
    ResetRunState();
    ResetGame();
    SetPresentation({.speechWordPauseMs = 0, .stillScreens = still});
    watch.Snapshot("table", 200).Press("Enter");
    ShowHighFive();
    SetPresentation({.speechWordPauseMs = 0});
    ASSERT_TRUE(watch.said);
    EXPECT_EQ(watch.headerShown, !still);
    EXPECT_EQ(watch.SpeechText(), "Davoz Azadaz High Five ");
    EXPECT_TRUE(ShowsAt(watch.SnapshotAt("table"), 29, kTop,
                        "DAVOZ AZADAZ HIGH FIVE"));
  }
}

TEST_F(ScreensTest, LightsTwinkleOnlyInColourAndNotOnAStillScreen) {
  for (const uint8_t mode : {kColourMode, kMonochromeMode, kLcdMode}) {
    for (const bool timeUp : {false, true}) {
      for (const bool still : {false, true}) {
        test::TestMachine fresh;
        ResetGame();
        test::UseDisplayMode(mode);
        SetPresentation({.speechWordPauseMs = 0, .stillScreens = still});
        fresh.host.Snapshot("lit", 1000).Press("Enter");
        if (timeUp)
          ShowTimeUp();
        else
          ShowHighFive();
        SetPresentation({.speechWordPauseMs = 0});
        EXPECT_EQ(LastKey, 13);
        const int lit = LitCells(fresh.host.SnapshotAt("lit"));
        if (mode == kColourMode && !still)
          EXPECT_GT(lit, 20) << timeUp;
        else
          EXPECT_EQ(lit, 0) << int{mode} << " " << timeUp << " " << still;
      }
    }
  }
}

TEST_F(ScreensTest, TimeUpSaysAndShowsItsLinesAndClearsTheScreenAfter) {
  StudentName = "ANN";
  host.Snapshot("shown", 300).Press("x", 100).Press("Esc", 100);
  ShowTimeUp();
  EXPECT_EQ(LastKey, 27);
  const VideoState& v = host.SnapshotAt("shown");
  EXPECT_TRUE(ShowsAt(v, 34, 6, "DAVOZ AZADAZ"));
  const std::string sorry = " Sorry ANN! Your time is up.";
  // The line is centred from its length: 28 characters give (80 - 28) / 2 = 26, the column whose
  // colour is checked next.
  EXPECT_TRUE(ShowsAt(v, (80 - static_cast<int>(sorry.size())) / 2, 10, sorry));
  EXPECT_EQ(v.At(26, 10).attr, ColorScheme.StatusAttr);
  EXPECT_TRUE(ShowsAt(
      v, 12, 12, " Press Enter to play this game again or Escape to exit. "));
  // The exclamation mark and full stops of the screen text are not spoken.
  EXPECT_EQ(Spoken(),
            "Sorry ANN Your time is up Press Enter to play this game again or "
            "Escape to exit ");
  EXPECT_EQ(TonesAt(50), 1);  // the x is answered with a click
  EXPECT_EQ(kit::WindowCount(), 0);
  const kit::TextArea area = kit::CurrentTextArea();
  // Both ends belong to the area, hence the + 1. The full 80 by 25 screen must be writable again
  // after the window has gone.
  EXPECT_EQ(area.x2 - area.x1 + 1, 80);
  EXPECT_EQ(area.y2 - area.y1 + 1, 25);
  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(HeadlessHost::RowText(kit::Video(), row), std::string(80, ' '));
}

TEST_F(ScreensTest, CongratulationsStrikeAKeyAPassAndHearTheKeyAtItsEnd) {
  StudentName = "ABCDEFGHIJKLMNOPQRST";  // 20 characters
  // Enter comes early in the first pass, which still runs to its end.
  host.Press("Enter", 100);
  ShowCongratulations();
  EXPECT_EQ(LastKey, 13);
  // One pass: eight flashes of 80 ms and the 300 ms pause.
  EXPECT_GE(host.NowMs(), 8 * 80 + 300);
  // Two passes would take 1880 ms. Staying below that, with at least 940 ms gone, shows that the
  // early Enter neither cut the first pass short nor let a second one run through.
  EXPECT_LT(host.NowMs(), 2 * (8 * 80 + 300));
  ASSERT_EQ(host.tones.size(), 3u);
  const unsigned note = host.tones.front().hz;
  bool known = false;
  // The test does not fix which key is struck, so any piano note will do, provided all three tones
  // share it.
  for (int n : kPianoNotes) known = known || static_cast<unsigned>(n) == note;
  EXPECT_TRUE(known) << note;
  for (const ToneRecord& t : host.tones) EXPECT_EQ(t.hz, note);
  EXPECT_EQ(
      Spoken(),
      "Congratulations ABCDEFGHIJKLMNOPQRST Press Enter to play this game "
      "again or Escape to exit ");
  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(HeadlessHost::RowText(kit::Video(), row), std::string(80, ' '));
}

TEST_F(ScreensTest, CongratulationsDrawSevenKeysAndTheBannerInTheStruckColour) {
  StudentName = "ABCDEFGHIJKLMNOPQRST";
  // In the pause at the end of the first pass (the strike takes 640 ms).
  host.Snapshot("pass", 800).Press("Esc", 100);
  ShowCongratulations();
  EXPECT_EQ(LastKey, 27);
  const VideoState& v = host.SnapshotAt("pass");
  // The banner's background tells which key was struck last.
  const int struck = (v.At(3, 2).attr >> 4) & 7;
  // Stops here on 0, which names no key and would make the index struck - 1 negative at the end.
  ASSERT_GE(struck, 1);
  for (int key = 1; key <= 7; ++key) {
    // Keys are nine columns wide with one column between them: key 1 covers 3 to 11, key 7 covers
    // 63 to 71.
    const int left = 10 * key - 7, right = 10 * key + 1;
    for (int col = left; col <= right; ++col) {
      EXPECT_EQ(v.At(col, 23).attr >> 4, 0) << key;
      // Light grey keys; the struck one stays black until the next pass.
      for (int row = 14; row <= 22; ++row)
        EXPECT_EQ((v.At(col, row).attr >> 4) & 7, key == struck ? 0 : 7)
            << key << " " << row;
    }
  }
  const std::string line = " Congratulations ABCDEFGHIJKLMNOPQRST! ";
  ASSERT_EQ(line.size(), 39u);
  EXPECT_TRUE(ShowsAt(v, 20, 5, line));
  EXPECT_EQ(v.At(20, 5).attr, ColorScheme.StatusAttr);
  EXPECT_TRUE(ShowsAt(
      v, 12, 7, " Press Enter to play this game again or Escape to exit. "));
  // Other cells of the banner must have the same background. There is no mask here, so the top bit
  // has to be clear as well.
  EXPECT_EQ(v.At(3, 12).attr >> 4, struck);
  EXPECT_EQ(v.At(75, 2).attr >> 4, struck);
  // The key was struck with its own note.
  EXPECT_EQ(host.tones.front().hz,
            static_cast<unsigned>(kPianoNotes[struck - 1]));
}

}  // namespace
}  // namespace kq
