#include "host/shared/screen_model.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace kq {
namespace {

// A cell recorded as different from `want` in both character and colours,
// so that it is drawn (never merely recoloured).
Cell Unlike(const Cell& want) {
  return Cell{static_cast<uint8_t>(want.ch ^ 1),
              static_cast<uint8_t>(want.attr ^ 0xFF)};
}

// The attribute of most of the blank cells in rows [first, first + rows),
// so that as few of them as can be need drawing after a scroll.
uint8_t MostBlanksIn(const VideoState& video, int first, int rows) {
  std::array<int, 256> blanks{};
  int most = 0;
  uint8_t attr = video.cells[first][0].attr;
  for (int row = first; row < first + rows; ++row)
    for (const Cell& cell : video.cells[row])
      if (cell.ch == ' ' && ++blanks[cell.attr] > most) {
        most = blanks[cell.attr];
        attr = cell.attr;
      }
  return attr;
}

}  // namespace

void ScreenModel::Forget() {
  cellsKnown_ = false;
  visibleShown_ = shapeShown_ = -1;
}

void ScreenModel::AssumeShown(const VideoState& video) {
  shown_ = video.cells;
  cellsKnown_ = true;
  visibleShown_ = video.cursorShape != CursorShape::Hidden;
  if (visibleShown_) shapeShown_ = static_cast<int>(video.cursorShape);
}

void ScreenModel::AssumeClearedTo(const VideoState& video) {
  Forget();
  for (int row = 0; row < kScreenRows; ++row)
    for (int col = 0; col < kScreenCols; ++col) {
      const Cell& cell = video.cells[row][col];
      shown_[row][col] = cell.ch == ' ' ? cell : Unlike(cell);
    }
  cellsKnown_ = true;
}

void ScreenModel::ApplyMove(const VideoState& video, Uncovered uncovered) {
  const RowMove& move = changes_.move;
  if (move.shift > 0) {
    for (int row = move.top; row <= move.bottom - move.shift; ++row)
      shown_[row] = shown_[row + move.shift];
  } else {
    for (int row = move.bottom; row >= move.top - move.shift; --row)
      shown_[row] = shown_[row + move.shift];
  }
  const int first = move.FirstUncovered();
  if (uncovered == Uncovered::Kept) return;
  if (uncovered == Uncovered::Blank)
    changes_.fillAttr = MostBlanksIn(video, first, move.Rows());
  for (int row = first; row < first + move.Rows(); ++row)
    for (int col = 0; col < kScreenCols; ++col)
      shown_[row][col] = uncovered == Uncovered::Blank
                             ? Cell{' ', changes_.fillAttr}
                             : Unlike(video.cells[row][col]);
}

void ScreenModel::AddRuns(const VideoState& video, int row) {
  const auto& now = video.cells[row];
  const auto& was = shown_[row];
  for (int col = 0; col < kScreenCols;) {
    if (cellsKnown_ && now[col] == was[col]) {
      ++col;
      continue;
    }
    // A run goes on while its cells change alike: to the same attribute,
    // and all recoloured or all written.
    const uint8_t attr = now[col].attr;
    const bool recolour = cellsKnown_ && now[col].ch == was[col].ch;
    int end = col + 1;
    while (end < kScreenCols && now[end].attr == attr &&
           (!cellsKnown_ ||
            (now[end] != was[end] && (now[end].ch == was[end].ch) == recolour)))
      ++end;
    changes_.runs.push_back(
        CellRun{col + 1, row + 1, end - col, attr, recolour});
    col = end;
  }
}

const ChangeList& ScreenModel::Update(const VideoState& video,
                                      const ScrollWays& ways) {
  static_assert(sizeof(Cell) == 2, "rows are compared as raw bytes");
  changes_.move = RowMove{};
  changes_.runs.clear();
  if (cellsKnown_ && (ways.up || ways.down)) {
    changes_.move = FindRowMove(shown_, video.cells, ways.up, ways.down);
    if (changes_.move.shift != 0) ApplyMove(video, ways.uncovered);
  }
  for (int row = 0; row < kScreenRows; ++row) {
    // Most frames change a row or two: unchanged rows are passed over in
    // one compare.
    if (cellsKnown_ && std::memcmp(shown_[row].data(), video.cells[row].data(),
                                   sizeof(shown_[row])) == 0)
      continue;
    AddRuns(video, row);
    shown_[row] = video.cells[row];
  }
  cellsKnown_ = true;

  changes_.cursorCol = std::clamp(video.cursorCol, 1, kScreenCols);
  changes_.cursorRow = std::clamp(video.cursorRow, 1, kScreenRows);
  const int visible = video.cursorShape != CursorShape::Hidden;
  changes_.visibilityChanged = visible != visibleShown_;
  changes_.shapeChanged =
      visible && static_cast<int>(video.cursorShape) != shapeShown_;
  visibleShown_ = visible;
  if (visible) shapeShown_ = static_cast<int>(video.cursorShape);
  return changes_;
}

}  // namespace kq
