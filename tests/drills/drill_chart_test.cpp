/*
 * Checks the drill chart from its arithmetic up to its key handling. The tests put tallies into
 * the shared tables TodayStats and LastDrillStats, then either draw one page directly or let
 * ShowDrillChart run against a script of keys. What comes out is read back as screen cells,
 * colours and spoken text. Since the tables outlive a test, they are reset before new tallies go
 * in, and a script has to be queued before the chart is shown.
 */
#include "drills/drill_chart.h"

#include <gtest/gtest.h>

#include <vector>

#include "drills/screen_text.h"
#include "screen/keyboard_utils.h"
#include "state/color_scheme_tables.h"
#include "state/student.h"
#include "support/test_machine.h"
#include "typing/key_stats.h"

namespace kq {
namespace {

using test::ShowsAt;

// No attempts give 0 instead of a division by zero. Fractions are dropped, so 2 of 3 is 66 and
// 65534 of 65535 stays at 99. At the upper end 100 * 65535 is 6,553,500, far beyond 16 bits, so
// the product needs a wider type.
TEST(DrillChartTest, PercentTruncatesWithoutOverflow) {
  struct Case {
    uint16_t correct, attempts;
    uint8_t percent;
  };
  const Case cases[] = {
      {0, 0, 0},           {7, 10, 70},        {2, 50, 4},    {2, 3, 66},
      {65535, 65535, 100}, {65534, 65535, 99}, {1, 65535, 0}, {0, 9, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(Percent(c.correct, c.attempts), c.percent)
        << c.correct << "/" << c.attempts;
}

TEST(DrillChartTest, ChartKeysFollowTheEntries) {
  for (int entry = 1; entry <= 70; ++entry) {
    // Entries count from 1, the array from 0.
    const uint8_t key = ChartKeys[entry - 1];
    // Space and shift have codes of their own in the chart, so these two are compared by name. The
    // other keys must lead back to their own entry through KeyStatIndex, or a bar would show
    // another key's tally.
    if (entry == 37) {
      EXPECT_EQ(key, kChartSpace);
    } else if (entry == 70) {
      EXPECT_EQ(key, kChartShift);
    } else {
      EXPECT_EQ(KeyStatIndex(key), entry) << entry;
    }
    if (entry <= 26) {
      EXPECT_EQ(key, 'a' + entry - 1);
    }
  }
}

TEST(DrillChartTest, KeyPercentsReadBothTables) {
  ResetKeyStats();
  TodayStats[1] = {7, 10};
  LastDrillStats[1] = {9, 10};
  TodayStats[37] = {1, 2};
  LastDrillStats[kShiftEntry] = {1, 4};
  struct Case {
    uint8_t key, today, last;
  };
  // The four keys have tallies in both tables, only today's, only the last drill's, and neither. A
  // mix-up of the two tables or a missing zero case would show in at least one of them.
  const Case cases[] = {
      {'a', 70, 90}, {kChartSpace, 50, 0}, {kChartShift, 0, 25}, {'b', 0, 0}};
  for (const Case& c : cases) {
    const KeyPercentPair p = KeyPercents(c.key);
    EXPECT_EQ(p.today, c.today) << int{c.key};
    EXPECT_EQ(p.lastDrill, c.last) << int{c.key};
  }
}

class ChartScreenTest : public ::testing::Test {
 protected:
  // The body runs after the machine member is built, so these values are the ones in force when a
  // test starts. Fourteen columns make the first page run from A to N.
  ChartScreenTest() {
    StudentName = "ANN";
    ResetKeyStats();
    ChartColumns = 14;
  }
  // Characters of `col` from row `from` to row `to`.
  static std::string Column(const VideoState& v, int col, int from, int to) {
    std::string s;
    for (int row = from; row <= to; ++row)
      s += static_cast<char>(v.At(col, row).ch);
    return s;
  }

  test::TestMachine machine;
  // Bound to the machine above it, which therefore has to be declared first.
  HeadlessHost& host = machine.host;
  const ColorSchemeRecord& cs = ColorScheme;
};

TEST_F(ChartScreenTest, FirstPageLayout) {
  DrawDrillChart(1, "today's");
  const VideoState& v = kit::Video();
  EXPECT_TRUE(ShowsAt(v, 14, 1, " KEYBOARD DRILL CHART for ANN "));
  EXPECT_EQ(v.At(14, 1).attr, cs.StatusAttr);
  EXPECT_EQ(Column(v, 2, 1, 4), "%\x1E\xC7\xBA");
  EXPECT_EQ(v.At(2, 2).attr, cs.ChartFrameAttr);
  const char* scale[] = {"100", "90", "80", "70", "60",
                         "50",  "40", "30", "20", "10"};
  for (int i = 0; i < 10; ++i) {
    // Two rows make ten percent, so a value p belongs at row 23 - p / 5: 100 at row 3, 70 at row
    // 9, 10 at row 21.
    const int row = 3 + 2 * i;
    EXPECT_TRUE(ShowsAt(v, 2, row, "\xC7" + std::string(scale[i])));
    EXPECT_EQ(v.At(75, row).ch, 0xC4) << row;  // 73 lines after the tee
    EXPECT_EQ(v.At(76, row).ch, ' ') << row;
    EXPECT_EQ(v.At(2, row + 1).ch, 0xBA) << row;
  }
  EXPECT_TRUE(ShowsAt(v, 2, 23, "\xC8" + std::string(74, '\xCD') + "\x10"));
  // Labels are five columns apart, starting at column 8, which puts the fourteenth at 8 + 5 * 13 =
  // 73.
  EXPECT_TRUE(ShowsAt(v, 8, 24, "A    B    C"));
  EXPECT_TRUE(ShowsAt(v, 73, 24, "N"));
  EXPECT_EQ(v.At(8, 24).attr, cs.EmphasisAttr);
  EXPECT_TRUE(
      ShowsAt(v, 1, 25, "\xDB\xDB today's total    \xDB\xDB the last drill."));
  EXPECT_TRUE(ShowsAt(v, 48, 25, " Arrow keys to move. Esc to exit."));
  EXPECT_EQ(v.At(1, 25).attr, cs.ChartAttr);
  EXPECT_EQ(v.At(22, 25).attr, cs.GaugeAttr);
  // Nothing typed: no bars, no numbers.
  EXPECT_EQ(Column(v, 7, 2, 22), Column(v, 75, 2, 22));
}

TEST_F(ChartScreenTest, BarsStandOnTheBaseLineWithTheirFigures) {
  TodayStats[1] = {7, 10};      // a: 70 today
  LastDrillStats[1] = {1, 20};  // a: 5 in the last drill
  TodayStats[2] = {2, 50};      // b: 4, below one step
  TodayStats[3] = {9, 9};       // c: 100, no figure
  DrawDrillChart(1, "today's");
  const VideoState& v = kit::Video();
  // a, today: columns 7-8 from row 9 (the grid row of 70), 70 at row 8.
  for (int col : {7, 8}) {
    // Fifteen rows: a half block at 9, full blocks from 10 to 22 and a half block on the base line
    // at 23.
    EXPECT_EQ(Column(v, col, 9, 23), "\xDC" + std::string(13, '\xDB') + "\xDF")
        << col;
    EXPECT_EQ(v.At(col, 15).attr, cs.ChartAttr);
  }
  EXPECT_TRUE(ShowsAt(v, 7, 8, "70"));
  EXPECT_EQ(v.At(7, 8).attr, cs.EmphasisAttr);
  // a, last drill: columns 9-10, the two half-blocks, 5 above them.
  EXPECT_EQ(Column(v, 9, 21, 23), "5\xDC\xDF");
  // The one-digit figure covers only column 9, so the grid line of 10 percent still shows beside
  // it.
  EXPECT_EQ(Column(v, 10, 21, 23), "\xC4\xDC\xDF");
  EXPECT_EQ(v.At(9, 22).attr, cs.GaugeAttr);
  EXPECT_EQ(v.At(9, 21).attr, cs.ChartFrameAttr);
  // b: nothing over the grid.
  EXPECT_EQ(Column(v, 12, 20, 23), " \xC4 \xCD");
  // c: the full height and no figure.
  EXPECT_EQ(Column(v, 17, 2, 23), " \xDC" + std::string(19, '\xDB') + "\xDF");
}

TEST_F(ChartScreenTest, LastPageHoldsOnlyTheShiftColumn) {
  DrawDrillChart(70, "today's");
  const VideoState& v = kit::Video();
  // The literal is split because a hex escape takes in every hex digit that follows it; the digits
  // of 100 would otherwise become part of the escape.
  EXPECT_TRUE(ShowsAt(v, 2, 3,
                      "\xC7"
                      "100"
                      "\xC4\xC4\xC4\xC4\xC4 "));
  // The base line shrinks with the page, to 5 * 1 + 4 = 9 characters for one key against 74 for
  // fourteen. The blank after the arrow shows that it ends there.
  EXPECT_TRUE(ShowsAt(v, 2, 23, "\xC8" + std::string(9, '\xCD') + "\x10 "));
  EXPECT_TRUE(ShowsAt(v, 8, 24, "\x12 "));
}

// Each key moves the current key; every page is announced.
TEST_F(ChartScreenTest, KeysMoveAndEveryPageIsAnnounced) {
  TodayStats[1] = {19, 20};     // a: 95
  LastDrillStats[1] = {9, 10};  // a: 90
  TodayStats[kShiftEntry] = {1, 2};
  struct Step {
    const char* key;
    uint8_t label;  // shown in the leftmost column
    const char* said;
  };
  // Right on the last key and Left on the first stay where they are, and Tab and Up leave the dot
  // current, yet each of these still draws and announces a page. Character keys jump straight to
  // their own column.
  const Step steps[] = {
      {"Right", 'B', "b 0 percent average accuracy and 0 percent last drill "},
      {"End", kChartShift,
       "caps 50 percent average accuracy and 0 percent last drill "},
      {"Right", kChartShift,
       "caps 50 percent average accuracy and 0 percent last drill "},
      {"Home", 'A', "a 95 percent average accuracy and 90 percent last drill "},
      {"Left", 'A', "a 95 percent average accuracy and 90 percent last drill "},
      {"s", 'S', "s 0 percent "},
      {"Space", kChartSpace, "space 0 percent "},
      {".", '.', "dot 0 percent "},
      {"Tab", '.', "dot 0 percent "},
      {"Up", '.', "dot 0 percent "},
      {"1", '1', "1 0 percent "},
  };
  host.Snapshot("first", 50);
  // A picture follows each key, so every step can be checked against the page it produced.
  for (size_t i = 0; i < std::size(steps); ++i)
    host.Press(steps[i].key).Snapshot("step " + std::to_string(i), 50);
  host.Press("Ctrl+A").Press("Enter");
  ShowDrillChart("today's");

  const VideoState& first = host.SnapshotAt("first");
  EXPECT_EQ(first.At(8, 24).ch, 'A');
  EXPECT_EQ(first.cursorShape, CursorShape::Hidden);
  // The announcements in order, one per page drawn.
  std::vector<std::string> said;
  std::string current;
  for (const HeardWrite& w : host.heard) {
    if (!w.speechLine) continue;
    // A key's name heard on its own begins a new announcement. The list has to hold the name of
    // every key the steps reach; with one missing, two announcements would run together and the
    // count below would be off.
    if (w.text == "a " || w.text == "b " || w.text == "caps " ||
        w.text == "s " || w.text == "space " || w.text == "dot " ||
        w.text == "1 ") {
      if (!current.empty()) said.push_back(current);
      current.clear();
    }
    current += w.text;
  }
  // No further name follows the last announcement, so the loop has not stored it.
  said.push_back(current);
  // Eleven steps and the first page make twelve. The refused Ctrl+A must not add one, and the
  // lookups at i + 1 below depend on this size.
  ASSERT_EQ(said.size(), std::size(steps) + 1);  // + the first page
  EXPECT_EQ(said[0],
            "a 95 percent average accuracy and 90 percent last drill ");
  for (size_t i = 0; i < std::size(steps); ++i) {
    const Step& s = steps[i];
    EXPECT_EQ(host.SnapshotAt("step " + std::to_string(i)).At(8, 24).ch,
              s.label)
        << s.key;
    // Only the beginning is compared, so the shorter texts in the table leave the rest of an
    // announcement open.
    EXPECT_EQ(said[i + 1].substr(0, std::string(s.said).size()), s.said)
        << s.key;
  }
  // Ctrl+A is refused with a click; Enter ends and clears the screen.
  EXPECT_EQ(host.tones.back().hz, 50u);
  EXPECT_EQ(LastKey, 13);
  EXPECT_EQ(kit::Video().cursorShape, CursorShape::Underline);
  EXPECT_TRUE(ShowsAt(kit::Video(), 1, 24, std::string(80, ' ')));
  EXPECT_EQ(ChartColumns, 14);
}

}  // namespace
}  // namespace kq
