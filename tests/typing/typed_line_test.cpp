#include "typing/typed_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/crt.h"
#include "screen/keyboard_utils.h"
#include "screen/sound_cues.h"
#include "screen/speech_line.h"
#include "screen/windows_boxes.h"
#include "state/student.h"
#include "support/test_machine.h"
#include "typing/key_stats.h"

namespace kq {
namespace {

// The drill practice window: columns 5-75, model row 11, typing row 12.
constexpr int kLeft = 5, kModelRow = 11, kTypingRow = 12;

class TypeLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTypingEngine();
    ResetKeyStats();
    StudentSettings = kDefaultStudentSettings;
    // Announcements take no time unless a test says.
    SetPresentation({.speechWordPauseMs = 0});
    OpenPlainWindow(kLeft, kModelRow, 75, kTypingRow, 0x1F);
    ReadingWidth = WindowWidth();
    LineSkipAllowed = true;
  }

  uint8_t Run(std::string_view line) { return TypeLine(line, tally); }

  // Everything heard, in order: speech-line words as they are, other
  // ordinary output (the echo of typed keys) in brackets.
  std::string Transcript() const {
    std::string s;
    for (const HeardWrite& w : host.heard)
      s += w.speechLine ? w.text : "[" + w.text + "]";
    return s;
  }
  int TonesAt(unsigned hz) const {
    int n = 0;
    for (const ToneRecord& t : host.tones) n += t.hz == hz;
    return n;
  }
  bool SweepPlayed() const { return TonesAt(1000) == 1 && TonesAt(500) == 1; }
  std::string ModelRowText(int len) const {
    return test::TextAt(kit::Video(), kLeft, kModelRow, len);
  }
  std::string TypingRowText(int len) const {
    return test::TextAt(kit::Video(), kLeft, kTypingRow, len);
  }

  test::TestMachine machine;
  HeadlessHost& host = machine.host;
  TypingTally tally;
};

TEST_F(TypeLineTest, OpeningAnnouncementFollowsTheCodeLetters) {
  struct Case {
    const char* line;
    const char* shown;
    const char* said;
  };
  const Case cases[] = {
      // Letters, EachWord: the first word spelled, its space named.
      {"LSasdf asdf asdf asdf asdf asdf asdf",
       "asdf asdf asdf asdf asdf asdf asdf", "a s d f space "},
      // Letters, WholeLine: the whole line spelled, spaces named.
      {"LAas df", "as df", "a s space d f "},
      // Words, WholeLine: words, marks named, spaces not.
      {"WAPlease pass a bun, meat, and tea.",
       "Please pass a bun, meat, and tea.",
       "CAP Please pass a bun comma meat comma and tea dot "},
      // Words, EachWord: the first word as a word, its space named.
      {"WSPlease pass", "Please pass", "CAP Please space "},
      // Code letters in any case; blanks around and inside collapse.
      {"  ws  sad   dad ", "sad dad ", "sad space "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    host.heard.clear();
    kit::ClrScr();
    host.Press("Esc");
    EXPECT_EQ(Run(c.line), kLineEscaped);
    EXPECT_EQ(ModelRowText(static_cast<int>(std::string(c.shown).size())),
              c.shown);
    EXPECT_EQ(Transcript(), c.said);
  }
}

TEST_F(TypeLineTest, UnusableLinesAreNeitherShownNorSaid) {
  for (const char* line : {"XSasdf", "LXasdf", "SLasdf", "LS", "  LS   ", ""}) {
    SCOPED_TRACE(line);
    tally = {7, 8, 1234};
    EXPECT_EQ(Run(line), kLineRefused);
    EXPECT_EQ(tally.correctChars, 0);
    EXPECT_EQ(tally.errorKeys, 0);
    EXPECT_EQ(tally.elapsedMs, 1234);  // left as it was
  }
  EXPECT_TRUE(host.heard.empty());
  EXPECT_EQ(ModelRowText(10), std::string(10, ' '));
}

TEST_F(TypeLineTest, EachWordLineAnnouncesEveryWordAndCompletes) {
  host.Type("sad dad");
  EXPECT_EQ(Run("WSsad dad"), kLineCompleted);
  EXPECT_EQ(Transcript(), "sad space [s][a][d][ ]dad [d][a][d]");
  EXPECT_EQ(tally.correctChars, 7);
  EXPECT_EQ(tally.errorKeys, 0);
  // From the first key (t=100, after its 1 ms tick) to the last (t=700).
  EXPECT_EQ(tally.elapsedMs, 600);
  EXPECT_TRUE(SweepPlayed());
  EXPECT_EQ(TonesAt(2000), 0);
  EXPECT_EQ(TypingRowText(8), "sad dad ");
  EXPECT_EQ(kit::WhereX(), 8);  // after the last character typed
  EXPECT_EQ(kit::WhereY(), 2);
}

TEST_F(TypeLineTest, WholeLineIsAnnouncedAgainOnlyAfterHelp) {
  // Typed cleanly: nothing after the opening.
  host.Type("as df gh");
  EXPECT_EQ(Run("WAas df gh"), kLineCompleted);
  EXPECT_EQ(Transcript(), "as df gh [a][s][ ][d][f][ ][g][h]");

  // A wrong key in the first word: the rest of the word is spelled at once,
  // and the rest of the line is said at the start of the next word only.
  host.heard.clear();
  kit::ClrScr();
  host.Pause(1000).Type("axs df gh");  // after the first line's sweep
  EXPECT_EQ(Run("WAas df gh"), kLineCompleted);
  EXPECT_EQ(Transcript(), "as df gh [a]s space [s][ ]df gh [d][f][ ][g][h]");
  EXPECT_EQ(tally.correctChars, 8);
  EXPECT_EQ(tally.errorKeys, 1);
  EXPECT_EQ(TonesAt(2000), 1);
}

TEST_F(TypeLineTest, TabSpellsTheWordAndShiftTabReadsTheRestOfTheLine) {
  host.Type("s").Press("Tab").Press("Shift+Tab").Press("Up").Type("ad dad");
  EXPECT_EQ(Run("WAsad dad"), kLineCompleted);
  EXPECT_EQ(Transcript(),
            "sad dad "       // opening
            "[s]a d space "  // Tab: the current word, spelled
            "ad dad "        // Shift-Tab: the rest of the line, as words
            "[a][d][ ]dad "  // help was needed: the rest again
            "[d][a][d]");
  // Help keys and refused extended keys are not typing errors; only the
  // extended key that is not Shift-Tab beeps.
  EXPECT_EQ(tally.errorKeys, 0);
  EXPECT_EQ(tally.correctChars, 7);
  EXPECT_EQ(TonesAt(2000), 1);
}

TEST_F(TypeLineTest, HelpAndToggleKeysDoNotStartTheClock) {
  host.Press("Tab").Press("Ctrl+S").Pause(5000).Type("as");
  EXPECT_EQ(Run("LSas"), kLineCompleted);
  EXPECT_FALSE(SoundCuesOn);
  EXPECT_EQ(tally.elapsedMs, 100);  // from the a to the s
  EXPECT_EQ(tally.correctChars, 2);
}

TEST_F(TypeLineTest, WrongKeyOnASpaceSaysOnlyTheSpace) {
  host.Type("asx df");
  EXPECT_EQ(Run("LSas df"), kLineCompleted);
  EXPECT_EQ(Transcript(), "a s space [a][s]space [ ]d f [d][f]");
  EXPECT_EQ(tally.errorKeys, 1);
  EXPECT_EQ(tally.correctChars, 5);
  EXPECT_EQ(TypingRowText(6), "as df ");  // the wrong key was never written
}

TEST_F(TypeLineTest, CtrlNSkipsOnlyWhenAllowed) {
  host.Type("as").Press("Ctrl+N");
  EXPECT_EQ(Run("LSasdf asdf"), kLineSkipped);
  EXPECT_EQ(tally.correctChars, 0);
  EXPECT_EQ(tally.errorKeys, 0);
  EXPECT_EQ(tally.elapsedMs, 0);
  EXPECT_TRUE(SweepPlayed());

  host.tones.clear();
  kit::ClrScr();
  LineSkipAllowed = false;
  host.Type("as").Press("Ctrl+N").Type("df asdf");
  EXPECT_EQ(Run("LSasdf asdf"), kLineCompleted);
  EXPECT_EQ(tally.correctChars, 9);
  EXPECT_EQ(tally.errorKeys, 0);
}

TEST_F(TypeLineTest, EscapeAsFirstKeyEndsWithNothingCounted) {
  host.Press("Esc");
  EXPECT_EQ(Run("LSasdf"), kLineEscaped);
  EXPECT_EQ(tally.correctChars, 0);
  EXPECT_EQ(tally.errorKeys, 0);
  EXPECT_EQ(tally.elapsedMs, 0);
  EXPECT_FALSE(SweepPlayed());
  EXPECT_EQ(LastDrillStats, KeyStatsTable{});
}

TEST_F(TypeLineTest, IdlePromptSpellsTheWordEveryTenSeconds) {
  host.Pause(20500).Type("asdf");
  EXPECT_EQ(Run("WSasdf"), kLineCompleted);
  EXPECT_EQ(Transcript(), "asdf a s d f a s d f [a][s][d][f]");
  // The prompts come at 10 s and 20 s of silence, not before.
  std::vector<int64_t> promptTimes;
  for (const HeardWrite& w : host.heard)
    if (w.speechLine && w.text == "a ") promptTimes.push_back(w.timeMs);
  EXPECT_EQ(promptTimes, (std::vector<int64_t>{10000, 20000}));
}

TEST_F(TypeLineTest, IdlePromptCountsAsHelpForWholeLines) {
  host.Type("as").Pause(10500).Type(" df");
  EXPECT_EQ(Run("WAas df"), kLineCompleted);
  EXPECT_EQ(Transcript(), "as df [a][s]space [ ]df [d][f]");
}

TEST_F(TypeLineTest, CapsLockOnIsAnnouncedAfterEveryKey) {
  host.Locks(kCapsLock).Type("1; 1");
  EXPECT_EQ(Run("LS1; 1"), kLineCompleted);
  EXPECT_EQ(Transcript(),
            "1 cemi space "
            "Caps on [1]Caps on [;]Caps on [ ]1 Caps on [1]");
}

TEST_F(TypeLineTest, DrillModeFeedsTheKeyStatisticsAndTimedModeDoesNot) {
  host.Type("Aas");
  EXPECT_EQ(Run("WSas"), kLineCompleted);
  EXPECT_EQ(tally.errorKeys, 1);
  KeyStatsTable expected;
  expected[kShiftEntry] = {0, 1};  // capital A for a: a Shift error
  expected[KeyStatIndex('a')] = {1, 1};
  expected[KeyStatIndex('s')] = {1, 1};
  EXPECT_EQ(LastDrillStats, expected);

  ResetKeyStats();
  kit::ClrScr();
  TypingMode = TypingModeKind::Timed;
  TimedTicksLeft = 30;
  TickSeconds = 6;
  host.Type("Aas");
  EXPECT_EQ(Run("WSas"), kLineCompleted);
  EXPECT_EQ(tally.errorKeys, 1);
  EXPECT_EQ(LastDrillStats, KeyStatsTable{});
}

class TimedLineTest : public TypeLineTest {
 protected:
  void SetUp() override {
    TypeLineTest::SetUp();
    TypingMode = TypingModeKind::Timed;
    LineSkipAllowed = false;
    ReadingWidth = 10;
    TickSeconds = 6;
    TimedTicksLeft = 30;
    // A full gauge row 11, so that the first step visibly changes it.
    kit::FastWrite("\xDB\xDB", 79, 11, 0x0E);
  }
};

TEST_F(TimedLineTest, TicksStepTheGaugeAndPromptWhileTheStudentWaits) {
  host.Pause(13000).Type("sad");
  EXPECT_EQ(Run("WAsad"), kLineCompleted);
  EXPECT_EQ(TimedTicksLeft, 28);
  // Two ticks: n = 21 puts half blocks on row 11, n = 22 blanks it; each
  // step sounds n * n + 100 Hz for 20 ms.
  ASSERT_EQ(TonesAt(541), 1);
  ASSERT_EQ(TonesAt(584), 1);
  for (const ToneRecord& t : host.tones) {
    if (t.hz == 541 || t.hz == 584) {
      EXPECT_EQ(t.lengthMs, 20);
    }
  }
  EXPECT_EQ(test::TextAt(kit::Video(), 79, 11, 2), "  ");
  EXPECT_EQ(kit::ReadAttrAt(79, 11), 0x0E);  // characters only
  // The idle prompt at 10 s, between the two ticks.
  EXPECT_EQ(Transcript(), "sad s a d [s][a][d]");
  // The time counts from the first wait; no sweep in Timed mode.
  EXPECT_GE(tally.elapsedMs, 13300);
  EXPECT_LE(tally.elapsedMs, 13310);
  EXPECT_FALSE(SweepPlayed());
}

TEST_F(TimedLineTest, FirstGaugeStepDrawsHalfBlocks) {
  host.Pause(6500).Type("sad");
  EXPECT_EQ(Run("WAsad"), kLineCompleted);
  EXPECT_EQ(TimedTicksLeft, 29);
  EXPECT_EQ(test::TextAt(kit::Video(), 79, 11, 2), "\xDC\xDC");
  // The tick falls due after six whole seconds of waiting, not later.
  ASSERT_EQ(TonesAt(541), 1);
  for (const ToneRecord& t : host.tones) {
    if (t.hz == 541) {
      EXPECT_EQ(t.startMs, 6000);
    }
  }
}

TEST_F(TimedLineTest, LastTickEndsTheLineWithTimeUp) {
  TimedTicksLeft = 1;
  TickSeconds = 2;
  host.Type("s").Press("Ctrl+N").Pause(5000).Type("ad");
  EXPECT_EQ(Run("WAsad"), kLineTimeUp);
  EXPECT_EQ(TimedTicksLeft, 0);
  EXPECT_EQ(tally.correctChars, 1);  // what was typed counts
  EXPECT_EQ(tally.elapsedMs, 0);     // its time does not
  std::vector<unsigned> gaugeTones;  // the 20 ms tones: one step, n = 50
  for (const ToneRecord& t : host.tones)
    if (t.lengthMs == 20) gaugeTones.push_back(t.hz);
  EXPECT_EQ(gaugeTones, std::vector<unsigned>{50 * 50 + 100});
  EXPECT_EQ(test::TextAt(kit::Video(), 79, 25, 2), "  ");
  EXPECT_FALSE(SweepPlayed());
}

TEST_F(TimedLineTest, WithoutTheGaugeTicksStillRunOut) {
  StudentSettings.TimeGauge = false;
  TimedTicksLeft = 2;
  TickSeconds = 1;
  host.Pause(5000).Type("sad");
  EXPECT_EQ(Run("WAsad"), kLineTimeUp);
  EXPECT_EQ(TimedTicksLeft, 0);
  EXPECT_TRUE(host.tones.empty());
  EXPECT_EQ(test::TextAt(kit::Video(), 79, 11, 2), "\xDB\xDB");
}

// ---- The typing key reader ------------------------------------------------

TEST_F(TypeLineTest, KeyReaderFlipsSwitchesOnlyForOrdinaryCtrlSAndCtrlV) {
  // Alt-R and Alt-U have the scan codes 19 and 22.
  host.Type("a").Press("Ctrl+V").Press("Alt+R").Press("Alt+U").Press("Ctrl+S");
  std::vector<int> bytes;
  for (int i = 0; i < 7; ++i) bytes.push_back(ReadTypingKey());
  EXPECT_EQ(bytes, (std::vector<int>{'a', 22, 0, 19, 0, 22, 19}));
  EXPECT_TRUE(SpeechLineOff);  // flipped once, by Ctrl-V
  EXPECT_FALSE(SoundCuesOn);   // flipped once, by Ctrl-S at the end
  // Ticks for a and the two scan codes; none for a 0 or the toggles.
  EXPECT_EQ(TonesAt(100), 3);
  EXPECT_EQ(host.tones.size(), 3u);
}

// The tick sounds before the key's echo and is not waited out: the echo is
// heard and shown in the same millisecond as the key came.
TEST_F(TypeLineTest, KeyTickSoundsFirstAndTheEchoFollowsAtOnce) {
  host.Type("s").Snapshot("echoed").Press("Esc");
  EXPECT_EQ(Run("WSsad"), kLineEscaped);
  size_t echo = 0;
  while (echo < host.heard.size() && host.heard[echo].speechLine) ++echo;
  ASSERT_LT(echo, host.heard.size());
  EXPECT_EQ(host.heard[echo].text, "s");
  EXPECT_EQ(host.heard[echo].timeMs, 100);
  ASSERT_FALSE(host.tones.empty());
  const ToneRecord& tick = host.tones[0];
  EXPECT_EQ(tick.hz, 100u);
  EXPECT_EQ(tick.startMs, 100);
  EXPECT_EQ(tick.lengthMs, 1);
  EXPECT_EQ(tick.heardBefore, echo);
  EXPECT_EQ(test::TextAt(host.SnapshotAt("echoed"), kLeft, kTypingRow, 1), "s");
}

// ---- The model readers -----------------------------------------------------

TEST_F(TypeLineTest, ModelReadersReadTheRowAboveTheCursor) {
  EXPECT_EQ(WindowWidth(), 71);
  kit::FastWriteKeepAttr("ab   cd, ef", kLeft, kModelRow);
  struct Case {
    int col;
    uint8_t width;
    uint8_t ch;
    const char* rest;
    const char* word;
  };
  const Case cases[] = {
      {1, 71, 'a', "ab   cd, ef", "ab   "},
      {3, 71, ' ', "   cd, ef", "   "},
      {6, 71, 'c', "cd, ef", "cd, "},
      {10, 71, 'e', "ef", "ef"},
      {12, 71, ' ', "", ""},
      {1, 4, 'a', "ab", "ab"},  // ReadingWidth bounds what is read
      {6, 5, 'c', "", ""},      // the cursor is past ReadingWidth
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.col);
    ReadingWidth = c.width;
    kit::GotoXY(c.col, 2);
    EXPECT_EQ(ModelChar(), c.ch);
    EXPECT_EQ(RestOfLine(), c.rest);
    EXPECT_EQ(CurrentWord(), c.word);
  }
  kit::GotoXY(1, 1);  // on the model row itself there is nothing above
  EXPECT_EQ(ModelChar(), 0);
  EXPECT_EQ(RestOfLine(), "");
}

}  // namespace
}  // namespace kq
