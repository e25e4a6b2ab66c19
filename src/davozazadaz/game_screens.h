// The three screens around a Davoz Azadaz game: the high-five table on
// entry, the congratulations when every word is gone and the time-up
// screen. Each animates until a key is waiting and returns with LastKey 13
// (Enter) or 27 (Escape).
#pragma once

namespace kq {

// The fixed table with the student's name in all five rows; twinkling
// lights on its frame in colour mode.
void ShowHighFive();

// Seven piano keys struck at random under a changing banner; leaves the
// whole screen as the text area, in the normal colours, cleared.
void ShowCongratulations();

// "Your time is up" in a framed window with the lights of the high-five
// table; leaves the screen cleared like ShowCongratulations.
void ShowTimeUp();

// The notes of the seven keys of the congratulations screen, key 1 first.
extern const int kPianoNotes[7];

}  // namespace kq
