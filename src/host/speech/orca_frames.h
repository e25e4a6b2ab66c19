// For Orca reading a terminal: a new screen shown so that Orca speaks the
// text the program means to be heard, and not the frames, window titles
// and other text drawn around it.
//
// Orca 43 speaks a text change after Return, space or a typed letter as the
// output of a command: the whole rows from the first changed row to the
// last, as they stand when it gets to the change. It passes over a change
// in silence when the inserted text holds a line that begins with "~" (its
// rule for the empty lines of a text editor). So a screen is shown in up to
// four frames, a moment apart so that the terminal reports each change on
// its own:
//   1. everything but the heard text, with a "~" in column 1 of a row in
//      the invisible colour of its cell, which Orca passes over;
//   2. (where that row is no heard row) the cell put back: a blank, or one
//      box character, which the synthesizer does not say;
//   3. the heard text (the program's heard writes, the speech line's rows);
//   4. a pick list's highlighted item, as a change of its own.
// The frames wait for the program to wait: everything drawn until then is
// one screen. A key cuts the frames short and the screen is shown at once.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "host/speech/orca_caret.h"
#include "host_interface/heard_observer.h"

namespace kq {

class OrcaFramesHost : public HostInFront, public HeardObserver {
 public:
  // How long each frame stands before the next: a terminal reports what it
  // has drawn about every 15 ms.
  static constexpr int kApartMs = 30;

  // The cells of the screen, marked.
  using CellMask = std::array<std::array<bool, kScreenCols>, kScreenRows>;

  struct Frame {
    VideoState video;
    bool quiet;  // to be passed over: no cursor brought after it
  };
  // The frames that take the display from `shown` to `next`, whose `heard`
  // cells the program means to be heard and whose `item` cells are a
  // highlighted item; the last is `next` itself.
  static std::vector<Frame> Frames(const VideoState& shown,
                                   const VideoState& next,
                                   const CellMask& heard,
                                   const CellMask& item);

  OrcaFramesHost(OrcaCaretHost& inner, HeardObserver& next)
      : HostInFront(inner), caret_(inner), next_(next) {}

  // Off, it only passes everything on.
  void SetOn(bool on) { on_ = on; }

  // ---- Host.
  void Present(const VideoState& video) override;
  void PresentEndClear(const VideoState& video) override;
  void Wait(int64_t deadlineMs, KeySink& sink) override;

  // ---- HeardObserver: noted, and passed on.
  void BeforeHeard(const VideoState& video) override {
    next_.BeforeHeard(video);
  }
  void Heard(const VideoState& video, int col, int row, std::string_view text,
             bool speechLine) override;
  void SpeechWindow(const VideoState& video, bool open) override {
    next_.SpeechWindow(video, open);
  }
  void Highlighted(std::string_view text, bool afterDraw) override;
  void AwaitingModelKey(std::string_view model, size_t next) override {
    next_.AwaitingModelKey(model, next);
  }
  void CueSounded(std::string_view word) override { next_.CueSounded(word); }

 private:
  // Shows what was drawn since the last wait, frame by frame, until a key
  // comes (passed on to `sink`).
  void ShowPending(KeySink& sink);
  void ShowNow(const Frame& frame);
  // Before a frame that changes text: two changes that come closer
  // together than kApartMs are reported as one, which Orca reads as whole
  // rows from the first to the last. False when a key came meanwhile.
  bool KeepApart(const Frame& frame, KeySink& sink);
  void Forget();

  OrcaCaretHost& caret_;  // the host behind, for its quiet frames
  HeardObserver& next_;
  bool on_ = false;
  VideoState shown_;
  bool pending_ = false;
  // When the last frame that changed text was shown.
  int64_t changedAt_ = 0;
  bool changedOnce_ = false;
  VideoState drawn_;  // the screen drawn since the last wait
  CellMask heard_{};
  std::string item_;  // the highlighted item told since the last wait
};

}  // namespace kq
