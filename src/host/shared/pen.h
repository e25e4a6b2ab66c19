// Where a display writes its next cell, as an output follows it while it
// encodes a change list: the one rule of when that place is known.
#pragma once

#include "host_interface/video.h"

namespace kq {

struct Pen {
  int col = 0, row = 0;  // 1-based; 0 when not known

  bool At(int c, int r) const { return col == c && row == r; }
  void Place(int c, int r) {
    col = c;
    row = r;
  }
  void Forget() { col = row = 0; }
  // `cells` written from the pen: past the row's last cell its place is
  // not known (a terminal may hold its cursor there or wrap).
  void Wrote(int cells) {
    col += cells;
    if (col > kScreenCols) Forget();
  }
  // The cells between the pen and `c` when both are on row `r`, the pen
  // before `c`: what a display could write again instead of moving the pen
  // on. 0 when the pen is anywhere else.
  int GapTo(int c, int r) const {
    return col != 0 && row == r && c > col ? c - col : 0;
  }
};

}  // namespace kq
