// Davoz Azadaz as the menu runs it: the high-five table, the chooser, whole
// games to either end, another game with the same list, and Escape at
// every level.
#include "davozazadaz/davoz_azadaz.h"

#include <gtest/gtest.h>

#include <string>

#include "davozazadaz/board.h"
#include "drills/screen_text.h"
#include "game_support.h"
#include "kit/windows.h"
#include "typing/scoring.h"

namespace kq {
namespace {

using test::ShowsAt;
using test::TypeIn;

constexpr int64_t kShown = 300;
// From Enter in the chooser: the board's separators and the first batch.
constexpr int64_t kBoardReady = 800;

class DavozAzadazTest : public test::GameTest {
 protected:
  // Enter at the high-five table and on ASDF in the chooser.
  void ToBoard() {
    host.Snapshot("high five", kShown).Press("Enter");
    host.Snapshot("chooser", kShown).Press("Enter");
  }
  static bool ScreenHas(const VideoState& v, std::string_view text) {
    for (int row = 1; row <= kScreenRows; ++row)
      if (HeadlessHost::RowText(v, row).find(text) != std::string::npos)
        return true;
    return false;
  }
  bool EverShown(std::string_view text) const {
    for (const HeardWrite& w : host.heard)
      if (w.text.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(DavozAzadazTest, ThirtyQuickWordsEndInTheScoreAndTheCongratulations) {
  constexpr int64_t kPerWord = 2000;
  ToBoard();
  host.Pause(kBoardReady);
  int chars = 0;
  for (int n = 1; n <= kGameWords; ++n) {
    const std::string text = test::EntryText(AsdfLesson, n);
    chars += static_cast<int>(text.size());
    // Word 11 is looked at after its batch is shown (the slide and the
    // batch take under 700 ms); its keys keep to the same 2 s.
    const int64_t lookMs = n == 11 ? 700 : 0;
    if (lookMs > 0) host.Snapshot("word 11", lookMs);
    TypeIn(host, text, kPerWord - lookMs);
  }
  host.Snapshot("score", 500).Press("Enter");
  host.Snapshot("congratulations", 800).Press("Esc");
  host.Snapshot("chooser again", 1500).Press("Esc");
  PlayDavozAzadaz();
  EXPECT_EQ(LastKey, 27);
  EXPECT_EQ(kit::WindowCount(), 0);

  EXPECT_TRUE(
      ScreenHas(host.SnapshotAt("high five"), "DAVOZ AZADAZ HIGH FIVE"));
  EXPECT_TRUE(ScreenHas(host.SnapshotAt("chooser"),
                        "Use arrow keys to choose and Enter to begin a Davoz "
                        "Azadaz drill,"));
  EXPECT_TRUE(ScreenHas(host.SnapshotAt("chooser"), "ASDF     : Home keys"));

  // Words 11 to 20 in the lanes, word 11 marked.
  const VideoState& refill = host.SnapshotAt("word 11");
  for (int n = 11; n <= 20; ++n)
    EXPECT_TRUE(
        ShowsAt(refill, 7, 2 * (n - 10), test::EntryText(AsdfLesson, n)))
        << n;
  EXPECT_TRUE(
      ShowsAt(refill, 3, 2, "\xCD\xCD\x10 " + test::EntryText(AsdfLesson, 11)));

  // The separators rise; each batch falls, in its own octave of hundreds.
  std::vector<unsigned> scales;
  for (unsigned k = 1; k <= 10; ++k) scales.push_back(k * 100);
  for (unsigned first : {1u, 11u, 21u})
    for (unsigned n = first + 9; n >= first; --n) scales.push_back(n * 100);
  EXPECT_EQ(TonesOf(40), scales);

  // Each attempt took at most its 2 s, less the slide before it (under
  // 200 ms) and at words 11 and 21 the batch (400 ms).
  const uint16_t slowest =
      WordsPerMinute(static_cast<uint16_t>(chars), kGameWords * kPerWord);
  const uint16_t fastest = WordsPerMinute(
      static_cast<uint16_t>(chars), kGameWords * (kPerWord - 200) - 2 * 400);
  const VideoState& score = host.SnapshotAt("score");
  bool found = false;
  for (int wpm = slowest; wpm <= fastest; ++wpm)
    found = found || ScreenHas(score, "Your Davoz Azadaz score is " +
                                          std::to_string(wpm) + " WPM.");
  EXPECT_TRUE(found) << slowest << "-" << fastest;
  EXPECT_TRUE(ScreenHas(score, "Press Enter to continue."));
  EXPECT_EQ(TimedTicksLeft, 30);

  EXPECT_TRUE(
      ScreenHas(host.SnapshotAt("congratulations"), " Congratulations ANN! "));
  EXPECT_TRUE(
      ScreenHas(host.SnapshotAt("chooser again"), "or Escape to exit."));
  EXPECT_NE(host.SpeechText().find("Congratulations ANN Press Enter"),
            std::string::npos);
}

TEST_F(DavozAzadazTest, AGameLeftAloneRunsOutOfTimeAndEnterPlaysAgain) {
  ToBoard();
  // 30 ticks of 6 s, the gauge's tones and the time-up signal.
  host.Snapshot("score", kBoardReady + 30 * 6000 + 2500).Press("Esc");
  host.Snapshot("time up", kShown).Press("Enter");
  host.Snapshot("again", kBoardReady + 200).Press("Esc");  // while typing
  host.Snapshot("chooser", kShown).Press("Esc");
  PlayDavozAzadaz();
  EXPECT_EQ(LastKey, 27);

  const VideoState& score = host.SnapshotAt("score");
  EXPECT_TRUE(ScreenHas(score, "Your Davoz Azadaz score is 0 WPM."));
  for (int row = 11; row <= 24; ++row)
    EXPECT_TRUE(ShowsAt(score, 79, row, "  ")) << row;
  // Every tick stepped the gauge with its rising tone.
  std::vector<unsigned> gauge;
  for (unsigned n = 21; n <= 50; ++n) gauge.push_back(n * n + 100);
  EXPECT_EQ(TonesOf(20), gauge);
  EXPECT_EQ(TonesAt(40), 1);  // the long low tone of the time-up signal

  // Escape at the score box still leads to the time-up screen.
  EXPECT_TRUE(
      ScreenHas(host.SnapshotAt("time up"), " Sorry ANN! Your time is up."));
  // Enter there: a fresh game on the same list, gauge full.
  const VideoState& again = host.SnapshotAt("again");
  EXPECT_TRUE(ShowsAt(again, 3, 2, "\xCD\xCD\x10 asdf"));
  EXPECT_TRUE(ShowsAt(again, 79, 11, "\xDB\xDB"));
  // Escape while typing: no score box, straight back to the chooser.
  EXPECT_TRUE(ScreenHas(host.SnapshotAt("chooser"), "Davoz Azadaz drill,"));
  int scoreBoxes = 0;
  for (const HeardWrite& w : host.heard)
    scoreBoxes += w.text.find("Your Davoz Azadaz score") != std::string::npos;
  EXPECT_EQ(scoreBoxes, 1);
}

TEST_F(DavozAzadazTest, EscapeAndAltXLeaveFromTheTableAndTheChooser) {
  struct LeaveCase {
    const char* keys[2];
    uint8_t lastKey;
    bool chooserShown;
  };
  const LeaveCase cases[] = {{{"Esc", nullptr}, 27, false},
                             {{"Enter", "Esc"}, 27, true},
                             {{"Enter", "Alt+X"}, 173, true}};
  for (const LeaveCase& c : cases) {
    test::TestMachine fresh;
    ResetGame();
    for (const char* key : c.keys)
      if (key) fresh.host.Press(key, kShown);
    PlayDavozAzadaz();
    EXPECT_EQ(LastKey, c.lastKey) << c.keys[0];
    bool chooser = false;
    for (const HeardWrite& w : fresh.host.heard)
      chooser =
          chooser || w.text.find("Davoz Azadaz drill") != std::string::npos;
    EXPECT_EQ(chooser, c.chooserShown) << c.keys[0];
    EXPECT_EQ(kit::WindowCount(), 0);
  }
}

TEST_F(DavozAzadazTest, EnterAfterTheCongratulationsPlaysTheSameListAgain) {
  host.Snapshot("high five", kShown).Press("Enter");
  host.Press("Down", kShown).Press("Enter");  // Z&COMMA
  host.Pause(kBoardReady);
  for (int n = 1; n <= kGameWords; ++n)
    TypeIn(host, test::EntryText(ZCommaLesson, n), 1500);
  host.Press("Enter", 500);  // the score box
  host.Press("Enter", 800);  // the congratulations
  host.Snapshot("again", 2000).Press("Esc").Press("Esc", kShown);
  PlayDavozAzadaz();
  const VideoState& again = host.SnapshotAt("again");
  EXPECT_TRUE(ShowsAt(again, 3, 2, "\xCD\xCD\x10 asdfg"));
  EXPECT_TRUE(ShowsAt(again, 7, 4, "hjkl;"));
  EXPECT_TRUE(ShowsAt(again, 79, 11, "\xDB\xDB"));
  EXPECT_EQ(LastKey, 27);
}

}  // namespace
}  // namespace kq
