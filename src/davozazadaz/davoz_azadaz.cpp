// Davoz Azadaz: the lesson's word list stands in ten lanes; each word typed
// quickly slides right and off the board, a slow one stays to be typed
// again, and the time gauge shrinks while the student is slow.
#include "davozazadaz/davoz_azadaz.h"

#include <algorithm>
#include <functional>
#include <string>

#include "davozazadaz/board.h"
#include "davozazadaz/game.h"
#include "davozazadaz/game_screens.h"
#include "kit/crt.h"
#include "kit/key_codes.h"
#include "lessons/drill_chooser.h"
#include "lessons/lessons.h"
#include "screen/keyboard_utils.h"
#include "screen/sound_cues.h"
#include "screen/windows_boxes.h"
#include "state/presentation.h"
#include "state/student.h"
#include "typing/scoring.h"
#include "typing/typed_line.h"

namespace kq {
namespace {

constexpr uint8_t kGameTicks = 30;
constexpr uint8_t kGameReadingWidth = 10;
// At this cap StepsFor gives 0 steps, so the slowest attempts leave the word where it is.
constexpr int kTickCapFactor = 4;  // an attempt counts at most four ticks
const CharSet kEnterOnly = Chars({kEnter});

constexpr int kBoxLeft = 33, kBoxTop = 21, kBoxRight = 47, kBoxBottom = 24;
constexpr int kBoxWidth = kBoxRight - kBoxLeft - 1;
constexpr int kModelRow = kBoxTop + 1, kTypingRow = kBoxTop + 2;

void OpenTypingBox() {
  OpenFramedWindow(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom, "");
}

// One row of the typing box's inner area blanked.
void BlankBoxRow(int row) {
  kit::FastWriteKeepAttr(std::string(kBoxWidth, ' '), kBoxLeft + 1, row);
}

}  // namespace

void PlayAttempt(GameState& game) {
  const bool still = CurrentPresentation().stillScreens;
  const bool firstOfGame = game.batchStart == 0;
  const bool newBatch =
      game.batchStart < game.wordIndex && game.wordIndex % kLanes == 1;
  if (newBatch) {
    if (!still) {
      ShowWordBatch(game.wordIndex);
      PushWord(game, 0);
    }
    game.batchStart = game.wordIndex;
  }
  // Still, one box serves the whole game. When the same word comes again,
  // what was typed stays until it has been said, as the lanes and the
  // scales of their drawing wait: a screen reader gets the word before any
  // of them. A different word's model row changed alone would be a change
  // of one row, which Orca reads out; changed with the row typed in, it is
  // passed over.
  if (!still || game.boxEntry == 0) {
    OpenTypingBox();
  } else {
    BlankBoxRow(kModelRow);
    if (LineBuffer[game.boxEntry - 1] != LineBuffer[game.wordIndex - 1])
      BlankBoxRow(kTypingRow);
  }
  game.boxEntry = game.wordIndex;
  std::function<void()> announced;
  if (still)
    announced = [&game, firstOfGame, newBatch] {
      BlankBoxRow(kTypingRow);
      DrawLanes(game);
      if (firstOfGame) SoundSeparatorScale();
      if (newBatch) SoundBatchScale(game.batchStart);
    };
  TypingTally tally;
  game.endKey = TypeLine(LineBuffer[game.wordIndex - 1], tally, announced);
  if (game.endKey == kLineTimeUp) {
    // The unfinished word's characters count; the engine keeps no time.
    game.totalChars =
        static_cast<uint16_t>(game.totalChars + tally.correctChars);
  } else if (game.endKey != kLineEscaped) {
    const int32_t cap =
        static_cast<int32_t>(TickSeconds) * kTickCapFactor * 1000;
    const int32_t t = std::min(tally.elapsedMs, cap);
    PushWord(game, StepsFor(t, TickSeconds));
    game.totalChars =
        static_cast<uint16_t>(game.totalChars + tally.correctChars);
    game.totalMs += t;
    if (game.currentWord.empty()) {
      ++game.wordIndex;
      if (game.wordIndex <= kGameWords) {
        game.currentWord = GameWord(game.wordIndex);
        PushWord(game, 0);
      }
    }
  }
  const bool over = game.endKey == kLineTimeUp ||
                    game.endKey == kLineEscaped || game.wordIndex > kGameWords;
  if (!still || over) {
    CloseTopWindow();
    game.boxEntry = 0;
  }
}

void StartGame(GameState& game) {
  // Set before the board is drawn, because the gauge reads it.
  TimedTicksLeft = kGameTicks;
  DrawDavozAzadazBoard();
  // The reset also clears endKey, which PlayGame's loop tests before the first attempt, and
  // batchStart, which makes that attempt fill the lanes.
  game = GameState{};
  ReadingWidth = kGameReadingWidth;
  LineSkipAllowed = false;
  TypingMode = TypingModeKind::Timed;
  game.currentWord = GameWord(1);
  PushWord(game, 0);
}

void PlayGame() {
  GameState game;
  StartGame(game);
  while (game.endKey != kLineTimeUp && game.endKey != kLineEscaped &&
         game.wordIndex <= kGameWords)
    PlayAttempt(game);

  const bool allGone = game.endKey == kLineCompleted;
  const bool timeUp = game.endKey == kLineTimeUp;
  if (allGone || timeUp) {
    if (CurrentPresentation().stillScreens) DrawLanes(game);
    const uint16_t score = WordsPerMinute(game.totalChars, game.totalMs);
    if (timeUp) TimeUpSignal();
    MessageBox("Your Davoz Azadaz score is " + std::to_string(score) + " WPM.",
               "Press Enter to continue.", kEnterOnly);
  }
  LastKey = 0;
  if (timeUp)
    ShowTimeUp();
  else if (allGone)
    ShowCongratulations();
  kit::ClrScr();
}

void PlayDavozAzadaz() {
  ShowHighFive();
  if (LastKey == kEscape) return;
  BuildLessonList();
  ChooserPosition position;
  for (;;) {
    const uint8_t result = ChooseLessonUnderBanner(
        position,
        "Use arrow keys to choose and Enter to begin a Davoz Azadaz drill,",
        "or Escape to exit.");
    if (result != kLessonChosen) return;
    FillLineBuffer(FindLesson(NameBeforeDot(ChosenFileName)).wordList);
    // Seconds per tick from the speed goal: 20 WPM gives 60 / 20 + 1 = 4. A goal of 0 is taken as
    // 1 and gives 61, and goals above 60 give 1, so a tick is never zero seconds.
    TickSeconds = static_cast<uint8_t>(
        60 / std::max<int>(StudentSettings.GoalWpm, 1) + 1);
    // Enter replays the same word list, which is still in the LineBuffer, with the same tick
    // length.
    do {
      PlayGame();
    } while (LastKey == kEnter);
  }
}

}  // namespace kq
