// One Davoz Azadaz game, attempt by attempt, on the word list in the
// LineBuffer; PlayDavozAzadaz runs games one after another.
#pragma once

#include "davozazadaz/board.h"

namespace kq {

// The engine settings of a game and a fresh board for 30 ticks, with the
// first word marked in its lane; `game` starts at word 1.
void StartGame(GameState& game);

// One attempt at the current word in a fresh typing box (refilling the
// lanes first at words 1, 11 and 21): the word moves by what the attempt
// earned, the totals grow, and the next word comes up when it is gone. On a
// still screen the box stays open for the next attempt until the game is
// over, keeping what was typed until the same word, come again, has been
// said.
void PlayAttempt(GameState& game);

// A whole game: attempts until every word is gone, time is up or Escape,
// then the score box and the ending screen. LastKey is 13 afterwards when
// the student asked for another game.
void PlayGame();

}  // namespace kq
