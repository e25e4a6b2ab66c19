// Speaker tones. With SoundCuesOn false every tone is a silent pause of the
// same length, so the timing of every screen stays the same. The key tick
// alone blocks for nothing: it sounds while the key is echoed.
//
// Each cue also has a word, which the observer of what is heard is told as
// the cue begins (HeardObserver::CueSounded), on or off, so that a display
// can show what a student who cannot hear it would have heard.
#pragma once

#include <cstdint>
#include <string_view>

namespace kq {

extern bool SoundCuesOn;

enum class Cue : uint8_t {
  Refused,   // Click
  WrongKey,  // ErrorBeep
  Idle,      // IdleBeep
  KeyTick,   // KeyTick
  TimeUp,    // TimeUpSignal
  LineDone,  // CompletionSweep
  Edge,      // EdgeBump
};

// The cue's word; empty for the key tick, which sounds with every key and
// would hide everything else.
std::string_view CueWord(Cue cue);

void Tone(uint16_t hz, uint16_t ms);
void Click();  // 50 Hz, 50 ms: a refused key
void Sweep(uint16_t from, uint16_t to, uint16_t step, uint16_t ms);
void ErrorBeep();        // 2000 Hz, 50 ms: a wrong key
void IdleBeep();         // 150 Hz, 20 ms
void KeyTick();          // 100 Hz, 1 ms, not waited for
void TimeUpSignal();     // three short low tones and a long lower one
void CompletionSweep();  // 100 to 1000 Hz in steps of 100, 10 ms each
void EdgeBump();         // 100 Hz, 20 ms: a move past the end of a list

}  // namespace kq
