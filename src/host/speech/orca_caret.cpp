#include "host/speech/orca_caret.h"

#include <algorithm>

namespace kq {
namespace {

// Notes an Escape press on its way to the program.
class EscapeWatch : public KeySink {
 public:
  EscapeWatch(KeySink& sink, bool& escape) : sink_(sink), escape_(escape) {}
  void OnKeyEvent(const KeyEvent& event) override {
    if (event.action == KeyAction::Press) escape_ = event.key == Key::Escape;
    ++events;
    sink_.OnKeyEvent(event);
  }
  int events = 0;

 private:
  KeySink& sink_;
  bool& escape_;
};

}  // namespace

namespace {

bool Blank(uint8_t ch) { return ch == ' ' || ch == 0; }

// The last cell in reading order whose character changed to one that is
// drawn (no blank), outside column 80; false when there is none.
bool LastDrawnChange(const VideoState& shown, const VideoState& next,
                     int& col, int& row) {
  for (int r = kScreenRows; r >= 1; --r)
    for (int c = kScreenCols - 1; c >= 1; --c) {
      const uint8_t ch = next.At(c, r).ch;
      if (ch != shown.At(c, r).ch && !Blank(ch)) {
        col = c;
        row = r;
        return true;
      }
    }
  return false;
}

}  // namespace

bool OrcaCaretHost::CaretAfterChange(const VideoState& shown,
                                     const VideoState& next, int& col,
                                     int& row) {
  if (LastDrawnChange(shown, next, col, row)) {
    ++col;
    return true;
  }
  // Nothing drawn but blanks, or only in column 80, which has no cell
  // after it for the cursor: after (or on) the last change of any kind.
  for (int r = kScreenRows; r >= 1; --r)
    for (int c = kScreenCols; c >= 1; --c)
      if (shown.At(c, r).ch != next.At(c, r).ch) {
        col = c < kScreenCols ? c + 1 : c;
        row = r;
        return true;
      }
  return false;
}

VideoState OrcaCaretHost::HeldBack(const VideoState& shown,
                                   const VideoState& next) {
  VideoState held = next;
  int col = 0, row = 0;
  if (!LastDrawnChange(shown, next, col, row)) return held;
  // What follows the cursor (blanks over the screen before, column 80)
  // waits, so that the change the terminal reports ends at the cursor.
  for (int r = row; r <= kScreenRows; ++r)
    for (int c = r == row ? col + 1 : 1; c <= kScreenCols; ++c)
      held.At(c, r) = shown.At(c, r);
  return held;
}

void OrcaCaretHost::Shown(const VideoState& video) {
  shown_ = video;
  haveShown_ = true;
}

void OrcaCaretHost::SettleCaret() {
  if (!caretMoved_) return;
  caretMoved_ = false;
  inner_.Present(real_);
  Shown(real_);
}

void OrcaCaretHost::Present(const VideoState& video) {
  int col = 0, row = 0;
  // The screen after an Escape is often drawn in a few frames close
  // together, which the terminal may report as one change: each frame in
  // the moment gets the cursor after the last change since the Escape.
  const bool inMoment = caretMoved_ && inner_.NowMs() < caretUntil_;
  if (afterEscape_ && haveShown_ && !inMoment) base_ = shown_;
  if (on_ && (afterEscape_ || inMoment) && haveShown_ &&
      video.cells != shown_.cells &&
      CaretAfterChange(base_, video, col, row)) {
    if (!inMoment) caretUntil_ = inner_.NowMs() + kCaretStayMs;
    afterEscape_ = false;
    VideoState lured = HeldBack(base_, video);
    lured.cursorCol = col;
    lured.cursorRow = row;
    inner_.Present(lured);
    Shown(lured);
    real_ = video;
    caretMoved_ = true;
    return;
  }
  if (caretMoved_) {
    real_ = video;
    // While the cursor stays, only a change of cells is shown at once.
    if (video.cells == shown_.cells && inMoment) return;
    caretMoved_ = false;
  }
  inner_.Present(video);
  Shown(video);
}

void OrcaCaretHost::PresentQuiet(const VideoState& video) {
  caretMoved_ = false;
  inner_.Present(video);
  Shown(video);
}

void OrcaCaretHost::PresentEndClear(const VideoState& video) {
  caretMoved_ = false;
  inner_.PresentEndClear(video);
  Shown(video);
}

void OrcaCaretHost::Wait(int64_t deadlineMs, KeySink& sink) {
  EscapeWatch watch(sink, afterEscape_);
  if (caretMoved_) {
    const int64_t now = inner_.NowMs();
    const bool noDeadline = deadlineMs < 0;
    if (noDeadline || deadlineMs > now) {
      const int64_t until =
          noDeadline ? caretUntil_ : std::min(deadlineMs, caretUntil_);
      if (until > now) {
        inner_.Wait(until, watch);
        if (watch.events > 0) return;
      }
      if (noDeadline || deadlineMs > inner_.NowMs()) SettleCaret();
    }
  }
  inner_.Wait(deadlineMs, watch);
}

}  // namespace kq
