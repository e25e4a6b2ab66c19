/*
 * Shows typing accuracy per key as pairs of bars and lets the student page through them.
 * ShowDrillChart holds the current entry, a 1-based position in ChartKeys; each turn of its loop
 * redraws the page from that entry, speaks its figures and waits for a key. Both the bars and the
 * speech get their numbers from KeyPercents, which looks the key up in TodayStats and
 * LastDrillStats. The frame and bars share one scale, five points a row above the base line.
 */
#include "drills/drill_chart.h"

#include <string>

#include "kit/crt.h"
#include "kit/key_codes.h"
#include "kit/text.h"
#include "screen/keyboard_utils.h"
#include "screen/speech_line.h"
#include "state/color_scheme_tables.h"
#include "state/student.h"
#include "typing/key_stats.h"

namespace kq {

uint8_t ChartColumns = 14;

namespace {

// The order must match the numbering of KeyStatIndex, since ShowDrillChart uses that index as a
// position in this table. The count is 26 letters, 10 digits, the space, 32 marks and Shift, 70 in
// all.
constexpr std::array<uint8_t, 70> MakeChartKeys() {
  std::array<uint8_t, 70> keys{};
  int i = 0;
  for (int c = 'a'; c <= 'z'; ++c) keys[i++] = static_cast<uint8_t>(c);
  for (int c = '0'; c <= '9'; ++c) keys[i++] = static_cast<uint8_t>(c);
  keys[i++] = kChartSpace;
  const int marks[][2] = {{33, 47}, {58, 64}, {91, 96}, {123, 126}};
  for (const auto& range : marks)
    for (int c = range[0]; c <= range[1]; ++c)
      keys[i++] = static_cast<uint8_t>(c);
  keys[i++] = kChartShift;
  return keys;
}

constexpr int kEntries = 70;
constexpr int kBaseRow = 23;
constexpr uint8_t kLowerHalf = 0xDC, kUpperHalf = 0xDF, kFullBlock = 0xDB;

// A negative count gives an empty string.
std::string Repeat(uint8_t ch, int count) {
  return std::string(count > 0 ? count : 0, static_cast<char>(ch));
}

// The frame of a page of n keys: title, axis, grid, scale and base line.
void DrawFrame(int n) {
  const uint8_t frame = ColorScheme.ChartFrameAttr;
  kit::FastWrite(" KEYBOARD DRILL CHART for " + StudentName + " ", 14, 1,
                 ColorScheme.StatusAttr);
  kit::FastWrite("%", 2, 1, frame);
  kit::FastWrite("\x1E", 2, 2, frame);
  // The axis goes first; the grid lines then replace its odd rows with joints, and each scale
  // figure is written over the start of its line.
  for (int row = 3; row <= 22; ++row) kit::FastWrite("\xBA", 2, row, frame);
  for (int step = 0; step < 10; ++step) {
    // Ten points take two rows: 100 stands in row 3, 90 in row 5 and 10 in row 21, which leaves 0
    // for the base line in row 23.
    const int row = 3 + 2 * step;
    kit::FastWrite("\xC7" + Repeat(0xC4, 5 * n + 3), 2, row, frame);
    kit::FastWrite(std::to_string(100 - 10 * step), 3, row, frame);
  }
  kit::FastWrite("\xC8" + Repeat(0xCD, 5 * n + 4) + "\x10", 2, kBaseRow, frame);
}

// A bar of p per cent in two columns from `col`, one row per 5 points, its
// foot on the base line, the figure above it unless it reaches 100.
void DrawBar(int col, uint8_t percent, uint8_t barAttr, uint8_t numberAttr) {
  // For 87 per cent h is 17, so the bar runs from row 6 to row 23 with the figure in row 5. Both
  // end rows are half blocks, which together make up one full row. Below 5 per cent neither bar
  // nor figure is drawn.
  const int h = percent / 5;
  if (h == 0) return;
  for (int row = kBaseRow - h; row <= kBaseRow; ++row) {
    const uint8_t ch = row == kBaseRow - h ? kLowerHalf
                       : row == kBaseRow   ? kUpperHalf
                                           : kFullBlock;
    kit::FastWrite(Repeat(ch, 2), col, row, barAttr);
  }
  // A figure under 100 fits the bar's two columns; three digits would reach into the next bar.
  if (percent < 100)
    kit::FastWrite(std::to_string(percent), col, kBaseRow - 1 - h, numberAttr);
}

// What the announcement calls a key.
std::string SpokenName(uint8_t key) {
  if (key == kChartSpace) return "space";
  if (key == kChartShift) return "caps";
  return std::string(1, static_cast<char>(key));
}

void Announce(int entry) {
  const uint8_t key = ChartKeys[entry - 1];
  const KeyPercentPair p = KeyPercents(key);
  Say(SpokenName(key) + " " + std::to_string(p.today) + " %" +
          " average accuracy and " + std::to_string(p.lastDrill) +
          " % last drill",
      false, true, Chars({' '}));
}

CharSet ChartAcceptedKeys() {
  CharSet keys = Chars({kTab, kEnter});
  for (int c = 32; c <= 126; ++c) keys.set(c);
  return keys;
}

}  // namespace

const std::array<uint8_t, 70> ChartKeys = MakeChartKeys();

uint8_t Percent(uint16_t correct, uint16_t attempts) {
  if (attempts == 0) return 0;
  // The unsigned factor keeps the product from overflowing: 65535 x 100 still fits. 7 of 8 gives
  // 87. The result fits its byte as long as `correct` does not exceed `attempts`.
  return static_cast<uint8_t>((100u * correct) / attempts);
}

KeyPercentPair KeyPercents(uint8_t key) {
  // The space and Shift have display characters of their own in ChartKeys, so they are turned back
  // into the codes that KeyStatIndex is asked for.
  uint8_t code = key;
  if (key == kChartSpace) code = ' ';
  if (key == kChartShift) code = 127;
  const int entry = KeyStatIndex(code);
  // Index 0 means the key has no entry in the statistics.
  if (entry == 0) return {0, 0};
  const KeyTally& today = TodayStats[entry];
  const KeyTally& last = LastDrillStats[entry];
  return {Percent(today.correct, today.attempts),
          Percent(last.correct, last.attempts)};
}

// `first` must lie between 1 and 70.
void DrawDrillChart(int first, std::string_view label) {
  const int width = ChartColumns;
  // From entry 60 only 71 - 60 = 11 keys are left for the page.
  const int n = first + width - 1 > kEntries ? kEntries + 1 - first : width;
  kit::ClrScr();
  DrawFrame(n);
  for (int j = 1; j <= n; ++j) {
    // Both `first` and j count from 1, hence the 2 taken off.
    const uint8_t key = ChartKeys[first + j - 2];
    kit::FastWrite(std::string(1, static_cast<char>(kit::UpcaseCp437(key))),
                   5 * j + 3, 24, ColorScheme.EmphasisAttr);
  }
  // Row 25 is the legend; its two blocks carry the colours of the bars they explain.
  kit::FastWriteKeepAttr(std::string(label) + " total", 4, 25);
  kit::FastWrite(Repeat(kFullBlock, 2), 1, 25, ColorScheme.ChartAttr);
  kit::FastWriteKeepAttr(" Arrow keys to move. Esc to exit.", 48, 25);
  kit::FastWriteKeepAttr("the last drill.", 24, 25);
  kit::FastWrite(Repeat(kFullBlock, 2), 21, 25, ColorScheme.GaugeAttr);
  // The bars come after the frame so that they cover the grid and the base line. Each key has five
  // columns: today's bar in the first two, the last drill's in the next two and one left blank.
  for (int j = 1; j <= n; ++j) {
    const KeyPercentPair p = KeyPercents(ChartKeys[first + j - 2]);
    DrawBar(5 * j + 2, p.today, ColorScheme.ChartAttr,
            ColorScheme.EmphasisAttr);
    DrawBar(5 * j + 4, p.lastDrill, ColorScheme.GaugeAttr,
            ColorScheme.ChartFrameAttr);
  }
}

void ShowDrillChart(std::string_view label) {
  kit::SetCursorShape(CursorShape::Hidden);
  int current = 1;
  ChartColumns = 14;
  const CharSet accepted = ChartAcceptedKeys();
  for (;;) {
    // Stops the Right arrow at the last entry, which then stands alone on its page.
    if (current > kEntries) current = kEntries;
    DrawDrillChart(current, label);
    Announce(current);
    WaitKeyIn(accepted);
    // Scan codes and characters overlap in value, so the flag must be tested before LastKey is
    // read as a character.
    if (ExtendedFlag) {
      switch (LastKey) {
        case kScanLeft:
          if (current > 1) --current;
          break;
        case kScanRight:
          ++current;
          break;
        case kScanHome:
          current = 1;
          break;
        case kScanEnd:
          current = kEntries;
          break;
        default:
          break;  // the same page again
      }
    } else if (LastKey == kEscape || LastKey == kEnter) {
      // This leaves the paging loop, while the breaks in the switch above only end the switch and
      // lead to a redraw.
      break;
    } else if (LastKey >= 32 && LastKey <= 126) {
      // A typed character makes its own entry the leftmost one.
      current = KeyStatIndex(LastKey);
    }
  }
  kit::ClrScr();
  kit::SetCursorShape(CursorShape::Underline);
}

}  // namespace kq
