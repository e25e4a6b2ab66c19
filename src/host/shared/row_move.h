// Finding a band of whole rows that moved up or down between two frames
// (a window scrolled), so that a host can tell its display to scroll the
// band and then send only the cells still different.
#pragma once

#include <array>

#include "host_interface/video.h"

namespace kq {

using ScreenCells = std::array<std::array<Cell, kScreenCols>, kScreenRows>;

// A band of rows [top, bottom] (0-based) whose contents move by `shift`
// rows: up when positive, down when negative; no move when shift is 0.
struct RowMove {
  int top = 0, bottom = -1, shift = 0;
  // How many rows the band moves by, and the first of the rows the move
  // uncovers (at the bottom going up, at the top going down).
  int Rows() const { return shift < 0 ? -shift : shift; }
  int FirstUncovered() const { return shift > 0 ? bottom - shift + 1 : top; }
};

// The move from `shown` to `now` that puts the most changed rows right,
// when it puts right at least two and more rows than it uncovers; only
// directions the display can scroll are tried. A row or two changed in
// place (a letter, a status line) is never a move.
RowMove FindRowMove(const ScreenCells& shown, const ScreenCells& now,
                    bool canScrollUp, bool canScrollDown);

}  // namespace kq
