// A host in front of another: everything is passed on to the one behind,
// and a host that acts on part of it (the speech line, Orca's cursor)
// overrides only that part.
#pragma once

#include "host_interface/host.h"

namespace kq {

class HostInFront : public Host {
 public:
  explicit HostInFront(Host& inner) : inner_(inner) {}

  int64_t NowMs() override { return inner_.NowMs(); }
  void Present(const VideoState& video) override { inner_.Present(video); }
  void PresentEndClear(const VideoState& video) override {
    inner_.PresentEndClear(video);
  }
  void Wait(int64_t deadlineMs, KeySink& sink) override {
    inner_.Wait(deadlineMs, sink);
  }
  void AwaitShown(int64_t deadlineMs) override {
    inner_.AwaitShown(deadlineMs);
  }
  void StartTone(unsigned hz) override { inner_.StartTone(hz); }
  void StopTone() override { inner_.StopTone(); }
  void StartTimedTone(unsigned hz, int ms) override {
    inner_.StartTimedTone(hz, ms);
  }
  void Bell() override { inner_.Bell(); }
  DisplayKind Display() override { return inner_.Display(); }
  void PlainOutput(std::string_view text) override { inner_.PlainOutput(text); }
  bool BreakCheck() override { return inner_.BreakCheck(); }
  void SetBreakCheck(bool on) override { inner_.SetBreakCheck(on); }

 protected:
  Host& inner_;
};

}  // namespace kq
