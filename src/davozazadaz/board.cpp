/*
 * Paints the game board and moves words across it. Lane n sits on row 2n with its separator on the
 * row below, so word numbers convert directly into rows. DrawDavozAzadazBoard lays down the
 * colours first, and the later text writes keep them, changing characters alone. During play
 * StepsFor turns an attempt's time into steps, PushWord applies them to the game's currentWord,
 * and DrawLanes can rebuild the lanes from that state at any moment.
 */
#include "davozazadaz/board.h"

#include "kit/crt.h"
#include "lessons/lessons.h"
#include "screen/sound_cues.h"
#include "screen/windows_boxes.h"
#include "state/color_scheme_tables.h"
#include "state/presentation.h"
#include "state/student.h"
#include "typing/typed_line.h"

namespace kq {
namespace {

constexpr int kFrameLeft = 2, kFrameTop = 2, kFrameRight = 76,
              kFrameBottom = 24;
constexpr int kMarkerCol = 3;  // the marker stands in columns 3-6
constexpr int kWordCol = 7;    // the track runs from here to column 76
constexpr int kLastLaneRow = 2 * kLanes;
constexpr int kGaugeCol = 79;
constexpr int kTitleCol = 33;
constexpr std::string_view kTitle = " DAVOZ AZADAZ ";
// Two double horizontal lines, a right-pointing triangle and a space.
constexpr std::string_view kMarker = "\xCD\xCD\x10 ";

constexpr uint8_t kBandOnBlack = 0x0E;  // yellow on black
constexpr uint8_t kBandOnBlue = 0x1E;   // yellow on blue

constexpr uint8_t kHalfBlock = 220, kFullBlock = 219;

// The seven bands of 10 columns, black and blue in turn.
void PaintBands(int row) {
  for (int band = 0; band < 7; ++band)
    kit::ChangeAttribute(kColumnsPerStep, kWordCol + band * kColumnsPerStep,
                         row, band % 2 == 0 ? kBandOnBlack : kBandOnBlue);
}

// Each row stands for two ticks, filled up from the bottom, with an odd tick as a half block on
// top. With 7 ticks, three full rows end at kScreenRows and the half block sits at kScreenRows -
// 3. TimedTicksLeft must therefore be set before the board is drawn.
void DrawGauge() {
  const uint8_t attr = ColorScheme.GaugeAttr;
  const int ticks = TimedTicksLeft;
  const int rows = ticks / 2;
  if (ticks % 2 != 0)
    kit::FastWrite(std::string(2, static_cast<char>(kHalfBlock)), kGaugeCol,
                   kScreenRows - rows, attr);
  for (int row = kScreenRows + 1 - rows; row <= kScreenRows; ++row)
    kit::FastWrite(std::string(2, static_cast<char>(kFullBlock)), kGaugeCol,
                   row, attr);
  kit::FastWrite("\x01\x02", kGaugeCol, kScreenRows, attr);
}

// A note of the board's scales: separator k, or word k of a batch.
void ScaleNote(int k) { Tone(static_cast<uint16_t>(k * 100), 40); }

void DrawTitle() {
  kit::FastWrite(kTitle, kTitleCol, 1, ColorScheme.StatusAttr);
}

}  // namespace

// An entry outside the list, or one with nothing after its two code letters, gives an empty
// string, which PlayAttempt takes as a word already gone.
std::string GameWord(int n) {
  if (n < 1 || n > kLessonSlots) return {};
  const DrillLine& entry = LineBuffer[n - 1];
  if (entry.size() <= 2) return {};
  return entry.substr(2, 10);
}

int LaneOf(int wordIndex) {
  const int lane = wordIndex % kLanes;
  // Multiples of ten would give 0, so they go to the bottom lane: word 10 is in lane 10, word 11
  // in lane 1.
  return lane == 0 ? kLanes : lane;
}

void DrawDavozAzadazBoard() {
  const bool still = CurrentPresentation().stillScreens;
  DrawBoxFrame(kFrameLeft, kFrameTop, kFrameRight, kFrameBottom,
               DoubleBoxFrame);
  for (int row = 2; row <= kLastLaneRow; ++row) {
    if (row % 2 == 0)
      kit::ChangeAttribute(kWordCol - kFrameLeft, kFrameLeft, row,
                           ColorScheme.EmphasisAttr);
    if (DisplayMode == kColourMode) PaintBands(row);
  }
  std::string separator = "\xC7";
  separator.append(75, '\xC4');
  separator += '\xB6';
  for (int k = 1; k <= kLanes; ++k) {
    kit::FastWriteKeepAttr(separator, 1, 2 * k + 1);
    if (!still) ScaleNote(k);
  }
  if (!still) DrawTitle();
  if (StudentSettings.TimeGauge) DrawGauge();
}

void SoundSeparatorScale() {
  for (int k = 1; k <= kLanes; ++k) ScaleNote(k);
}

void ShowWordBatch(int first) {
  for (int n = first + kLanes - 1; n >= first; --n) {
    // Counting starts at the batch's highest word, so a `first` above 21 returns here before
    // anything is drawn. Batches start at 1, 11 and 21.
    if (n > kGameWords) return;
    std::string word = GameWord(n);
    word.resize(10, ' ');
    kit::FastWriteKeepAttr(word, kWordCol, 2 * (n - first + 1));
    ScaleNote(n);
  }
}

void SoundBatchScale(int first) {
  for (int n = first + kLanes - 1; n >= first; --n) {
    if (n > kGameWords) return;
    ScaleNote(n);
  }
}

void PushWord(GameState& game, int steps) {
  // On a still screen the whistle sounds as usual, but the lanes show the
  // word only where it ends up, when DrawLanes next draws them.
  const bool still = CurrentPresentation().stillScreens;
  const int row = 2 * LaneOf(game.wordIndex);
  if (steps <= 0) {
    if (!still)
      kit::FastWriteKeepAttr(std::string(kMarker) + game.currentWord,
                             kMarkerCol, row);
    return;
  }
  for (int column = 0; column < steps * kColumnsPerStep; ++column) {
    // The leading spaces are the word's position, so it carries over between attempts. The cut at
    // 70 characters drops letters off the right end; after 70 columns only spaces remain, so a
    // fresh word is gone in seven steps.
    game.currentWord = (" " + game.currentWord).substr(0, kTrackColumns);
    const bool gone =
        game.currentWord.find_first_not_of(' ') == std::string::npos;
    if (!still)
      kit::FastWriteKeepAttr(std::string(kMarker) + game.currentWord,
                             kMarkerCol, row);
    if (gone) {
      // The empty string tells PlayAttempt to advance to the next word.
      game.currentWord.clear();
      if (!still) kit::FastWriteKeepAttr("     ", kMarkerCol, row);
      return;
    }
    // The pitch climbs with the string's length, then holds once it reaches 70 characters.
    Tone(static_cast<uint16_t>(game.currentWord.size() * 100), 2);
  }
}

void DrawLanes(const GameState& game) {
  DrawTitle();
  if (game.batchStart == 0) return;
  for (int lane = 1; lane <= kLanes; ++lane) {
    const int n = game.batchStart + lane - 1;
    // Columns 3-76: the marker cells, then the track.
    std::string text;
    if (n == game.wordIndex)
      text = std::string(kMarker) + game.currentWord;
    else if (n > game.wordIndex && n <= kGameWords)
      text = std::string(kMarker.size(), ' ') + GameWord(n);
    // Padding to the full 74 columns wipes whatever the lane showed before; words already gone
    // become blank lanes.
    text.resize(kMarker.size() + kTrackColumns, ' ');
    kit::FastWriteKeepAttr(text, kMarkerCol, 2 * lane);
  }
}

int StepsFor(int32_t ms, int tickSeconds) {
  if (tickSeconds < 1) tickSeconds = 1;
  if (ms < 0) ms = 0;
  // Both divisions truncate, so only whole half ticks cost a step. With 3-second ticks, 4999 ms
  // gives 9 half seconds, 9 / 3 = 3 lost, and 5 steps remain; 12000 ms loses all 8.
  const int32_t lost = (ms * 2 / 1000) / tickSeconds;
  return lost >= kMaxSteps ? 0 : kMaxSteps - static_cast<int>(lost);
}

}  // namespace kq
