/*
 * Gates the tones for the ALSA player: a failed open is remembered and not retried, and Stop alone
 * never causes an open.
 */
#include "host/audio/speaker_tones.h"

namespace kq {

void SpeakerTones::Start(unsigned hz) {
  if (Ready()) player_.Start(hz);
}

void SpeakerTones::Stop() {
  if (opened_ && usable_) player_.Stop();
}

void SpeakerTones::Play(unsigned hz, unsigned ms) {
  if (Ready()) player_.Play(hz, ms);
}

bool SpeakerTones::Ready() {
  if (!enabled_) return false;
  if (!opened_) {
    opened_ = true;
    usable_ = player_.Open();
  }
  return usable_;
}

}  // namespace kq
