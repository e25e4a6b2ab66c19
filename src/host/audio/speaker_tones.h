// The program's speaker on the sound system: the ALSA player opened on the
// first tone, so start-up never waits for the device. Without a device, or
// when sound is switched off, tones are silent (the kit keeps their timing).
#pragma once

#include "host/audio/alsa_tone_player.h"
#include "host/shared/tone_player.h"

namespace kq {

class SpeakerTones : public TonePlayer {
 public:
  explicit SpeakerTones(bool enabled) : enabled_(enabled) {}
  void Start(unsigned hz) override;
  void Stop() override;
  void Play(unsigned hz, unsigned ms) override;

 private:
  bool Ready();

  bool enabled_;
  bool opened_ = false;
  bool usable_ = false;
  AlsaTonePlayer player_;
};

}  // namespace kq
