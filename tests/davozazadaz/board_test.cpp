// The board and single attempts: how far a word moves for the time it took,
// the ticks an attempt loses, the gauge, the bands per display mode and the
// tones that carry the timing.
#include <gtest/gtest.h>

#include <string>

#include "davozazadaz/board.h"
#include "davozazadaz/game.h"
#include "drills/screen_text.h"
#include "game_support.h"
#include "screen/sound_cues.h"
#include "shell/run_reset.h"
#include "state/presentation.h"

namespace kq {
namespace {

using test::ShowsAt;
using test::TypeIn;

// Board drawing (400 ms of separators) and the first batch (400 ms): the
// engine waits for the first word from here.
constexpr int64_t kFirstWordReady = 800;
const std::string kMarker = "\xCD\xCD\x10 ";

class BoardTest : public test::GameTest {
 protected:
  // The lane row of word n of the first batch.
  static int Row(int n) { return 2 * n; }
  std::string Lane(const VideoState& v, int n) const {
    return test::TextAt(v, 3, Row(n), 74);
  }
  // Where a word stands: the lane's text from the marker on, trailing blanks
  // removed.
  std::string LaneTrimmed(int n) const {
    std::string s = Lane(kit::Video(), n);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
  GameState game;
};

struct AttemptCase {
  int64_t ms;        // from the engine's first wait to the last key
  int movedColumns;  // 70: gone
  int ticksLost;
  int32_t countedMs;  // at least; at most 50 ms more unless capped
  bool capped;
};

TEST_F(BoardTest, AnAttemptMovesTheWordByTheHalfTicksItTook) {
  const AttemptCase cases[] = {
      {2500, 70, 0, 2500, false},    // under 3 s: 8 steps
      {4500, 70, 0, 4500, false},    // 3 to 6 s: 7 steps
      {7500, 60, 1, 7500, false},    // 6 to 9 s: 6 steps, stays
      {13500, 40, 2, 13500, false},  // 12 to 15 s: 4 steps
      {31500, 0, 5, 24000, true},    // 24 s or more: counted as 24 s
  };
  for (const AttemptCase& c : cases) {
    test::TestMachine fresh;
    HeadlessHost& h = fresh.host;
    ResetGame();
    h.Pause(kFirstWordReady);
    TypeIn(h, "asdf", c.ms);
    StartGame(game);
    PlayAttempt(game);
    EXPECT_EQ(game.endKey, kLineCompleted) << c.ms;
    EXPECT_EQ(game.totalChars, 4) << c.ms;
    EXPECT_GE(game.totalMs, c.countedMs) << c.ms;
    EXPECT_LE(game.totalMs, c.capped ? c.countedMs : c.countedMs + 50) << c.ms;
    EXPECT_EQ(TimedTicksLeft, 30 - c.ticksLost) << c.ms;
    if (c.movedColumns == 70) {
      EXPECT_EQ(game.wordIndex, 2) << c.ms;
      EXPECT_EQ(LaneTrimmed(1), "") << c.ms;
      EXPECT_EQ(LaneTrimmed(2), kMarker + "asdf") << c.ms;
      EXPECT_EQ(game.currentWord, "asdf") << c.ms;
    } else {
      EXPECT_EQ(game.wordIndex, 1) << c.ms;
      EXPECT_EQ(LaneTrimmed(1),
                kMarker + std::string(c.movedColumns, ' ') + "asdf")
          << c.ms;
      EXPECT_EQ(LaneTrimmed(2), "    asdf") << c.ms;
    }
  }
}

// Still, the word is drawn only where it stops, after the whistle that
// carries the slide's timing, and only once the next word has been said.
TEST_F(BoardTest, OnAStillScreenAWordJumpsToWhereItStops) {
  for (const bool still : {false, true}) {
    test::TestMachine fresh;
    HeadlessHost& h = fresh.host;
    ResetGame();
    SetPresentation({.speechWordPauseMs = 0, .stillScreens = still});
    h.Pause(kFirstWordReady);
    TypeIn(h, "asdf", 7500);
    h.Snapshot("sliding", 60).Snapshot("said again", 400);
    TypeIn(h, "asdf", 2500);
    StartGame(game);
    PlayAttempt(game);
    std::string sliding = Lane(h.SnapshotAt("sliding"), 1);
    sliding.erase(sliding.find_last_not_of(' ') + 1);
    if (still)
      EXPECT_EQ(sliding, kMarker + "asdf");
    else
      EXPECT_NE(sliding, kMarker + "asdf");
    EXPECT_EQ(game.wordIndex, 1) << still;
    PlayAttempt(game);
    SetPresentation({.speechWordPauseMs = 0});
    EXPECT_EQ(game.wordIndex, 2) << still;
    std::string again = Lane(h.SnapshotAt("said again"), 1);
    again.erase(again.find_last_not_of(' ') + 1);
    EXPECT_EQ(again, kMarker + std::string(60, ' ') + "asdf") << still;
  }
}

// A host that keeps every screen it is shown, with the number of writes
// heard before it.
class FrameRecorder : public HeadlessHost {
 public:
  struct Frame {
    VideoState video;
    size_t heardBefore;
  };
  void Present(const VideoState& video) override {
    HeadlessHost::Present(video);
    frames.push_back({video, heard.size()});
  }
  std::vector<Frame> frames;
};

// On a still screen the word comes first: each time the title, the lanes or
// the marker change, the last thing heard is the word said on the speech
// line, never a typed key or nothing at all; what was typed goes from the
// typing box after the word too, or, for a different word, together with
// the model row; the board's lines come in one piece; and the scales sound
// whole after the word. (Each word said stays on its own for a moment, as
// a screen reader that compares screens needs.)
TEST_F(BoardTest, OnAStillScreenTheWordIsSaidBeforeTheBoardShowsIt) {
  FrameRecorder rec;
  kit::Attach(rec, rec);
  ResetRunState();
  ResetGame();
  SetPresentation({.stillScreens = true});
  rec.Pause(kFirstWordReady);
  for (int n = 1; n <= 3; ++n)
    TypeIn(rec, test::EntryText(AsdfLesson, n), 2500);
  StartGame(game);
  for (int n = 1; n <= 3; ++n) PlayAttempt(game);
  SetPresentation({.speechWordPauseMs = 0});
  ASSERT_EQ(game.wordIndex, 4);

  auto gameText = [](const VideoState& v) {
    std::string s = test::TextAt(v, 33, 1, 14);  // the title
    for (int lane = 1; lane <= 10; ++lane) s += test::TextAt(v, 3, 2 * lane, 74);
    return s;
  };
  const std::string separator = "\xC7" + std::string(75, '\xC4') + "\xB6";
  auto afterWords = [&rec](const FrameRecorder::Frame& f) {
    if (f.heardBefore == 0) return ::testing::AssertionFailure() << "silence";
    const HeardWrite& last = rec.heard[f.heardBefore - 1];
    if (last.speechLine) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "after \"" << last.text << "\"";
  };
  auto model = [](const VideoState& v) { return test::TextAt(v, 34, 22, 13); };
  auto typed = [](const VideoState& v) { return test::TextAt(v, 34, 23, 13); };
  const std::string blank(13, ' ');
  int changes = 0, cleared = 0, withModel = 0;
  std::string before = gameText(rec.frames.front().video);
  std::string typedBefore = blank, modelBefore = blank;
  for (const FrameRecorder::Frame& f : rec.frames) {
    int separators = 0;
    for (int k = 1; k <= 10; ++k)  // the left of each, beside the typing box
      separators += ShowsAt(f.video, 1, 2 * k + 1, separator.substr(0, 32));
    EXPECT_TRUE(separators == 0 || separators == 10) << separators;
    const bool newModel =
        model(f.video) != modelBefore && modelBefore != blank;
    if (newModel) {
      EXPECT_NE(typed(f.video), typedBefore);
    }
    if (typed(f.video) == blank && typedBefore != blank) {
      if (newModel) {
        ++withModel;
      } else {
        ++cleared;
        EXPECT_TRUE(afterWords(f));
      }
    }
    typedBefore = typed(f.video);
    modelBefore = model(f.video);
    const std::string now = gameText(f.video);
    if (now == before) continue;
    before = now;
    ++changes;
    EXPECT_TRUE(afterWords(f));
  }
  EXPECT_EQ(changes, 3);  // the board, then once a word
  EXPECT_EQ(cleared, 1);    // asdf again
  EXPECT_EQ(withModel, 1);  // fdsa
  // As the third word was said: two gone, the third marked.
  EXPECT_TRUE(ShowsAt(kit::Video(), 3, Row(2), std::string(74, ' ')));
  EXPECT_TRUE(ShowsAt(kit::Video(), 3, Row(3), kMarker + "fdsa  "));
  EXPECT_TRUE(ShowsAt(kit::Video(), 3, Row(4), "    fdsa  "));
  EXPECT_TRUE(ShowsAt(kit::Video(), 33, 1, " DAVOZ AZADAZ "));

  std::vector<unsigned> expected;
  for (unsigned k = 1; k <= 10; ++k) expected.push_back(k * 100);
  for (unsigned n = 10; n >= 1; --n) expected.push_back(n * 100);
  std::vector<unsigned> scales;
  for (const ToneRecord& t : rec.tones)
    if (t.lengthMs == 40) scales.push_back(t.hz);
  EXPECT_EQ(scales, expected);
  size_t firstWord = 0;
  while (!rec.heard[firstWord].speechLine) ++firstWord;
  for (const ToneRecord& t : rec.tones)
    if (t.lengthMs == 40) {
      EXPECT_GT(t.heardBefore, firstWord);
    }
}

TEST_F(BoardTest, AWordStandingAtTheEndIsPushedOffByTheNextAttempt) {
  host.Pause(kFirstWordReady);
  TypeIn(host, "asdf", 7500);
  TypeIn(host, "asdf", 20000);  // any time under 24 s moves it at least 10
  StartGame(game);
  PlayAttempt(game);
  EXPECT_TRUE(ShowsAt(kit::Video(), 67, Row(1), "asdf      "));
  // Shown and announced again in a fresh box; its characters count again.
  const size_t heardBefore = host.SpeechText().size();
  PlayAttempt(game);
  EXPECT_NE(host.SpeechText().substr(heardBefore).find("a s d f"),
            std::string::npos);
  EXPECT_EQ(game.totalChars, 8);
  EXPECT_EQ(game.wordIndex, 2);
  EXPECT_EQ(LaneTrimmed(1), "");
  // The slide's whistle rises with the leading blanks, 2 ms a column, and
  // falls silent when the last letter has dropped off column 76.
  const std::vector<unsigned> slide = TonesOf(2);
  ASSERT_EQ(slide.size(), 60u + 9u);
  EXPECT_EQ(slide.front(), 500u);
  EXPECT_EQ(slide[59], 6400u);
  EXPECT_EQ(slide.back(), 7000u);
}

TEST_F(BoardTest, TimeUpCountsTheUnfinishedWordsCharactersButNotItsTime) {
  host.Pause(kFirstWordReady).Type("as", test::kKeyGap);
  StartGame(game);
  TimedTicksLeft = 1;
  PlayAttempt(game);
  EXPECT_EQ(game.endKey, kLineTimeUp);
  EXPECT_EQ(game.totalChars, 2);
  EXPECT_EQ(game.totalMs, 0);
  EXPECT_EQ(TimedTicksLeft, 0);
  EXPECT_EQ(TonesAt(50 * 50 + 100), 1);  // the last gauge step
  EXPECT_EQ(game.wordIndex, 1);
}

TEST_F(BoardTest, OnlyAnAttemptOfAWholeTickLosesATick) {
  // 30 words of 5 s each: the game ends with every word gone.
  host.Pause(kFirstWordReady);
  for (int n = 1; n <= kGameWords; ++n)
    TypeIn(host, test::EntryText(AsdfLesson, n), 5000);
  StartGame(game);
  while (game.wordIndex <= kGameWords && game.endKey != kLineTimeUp)
    PlayAttempt(game);
  EXPECT_EQ(game.endKey, kLineCompleted);
  EXPECT_EQ(game.wordIndex, 31);
  EXPECT_EQ(TimedTicksLeft, 30);
}

TEST_F(BoardTest, TheGaugeShowsTheTicksLeftAndEmptiesFromTheTop) {
  struct GaugeCase {
    bool gauge;
    const char* row11;  // columns 79-80 after one tick is lost
  };
  for (const GaugeCase c :
       {GaugeCase{true, "\xDC\xDC"}, GaugeCase{false, "  "}}) {
    test::TestMachine fresh;
    ResetGame();
    StudentSettings.TimeGauge = c.gauge;
    fresh.host.Snapshot("board", 500).Pause(kFirstWordReady - 500);
    TypeIn(fresh.host, "asdf", 7500);
    StartGame(game);
    PlayAttempt(game);
    const VideoState& board = fresh.host.SnapshotAt("board");
    for (int row = 1; row <= 25; ++row) {
      std::string expected = "  ";
      if (c.gauge && row >= 11) expected = row == 25 ? "\x01\x02" : "\xDB\xDB";
      EXPECT_TRUE(ShowsAt(board, 79, row, expected)) << c.gauge;
      if (c.gauge && row >= 11) {
        EXPECT_EQ(board.At(80, row).attr, ColorScheme.GaugeAttr);
      }
    }
    EXPECT_TRUE(ShowsAt(kit::Video(), 79, 11, c.row11)) << c.gauge;
    EXPECT_EQ(TimedTicksLeft, 29) << c.gauge;  // ticks count either way
    int gaugeTones = 0;
    for (const ToneRecord& t : fresh.host.tones)
      gaugeTones += t.hz == 21 * 21 + 100 && t.lengthMs == 20;
    EXPECT_EQ(gaugeTones, c.gauge ? 1 : 0);
  }
}

TEST_F(BoardTest, AGaugeDrawnForAnOddNumberOfTicksStartsWithAHalfRow) {
  TimedTicksLeft = 29;
  DrawDavozAzadazBoard();
  EXPECT_TRUE(ShowsAt(kit::Video(), 79, 10, "  "));
  EXPECT_TRUE(ShowsAt(kit::Video(), 79, 11, "\xDC\xDC"));
  EXPECT_TRUE(ShowsAt(kit::Video(), 79, 12, "\xDB\xDB"));
  EXPECT_TRUE(ShowsAt(kit::Video(), 79, 25, "\x01\x02"));
}

TEST_F(BoardTest, TheBoardsLayoutAndScales) {
  StartGame(game);
  ShowWordBatch(1);
  const VideoState& v = kit::Video();
  EXPECT_TRUE(ShowsAt(v, 1, 1, "\xC9\xCD"));
  EXPECT_TRUE(ShowsAt(v, 33, 1, " DAVOZ AZADAZ "));
  EXPECT_EQ(v.At(33, 1).attr, ColorScheme.StatusAttr);
  EXPECT_TRUE(ShowsAt(v, 76, 25, "\xCD\xBC"));
  for (int k = 1; k <= 10; ++k) {
    EXPECT_TRUE(
        ShowsAt(v, 1, 2 * k + 1, "\xC7" + std::string(75, '\xC4') + "\xB6"));
    EXPECT_TRUE(
        ShowsAt(v, 7, Row(k),
                (test::EntryText(AsdfLesson, k) + "      ").substr(0, 10)));
  }
  EXPECT_TRUE(ShowsAt(v, 1, 22, "\xBA" + std::string(75, ' ') + "\xBA"));
  EXPECT_TRUE(ShowsAt(v, 3, Row(1), kMarker + "asdf"));
  std::vector<unsigned> expected;
  for (unsigned k = 1; k <= 10; ++k) expected.push_back(k * 100);
  for (unsigned n = 10; n >= 1; --n) expected.push_back(n * 100);
  EXPECT_EQ(TonesOf(40), expected);
}

TEST_F(BoardTest, BandsOnlyInColourAndTheMarkerCellsInEveryMode) {
  for (const uint8_t mode : {kColourMode, kMonochromeMode, kLcdMode}) {
    test::TestMachine fresh;
    ResetGame();
    test::UseDisplayMode(mode);
    const uint8_t plain = kit::Video().At(40, 2).attr;
    DrawDavozAzadazBoard();
    const VideoState& v = kit::Video();
    const bool colour = mode == kColourMode;
    for (int row = 2; row <= 20; ++row) {
      for (int col = 2; col <= 6; ++col)
        EXPECT_EQ(v.At(col, row).attr,
                  row % 2 == 0 ? ColorScheme.EmphasisAttr : plain)
            << int{mode} << " " << col << "," << row;
      for (int col = 7; col <= 76; ++col) {
        const uint8_t band = ((col - 7) / 10) % 2 == 0 ? 0x0E : 0x1E;
        EXPECT_EQ(v.At(col, row).attr, colour ? band : plain)
            << int{mode} << " " << col << "," << row;
      }
    }
    EXPECT_EQ(v.At(7, 21).attr, plain) << int{mode};
  }
}

TEST_F(BoardTest, WithTheCuesOffTheBoardKeepsItsTiming) {
  int64_t finished[2] = {0, 0};
  for (const bool cues : {true, false}) {
    test::TestMachine fresh;
    ResetGame();
    SoundCuesOn = cues;
    fresh.host.Pause(kFirstWordReady);
    TypeIn(fresh.host, "asdf", 2500);
    StartGame(game);
    PlayAttempt(game);
    finished[cues ? 0 : 1] = fresh.host.NowMs();
    EXPECT_EQ(game.wordIndex, 2) << cues;
    if (!cues) {
      EXPECT_TRUE(fresh.host.tones.empty());
    }
  }
  EXPECT_EQ(finished[0], finished[1]);
  // 2.5 s of typing after the board, then 69 columns of 2 ms (the 70th,
  // blank, has no tone).
  EXPECT_GE(finished[0], kFirstWordReady + 2500 + 69 * 2);
}

}  // namespace
}  // namespace kq
