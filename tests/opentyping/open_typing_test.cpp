// Open Typing run as a whole, from the main menu, on the virtual clock.
#include "opentyping/open_typing.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "drills/screen_text.h"
#include "opentyping/text_buffer.h"
#include "state/color_scheme_tables.h"
#include "support/test_machine.h"

namespace kq {
namespace {

using test::ShowsAt;

constexpr int64_t kShown = 500;  // long enough for a screen to be drawn
constexpr int64_t kKeyGap = 150;

// The script, keeping the due time of its last step.
struct Script {
  HeadlessHost& host;
  int64_t at = 0;

  Script& Press(std::string_view name, int64_t after = HeadlessHost::kGapMs) {
    host.Press(name, after);
    at += after;
    return *this;
  }
  // Typed text with named keys in braces: "ab{Enter}cd{Backspace}".
  Script& Keys(std::string_view keys, int64_t gap = kKeyGap) {
    while (!keys.empty()) {
      size_t length = 1;
      std::string_view name = keys.substr(0, 1);
      if (keys[0] == '{') {
        length = keys.find('}') + 1;
        name = keys.substr(1, length - 2);
      }
      Press(name, gap);
      keys.remove_prefix(length);
    }
    return *this;
  }
  Script& Snapshot(std::string name, int64_t after = 0) {
    host.Snapshot(std::move(name), after);
    at += after;
    return *this;
  }
  Script& Pause(int64_t ms) {
    host.Pause(ms);
    at += ms;
    return *this;
  }
};

// The notice, the name ann, the menu's fourth item; the intro box waits.
// Returns the moment the box is on the screen.
int64_t OpenIntro(Script& s) {
  s.Press("Enter").Keys("ann", 100).Press("Enter");
  s.Press("Down").Press("Down").Press("Down");
  s.Press("Enter");
  return s.at;
}

// Into the work area: the typing time starts with this Enter.
int64_t StartTyping(Script& s) {
  OpenIntro(s);
  return s.Press("Enter", kShown).at;
}

// Enter at the final line, then Alt-X at the menu and a key at the ordering
// screen end the program.
int Finish(Script& s) {
  s.Press("Enter", kShown).Snapshot("menu", kShown);
  s.Press("Alt+X", kShown).Press("Esc", kShown);
  return test::RunScenario(s.host, {"/NT"});
}

std::string Stored() {
  std::string text;
  for (uint16_t p = 1; p <= UsedCount(); ++p)
    text += static_cast<char>(TextCharAt(p));
  return text;
}

// Screen row of work-area row r, and the text of that row's 78 columns.
std::string AreaRow(const VideoState& v, int r) {
  return test::TextAt(v, 2, r + 1, 78);
}

std::string Padded(std::string_view text, size_t width) {
  std::string s(text);
  s.resize(width, ' ');
  return s;
}

std::string SpeechSince(const HeadlessHost& h, int64_t t) {
  std::string s;
  for (const HeardWrite& w : h.heard)
    if (w.speechLine && w.timeMs >= t) s += w.text;
  return s;
}

bool HeardSince(const HeadlessHost& h, int64_t t, std::string_view text) {
  for (const HeardWrite& w : h.heard)
    if (!w.speechLine && w.timeMs >= t &&
        w.text.find(text) != std::string::npos)
      return true;
  return false;
}

std::vector<int64_t> TonesOf(const HeadlessHost& h, unsigned hz, int64_t ms,
                             int64_t since) {
  std::vector<int64_t> at;
  for (const ToneRecord& t : h.tones)
    if (t.hz == hz && t.lengthMs == ms && t.startMs >= since)
      at.push_back(t.startMs);
  return at;
}

std::string StatusRow(const VideoState& v) {
  return test::TextAt(v, 3, 24, 76);
}

// Whether the status line shows `text` from its position `position`.
::testing::AssertionResult StatusShows(const VideoState& v, int position,
                                       std::string_view text) {
  return ShowsAt(v, position + 2, 24, text);
}

TEST(OpenTypingTest, IntroBoxAndItsEscape) {
  HeadlessHost h;
  Script s{h};
  // A first run leaves "ab" in the buffer.
  StartTyping(s);
  s.Keys("ab").Press("Esc").Press("Enter", kShown);
  s.Press("Enter", kShown);  // the menu still highlights Open Typing
  s.Snapshot("box", kShown).Press("Esc").Snapshot("back", kShown);
  s.Press("Alt+X", kShown).Press("Esc", kShown);
  ASSERT_EQ(test::RunScenario(h, {"/NT"}), 0);

  const VideoState& box = h.SnapshotAt("box");
  EXPECT_TRUE(ShowsAt(box, 29, 2, "Open Typing for ANN."));
  EXPECT_TRUE(ShowsAt(box, 19, 4, "Press Enter to start or Escape to exit."));
  for (int row = 6; row <= 25; ++row)
    EXPECT_EQ(HeadlessHost::RowText(box, row), std::string(80, ' ')) << row;
  EXPECT_TRUE(
      HeadlessHost::RowText(h.SnapshotAt("back"), 2).find("Student's Menu") !=
      std::string::npos);
  EXPECT_EQ(Stored(), "ab");  // the intro box leaves the last text alone
}

// Nothing typed: the countdown, an idle beep every ten seconds, the time-up
// signal at 30 s and the final line under the work area.
TEST(OpenTypingTest, StudentWhoNeverTypes) {
  HeadlessHost h;
  Script s{h};
  const int64_t t0 = StartTyping(s);
  s.Snapshot("0.4 s", 400).Snapshot("12.4 s", 12000);
  s.Snapshot("29.4 s", 17000).Snapshot("final", 3000);
  ASSERT_EQ(Finish(s), 0);

  const struct {
    const char* snapshot;
    const char* timeLeft;
  } countdown[] = {{"0.4 s", " 0:30."},
                   {"12.4 s", " 0:18."},
                   {"29.4 s", " 0:01."},
                   {"final", " 0:00."}};
  for (const auto& c : countdown)
    EXPECT_TRUE(StatusShows(h.SnapshotAt(c.snapshot), 43, c.timeLeft))
        << c.snapshot;
  EXPECT_EQ(StatusRow(h.SnapshotAt("12.4 s")),
            " Chars.used: 0,    free: 4096.  Time left  0:18. Speed: 0,   "
            "backups: 0.    ");

  const VideoState& work = h.SnapshotAt("0.4 s");
  EXPECT_TRUE(ShowsAt(work, 1, 1, "\xC9\xCD ANN; Open Typing \xCD"));
  EXPECT_EQ(work.At(3, 1).attr, ColorScheme.StatusAttr);
  EXPECT_TRUE(ShowsAt(work, 1, 23, "\xC7\xC4"));
  EXPECT_TRUE(ShowsAt(work, 79, 25, "\xCD\xBC"));
  EXPECT_EQ(work.At(2, 2).attr, ColorScheme.WindowColors.text);
  EXPECT_EQ(work.At(79, 22).attr, ColorScheme.WindowColors.text);
  EXPECT_EQ(work.At(40, 24).attr, ColorScheme.StatusAttr);
  EXPECT_EQ(work.cursorCol, 2);
  EXPECT_EQ(work.cursorRow, 2);

  const std::vector<int64_t> idle = TonesOf(h, 150, 20, t0);
  ASSERT_EQ(idle.size(), 2u);
  EXPECT_GE(idle[0] - t0, 10000);
  EXPECT_LT(idle[0] - t0, 11000);
  EXPECT_GE(idle[1] - t0, 20000);
  EXPECT_LT(idle[1] - t0, 22000);
  const std::vector<int64_t> up = TonesOf(h, 100, 100, t0);
  ASSERT_EQ(up.size(), 3u);
  EXPECT_GE(up[0] - t0, 30000);
  EXPECT_LT(up[0] - t0, 30700);
  const std::vector<int64_t> low = TonesOf(h, 40, 300, t0);
  ASSERT_EQ(low.size(), 1u);
  EXPECT_EQ(low[0] - up[0], 600);

  const std::string finalLine =
      Padded(" Speed: 0,   backups: 0. Press Enter to continue.", 76);
  const VideoState& final = h.SnapshotAt("final");
  EXPECT_TRUE(ShowsAt(final, 3, 22, finalLine));
  EXPECT_EQ(final.At(3, 22).attr, ColorScheme.StatusAttr);
  EXPECT_EQ(final.At(78, 22).attr, ColorScheme.StatusAttr);
  EXPECT_EQ(final.cursorCol, 79);
  EXPECT_EQ(final.cursorRow, 22);
  EXPECT_TRUE(HeardSince(h, t0, finalLine));
  EXPECT_TRUE(SpeechSince(h, t0).empty());
  EXPECT_TRUE(
      HeadlessHost::RowText(h.SnapshotAt("menu"), 2).find("Student's Menu") !=
      std::string::npos);
}

struct EndingCase {
  const char* keys;
  const char* status;
  const char* finalLine;
};

// Escape at 12.2 s: the status line and the final line as they stand then.
TEST(OpenTypingTest, EscapeEndsWithTheFiguresOfThatMoment) {
  const EndingCase cases[] = {
      {"",
       " Chars.used: 0,    free: 4096.  Time left  0:18. Speed: 0,   backups: "
       "0.    ",
       " Speed: 0,   backups: 0. Press Enter to continue."},
      // 60 characters kept and 2 backups.
      // Line breaks count two characters each.
      {"ab{Enter}cd",
       " Chars.used: 6,    free: 4090.  Time left  0:18. Speed: 6,   backups: "
       "0.    ",
       " Speed: 6,   backups: 0. Press Enter to continue."},
      {"abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghix{Backspace}"
       "jx{Backspace}",
       " Chars.used: 60,   free: 4036.  Time left  0:18. Speed: 60,  backups: "
       "2.    ",
       " Speed: 60,  backups: 2. Press Enter to continue."},
  };
  for (const EndingCase& c : cases) {
    HeadlessHost h;
    Script s{h};
    const int64_t t0 = StartTyping(s);
    s.Keys(c.keys);
    s.Press("Esc", t0 + 12200 - s.at).Snapshot("final", kShown);
    ASSERT_EQ(Finish(s), 0) << c.keys;
    const VideoState& final = h.SnapshotAt("final");
    EXPECT_EQ(StatusRow(final), c.status) << c.keys;
    EXPECT_TRUE(ShowsAt(final, 3, 22, Padded(c.finalLine, 76))) << c.keys;
    EXPECT_TRUE(TonesOf(h, 40, 300, t0).empty()) << c.keys;  // no time-up
  }
}

// With still screens the running status is drawn once, as typing starts,
// and next as the final status, so a screen reader has no ticking clock or
// key count to read out.
TEST(OpenTypingTest, StillScreensShowTheStatusAtTheStartAndTheEnd) {
  HeadlessHost h;
  Script s{h};
  const int64_t t0 = StartTyping(s);
  s.Keys("ab cd").Snapshot("typing", 12000 - (s.at - t0));
  s.Press("Esc", 200).Snapshot("final", kShown);
  s.Press("Enter", kShown).Snapshot("menu", kShown);
  s.Press("Alt+X", kShown).Press("Esc", kShown);
  ASSERT_EQ(test::RunScenario(h, {"/NT"}, {.stillScreens = true}), 0);

  EXPECT_EQ(StatusRow(h.SnapshotAt("typing")),
            " Chars.used: 0,    free: 4096.  Time left  0:30. Speed: 0,   "
            "backups: 0.    ");
  EXPECT_EQ(AreaRow(h.SnapshotAt("typing"), 1), Padded("ab cd", 78));
  const VideoState& final = h.SnapshotAt("final");
  EXPECT_EQ(StatusRow(final),
            " Chars.used: 5,    free: 4091.  Time left  0:18. Speed: 5,   "
            "backups: 0.    ");
  EXPECT_TRUE(ShowsAt(
      final, 3, 22,
      Padded(" Speed: 5,   backups: 0. Press Enter to continue.", 76)));
}

struct LayoutCase {
  const char* name;
  std::string keys;
  std::string stored;
  std::vector<std::string> rows;  // work-area rows from row 1
  int cursorCol, cursorRow;       // in the work area
  int backups;
};

std::string Repeat(char ch, int n) { return std::string(n, ch); }

TEST(OpenTypingTest, LinesWrapsAndBackspaces) {
  const std::string words =
      "The quick brown fox jumps over the lazy dog and keeps on running "
      "across the ";  // 76 characters
  ASSERT_EQ(words.size(), 76u);
  const LayoutCase cases[] = {
      {"76 letters and a space",
       Repeat('a', 76) + " ",
       Repeat('a', 76) + "\r\n",
       {Repeat('a', 76) + " ", ""},
       1,
       2,
       0},
      {"a word reaching the margin",
       words + "field",
       "The quick brown fox jumps over the lazy dog and keeps on running "
       "across the\r\nfield",
       {words, "field"},
       6,
       2,
       0},
      {"a word after two spaces",
       Repeat('a', 70) + "  bcdefg",
       Repeat('a', 70) + "\r\nbcdefg",
       {Repeat('a', 70), "bcdefg"},
       7,
       2,
       0},
      {"77 letters without a space",
       Repeat('b', 77),
       Repeat('b', 77),
       {Repeat('b', 77) + " ", ""},
       78,
       1,
       0},
      {"the 78th letter",
       Repeat('b', 78),
       Repeat('b', 77) + "\r\nb",
       {Repeat('b', 77), "b"},
       2,
       2,
       0},
      {"line breaks count two",
       "ab{Enter}cd",
       "ab\r\ncd",
       {"ab", "cd"},
       3,
       2,
       0},
      {"spaces before Enter",
       "ab   {Enter}{Enter}c",
       "ab\r\n\r\nc",
       {"ab   ", "", "c"},
       2,
       3,
       0},
      {"Backspace in a line",
       "abc{Backspace}{Backspace}x",
       "ax",
       {"ax "},
       3,
       1,
       2},
      {"Backspace at column 1 of row 5",
       "one{Enter}two{Enter}three{Enter}four{Enter}{Backspace}",
       "one\r\ntwo\r\nthree\r\nfour",
       {"one", "two", "three", "four", ""},
       5,
       4,
       1},
      {"joined and typed on",
       "four  {Enter}{Backspace}x",
       "fourx",
       {"fourx ", ""},
       6,
       1,
       1},
      {"a wrapped word taken back to the line above",
       words + "field{Backspace}{Backspace}{Backspace}{Backspace}{Backspace}"
               "{Backspace}x",
       words.substr(0, 75) + "x",
       {words.substr(0, 75) + "x ", ""},
       77,
       1,
       6},
  };
  for (const LayoutCase& c : cases) {
    HeadlessHost h;
    Script s{h};
    const int64_t t0 = StartTyping(s);
    s.Keys(c.keys, 100).Snapshot("typed", kShown).Press("Esc");
    ASSERT_EQ(Finish(s), 0) << c.name;
    EXPECT_EQ(Stored(), c.stored) << c.name;
    const VideoState& v = h.SnapshotAt("typed");
    for (size_t r = 0; r < c.rows.size(); ++r)
      EXPECT_EQ(AreaRow(v, static_cast<int>(r) + 1), Padded(c.rows[r], 78))
          << c.name << ", row " << r + 1;
    EXPECT_EQ(v.cursorCol - 1, c.cursorCol) << c.name;
    EXPECT_EQ(v.cursorRow - 1, c.cursorRow) << c.name;
    EXPECT_TRUE(StatusShows(v, 14, std::to_string(Stored().size()) + ","))
        << c.name;
    EXPECT_TRUE(StatusShows(v, 71, std::to_string(c.backups) + ".")) << c.name;
    // The screen reader follows every typed character.
    EXPECT_TRUE(HeardSince(h, t0, c.keys.substr(0, 1))) << c.name;
  }
}

struct ComebackCase {
  const char* name;
  std::string firstLine;  // keys that leave one stored line and its break
  std::string restored;
  int backups;
};

// Twenty more line breaks scroll the first line out of the work area;
// twenty Backspaces join the empty lines up to row 1, and one more brings
// the first line back.
TEST(OpenTypingTest, BackspaceAtTheTopBringsBackTheLineAbove) {
  const ComebackCase cases[] = {
      {"a short line", "first{Enter}", "first", 21},
      {"a line of 77 letters broken at the margin",
       Repeat('q', 77) + "x{Backspace}", Repeat('q', 77), 22},
  };
  for (const ComebackCase& c : cases) {
    HeadlessHost h;
    Script s{h};
    const int64_t t0 = StartTyping(s);
    s.Keys(c.firstLine, 60);
    for (int i = 0; i < 20; ++i) s.Press("Enter", 60);
    s.Snapshot("scrolled", kShown);
    for (int i = 0; i < 20; ++i) s.Press("Backspace", 60);
    s.Snapshot("top", kShown).Press("Backspace").Snapshot("back", kShown);
    const int64_t backAt = s.at;
    s.Press("Esc");
    ASSERT_EQ(Finish(s), 0) << c.name;

    EXPECT_EQ(AreaRow(h.SnapshotAt("scrolled"), 1), Padded("", 78)) << c.name;
    const VideoState& top = h.SnapshotAt("top");
    EXPECT_EQ(top.cursorCol, 2) << c.name;
    EXPECT_EQ(top.cursorRow, 2) << c.name;
    const VideoState& back = h.SnapshotAt("back");
    EXPECT_EQ(AreaRow(back, 1), Padded(c.restored, 78)) << c.name;
    EXPECT_EQ(back.cursorCol - 1, static_cast<int>(c.restored.size()) + 1)
        << c.name;
    EXPECT_EQ(back.cursorRow, 2) << c.name;
    EXPECT_EQ(Stored(), c.restored) << c.name;
    EXPECT_TRUE(StatusShows(back, 70, " " + std::to_string(c.backups) + "."))
        << c.name;
    for (int64_t click : TonesOf(h, 50, 50, t0))
      EXPECT_GT(click, backAt) << c.name;  // no click on the way
  }
}

TEST(OpenTypingTest, BackspaceWithNothingToTakeBackClicks) {
  HeadlessHost h;
  Script s{h};
  const int64_t t0 = StartTyping(s);
  s.Press("Backspace").Snapshot("after", kShown).Press("Esc");
  ASSERT_EQ(Finish(s), 0);
  EXPECT_EQ(TonesOf(h, 50, 50, t0).size(), 1u);
  EXPECT_TRUE(IsEmpty());
  EXPECT_TRUE(StatusShows(h.SnapshotAt("after"), 70, " 0."));
}

struct ReadBackCase {
  const char* keys;
  const char* speech;
  size_t errorBeeps;
};

// Tab spells the last word typed, Shift-Tab reads the line so far; any
// other extended key is refused.
TEST(OpenTypingTest, TabAndShiftTabReadBack) {
  const ReadBackCase cases[] = {
      {"{Shift+Tab}", "", 0},
      {"{Tab}", "", 0},
      {"hello world{Tab}", "w o r l d ", 0},
      {"hello {Tab}", "h e l l o ", 0},
      {"hello, world{Shift+Tab}", "hello comma space world ", 0},
      {"ab{Enter}cd{Shift+Tab}", "cd ", 0},
      {"ab{Up}{F1}{Delete}", "", 3},
  };
  for (const ReadBackCase& c : cases) {
    HeadlessHost h;
    Script s{h};
    const int64_t t0 = StartTyping(s);
    s.Keys(c.keys).Pause(kShown).Press("Esc");
    ASSERT_EQ(Finish(s), 0) << c.keys;
    EXPECT_EQ(SpeechSince(h, t0), c.speech) << c.keys;
    EXPECT_EQ(TonesOf(h, 2000, 50, t0).size(), c.errorBeeps) << c.keys;
  }
}

// Keys that store `stored` characters, ending on a line that holds `last`:
// lines of up to 76 letters, each ended with Enter.
void FillKeys(Script& s, int stored, const std::string& last) {
  int rest = stored - static_cast<int>(last.size());
  while (rest > 0) {
    int n = std::min(76, rest - 2);
    if (rest - (n + 2) == 1) --n;
    s.Keys(std::string(n, 'k'), 3).Press("Enter", 3);
    rest -= n + 2;
  }
  s.Keys(last, 3);
}

// A full buffer takes no more printable keys, and a click follows every
// key while it stays full.
TEST(OpenTypingTest, FullBufferRefusesAndClicks) {
  HeadlessHost h;
  Script s{h};
  StartTyping(s);
  FillKeys(s, 4095, std::string(39, 'm'));
  s.Snapshot("4095", kShown).Press("Enter", kShown).Snapshot("enter", kShown);
  const int64_t typed = s.at;
  s.Press("n", kShown).Press("o", kShown).Press("Enter", kShown);
  s.Snapshot("full", kShown).Press("Backspace", kShown);
  s.Snapshot("room", kShown).Press("Esc");
  ASSERT_EQ(Finish(s), 0);

  EXPECT_TRUE(StatusShows(h.SnapshotAt("4095"), 14, "4095,"));
  const VideoState& enter = h.SnapshotAt("enter");
  EXPECT_TRUE(StatusShows(enter, 14, "4095,"));
  EXPECT_EQ(enter.cursorCol, 2 + 39);  // Enter did not start a new line
  const VideoState& full = h.SnapshotAt("full");
  EXPECT_TRUE(StatusShows(full, 14, "4096,"));
  EXPECT_TRUE(StatusShows(full, 26, "0.    "));
  EXPECT_EQ(full.cursorCol, 2 + 40);
  EXPECT_EQ(TonesOf(h, 50, 50, typed).size(), 3u);  // n, o and Enter
  EXPECT_TRUE(h.bells.empty());
  EXPECT_TRUE(StatusShows(h.SnapshotAt("room"), 14, "4095,"));
  EXPECT_EQ(TextCharAt(UsedCount()), 'm');
}

struct MarginCase {
  const char* name;
  std::string line;  // the last line, 76 characters
  const char* key;   // its 77th character, the last that fits
};

// The 77th character of a line fills the buffer, so the line break that
// the wrap or the space needs does not fit: the bell rings, the line stands
// as it is, and the buffer still matches the screen, as two Backspaces show.
TEST(OpenTypingTest, LineAtTheMarginOfAFullBufferStays) {
  const MarginCase cases[] = {
      {"a word to wrap", std::string(70, 'm') + " bbbbb", "b"},
      {"a space", std::string(76, 'm'), " "},
  };
  for (const MarginCase& c : cases) {
    HeadlessHost h;
    Script s{h};
    StartTyping(s);
    FillKeys(s, 4095, c.line);
    const int64_t typed = s.at;
    s.Press(c.key, kShown).Snapshot("full", kShown);
    s.Press("Backspace", kShown).Press("Backspace").Snapshot("room", kShown);
    s.Press("Esc");
    ASSERT_EQ(Finish(s), 0) << c.name;

    const std::string line = c.line + c.key;
    const VideoState& full = h.SnapshotAt("full");
    EXPECT_TRUE(ShowsAt(full, 2, full.cursorRow, line + " ")) << c.name;
    EXPECT_EQ(full.cursorCol, 2 + 77) << c.name;
    EXPECT_TRUE(StatusShows(full, 14, "4096,")) << c.name;
    EXPECT_GE(h.bells.size(), 1u) << c.name;
    EXPECT_EQ(TonesOf(h, 50, 50, typed).size(), 1u) << c.name;
    const VideoState& room = h.SnapshotAt("room");
    EXPECT_TRUE(ShowsAt(room, 2, room.cursorRow, line.substr(0, 75) + "   "))
        << c.name;
    const std::string stored = Stored();
    EXPECT_EQ(stored.substr(stored.size() - 77), "\r\n" + line.substr(0, 75))
        << c.name;
  }
}

// Keys now and then keep the idle reminder away: each one restarts its
// ten seconds.
TEST(OpenTypingTest, EachKeyPutsOffTheIdleBeep) {
  HeadlessHost h;
  Script s{h};
  const int64_t t0 = StartTyping(s);
  for (int i = 0; i < 4; ++i) s.Press("a", 6000);
  s.Pause(8000).Snapshot("final", kShown);
  ASSERT_EQ(Finish(s), 0);
  EXPECT_TRUE(TonesOf(h, 150, 20, t0).empty());
  EXPECT_EQ(TonesOf(h, 40, 300, t0).size(), 1u);  // the time did run out
  EXPECT_TRUE(
      ShowsAt(h.SnapshotAt("final"), 3, 22, " Speed: 1,   backups: 0."));
}

// A 77-letter line with 4095 characters stored: the line break that the
// next letter needs cannot be stored, so the activity gives up at once,
// with a click, back to the menu on a cleared screen.
TEST(OpenTypingTest, LineBreakThatCannotBeStoredEndsTheActivity) {
  HeadlessHost h;
  Script s{h};
  StartTyping(s);
  FillKeys(s, 4095, std::string(77, 'm'));
  const int64_t typed = s.at;
  s.Press("x", kShown).Snapshot("menu", kShown);
  s.Press("Alt+X", kShown).Press("Esc", kShown);
  ASSERT_EQ(test::RunScenario(h, {"/NT"}), 0);

  const VideoState& menu = h.SnapshotAt("menu");
  EXPECT_NE(HeadlessHost::RowText(menu, 2).find("Student's Menu"),
            std::string::npos);
  EXPECT_EQ(HeadlessHost::RowText(menu, 24), std::string(80, ' '));
  EXPECT_EQ(TonesOf(h, 50, 50, typed).size(), 1u);
  EXPECT_EQ(h.bells.size(), 1u);
  EXPECT_FALSE(HeardSince(h, typed, "Press Enter to continue."));
}

TEST(OpenTypingTest, StatusAndFinalLineFields) {
  const struct {
    uint16_t used;
    int32_t ms;
    uint16_t backups;
    const char* status;
    uint16_t speed;
  } cases[] = {
      {4096, 1000, 65535,
       " Chars.used: 4096, free: 0.     Time left  0:29. Speed: 8192 backups: "
       "65535.",
       8192},
      {234, 60000, 0,
       " Chars.used: 234,  free: 3862.  Time left  0:00. Speed: 46,  backups: "
       "0.    ",
       46},
      {36, 20000, 7,
       " Chars.used: 36,   free: 4060.  Time left  0:10. Speed: 21,  backups: "
       "7.    ",
       21},
  };
  for (const auto& c : cases) {
    uint16_t speed = 0;
    const std::string line = StatusLineText(c.used, c.ms, c.backups, speed);
    EXPECT_EQ(line, c.status);
    EXPECT_EQ(speed, c.speed);
  }
  EXPECT_EQ(
      FinalLineText(cases[0].status),
      Padded(" Speed: 8192 backups: 65535. Press Enter to continue.", 76));
}

}  // namespace
}  // namespace kq
