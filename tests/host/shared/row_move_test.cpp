#include "host/shared/row_move.h"

#include <gtest/gtest.h>

namespace kq {
namespace {

// Rows numbered by their first cell, so that a moved row is recognisable.
ScreenCells Numbered() {
  ScreenCells cells{};
  for (int row = 0; row < kScreenRows; ++row)
    cells[row][0] = Cell{static_cast<uint8_t>('A' + row), 0x07};
  return cells;
}

TEST(RowMoveTest, ABandScrolledUpOrDownIsFoundWhereTheDisplayCanScroll) {
  const ScreenCells shown = Numbered();
  // Rows 3-20 scrolled up by one, with a new row 20.
  ScreenCells up = shown;
  for (int row = 3; row < 20; ++row) up[row] = shown[row + 1];
  up[20][0] = Cell{'z', 0x07};
  const RowMove found = FindRowMove(shown, up, true, true);
  EXPECT_EQ(found.shift, 1);
  EXPECT_EQ(found.top, 3);
  EXPECT_EQ(found.bottom, 20);
  EXPECT_EQ(FindRowMove(shown, up, false, true).shift, 0);

  ScreenCells down = shown;
  for (int row = 5; row < 15; ++row) down[row] = shown[row - 2];
  const RowMove back = FindRowMove(shown, down, true, true);
  EXPECT_EQ(back.shift, -2);
  EXPECT_EQ(FindRowMove(shown, down, true, false).shift, 0);
}

TEST(RowMoveTest, RowsChangedInPlaceAreNoMove) {
  const ScreenCells shown = Numbered();
  ScreenCells typed = shown;
  typed[10][5] = Cell{'x', 0x07};  // a letter
  EXPECT_EQ(FindRowMove(shown, typed, true, true).shift, 0);
  // Two rows swapped put only two right by uncovering two: not worth it.
  ScreenCells swapped = shown;
  std::swap(swapped[7], swapped[8]);
  swapped[9][3] = Cell{'q', 0x07};
  EXPECT_EQ(FindRowMove(shown, swapped, true, true).shift, 0);
}

}  // namespace
}  // namespace kq
