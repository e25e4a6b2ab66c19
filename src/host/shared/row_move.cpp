#include "host/shared/row_move.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kq {

RowMove FindRowMove(const ScreenCells& shown, const ScreenCells& now,
                    bool canScrollUp, bool canScrollDown) {
  RowMove best;
  auto sameRow = [&](int row, int shownRow) {
    return std::memcmp(now[row].data(), shown[shownRow].data(),
                       sizeof(shown[0])) == 0;
  };
  std::array<bool, kScreenRows> changed{};
  int changedRows = 0;
  for (int row = 0; row < kScreenRows; ++row)
    changedRows += changed[row] = !sameRow(row, row);
  if (changedRows < 2) return best;

  // For each shift, the runs of rows that show what the display has
  // `shift` rows further down (up: positive) or up (down: negative); the
  // run that puts the most changed rows right wins.
  int bestGain = 0;
  for (int shift = 1 - kScreenRows; shift < kScreenRows; ++shift) {
    if (shift == 0 || (shift > 0 ? !canScrollUp : !canScrollDown)) continue;
    const int first = std::max(0, -shift);
    const int last = std::min(kScreenRows, kScreenRows - shift) - 1;
    // The run's rows from its first to its last changed one: rows at
    // either end that show the same in place need not move.
    int runFirst = -1, runLast = -1, gain = 0;
    for (int row = first; row <= last + 1; ++row) {
      if (row <= last && sameRow(row, row + shift)) {
        if (changed[row]) {
          if (runFirst < 0) runFirst = row;
          runLast = row;
          ++gain;
        }
        continue;
      }
      // Worth a scroll when it puts more rows right than it uncovers.
      if (gain >= 2 && gain > std::abs(shift) && gain > bestGain) {
        bestGain = gain;
        best = shift > 0 ? RowMove{runFirst, runLast + shift, shift}
                         : RowMove{runFirst + shift, runLast, shift};
      }
      runFirst = runLast = -1;
      gain = 0;
    }
  }
  return best;
}

}  // namespace kq
