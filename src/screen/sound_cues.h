// Speaker tones. With SoundCuesOn false every tone is a silent pause of the
// same length, so the timing of every screen stays the same.
#pragma once

#include <cstdint>

namespace kq {

extern bool SoundCuesOn;

void Tone(uint16_t hz, uint16_t ms);
void Click();  // 50 Hz, 50 ms: a refused key
void Sweep(uint16_t from, uint16_t to, uint16_t step, uint16_t ms);
void ErrorBeep();        // 2000 Hz, 50 ms: a wrong key
void IdleBeep();         // 150 Hz, 20 ms
void KeyTick();          // 100 Hz, 1 ms
void TimeUpSignal();     // three short low tones and a long lower one
void CompletionSweep();  // 100 to 1000 Hz in steps of 100, 10 ms each

}  // namespace kq
