// What the terminal host needs from a sound device: a square wave that
// sounds until it is stopped. The host does no timing of its own here; the
// kit waits out a tone's length whether or not anything is heard.
#pragma once

namespace kq {

class TonePlayer {
 public:
  virtual ~TonePlayer() = default;
  virtual void Start(unsigned hz) = 0;
  virtual void Stop() = 0;
};

}  // namespace kq
