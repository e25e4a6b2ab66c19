// The Davoz Azadaz board: ten lanes of words on the left of a double frame,
// a track of 70 columns they slide along, the lane marker on the current
// word, and the time gauge in columns 79-80 outside the frame. Everything
// here is drawn straight into the screen and is not read out; the tones
// that go with it tell a student who cannot see the board what moves.
#pragma once

#include <cstdint>
#include <string>

namespace kq {

constexpr int kGameWords = 30;  // entries of a word list
constexpr int kLanes = 10;      // words shown at a time
constexpr int kTrackColumns =
    70;  // columns 7-76: a word moved this far is gone
constexpr int kColumnsPerStep = 10;
constexpr int kMaxSteps = 8;

// One game, from its first word to its end.
struct GameState {
  int wordIndex = 1;        // current entry, 1-30; 31 when all are gone
  int batchStart = 0;       // first word shown in the lanes; 0 before any
  std::string currentWord;  // the word, one leading space per column moved;
                            // empty once it is gone
  uint16_t totalChars = 0;  // correct characters over the attempts
  int32_t totalMs = 0;      // capped attempt times
  uint8_t endKey = 0;       // of the last attempt
  int boxEntry = 0;         // the entry the typing box was last opened or
                            // kept for, when it is kept between attempts
                            // (still screens); 0 while none is open
};

// The word the game shows for entry n (1-based) of the LineBuffer: up to 10
// characters after its two code letters.
std::string GameWord(int n);

// The lane (1-10) and screen row of the current word.
int LaneOf(int wordIndex);

// The frame, the marker cells, the bands (colour mode), the separators with
// their rising scale, the title and, when TimeGauge is on, the gauge for
// the current TimedTicksLeft.
//
// On a still screen everything the board shows of the game (the title, the
// words in the lanes, the marker) is drawn in one piece by DrawLanes, and
// the game calls it once the current word has been announced, so that a
// screen reader has the word before the board's text; until then the board
// draws only its lines and the gauge, at once and in silence, and its
// scales sound after DrawLanes (SoundSeparatorScale, SoundBatchScale).
void DrawDavozAzadazBoard();
void SoundSeparatorScale();

// Words a to a + 9 into lanes 1-10, bottom lane first, with a falling scale.
void ShowWordBatch(int first);
// That scale alone.
void SoundBatchScale(int first);

// 0: the marker and the current word in its lane. Otherwise the word slides
// 10 columns per step, one column per 2 ms tone, and is emptied when it has
// moved off the track. On a still screen nothing is drawn.
void PushWord(GameState& game, int steps);

// The title and the ten lanes as the game stands: the words of the batch
// not yet gone, the current one with the marker where it has moved to.
void DrawLanes(const GameState& game);

// Steps earned by an attempt of `ms` (already capped) with ticks of
// `tickSeconds`: 8 less one for every half tick.
int StepsFor(int32_t ms, int tickSeconds);

}  // namespace kq
