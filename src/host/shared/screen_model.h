// What a display shows, and what must change on it to show the next frame,
// worked out once for every output: the band of rows that moved (a scroll),
// the runs of changed cells with their attributes, and the cursor. An output
// (the terminal renderer, the web encoder) only turns that change list into
// its own bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "host/shared/row_move.h"
#include "host_interface/video.h"

namespace kq {

// What a display holds in the rows a scroll uncovers.
enum class Uncovered : uint8_t {
  Kept,     // what they held before the scroll
  Blank,    // blanks in the change list's fill attribute
  Unknown,  // nothing to count on: every cell is drawn again
};

// How a display can scroll a band of rows; not at all by default.
struct ScrollWays {
  bool up = false, down = false;
  Uncovered uncovered = Uncovered::Unknown;
};

// Changed cells side by side on one row, all in one attribute.
struct CellRun {
  int col = 1, row = 1;  // of the first cell, 1-based
  int count = 0;
  uint8_t attr = 0x07;
  // Each cell keeps the character shown and only its colours change (a
  // highlight bar moving): a display may recolour them in place.
  bool recolour = false;
  bool operator==(const CellRun&) const = default;
};

// What turns a display into a frame, in the order a display does it; the
// cells' characters are the frame's.
struct ChangeList {
  RowMove move;               // first of all; shift 0 when no band moved
  uint8_t fillAttr = 0x07;    // Uncovered::Blank: the blanks scrolled in
  std::vector<CellRun> runs;  // row by row, left to right
  // The cursor last: where it goes (on the screen), whether it is now shown
  // or hidden where that was not so or not known, and whether it is shown
  // in a shape other than the last one it was shown in (or not known).
  int cursorCol = 1, cursorRow = 1;
  bool visibilityChanged = false;
  bool shapeChanged = false;
};

class ScreenModel {
 public:
  // Nothing is known of the display: the next change list draws every
  // cell and sets the cursor's shape and visibility.
  void Forget();

  // The display shows `video` (a page that starts blank, say).
  void AssumeShown(const VideoState& video);

  // The display was just cleared in colours that stand for `video`'s blank
  // cells, whatever their attribute: those count as shown, every other cell
  // is still to be drawn. The cursor is not known.
  void AssumeClearedTo(const VideoState& video);

  // What turns the display into `video`, with a scroll where `ways` allows
  // one; from then on the display is taken to show `video`. The list stays
  // valid until the next call.
  const ChangeList& Update(const VideoState& video, const ScrollWays& ways);

 private:
  void ApplyMove(const VideoState& video, Uncovered uncovered);
  void AddRuns(const VideoState& video, int row);

  ScreenCells shown_{};
  bool cellsKnown_ = false;
  int visibleShown_ = -1;  // 0 hidden, 1 shown, -1 not known
  int shapeShown_ = -1;    // the last shape shown in, -1 not known
  ChangeList changes_;
};

}  // namespace kq
