// What the terminal host needs from a sound device: a square wave that
// sounds until it is stopped, and a short tone the player ends itself. The
// host does no timing of its own here; the kit waits out the length of
// every tone but the timed one.
#pragma once

namespace kq {

class TonePlayer {
 public:
  virtual ~TonePlayer() = default;
  virtual void Start(unsigned hz) = 0;
  virtual void Stop() = 0;
  // Sounds `hz` for `ms` and ends it; returns at once. A Start or Stop that
  // follows does not cut it short: it is heard first, for its length.
  virtual void Play(unsigned hz, unsigned ms) = 0;
};

}  // namespace kq
