// Video memory of the virtual PC: 80 x 25 cells of (code page 437 byte,
// attribute byte) and the hardware cursor.
#pragma once

#include <array>
#include <cstdint>

namespace kq {

constexpr int kScreenCols = 80;
constexpr int kScreenRows = 25;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

enum class CursorShape : uint8_t { Underline, HalfBlock, Block, Hidden };

struct VideoState {
  std::array<std::array<Cell, kScreenCols>, kScreenRows> cells{};
  int cursorCol = 1;  // absolute, 1-based
  int cursorRow = 1;
  CursorShape cursorShape = CursorShape::Underline;

  Cell& At(int col, int row) { return cells[row - 1][col - 1]; }
  const Cell& At(int col, int row) const { return cells[row - 1][col - 1]; }
};

}  // namespace kq
