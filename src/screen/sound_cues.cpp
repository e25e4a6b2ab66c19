#include "screen/sound_cues.h"

#include "kit/crt.h"

namespace kq {

bool SoundCuesOn = true;

void Tone(uint16_t hz, uint16_t ms) {
  // The speaker gives nothing at 18 Hz or less; the time passes all the same.
  if (SoundCuesOn && hz > 18) {
    kit::Sound(hz);
    kit::Delay(ms);
    kit::NoSound();
  } else {
    kit::Delay(ms);
  }
}

void Click() { Tone(50, 50); }

void Sweep(uint16_t from, uint16_t to, uint16_t step, uint16_t ms) {
  if (step == 0) return;  // no run of tones can be made without a step
  // Wider integers, so that stepping past 65535 or below 0 cannot wrap.
  if (from <= to) {
    for (uint32_t f = from; f <= to; f += step)
      Tone(static_cast<uint16_t>(f), ms);
  } else {
    for (int32_t f = from; f > to; f -= step)
      Tone(static_cast<uint16_t>(f), ms);
  }
}

void ErrorBeep() { Tone(2000, 50); }
void IdleBeep() { Tone(150, 20); }
void KeyTick() { Tone(100, 1); }

void TimeUpSignal() {
  for (int i = 0; i < 3; ++i) {
    Tone(100, 100);
    kit::Delay(100);  // a plain pause, also with cues off
  }
  Tone(40, 300);
}

void CompletionSweep() { Sweep(100, 1000, 100, 10); }

}  // namespace kq
