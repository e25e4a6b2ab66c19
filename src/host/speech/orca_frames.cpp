#include "host/speech/orca_frames.h"

#include <algorithm>
#include <cctype>

namespace kq {
namespace {

bool Blank(uint8_t ch) { return ch == ' ' || ch == 0; }
// The box-drawing characters of code page 437, which no synthesizer says.
bool BoxChar(uint8_t ch) { return ch >= 0xB3 && ch <= 0xDA; }

// Orca passes over a change whose text holds a line beginning with this.
constexpr uint8_t kLure = '~';

// The colour of a cell with its foreground made its background.
uint8_t Invisible(uint8_t attr) {
  return static_cast<uint8_t>((attr & 0x70) | ((attr >> 4) & 0x07));
}

bool SameText(const VideoState& a, const VideoState& b, int col, int row) {
  return a.At(col, row).ch == b.At(col, row).ch;
}

bool SameFrame(const VideoState& a, const VideoState& b) {
  return a.cells == b.cells && a.cursorCol == b.cursorCol &&
         a.cursorRow == b.cursorRow && a.cursorShape == b.cursorShape;
}

// The first row with a marked cell whose character changes, 0 if none.
int FirstMarkedRow(const VideoState& shown, const VideoState& next,
                   const OrcaFramesHost::CellMask& mask) {
  for (int r = 1; r <= kScreenRows; ++r)
    for (int c = 1; c <= kScreenCols; ++c)
      if (mask[r - 1][c - 1] && !SameText(shown, next, c, r)) return r;
  return 0;
}

// The last such row, 0 if none.
int LastMarkedRow(const VideoState& shown, const VideoState& next,
                  const OrcaFramesHost::CellMask& mask) {
  for (int r = kScreenRows; r >= 1; --r)
    for (int c = 1; c <= kScreenCols; ++c)
      if (mask[r - 1][c - 1] && !SameText(shown, next, c, r)) return r;
  return 0;
}

// The row in whose column 1 the lure goes for a change of `shown` into
// `quiet` that starts on row `first` and ends on row `last`: a row after
// the first, so that a line end comes before it in the change, whose cell
// then goes back to a blank (said by no one) or else a box character; 0
// where there is none.
int LureRow(const VideoState& quiet, int first, int last) {
  const int end = std::min(kScreenRows, last + 1);
  for (int r = first + 1; r <= end; ++r)
    if (Blank(quiet.At(1, r).ch)) return r;
  for (int r = first + 1; r <= end; ++r)
    if (BoxChar(quiet.At(1, r).ch)) return r;
  return 0;
}

}  // namespace

std::vector<OrcaFramesHost::Frame> OrcaFramesHost::Frames(
    const VideoState& shown, const VideoState& next, const CellMask& heard,
    const CellMask& item) {
  const int itemRow = FirstMarkedRow(shown, next, item);
  const int heardRow = FirstMarkedRow(shown, next, heard);
  // An item below the heard text with no words between them is read with
  // it, as one message that Orca has begun when the student moves on.
  CellMask said = heard;
  bool itemApart = itemRow > 0;
  if (heardRow > 0 && itemRow > 0) {
    const int lastHeard = LastMarkedRow(shown, next, heard);
    bool words = itemRow <= lastHeard;
    for (int r = lastHeard + 1; r <= itemRow && !words; ++r)
      for (int c = 1; c <= kScreenCols && !words; ++c)
        words = !item[r - 1][c - 1] && std::isalnum(next.At(c, r).ch);
    itemApart = words;
  }
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenCols; ++c)
      if (item[r][c]) said[r][c] = true;
  // Everything but the heard text and the item, which wait as blanks.
  VideoState quiet = next;
  for (int r = 1; r <= kScreenRows; ++r)
    for (int c = 1; c <= kScreenCols; ++c)
      if (said[r - 1][c - 1] && !SameText(shown, next, c, r))
        quiet.At(c, r) = {' ', next.At(c, r).attr};

  int first = 0, last = 0;
  for (int r = 1; r <= kScreenRows; ++r)
    for (int c = 1; c <= kScreenCols; ++c)
      if (!SameText(shown, quiet, c, r)) {
        if (first == 0) first = r;
        last = r;
      }

  std::vector<Frame> frames;
  const int saidRow = heardRow ? heardRow : itemRow;
  if (first > 0) {
    // A change of one row is spoken or not by Orca's rules for the key
    // (a typed key's echo, row 1 put back after the speech line).
    int lureRow = 0;
    bool putBackApart = false;
    if (last > first) {
      if (saidRow > first) {
        // The first heard row's cell comes back with the heard text.
        lureRow = saidRow;
      } else {
        lureRow = LureRow(quiet, first, last);
        putBackApart = lureRow > 0;
      }
    }
    VideoState lured = quiet;
    if (lureRow > 0) {
      Cell& cell = lured.At(1, lureRow);
      cell = {kLure, Invisible(cell.attr)};
    }
    frames.push_back({lured, true});
    if (putBackApart) frames.push_back({quiet, true});
  }
  if (heardRow > 0 || (itemRow > 0 && !itemApart)) {
    VideoState v = next;
    if (itemApart)
      for (int r = 1; r <= kScreenRows; ++r)
        for (int c = 1; c <= kScreenCols; ++c)
          if (item[r - 1][c - 1]) v.At(c, r) = quiet.At(c, r);
    frames.push_back({v, false});
  }
  if (frames.empty() || !SameFrame(frames.back().video, next))
    frames.push_back({next, heardRow == 0 && itemRow == 0 && first > 0});
  return frames;
}

void OrcaFramesHost::Heard(const VideoState& video, int col, int row,
                           std::string_view text, bool speechLine) {
  if (on_) {
    // The cells the write changed on the rows it covers.
    const int rows =
        1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    const VideoState& before = pending_ ? drawn_ : shown_;
    for (int r = std::max(row, 1); r <= std::min(row + rows - 1, kScreenRows);
         ++r)
      for (int c = 1; c <= kScreenCols; ++c)
        if (!SameText(before, video, c, r)) heard_[r - 1][c - 1] = true;
  }
  next_.Heard(video, col, row, text, speechLine);
}

void OrcaFramesHost::Highlighted(std::string_view text, bool afterDraw) {
  if (on_) item_ = std::string(text);
  next_.Highlighted(text, afterDraw);
}

void OrcaFramesHost::Forget() {
  pending_ = false;
  heard_ = {};
  item_.clear();
}

void OrcaFramesHost::ShowNow(const Frame& frame) {
  if (frame.video.cells != shown_.cells) {
    bool text = false;
    for (int r = 1; r <= kScreenRows && !text; ++r)
      for (int c = 1; c <= kScreenCols && !text; ++c)
        text = !SameText(shown_, frame.video, c, r);
    if (text) {
      changedAt_ = inner_.NowMs();
      changedOnce_ = true;
    }
  }
  if (frame.quiet)
    caret_.PresentQuiet(frame.video);
  else
    inner_.Present(frame.video);
  shown_ = frame.video;
}

void OrcaFramesHost::Present(const VideoState& video) {
  if (!on_) {
    inner_.Present(video);
    shown_ = video;
    return;
  }
  drawn_ = video;
  pending_ = true;
}

void OrcaFramesHost::PresentEndClear(const VideoState& video) {
  Forget();
  inner_.PresentEndClear(video);
  shown_ = video;
}

namespace {

// Passes the events on, counting them.
class CountingSink : public KeySink {
 public:
  explicit CountingSink(KeySink& sink) : sink_(sink) {}
  void OnKeyEvent(const KeyEvent& event) override {
    ++events;
    sink_.OnKeyEvent(event);
  }
  int events = 0;

 private:
  KeySink& sink_;
};

// Waits kApartMs; false when a key came meanwhile.
bool WaitApart(Host& host, KeySink& sink) {
  CountingSink counting(sink);
  host.Wait(host.NowMs() + OrcaFramesHost::kApartMs, counting);
  return counting.events == 0;
}

}  // namespace

void OrcaFramesHost::ShowPending(KeySink& sink) {
  // The highlighted item, where the pick list put the cursor on it.
  CellMask item{};
  if (!item_.empty()) {
    const int row = drawn_.cursorRow, col = drawn_.cursorCol;
    const int end = col + static_cast<int>(item_.size()) - 1;
    bool there = row >= 1 && row <= kScreenRows && col >= 1 &&
                 end <= kScreenCols;
    for (int c = col; there && c <= end; ++c)
      there = drawn_.At(c, row).ch == static_cast<uint8_t>(item_[c - col]);
    for (int c = col; there && c <= end; ++c) item[row - 1][c - 1] = true;
  }
  const std::vector<Frame> frames = Frames(shown_, drawn_, heard_, item);
  const VideoState all = drawn_;
  Forget();
  for (size_t i = 0; i < frames.size(); ++i) {
    const bool apart =
        i == 0 ? KeepApart(frames[i], sink) : WaitApart(inner_, sink);
    if (!apart) {
      // A key: the screen at once, as it is.
      ShowNow({all, false});
      return;
    }
    ShowNow(frames[i]);
  }
}

bool OrcaFramesHost::KeepApart(const Frame& frame, KeySink& sink) {
  if (!changedOnce_) return true;
  bool text = false;
  for (int r = 1; r <= kScreenRows && !text; ++r)
    for (int c = 1; c <= kScreenCols && !text; ++c)
      text = !SameText(shown_, frame.video, c, r);
  if (!text) return true;
  const int64_t until = changedAt_ + kApartMs;
  if (inner_.NowMs() >= until) return true;
  CountingSink counting(sink);
  inner_.Wait(until, counting);
  return counting.events == 0;
}

void OrcaFramesHost::Wait(int64_t deadlineMs, KeySink& sink) {
  // A look for a waiting key (a deadline of now) leaves the drawing going.
  if (on_ && pending_ && (deadlineMs < 0 || deadlineMs > inner_.NowMs())) {
    CountingSink counting(sink);
    ShowPending(counting);
    if (counting.events > 0) return;
    if (deadlineMs >= 0 && deadlineMs <= inner_.NowMs()) return;
  }
  inner_.Wait(deadlineMs, sink);
}

}  // namespace kq
