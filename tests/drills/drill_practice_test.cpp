// Keyboard Drills run as a whole, from the main menu: practice, progress
// checks, results, chart and the ways back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lessons/drill_chooser.h"
#include "lessons/lessons.h"
#include "drills/screen_text.h"
#include "state/color_scheme_tables.h"
#include "support/test_machine.h"
#include "typing/key_stats.h"

namespace kq {
namespace {

using test::ShowsAt;

constexpr int64_t kFast = 100;   // ms between keys: far above the goal
constexpr int64_t kShown = 500;  // long enough for a screen to be drawn

// The text the student types for slot `slot` (1-based): the model without
// its code letters.
std::string ModelText(int slot) {
  return std::string(AsdfLesson.drillLines[slot - 1].substr(2));
}

bool ScreenHas(const VideoState& v, std::string_view text) {
  for (int row = 1; row <= kScreenRows; ++row)
    if (HeadlessHost::RowText(v, row).find(text) != std::string::npos)
      return true;
  return false;
}

// The chooser row shown in the selected colour (1 or 2), 0 if none.
int ChooserHighlight(const VideoState& v) {
  for (int row = 1; row <= 2; ++row)
    if (v.At(10, 8 + row).attr == ColorScheme.MenuColors.selected) return row;
  return 0;
}

// Enter at the notice, the name ann, Enter on the drills item.
void OpenDrills(HeadlessHost& host) {
  host.Press("Enter").Type("ann").Press("Enter").Press("Enter");
}

// Enter on the highlighted lesson at the chooser and at its instructions.
void StartLesson(HeadlessHost& host) {
  host.Press("Enter", kShown).Press("Enter", kShown);
}

// The ten practice lines typed correctly at `gap`, Enter at each box.
void PractiseAll(HeadlessHost& host, int64_t gap = kFast) {
  for (int slot = 1; slot <= 10; ++slot)
    host.Type(ModelText(slot), gap).Press("Enter", kShown);
}

// Enter at "Get ready", then slots 8-10 typed at `gap`; the results window
// comes next.
void CheckProgress(HeadlessHost& host, int64_t gap = kFast) {
  host.Press("Enter", kShown);
  for (int slot = 8; slot <= 10; ++slot) host.Type(ModelText(slot), gap);
}

// Alt-X at the chooser ends the program; a key leaves the ordering page.
int EndAtChooser(HeadlessHost& host) {
  host.Press("Alt+X", kShown).Press("Esc", kShown);
  return test::RunScenario(host, {"/NT"});
}

struct PaceCase {
  int64_t gap;
  const char* greeting;
  const char* verdict;
  const char* score;
};

// 47 characters over 44 gaps: 4.4 s give 134 WPM, 52.8 s give 10.
TEST(DrillPracticeTest, ACompleteDrillIsScoredAgainstTheGoal) {
  const PaceCase cases[] = {
      {kFast, "  Congratulations ANN!", "  You have reached your goal.",
       "  Your score  WPM = 134  Accuracy =  100%"},
      {1200, "  Sorry! ANN.", "  You need more practice.",
       "  Your score  WPM =  10  Accuracy =  100%"},
  };
  for (const PaceCase& c : cases) {
    HeadlessHost h;
    OpenDrills(h);
    StartLesson(h);
    h.Snapshot("practice", kShown);
    h.Type(ModelText(1), kFast).Snapshot("line 1", kShown).Press("Enter");
    for (int slot = 2; slot <= 10; ++slot)
      h.Type(ModelText(slot), kFast).Press("Enter", kShown);
    h.Snapshot("get ready", kShown);
    CheckProgress(h, c.gap);
    h.Snapshot("results", kShown).Press("Esc");
    h.Snapshot("chart", kShown).Press("Esc");
    h.Snapshot("chooser", kShown);
    ASSERT_EQ(EndAtChooser(h), 0) << c.gap;

    const VideoState& practice = h.SnapshotAt("practice");
    EXPECT_TRUE(
        ShowsAt(practice, 1, 1, "\xC9\xCD ANN; Keyboard Drill ASDF \xCD"));
    EXPECT_EQ(practice.At(3, 1).attr, ColorScheme.StatusAttr);
    EXPECT_TRUE(ShowsAt(practice, 1, 23, "\xC7\xC4\xC4"));
    EXPECT_TRUE(ShowsAt(practice, 79, 25, "\xCD\xBC"));
    EXPECT_TRUE(ShowsAt(practice, 4, 10, "\xD5\xCD"));
    EXPECT_TRUE(ShowsAt(practice, 5, 11, ModelText(1) + "  "));

    const VideoState& line1 = h.SnapshotAt("line 1");
    EXPECT_TRUE(ShowsAt(line1, 5, 12, ModelText(1)));
    EXPECT_TRUE(ScreenHas(line1, " WPM,  Errors: 0,  Accuracy: 100%."));
    EXPECT_TRUE(
        ScreenHas(h.SnapshotAt("get ready"), "Get ready to check progress."));

    const VideoState& results = h.SnapshotAt("results");
    EXPECT_TRUE(ShowsAt(results, 16, 9, c.greeting)) << c.gap;
    EXPECT_TRUE(ShowsAt(results, 16, 11, c.verdict)) << c.gap;
    EXPECT_TRUE(
        ShowsAt(results, 16, 13, "  Goal        WPM =  12  Accuracy =   80%"));
    EXPECT_TRUE(ShowsAt(results, 16, 15, c.score)) << c.gap;
    EXPECT_TRUE(ShowsAt(results, 1, 1, "\xC9\xCD ANN; Keyboard Drill ASDF"));

    EXPECT_TRUE(ShowsAt(h.SnapshotAt("chart"), 14, 1,
                        " KEYBOARD DRILL CHART for ANN "));
    const VideoState& chooser = h.SnapshotAt("chooser");
    EXPECT_TRUE(ScreenHas(chooser, "or Escape to exit."));
    EXPECT_EQ(ChooserHighlight(chooser), 1);
  }
}

TEST(DrillPracticeTest, EachKeystrokeReachesTodaysFiguresOnce) {
  HeadlessHost host;
  OpenDrills(host);
  StartLesson(host);
  host.Press("x", kShown);  // a wrong key where the first a is due
  PractiseAll(host);
  CheckProgress(host);
  host.Press("Enter", kShown);  // try again
  CheckProgress(host);
  host.Snapshot("results", kShown).Press("Esc").Snapshot("chart", kShown);
  host.Press("Esc");
  ASSERT_EQ(EndAtChooser(host), 0);

  KeyStatsTable typed;
  typed[1].attempts = 1;
  for (int pass = 0; pass < 3; ++pass)
    for (int slot = pass == 0 ? 1 : 8; slot <= 10; ++slot)
      for (char ch : ModelText(slot)) {
        KeyTally& t = typed[KeyStatIndex(static_cast<uint8_t>(ch))];
        ++t.correct;
        ++t.attempts;
      }
  for (int entry = 1; entry <= kKeyStatEntries; ++entry) {
    EXPECT_EQ(TodayStats[entry].correct, typed[entry].correct) << entry;
    EXPECT_EQ(TodayStats[entry].attempts, typed[entry].attempts) << entry;
  }
  EXPECT_EQ(LastDrillStats, KeyStatsTable{});  // cleared after the chart

  // The chart shows the whole drill as its last drill as well: the wrong a
  // keeps entry 1 below 100 in both figures.
  const int a = 100 * typed[1].correct / typed[1].attempts;
  const int h = a / 5;
  const VideoState& chart = host.SnapshotAt("chart");
  EXPECT_TRUE(ShowsAt(chart, 7, 22 - h, std::to_string(a)));
  EXPECT_TRUE(ShowsAt(chart, 9, 22 - h, std::to_string(a)));
  // d, never missed, stands at full height in both figures.
  EXPECT_TRUE(ShowsAt(chart, 22, 3, "\xDC\xDC\xDC\xDC"));
  EXPECT_TRUE(ShowsAt(chart, 22, 2, "    "));
}

// Skipped practice lines and a progress check typed over more than ten
// minutes: speed 0, so nothing is accumulated and no chart is shown, but
// the drill's own figures are still cleared.
TEST(DrillPracticeTest, SpeedZeroSkipsTheChart) {
  HeadlessHost host;
  OpenDrills(host);
  StartLesson(host);
  host.Press("Ctrl+N", kShown).Snapshot("skipped", kShown).Press("Enter");
  for (int slot = 2; slot <= 10; ++slot)
    host.Press("Ctrl+N", kShown).Press("Enter", kShown);
  CheckProgress(host, 15000);
  host.Snapshot("results", kShown).Press("Esc").Snapshot("after", kShown);
  ASSERT_EQ(EndAtChooser(host), 0);

  EXPECT_TRUE(ScreenHas(host.SnapshotAt("skipped"),
                        "Speed: 0 WPM,  Errors: 0,  Accuracy: 0%."));
  const VideoState& results = host.SnapshotAt("results");
  EXPECT_TRUE(ShowsAt(results, 16, 9, "  Sorry! ANN."));
  EXPECT_TRUE(
      ShowsAt(results, 16, 15, "  Your score  WPM =   0  Accuracy =  100%"));
  const VideoState& after = host.SnapshotAt("after");
  EXPECT_TRUE(ScreenHas(after, "or Escape to exit."));
  EXPECT_FALSE(ScreenHas(after, "KEYBOARD DRILL CHART"));
  EXPECT_EQ(TodayStats, KeyStatsTable{});
  EXPECT_EQ(LastDrillStats, KeyStatsTable{});
}

// Escape goes back one level; each case ends at the chooser.
TEST(DrillPracticeTest, EscapeLeadsBackOneLevel) {
  struct Case {
    const char* name;
    std::function<void(HeadlessHost&)> script;  // up to the "middle" screen
    const char* middle;  // shown at the "middle" snapshot
    int highlight;       // chooser row highlighted afterwards
  };
  const Case cases[] = {
      {"escape in a Z&COMMA practice line",
       [](HeadlessHost& h) {
         h.Press("z", kShown);
         StartLesson(h);
         h.Type("az a").Press("Esc");
       },
       "Get ready to check progress.", 2},
      {"escape at a line's result box",
       [](HeadlessHost& h) {
         StartLesson(h);
         h.Type(ModelText(1)).Press("Esc", kShown);
       },
       "Get ready to check progress.", 1},
      {"escape in a progress check",
       [](HeadlessHost& h) {
         StartLesson(h);
         PractiseAll(h);
         h.Press("Enter", kShown).Type(ModelText(8)).Type("add").Press("Esc");
       },
       "Progress checking is stopped.", 1},
      {"escape at the instructions",
       [](HeadlessHost& h) { h.Press("Down", kShown).Press("Enter", kShown); },
       "New keys are Z and comma.", 2},
  };
  for (const Case& c : cases) {
    HeadlessHost host;
    OpenDrills(host);
    c.script(host);
    host.Snapshot("middle", kShown).Press("Esc", kShown);
    host.Snapshot("chooser", kShown);
    ASSERT_EQ(EndAtChooser(host), 0) << c.name;
    EXPECT_TRUE(ScreenHas(host.SnapshotAt("middle"), c.middle)) << c.name;
    EXPECT_FALSE(ScreenHas(host.SnapshotAt("middle"), "Speed:")) << c.name;
    const VideoState& chooser = host.SnapshotAt("chooser");
    EXPECT_TRUE(ScreenHas(chooser, "or Escape to exit.")) << c.name;
    EXPECT_EQ(ChooserHighlight(chooser), c.highlight) << c.name;
    EXPECT_EQ(TodayStats, KeyStatsTable{}) << c.name;  // nothing scored
  }
}

// A host that hands over a whole paste in one read where its script has
// Print Screen, the way a terminal delivers a paste.
class PasteHost : public HeadlessHost {
 public:
  explicit PasteHost(std::vector<KeyEvent> paste) : paste_(std::move(paste)) {}
  void Wait(int64_t deadlineMs, KeySink& sink) override {
    Expander expander{sink, paste_};
    HeadlessHost::Wait(deadlineMs, expander);
  }

 private:
  struct Expander : KeySink {
    Expander(KeySink& s, const std::vector<KeyEvent>& p) : sink(s), paste(p) {}
    void OnKeyEvent(const KeyEvent& e) override {
      if (e.key != Key::PrintScreen) return sink.OnKeyEvent(e);
      if (e.action == KeyAction::Release) return;
      for (const KeyEvent& k : paste) sink.OnKeyEvent(k);
    }
    KeySink& sink;
    const std::vector<KeyEvent>& paste;
  };
  std::vector<KeyEvent> paste_;
};

// Pasted into a practice line, 9,999 wrong keys and an Escape: every one
// is taken (a high beep each), and the Escape still leaves the line.
TEST(DrillPracticeTest, APasteOfTenThousandKeysLosesNone) {
  std::vector<KeyEvent> paste(9999, NamedKeyEvent("q"));
  paste.push_back(NamedKeyEvent("Esc"));
  PasteHost host(std::move(paste));
  OpenDrills(host);
  StartLesson(host);
  KeyEvent pasteMark;
  pasteMark.key = Key::PrintScreen;
  host.Event(pasteMark, kShown);
  // 9,999 beeps of 50 ms and the spelling between them, in virtual time.
  host.Snapshot("middle", 2000000).Press("Esc", kShown);
  host.Snapshot("chooser", kShown);
  ASSERT_EQ(EndAtChooser(host), 0);
  size_t beeps = 0;
  for (const ToneRecord& t : host.tones) beeps += t.hz == 2000;
  EXPECT_EQ(beeps, 9999u);
  EXPECT_TRUE(host.bells.empty());
  EXPECT_TRUE(
      ScreenHas(host.SnapshotAt("middle"), "Get ready to check progress."));
  EXPECT_TRUE(ScreenHas(host.SnapshotAt("chooser"), "or Escape to exit."));
}

// Escape at the chooser goes back to the menu; Alt-X there ends the
// program without the exit question.
TEST(DrillPracticeTest, LeavingTheChooser) {
  HeadlessHost host;
  OpenDrills(host);
  host.Press("Esc", kShown).Snapshot("menu", kShown);
  host.Press("Enter", kShown).Snapshot("again", kShown);
  EXPECT_EQ(EndAtChooser(host), 0);
  EXPECT_TRUE(ScreenHas(host.SnapshotAt("menu"), "Student's Menu"));
  EXPECT_TRUE(ScreenHas(host.SnapshotAt("again"), "ASDF     : Home keys"));
  EXPECT_FALSE(ScreenHas(host.Screen(), "Exit Student program?"));
  EXPECT_TRUE(ScreenHas(host.Screen(), "To Order"));
}

// A run leaves its lesson in the shared buffers; the next run starts
// without it.
TEST(DrillPracticeTest, EveryRunStartsWithoutDrillState) {
  HeadlessHost first;
  OpenDrills(first);
  StartLesson(first);
  first.Press("Esc", kShown).Press("Esc", kShown);  // line 1, "Get ready"
  ASSERT_EQ(EndAtChooser(first), 0);
  ASSERT_EQ(LineBuffer[0], AsdfLesson.drillLines[0]);
  ASSERT_EQ(ChosenFileName, "");  // cleared by the chooser shown last

  HeadlessHost second;
  second.Press("Esc");  // at the notice
  ASSERT_EQ(test::RunScenario(second, {"/NT"}), 0);
  EXPECT_EQ(LineBuffer[0], "");
  EXPECT_EQ(LessonList[0].name, "");
  EXPECT_EQ(FirstCharIndex[1], 0);
}

}  // namespace
}  // namespace kq
