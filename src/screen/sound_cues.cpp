#include "screen/sound_cues.h"

#include <array>

#include "kit/crt.h"

namespace kq {

bool SoundCuesOn = true;

namespace {

struct CueWordEntry {
  Cue cue;
  std::string_view word;
};

// In the order of the Cue values.
constexpr std::array<CueWordEntry, 7> kCueWords{{
    {Cue::Refused, "refused"},
    {Cue::WrongKey, "wrong"},
    {Cue::Idle, "waiting"},
    {Cue::KeyTick, ""},
    {Cue::TimeUp, "time-up"},
    {Cue::LineDone, "done"},
    {Cue::Edge, "edge"},
}};

void Report(Cue cue) {
  std::string_view word = CueWord(cue);
  if (!word.empty()) kit::CurrentObserver().CueSounded(word);
}

}  // namespace

std::string_view CueWord(Cue cue) {
  const auto i = static_cast<size_t>(cue);
  return i < kCueWords.size() ? kCueWords[i].word : std::string_view{};
}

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

void Click() {
  Report(Cue::Refused);
  Tone(50, 50);
}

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

void ErrorBeep() {
  Report(Cue::WrongKey);
  Tone(2000, 50);
}
void IdleBeep() {
  Report(Cue::Idle);
  Tone(150, 20);
}
// The tick of a typed key must not hold up the key's echo: it is started
// and the host ends it. It waits for nothing, heard or not, so the timing
// is the same with the cues on or off.
void KeyTick() {
  if (SoundCuesOn) kit::SoundFor(100, 1);
}
void EdgeBump() {
  Report(Cue::Edge);
  Tone(100, 20);
}

void TimeUpSignal() {
  Report(Cue::TimeUp);
  for (int i = 0; i < 3; ++i) {
    Tone(100, 100);
    kit::Delay(100);  // a plain pause, also with cues off
  }
  Tone(40, 300);
}

void CompletionSweep() {
  Report(Cue::LineDone);
  Sweep(100, 1000, 100, 10);
}

}  // namespace kq
